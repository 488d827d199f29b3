#include "app/App.h"

#include "model/Bundle.h"
#include "platform/AtomicFile.h"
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

bool isFolder(const std::filesystem::path& item) { return !item.empty() && isBundle(item); }

// The folder kept from the last choice; empty when there is none. The file holds the path's
// bytes and nothing else, so any name a folder may have comes back as it was.
std::filesystem::path keptFolder(platform::SpecialFolders& folders) {
    const platform::Outcome<std::string> kept =
        platform::readFile(folders.preferences() / model::kBundleFolderFile, 64 * 1024);
    if (!kept || kept.value().empty()) return {};
    return std::filesystem::path(kept.value());
}

// Losing it costs a question at the next start, no more: a failure is not worth a dialog.
void keepFolder(platform::SpecialFolders& folders, const std::filesystem::path& folder) {
    (void)platform::replaceFile(folders.preferences() / model::kBundleFolderFile, folder.native());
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

    // A chosen folder only needs to hold something of that name.
    const std::filesystem::path kept = keptFolder(platform.folders);
    if (!kept.empty() && itemExists(kept / model::kBundleName)) {
        applFile = kept / model::kBundleName;
        return true;
    }

    platform::FolderChooserTexts texts = dialogtexts::bundleChooser();
    texts.startIn = isFolder(kept) ? kept : isFolder(applications) ? applications : std::filesystem::path();
    for (;;) {
        const std::optional<std::filesystem::path> folder = platform.folderChooser.choose(texts);
        if (!folder) return false;
        const std::filesystem::path candidate = *folder / model::kBundleName;
        if (itemExists(candidate)) {
            applFile = candidate;
            keepFolder(platform.folders, *folder);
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
