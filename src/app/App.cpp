#include "app/App.h"

#include "app/StartupTexts.h"
#include "core/BundleSearch.h"
#include "model/Bundle.h"

#include <QEventLoop>

App::App(int& argc, char** argv) : QApplication(argc, argv) {}

App* App::current() { return qobject_cast<App*>(QCoreApplication::instance()); }

bool App::Open(platform::Platform& platform) {
    if (std::optional<std::filesystem::path> known = bundlesearch::knownBundle(platform.folders)) {
        applFile = std::move(*known);
        return true;
    }
    const std::filesystem::path applications = platform.folders.applications();
    const std::filesystem::path kept = bundlesearch::keptFolder(platform.folders);

    platform::FolderChooserTexts texts = dialogtexts::bundleChooser();
    texts.startIn = bundlesearch::isFolder(kept)           ? kept
                    : bundlesearch::isFolder(applications) ? applications
                                                           : std::filesystem::path();
    for (;;) {
        const std::optional<std::filesystem::path> folder = platform.folderChooser.choose(texts);
        if (!folder) return false;
        const std::filesystem::path candidate = *folder / model::kBundleName;
        if (bundlesearch::itemExists(candidate)) {
            applFile = candidate;
            bundlesearch::keepFolder(platform.folders, *folder);
            return true;
        }
        // Asked again without a word, the user cannot tell a wrong folder from a lost click.
        texts = dialogtexts::bundleChooserAgain(*folder);
        texts.startIn = *folder;
        // Let pending window events be served, but no clicks: the window must not be worked
        // before the bundle is known.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
