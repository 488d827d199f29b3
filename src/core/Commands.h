// The window's three commands without the window: the apply, its preview and the restore of
// iTunes as shipped. Each takes the choices the window shows and the services, runs, and
// returns what the window is to show. Plain C++: tests run them without a widget.
#pragma once

#include "core/SettingsFile.h"
#include "model/SettingsModel.h"
#include "patcher/PatchPreview.h"
#include "platform/Platform.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace commands {

// What the commands work with: the world outside, the settings document, and what the window
// does while a command waits (keeps itself painted, serves no input).
struct Context {
    platform::Platform& platform;
    settingsfile::SettingsStore& settings;
    std::function<void()> whileWaiting;
    // The settings are saved after an apply or a restore that worked; false keeps the document
    // read only (a file of the user's own, given to the terminal's commands).
    bool saveSettings = true;
    // The terminal's: the password is asked only when some folder or file is not the user's
    // already. The window asks on every apply.
    bool handOverOnlyWhenNeeded = false;
};

// What the window shows when a command starts.
struct Request {
    const std::optional<std::filesystem::path>& bundle;  // the located "iTunes.app"
    const model::Choices& choices;
    const std::vector<std::string>& innerFontName;  // PostScript name of each name row
};

// "Localizable.strings" of the language the choices name (whether it exists or not).
std::filesystem::path localizableStrings(const std::filesystem::path& bundle, const model::Choices& choices);

// The patch, then the settings saved when it succeeded.
struct ApplyResult {
    // The outcome dialog; nothing when the user, asked about faces that lack the language's
    // letters, did not go on.
    std::optional<platform::Alert> alert;
    // The patch ran and the settings were saved: the window's choices are now iTunes' and the
    // file's.
    bool applied = false;
};
ApplyResult apply(Context& context, const Request& request);

// The apply of several language folders of one bundle as one patch (the terminal's): each
// folder's choices, asked about faces folder by folder, then one plan of all, one password, the
// preferences once; the settings saved with the choices of `perFolder[saved]`.
struct FoldersRequest {
    const std::filesystem::path& bundle;
    const std::vector<model::Choices>& perFolder;
    const std::vector<std::string>& innerFontName;
    std::size_t saved = 0;
};
struct FoldersApplyResult {
    // The outcome, with the folders written when a failure or a stop came between them; nothing
    // when the user did not go on.
    std::optional<platform::Alert> alert;
    bool applied = false;
    // Language folders written whose renames could not be synced to the disk (the folder is not
    // readable): written all the same.
    std::vector<std::filesystem::path> unsynced;
};
// `stopRequested` is asked before each folder is written (Ctrl-C).
FoldersApplyResult applyToFolders(Context& context, const FoldersRequest& request,
                                  const std::function<bool()>& stopRequested = {});

// What the apply would change; writes nothing and asks no password. The preview, or the dialog
// that says why there is none.
struct PreviewResult {
    std::optional<platform::Alert> alert;
    std::optional<patcher::PatchPreview> preview;
};
PreviewResult preview(Context& context, const Request& request);

struct RestoreResult {
    std::optional<platform::Alert> alert;  // nothing when the user said no to the question
    // Everything was put back: the window now shows `afterwards`.
    bool complete = false;
    // And `afterwards` was saved as the settings.
    bool saved = false;
};

// After a confirmation, puts the language folder's backups back and removes the nine iTunes
// preferences; when all of that worked, saves `afterwards` as the settings.
RestoreResult restore(Context& context, const Request& request, const model::Choices& afterwards);

// The restore of several language folders of one bundle (the terminal's): every folder found
// and asked about first, then one password for all of them, then each folder's dialog and, for
// each folder put back whole, its `afterwards` saved, in order. `alerts` holds the dialog of the
// folder that could not be found, or one dialog per folder; none when the user said no to a
// question, and then nothing was changed.
struct FoldersRestoreRequest {
    const std::filesystem::path& bundle;
    const std::vector<model::Choices>& perFolder;
    const std::vector<model::Choices>& afterwards;  // for each folder, the choices as shipped
    const std::vector<std::string>& innerFontName;
};
struct FoldersRestoreResult {
    std::vector<platform::Alert> alerts;
    bool complete = false;  // every folder reached was put back whole
    // Asked to stop before a folder (`stopRequested` is asked before the password and before each
    // folder after the first): the first `done` folders were put back, the others left as they were.
    bool stopped = false;
    std::size_t done = 0;
};
FoldersRestoreResult restoreFolders(Context& context, const FoldersRestoreRequest& request,
                                    const std::function<bool()>& stopRequested = {});

}  // namespace commands
