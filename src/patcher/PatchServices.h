// What the patch, its preview and the restore reach outside their process through.
#pragma once

#include "platform/Platform.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>

namespace patcher {

struct PatchServices {
    platform::PreferenceWriter& preferences;
    platform::ElevatedLauncher& launcher;
    platform::PlistConverter& converter;
    std::filesystem::path grantHelper;  // "velarion-grant", the helper root runs
    std::filesystem::path genreList;    // the program's "genre.txt"
    uid_t user;                         // who the language folder is handed to
    // The program runs as root: it may write the folder as it is, and no owner changes.
    bool asRoot;
    // Called while the patch waits (for the password, for the helper): the caller keeps its
    // window painted and serves no input.
    std::function<void()> whileWaiting;
    // The terminal's: the helper runs only when some folder or file is not the user's already
    // (see nothingToHandOver), so a user patches a bundle of their own without any password. The
    // window asks on every apply.
    bool handOverOnlyWhenNeeded = false;
};

// Only what reads: the preview has no launcher and no helper to run.
struct PreviewServices {
    platform::PreferenceWriter& preferences;
    platform::PlistConverter& converter;
    std::filesystem::path genreList;  // the program's "genre.txt"
    // Called while the preview is worked out on a thread of its own: the caller keeps its window
    // painted and serves no input. Without it the preview is worked out on the caller's thread.
    std::function<void()> whileWaiting;
};

// What the plan of a patch reads through.
PreviewServices planServices(const PatchServices& services);

// The services of the running program: its platform, its resources and its user.
PatchServices patchServices(platform::Platform& platform, std::function<void()> whileWaiting);
PreviewServices previewServices(platform::Platform& platform, std::function<void()> whileWaiting = {});

}  // namespace patcher
