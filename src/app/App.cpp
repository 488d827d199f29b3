#include "app/App.h"

#include "model/Bundle.h"
#include "settings/DialogTexts.h"

#include <QEventLoop>

#include <system_error>

namespace {

// Without type and creator codes, a bundle is a folder.
bool isBundle(const std::filesystem::path& item) {
    std::error_code error;
    return std::filesystem::is_directory(item, error);
}

bool itemExists(const std::filesystem::path& item) {
    std::error_code error;
    return std::filesystem::exists(item, error);
}

}  // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv) {}

App* App::current() { return qobject_cast<App*>(QCoreApplication::instance()); }

bool App::Open(platform::Platform& platform) {
    // An Applications folder that cannot be determined leaves only the chooser.
    const std::filesystem::path applications = platform.folders.applications();
    if (!applications.empty()) {
        const std::filesystem::path candidate = applications / model::kBundleName;
        if (isBundle(candidate)) {
            applFile = candidate;
            return true;
        }
    }

    platform::FolderChooserTexts texts = dialogtexts::bundleChooser();
    for (;;) {
        const std::optional<std::filesystem::path> folder = platform.folderChooser.choose(texts);
        if (!folder) return false;
        // A chosen folder only needs to hold something of that name.
        const std::filesystem::path candidate = *folder / model::kBundleName;
        if (itemExists(candidate)) {
            applFile = candidate;
            return true;
        }
        // Asked again without a word, the user cannot tell a wrong folder from a lost click.
        texts = dialogtexts::bundleChooserAgain(*folder);
        // Let pending window events be served, but no clicks: the window must not be worked
        // before the bundle is known.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
