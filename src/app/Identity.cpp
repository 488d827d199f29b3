#include "app/Identity.h"
#include "platform/qtcore/QtText.h"

#include "model/ControlTexts.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <system_error>

namespace {

// The desktop entry's name, without ".desktop"; the icons carry it too.
constexpr const char* kDesktopId = VELARION_APP_ID;
// The class in WM_CLASS, named by the entry's StartupWMClass. Set rather than left to the
// executable's name, which a link or a renamed copy would change.
constexpr const char* kWindowClass = "velarion";

}  // namespace

QIcon applicationIcon(const std::filesystem::path& resources) {
    namespace fs = std::filesystem;
    QIcon icon;
    const fs::path hicolor = resources.parent_path() / "icons" / "hicolor";
    std::error_code error;
    for (fs::directory_iterator size(hicolor, error), end; !error && size != end; size.increment(error)) {
        const fs::path file = size->path() / "apps" / (std::string(kDesktopId) + ".png");
        if (fs::is_regular_file(file, error)) icon.addFile(QFile::decodeName(file.c_str()));
    }
    if (icon.isNull()) icon = QIcon::fromTheme(QString::fromLatin1(kDesktopId));
    return icon;
}

void presentApplication() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kWindowClass));
    QGuiApplication::setApplicationDisplayName(platform::qtText(model::kWindowTitle));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
}

void iconAtNextTurn(QApplication& app, const std::filesystem::path& resources) {
    QTimer::singleShot(0, &app, [&app, resources] { app.setWindowIcon(applicationIcon(resources)); });
}
