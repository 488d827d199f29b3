#include "cli/TerminalCommands.h"

#include "cli/Terminal.h"
#include "cli/Usage.h"
#include "core/BundleSearch.h"
#include "core/Commands.h"
#include "core/FailureTexts.h"
#include "core/Opening.h"
#include "core/PreviewTexts.h"
#include "core/SettingsFile.h"
#include "core/SettingsTexts.h"
#include "model/Bundle.h"
#include "patcher/Leftovers.h"
#include "platform/Decimal.h"
#include "plist/plistDocument.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace cli {

namespace {

// What stops a command before it starts: its text, and the exit status.
struct Refusal {
    std::string text;
    ExitStatus status = kFailed;
};

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// --bundle names iTunes.app (any folder named "*.app") or the folder holding it; without it the
// window's search, short of the chooser.
std::optional<fs::path> findBundle(const Invocation& invocation, platform::SpecialFolders& folders, Refusal& refusal) {
    if (invocation.bundle) {
        const fs::path& given = *invocation.bundle;
        if (isFolder(given / model::kBundleName)) return fs::absolute(given / model::kBundleName);
        if (given.extension() == ".app" && isFolder(given)) return fs::absolute(given);
        refusal.text = "iTunes.app が見つかりません: " + dialogtexts::quoted(given) + "\n";
        return std::nullopt;
    }
    if (std::optional<fs::path> known = bundlesearch::knownBundle(folders)) return known;
    refusal.text =
        "iTunes.app が見つかりません。~/Applications にも、ウインドウで選んだフォルダにもありません。"
        "--bundle で指定してください。\n";
    return std::nullopt;
}

// The menu row named by a folder name or by the menu's own text; -1 for none of the menu's.
int languageRow(const std::string& name) {
    for (std::size_t i = 0; i < model::kLanguages.size(); ++i)
        if (name == model::kLanguages[i].folder || name == model::kLanguages[i].menuText) return int(i);
    return -1;
}

// The rows to work on, in the order given (each once); as the window chooses when none is given:
// the stored row while its folder is there, else the first row whose folder is.
std::optional<std::vector<int>> chooseLanguages(const Invocation& invocation, const fs::path& bundle, int storedRow,
                                                Refusal& refusal) {
    std::vector<int> rows;
    if (invocation.allLanguages) {
        for (std::size_t i = 0; i < model::kLanguages.size(); ++i)
            if (model::holdsLanguage(bundle, model::kLanguages[i].folder)) rows.push_back(int(i));
        if (rows.empty())
            refusal.text =
                "言語環境のフォルダがありません: " + dialogtexts::quoted(model::bundleResources(bundle)) + "\n";
        if (rows.empty()) return std::nullopt;
        return rows;
    }
    // Every name is one of the menu's (an unknown one is a usage error, found before this).
    for (const std::string& name : invocation.languages) {
        const int row = languageRow(name);
        if (row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
    if (!rows.empty()) return rows;
    const auto present = [&](int row) {
        return row >= 0 && row < int(model::kLanguages.size()) &&
               model::holdsLanguage(bundle, model::kLanguages[size_t(row)].folder);
    };
    if (present(storedRow)) return std::vector<int>{storedRow};
    for (int row = 0; row < int(model::kLanguages.size()); ++row)
        if (present(row)) return std::vector<int>{row};
    // With no folder at all the command says what is missing, as the window's does.
    return std::vector<int>{std::max(storedRow, 0)};
}

// A name given to --language that is none of the menu's: what it may be instead.
std::string unknownLanguage(const std::string& name) {
    return "不明な言語環境です: " + dialogtexts::quoted(name) + "（言語メニューの " +
           platform::decimal(static_cast<std::int64_t>(model::kLanguages.size())) + " 項目のフォルダ名か項目名）\n";
}

// The preview's opening line in the terminal's own words: there is no button to press here.
constexpr const char* kPreviewOpening = "velarion apply を実行すると、次のように変更されます。";

// The preview as the window lists it, in lines, after where it would write: the bundle first.
std::string previewText(const patcher::PatchPreview& preview, const model::Choices& choices,
                        const dialogtexts::FaceNames& faces) {
    std::string text;
    for (const std::string& line : dialogtexts::previewPlace(preview, choices.languageText))
        text.append(line).append("\n");
    text.append(kPreviewOpening).append("\n").append(dialogtexts::previewExplanation(preview)).append("\n");
    const auto change = [&text](const std::string& label, const std::string& now, const std::string& after,
                                bool changes) {
        text.append("  ").append(label).append(": ").append(now);
        if (changes)
            text.append(" → ").append(after);
        else
            text.append("（").append(dialogtexts::kUnchanged).append("）");
        text.append("\n");
    };
    text.append("\n").append(dialogtexts::kPreviewPreferencesHeading).append("\n");
    for (const dialogtexts::PreferenceLine& line : dialogtexts::preferenceLines(preview, choices))
        change(line.caption, line.now, line.after, line.changes);
    text.append("\n").append(dialogtexts::kPreviewStylesHeading).append("\n");
    for (const dialogtexts::StyleLine& line : dialogtexts::styleLines(preview, faces))
        change(line.label, line.now, line.after, line.changes);
    text.append("\n").append(dialogtexts::kPreviewGenresHeading).append("\n");
    for (const std::string& line : dialogtexts::genreLines(preview)) text.append("  ").append(line).append("\n");
    return text;
}

// The heading that tells the language folders apart when there are several.
std::string folderHeading(const model::Choices& choices) {
    return "== " + choices.languageText + "（" + model::kLanguages.at(std::size_t(choices.languageRow)).folder +
           model::kLanguageFolderSuffix + "）==\n";
}

// One line for the folders written whose renames could not be synced to the disk.
std::string unsyncedLine(const std::vector<fs::path>& folders) {
    std::string named;
    for (const fs::path& folder : folders) named += (named.empty() ? "" : "、") + dialogtexts::quoted(folder);
    return named + "は読み取りできないため、ディスクに同期できませんでした（書き込みは済んでいます）。\n";
}

struct Job {
    platform::Platform& platform;
    const TerminalStreams& streams;
    fs::path bundle;
    settingsfile::SettingsStore& store;
    fs::path settingsFile;
    bool ownSettings;  // --settings: read, never written
    opening::Opening& opening;
    std::vector<model::Choices> perFolder;

    const std::vector<std::string>& innerFontName() const { return opening.typefaces().innerFontName; }

    // A user's own bundle is patched without a password: pkexec runs only for what is not theirs.
    commands::Context context() { return commands::Context{platform, store, {}, !ownSettings, true}; }
};

ExitStatus preview(Job& job) {
    ExitStatus status = kDone;
    for (const model::Choices& choices : job.perFolder) {
        commands::Context context = job.context();
        const commands::PreviewResult result = commands::preview(context, {job.bundle, choices, job.innerFontName()});
        if (job.perFolder.size() > 1) write(job.streams.out, folderHeading(choices));
        if (result.alert) job.platform.messages.show(*result.alert);
        if (!result.preview) return kFailed;
        write(job.streams.out,
              previewText(*result.preview, choices, {job.innerFontName(), job.opening.typefaces().rows.names()}));
        if (!result.preview->stylesStep || !result.preview->genresStep) {
            write(job.streams.err, dialogtexts::previewExplanation(*result.preview) + "\n");
            status = kFailed;
        }
    }
    return status;
}

// Said after the success text: which folders, and that iTunes only shows it once started again.
std::string patchedFolders(const Job& job) {
    std::vector<fs::path> folders;
    for (const model::Choices& choices : job.perFolder)
        folders.push_back(commands::localizableStrings(job.bundle, choices).parent_path());
    return languageFolders(folders) + "にパッチをあてました。iTunes を起動し直すと、変更が表示されます。\n";
}

bool stopped(const std::function<bool()>& stopRequested) { return stopRequested && stopRequested(); }

ExitStatus apply(Job& job, int storedRow, const std::function<bool()>& stopRequested) {
    // The settings keep the language they had when it is among those applied.
    std::size_t saved = 0;
    for (std::size_t i = 0; i < job.perFolder.size(); ++i)
        if (job.perFolder[i].languageRow == storedRow) saved = i;
    commands::Context context = job.context();
    const commands::FoldersApplyResult result =
        commands::applyToFolders(context, {job.bundle, job.perFolder, job.innerFontName(), saved}, stopRequested);
    if (result.alert) job.platform.messages.show(*result.alert);
    if (!result.alert) write(job.streams.err, "適用しませんでした。何も書き込まれていません。\n");
    if (!result.unsynced.empty()) write(job.streams.err, unsyncedLine(result.unsynced));
    if (result.applied) {
        write(job.streams.out, patchedFolders(job));
        return kDone;
    }
    return stopped(stopRequested) ? kSignalled : kFailed;
}

// Stopped between folders: those put back and those left as they were.
std::string restoreStopped(const Job& job, std::size_t done) {
    std::string text = "restore を中断しました。\n出荷時の状態に戻した言語環境：";
    std::string rest;
    for (std::size_t i = 0; i < job.perFolder.size(); ++i)
        (i < done ? text : rest).append("「").append(job.perFolder[i].languageText).append("」");
    if (done == 0) text += "なし";
    return text + "\n戻していない言語環境（元のまま）：" + rest + "\n";
}

// Every folder asked about first, then one password for all of them; a stop before a folder leaves
// it and those after it as they were.
ExitStatus restore(Job& job, const std::function<bool()>& stopRequested) {
    std::vector<model::Choices> afterwards;
    for (const model::Choices& choices : job.perFolder) afterwards.push_back(job.opening.asShipped(choices));
    commands::Context context = job.context();
    const commands::FoldersRestoreResult result =
        commands::restoreFolders(context, {job.bundle, job.perFolder, afterwards, job.innerFontName()}, stopRequested);
    for (const platform::Alert& alert : result.alerts) job.platform.messages.show(alert);
    if (result.stopped) {
        write(job.streams.err, restoreStopped(job, result.done));
        return kSignalled;
    }
    if (result.alerts.empty()) write(job.streams.err, "戻しませんでした。何も変更されていません。\n");
    if (result.complete) return kDone;
    // A stop that ended a question or the password request.
    if (!stopped(stopRequested)) return kFailed;
    if (job.perFolder.size() > 1) write(job.streams.err, restoreStopped(job, result.done));
    return kSignalled;
}

}  // namespace

ExitStatus runCommand(const Invocation& invocation, platform::Platform& platform, const TerminalStreams& streams,
                      const std::function<bool()>& stopRequested) {
    if (platform.folders.home().empty()) {
        write(streams.err, alertText(dialogtexts::noHome()));
        return kFailed;
    }
    if (invocation.command == Command::Restore && !invocation.yes && !streams.interactive) {
        write(streams.err,
              "restore は端末で確認してから戻します。端末がないときは --yes を付けてください。\n" + usage::usageLine());
        return kUsage;
    }
    for (const std::string& name : invocation.languages) {
        if (languageRow(name) >= 0) continue;
        write(streams.err, unknownLanguage(name) + usage::usageLine());
        return kUsage;
    }
    Refusal refusal;
    const std::optional<fs::path> bundle = findBundle(invocation, platform.folders, refusal);
    if (!bundle) {
        write(streams.err, refusal.text);
        return refusal.status;
    }
    // What an earlier run left when it was ended half-way goes first, as at the window's start;
    // the preview writes and removes nothing.
    if (invocation.command != Command::Preview) patcher::removeLeftovers(*bundle, platform.folders.preferences());

    settingsfile::SettingsStore store(platform.messages);
    const fs::path file = invocation.settings ? fs::absolute(*invocation.settings)
                                              : platform.folders.preferences() / model::kSettingsFileName;
    store.open(file);
    std::error_code ec;
    if (invocation.settings && (!fs::is_regular_file(file, ec) || store.unreadable() || store.prefs->error ||
                                !settingsfile::holdsSettingsShape(*store.prefs->root))) {
        write(streams.err, "設定ファイルを読み込めません: " + dialogtexts::quoted(file) + "\n");
        return kFailed;
    }
    if (store.unreadable())
        platform.messages.show(dialogtexts::unreadableSettings(file, settingsfile::asideName(file)));

    const int storedRow = settingsfile::openingLanguageRow(*store.prefs->root);
    const std::optional<std::vector<int>> rows = chooseLanguages(invocation, *bundle, storedRow, refusal);
    if (!rows) {
        write(streams.err, refusal.text);
        return refusal.status;
    }

    opening::Opening opening(store, platform.fonts);
    opening.open(file);
    Job job{platform, streams, *bundle, store, file, invocation.settings.has_value(), opening, {}};
    for (const int row : *rows) job.perFolder.push_back(opening.inLanguage(row));
    switch (invocation.command) {
    case Command::Preview: return preview(job);
    case Command::Apply: return apply(job, storedRow, stopRequested);
    case Command::Restore: return restore(job, stopRequested);
    default: return kUsage;
    }
}

}  // namespace cli
