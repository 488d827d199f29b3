// Every message dialog the window shows, each made by the function that makes it for real, with
// items as long as a user's own (a home folder, a bundle in it, its language folders): for tests
// that look at all of them at once, on screen or as text.
#pragma once

#include "core/ApplyTexts.h"
#include "core/FailureTexts.h"
#include "core/PreviewTexts.h"
#include "core/RestoreTexts.h"
#include "core/SettingsTexts.h"
#include "platform/Platform.h"
#include "settings/WindowTexts.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace testutil {

using Dialog = std::variant<platform::Alert, platform::Question, platform::ThreeWayQuestion>;

// A dialog paired with a short label naming its case; the words test prints this label beside each
// fault it reports, so a failing dialog can be found by name.
struct CataloguedDialog {
    std::string name;
    Dialog dialog;
};

// Builds a fresh list on each call, in a fixed order, one entry per call to add. Each dialog comes
// from the real text function, fed sample failures, paths and language names, so a change to any
// of those functions reaches every test that walks this list.
inline std::vector<CataloguedDialog> everyDialog() {
    namespace fs = std::filesystem;
    using platform::FailureKind;
    // Every path below grows from this one home folder, so each dialog that names a file carries a
    // path as long as a user's own.
    const fs::path home = "/home/tanaka-hanako";
    const fs::path resources = home / "Applications/iTunes.app/Contents/Resources";
    const fs::path japanese = resources / "Japanese.lproj";
    const fs::path english = resources / "English.lproj";
    // Used twice: once as the write that failed after a patch, and later as the unreadable
    // settings file beside its set-aside copy.
    const fs::path settings = home / ".config/Velarion.plist";

    std::vector<CataloguedDialog> all;
    const auto add = [&all](std::string name, Dialog dialog) { all.push_back({std::move(name), std::move(dialog)}); };

    add("patched", dialogtexts::patched());
    add("patched, settings not saved",
        dialogtexts::patchedButNotSaved(platform::systemFailure(FailureKind::WriteFailed, settings, ENOTDIR)));
    // Each failure kind is paired with the item it names and, for system failures, an errno. The
    // label becomes "apply failed: " plus this name. Internal carries an empty path and a message
    // instead of an item.
    const std::vector<std::pair<std::string, platform::Failure>> failures{
        {"password cancelled", platform::failure(FailureKind::Cancelled)},
        {"not authorized", platform::failure(FailureKind::NotAuthorized)},
        {"no agent", platform::failure(FailureKind::NoAgent)},
        {"timed out", platform::failure(FailureKind::TimedOut)},
        {"helper failed", platform::systemFailure(FailureKind::HelperFailed, japanese, EPERM)},
        {"styles unwritable", platform::systemFailure(FailureKind::WriteFailed, japanese / "TextStyles.plist", ENOSPC)},
        {"strings unreadable", platform::systemFailure(FailureKind::ReadFailed, japanese / "Localizable.strings", EIO)},
        {"strings damaged", platform::failure(FailureKind::NotAPropertyList, japanese / "Localizable.strings")},
        {"styles a link", platform::failure(FailureKind::NotARegularItem, japanese / "TextStyles.plist")},
        {"strings too large", platform::failure(FailureKind::TooLarge, japanese / "Localizable.strings")},
        {"genre list missing", platform::failure(FailureKind::NotFound, "/usr/share/velarion/genre.txt")},
        {"style missing", platform::failure(FailureKind::StyleNotFound, "LCDText")},
        {"no selection", platform::failure(FailureKind::NoSelection, "Album List 1")},
        {"internal", platform::failure(FailureKind::Internal, {}, "std::bad_alloc")},
    };
    for (const auto& [name, failure] : failures) add("apply failed: " + name, dialogtexts::patchFailed(failure));
    // Here the two folder lists differ, one folder against two, so the failure text gets the case
    // where they are not equal.
    add("apply failed after a folder",
        dialogtexts::patchFailed(platform::failure(FailureKind::Cancelled), {japanese}, {japanese, english}));
    add("apply stopped", dialogtexts::patchStopped({japanese}, {japanese, english}));
    add("apply: folder missing", dialogtexts::patchNotFound(resources / "Spanish.lproj"));
    // Two faces, one with a short name and three style keys and one with a long name and four,
    // give the dialog a long list to show.
    add("apply: faces without the language",
        dialogtexts::facesWithoutLanguage({{"DejaVu Sans", "DejaVuSans", {"SmallFont", "LargeFont", "lcdFont"}},
                                           {"DejaVu Serif Condensed Bold Italic",
                                            "DejaVuSerifCondensed-BoldItalic",
                                            {"albumFont", "albumFontL", "coverWinFont", "coverFullFont"}}},
                                          "日本語", platform::FontFace{"IPAPGothic", "IPAPGothic"}));
    add("unknown error", dialogtexts::unknownError());
    add("restore question", dialogtexts::restoreQuestion("ノルウェー語(ブークモール)"));
    // Only permission is set here, to a Cancelled failure, so this report stands for a restore
    // that was refused.
    patcher::RestoreReport refused;
    refused.permission = platform::failure(FailureKind::Cancelled);
    add("restore refused", dialogtexts::restoreAlert(refused, "日本語"));
    patcher::RestoreReport done;
    done.textStyles = patcher::PartOutcome::Restored;
    done.genres = patcher::PartOutcome::NoBackup;
    done.preferences = patcher::PartOutcome::Restored;
    done.preferencesChanged = 9;
    add("restore done", dialogtexts::restoreAlert(done, "日本語"));
    // A copy of done with only genres changed to a write failure: full success, refusal and a mix
    // of outcomes are all covered.
    patcher::RestoreReport partly = done;
    partly.genres = platform::systemFailure(FailureKind::WriteFailed, japanese / "Localizable.strings", EROFS);
    add("restore partly", dialogtexts::restoreAlert(partly, "日本語"));
    add("restore: folder missing", dialogtexts::restoreNotFoundAlert("中国語(繁体字)"));
    add("preview: folder missing", dialogtexts::previewNotFoundAlert(resources / "Korean.lproj"));
    add("unreadable settings", dialogtexts::unreadableSettings(settings, home / ".config/Velarion.plist.unreadable"));
    add("no home", dialogtexts::noHome());
    add("close with changes", dialogtexts::closeWithChanges());
    return all;
}

// Every text of a dialog: message, explanation and the buttons' captions.
inline std::vector<std::string> textsOf(const Dialog& dialog) {
    // std::visit runs the lambda on whichever alternative is held, and if constexpr picks its
    // fields at compile time. The result has three texts for an alert, four for a question and
    // five for a three-way question. Any other alternative added to Dialog falls into the last
    // branch and needs those five fields to compile.
    return std::visit(
        [](const auto& d) -> std::vector<std::string> {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, platform::Alert>)
                return {d.message, d.explanation, d.button};
            else if constexpr (std::is_same_v<D, platform::Question>)
                return {d.message, d.explanation, d.yes, d.no};
            else
                return {d.message, d.explanation, d.first, d.second, d.cancel};
        },
        dialog);
}

}  // namespace testutil
