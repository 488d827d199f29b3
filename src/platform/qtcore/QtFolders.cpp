#include "platform/qtcore/QtFolders.h"

#include "platform/AccountHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <system_error>

namespace platform {

namespace {

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// `relative` to the folder that holds the executable's folder: the installed tree and the build
// tree are laid out alike.
std::filesystem::path besideProgram(const std::filesystem::path& relative) {
    return (fsPath(QCoreApplication::applicationDirPath()).parent_path() / relative).lexically_normal();
}

}  // namespace

bool installJapaneseTranslations(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void keepNoQtSettings() {
    // A folder below a device file cannot be made, not even by root.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

QtSpecialFolders::QtSpecialFolders(std::filesystem::path resources, std::filesystem::path grantHelper)
    : resources_(std::move(resources)), grantHelper_(std::move(grantHelper)) {}

std::filesystem::path QtSpecialFolders::applications() {
    const std::filesystem::path folder = home();
    return folder.empty() ? folder : folder / "Applications";
}

std::filesystem::path QtSpecialFolders::preferences() {
    // Not QStandardPaths: without a home it answers "/.config".
    const std::filesystem::path folder = configHome();
    if (folder.empty()) return folder;
    std::error_code ignored;  // a folder that cannot be made shows up when it is written to
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::filesystem::path QtSpecialFolders::home() { return accountHome(); }

std::filesystem::path QtSpecialFolders::resources() {
    if (!resources_.empty()) return resources_;
    return besideProgram("share/velarion");
}

std::filesystem::path QtSpecialFolders::grantHelper() {
    if (!grantHelper_.empty()) return grantHelper_;
    return besideProgram("libexec/velarion/velarion-grant");
}

}  // namespace platform
