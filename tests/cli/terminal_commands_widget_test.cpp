// The terminal's commands against the window's: on the same sample bundle with the same stored
// choices, the terminal's apply writes byte for byte what the window's apply writes; questions
// are asked on a terminal, answered by --yes, refused without either; what cannot be used is
// named and nothing is written.
#include "QtTestMain.h"
#include "TerminalRig.h"
#include "WindowRig.h"

#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace windowrig;
using namespace terminalrig;
using testutil::readFile;

namespace {

// English on the menu, a pair away from its default and a face of the user's own for one style.
const QByteArray kStored = settingsText(
    "\t<key>EnableShiftJISTag</key>\n\t<false/>\n\t<key>langageIndex</key>\n\t<integer>1</integer>\n"
    "\t<key>fontSettings</key>\n\t<dict>\n\t\t<key>SmallFont</key>\n\t\t<dict>\n"
    "\t\t\t<key>name</key>\n\t\t\t<string>Other Face</string>\n\t\t\t<key>size</key>\n\t\t\t<integer>6</integer>\n"
    "\t\t</dict>\n\t</dict>\n");

// The terminal's run on the rig's fakes, the terminal in place of the dialogs.
struct TerminalRun {
    Streams streams;
    int status = -1;
    std::string out, err;

    TerminalRun(Rig& rig, cli::Invocation invocation, bool interactive, const std::string& typed = {},
                const std::function<bool()>& stopRequested = {}) {
        if (!typed.empty()) streams.typed(typed);
        if (!invocation.bundle) invocation.bundle = rig.bundle;
        cli::TerminalMessages messages(streams.terminal(interactive), invocation.yes);
        FakePlatform& f = rig.f;
        platform::Platform terminal{messages,  f.chooser,   f.fonts,    f.platform.plistConverter,
                                    f.folders, f.clipboard, f.launcher, f.preferences};
        status = cli::runCommand(invocation, terminal, streams.terminal(interactive), stopRequested);
        out = textOf(streams.out);
        err = textOf(streams.err);
    }
};

cli::Invocation invocation(cli::Command command, std::vector<std::string> languages = {}, bool yes = false) {
    cli::Invocation in;
    in.command = command;
    in.languages = std::move(languages);
    in.yes = yes;
    return in;
}

// The user (the tests run as root: root) owns the sample bundle; with one file of each language
// folder someone else's, the terminal's apply and restore must run the helper, as for a bundle
// the system installed.
void notTheUsersYet(Rig& rig) {
    for (const auto& folder : fs::directory_iterator(rig.japanese().parent_path()))
        if (folder.path().extension() == ".lproj" &&
            ::chown((folder.path() / "TextStyles.plist").c_str(), 4242, 4242) != 0)
            qFatal("cannot give %s away", folder.path().c_str());
}

// Faces without Japanese letters: "Sample Sans" (the stand-in for the Mac's regular face) has
// Latin letters only.
void latinOnly(Rig& rig) {
    rig.f.fonts.languages = {{"SampleSans", {"en"}}, {"SampleSans-Bold", {"en", "ja"}}, {"Other-Face", {"en", "ja"}}};
}

}  // namespace

class TerminalCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The same stored choices, the window's "適用" and `velarion apply`: the same files in the
    // bundle, the same nine preferences, the same settings file.
    void applyWritesWhatTheWindowWrites() {
        struct Case {
            const char* what;
            QByteArray stored;  // empty: no settings file
            std::vector<std::string> languages;
            const char* folder;  // the one patched, and its menu row
            const char* language;
        };
        const Case cases[] = {
            {"no settings file, the first folder", {}, {}, "Japanese", "日本語"},
            {"the stored language and choices", kStored, {}, "English", "英語"},
            {"the language named by its menu row", kStored, {"英語"}, "English", "英語"},
        };
        for (const Case& c : cases) {
            Rig window, terminal;
            if (!c.stored.isEmpty()) {
                window.writeSettings(c.stored);
                terminal.writeSettings(c.stored);
            }
            window.open();
            window.w().ApplyButton()->click();
            QVERIFY2(window.f.messages.shown.size() == 1, c.what);

            notTheUsersYet(terminal);
            TerminalRun run(terminal, invocation(cli::Command::Apply, c.languages), false);
            QVERIFY2(run.status == cli::kDone, (std::string(c.what) + ": " + run.err).c_str());
            // The window's success text, then the folder patched and when iTunes shows it.
            QCOMPARE(QString::fromStdString(run.out),
                     QString::fromStdString(
                         "iTunes のパッチあてが終了しました。\niTunes の言語環境「" + std::string(c.language) +
                         "」のフォルダ（" +
                         (terminal.japanese().parent_path() / (c.folder + std::string(".lproj"))).string() +
                         "）にパッチをあてました。iTunes を起動し直すと、変更が表示されます。\n"));
            QVERIFY2(filesUnder(window.bundle) == filesUnder(terminal.bundle), c.what);
            QVERIFY2(window.f.preferences.written == terminal.f.preferences.written, c.what);
            QVERIFY2(window.settingsBytes() == terminal.settingsBytes(), c.what);
            QVERIFY2(terminal.f.launcher.calls.size() == 1, c.what);
        }
    }

    // --settings FILE: the choices come from FILE, which stays as it was, and no settings file of
    // the program's own is written.
    void ownSettingsAreReadNeverWritten() {
        Rig window, terminal;
        window.writeSettings(kStored);
        window.open();
        window.w().ApplyButton()->click();

        const fs::path own = terminal.f.home() / "dotfiles" / "velarion.plist";
        fs::create_directories(own.parent_path());
        testutil::writeFile(own, kStored.toStdString());
        cli::Invocation in = invocation(cli::Command::Apply);
        in.settings = own;
        TerminalRun run(terminal, in, false);
        QCOMPARE(run.status, cli::kDone);
        QCOMPARE(readFile(own), kStored.toStdString());
        QVERIFY(!fs::exists(terminal.settings()));
        QVERIFY(filesUnder(window.bundle) == filesUnder(terminal.bundle));
    }

    // The question about faces without the folder's letters: typed answers on a terminal, --yes,
    // and a refusal where nobody can answer.
    void facesQuestionOnTheTerminal() {
        struct Case {
            const char* what;
            bool interactive;
            const char* typed;
            bool yes;
            bool applied;
        };
        const Case cases[] = {
            {"typed y", true, "y\n", false, true},      {"typed the yes button", true, "このまま適用\n", false, true},
            {"typed Return", true, "\n", false, false}, {"nothing typed", true, "", false, false},
            {"no terminal", false, "", false, false},   {"no terminal, --yes", false, "", true, true},
        };
        for (const Case& c : cases) {
            Rig rig;
            latinOnly(rig);
            notTheUsersYet(rig);
            const auto before = filesUnder(rig.bundle);
            TerminalRun run(rig, invocation(cli::Command::Apply, {"Japanese"}, c.yes), c.interactive, c.typed);
            QVERIFY2(run.status == (c.applied ? cli::kDone : cli::kFailed),
                     (std::string(c.what) + ": " + run.err).c_str());
            QVERIFY2(run.err.find("「Sample Sans」") != std::string::npos, c.what);
            QVERIFY2((filesUnder(rig.bundle) != before) == c.applied, c.what);
            QVERIFY2(fs::exists(rig.settings()) == c.applied, c.what);
            QVERIFY2(rig.f.launcher.calls.size() == (c.applied ? 1u : 0u), c.what);
            if (!c.applied) QVERIFY2(run.err.find("何も書き込まれていません") != std::string::npos, run.err.c_str());
            if (!c.interactive && !c.yes) QVERIFY2(run.err.find("--yes") != std::string::npos, run.err.c_str());
        }
    }

    // A bundle, language or settings file that cannot be used is named; nothing is written.
    void unusableInputsAreNamed() {
        struct Case {
            const char* what;
            std::function<void(cli::Invocation&, Rig&)> setUp;
            const char* named;  // and, by the restore, which names the folder by its menu row
            const char* namedByRestore = nullptr;
        };
        const Case cases[] = {
            {"no bundle there", [](cli::Invocation& in, Rig& r) { in.bundle = r.f.home() / "nowhere"; }, "nowhere"},
            // The folder is named as missing, not a file in it.
            {"a folder the bundle lacks", [](cli::Invocation& in, Rig&) { in.languages = {"ko"}; },
             "ko.lproj」がありません。", "「韓国語」"},
            {"a settings file that is not there",
             [](cli::Invocation& in, Rig& r) { in.settings = r.f.home() / "missing.plist"; }, "missing.plist"},
            {"a settings file that is no property list",
             [](cli::Invocation& in, Rig& r) {
                 in.settings = r.f.home() / "broken.plist";
                 testutil::writeFile(*in.settings, "<plist><dict><key>");
             },
             "broken.plist"},
        };
        for (const Case& c : cases) {
            for (const cli::Command command : {cli::Command::Preview, cli::Command::Apply, cli::Command::Restore}) {
                Rig rig;
                cli::Invocation in = invocation(command, {}, true);
                c.setUp(in, rig);
                const auto before = testutil::treeState({rig.f.home()});
                TerminalRun run(rig, in, false);
                QVERIFY2(run.status == cli::kFailed, c.what);
                const char* named = command == cli::Command::Restore && c.namedByRestore ? c.namedByRestore : c.named;
                QVERIFY2(run.err.find(named) != std::string::npos, (std::string(c.what) + ": " + run.err).c_str());
                QVERIFY2(testutil::treeState({rig.f.home()}) == before, c.what);
                QVERIFY2(rig.f.launcher.calls.empty(), c.what);
            }
        }
    }

    // A --language that is none of the menu's 17 is a usage error, before the bundle is looked
    // for: named, with the usage line, nothing written.
    void unknownLanguageIsAUsageError() {
        for (const cli::Command command : {cli::Command::Preview, cli::Command::Apply, cli::Command::Restore}) {
            for (const bool bundleThere : {true, false}) {
                Rig rig;
                cli::Invocation in = invocation(command, {"Japanese", "Klingon"}, true);
                if (!bundleThere) in.bundle = rig.f.home() / "nowhere";
                const auto before = testutil::treeState({rig.f.home()});
                TerminalRun run(rig, in, false);
                QCOMPARE(run.status, cli::kUsage);
                QVERIFY2(run.err.find("「Klingon」") != std::string::npos, run.err.c_str());
                QVERIFY2(run.err.find("velarion --help") != std::string::npos, run.err.c_str());
                QVERIFY(testutil::treeState({rig.f.home()}) == before);
                QVERIFY(rig.f.launcher.calls.empty());
            }
        }
    }

    // What an earlier run left half-way (a temporary file beside the file it replaced) goes before
    // an apply or a restore does anything, as at the window's start; the preview removes nothing.
    void leftoversGoFirst() {
        struct Case {
            cli::Command command;
            bool swept;
        };
        for (const Case& c :
             {Case{cli::Command::Preview, false}, Case{cli::Command::Apply, true}, Case{cli::Command::Restore, true}}) {
            Rig rig;
            const fs::path strings = rig.japanese() / ".Localizable.strings.velarion-Ab3dE9";
            const fs::path prefs = rig.f.folders.preferencesFolder / ".com.apple.iTunes.plist.velarion-Qw7xYz";
            fs::create_directories(prefs.parent_path());
            for (const fs::path& leftover : {strings, prefs}) testutil::writeFile(leftover, "half");
            // Something of another name beside them stays.
            const fs::path other = rig.japanese() / ".Localizable.strings.keep";
            testutil::writeFile(other, "mine");
            TerminalRun run(rig, invocation(c.command, {"Japanese"}, true), false);
            QVERIFY2(run.status == cli::kDone, run.err.c_str());
            QCOMPARE(fs::exists(strings), !c.swept);
            QCOMPARE(fs::exists(prefs), !c.swept);
            QVERIFY(fs::exists(other));
        }
    }

    // The preview lists what the window's preview lists, writes nothing, asks nothing.
    void previewWritesNothing() {
        Rig rig;
        rig.writeSettings(kStored);
        // The whole home: nothing of the user's, nor anything beside it, is written.
        const std::vector<fs::path> users{rig.f.home()};
        const auto before = testutil::treeState(users);
        TerminalRun run(rig, invocation(cli::Command::Preview), false);
        QCOMPARE(run.status, cli::kDone);
        // The terminal's own words, after where it would write: it has no button to press.
        QVERIFY2(run.out.find("\nvelarion apply を実行すると、次のように変更されます。\n") != std::string::npos,
                 run.out.c_str());
        QVERIFY2(run.out.find("「適用」を押すと") == std::string::npos, run.out.c_str());
        QVERIFY(testutil::treeState(users) == before);
        QVERIFY(rig.f.launcher.calls.empty());
        // The window's labels, now → after: the style the settings give a face of their own.
        QVERIFY2(run.out.find("リスト表示「小」: ") != std::string::npos, run.out.c_str());
        QVERIFY2(run.out.find("→ Other Face 13pt") != std::string::npos, run.out.c_str());
        QVERIFY2(run.out.find("\nジャンル名\n") != std::string::npos, run.out.c_str());
        // The bundle's path first, then the language environment and its folder.
        QVERIFY2(run.out.rfind("iTunes：/", 0) == 0, run.out.c_str());
        QVERIFY2(run.out.find("iTunes.app\n言語環境：") != std::string::npos, run.out.c_str());
    }

    // Every folder at once: all plans first (a damaged second folder stops the first too), one
    // password for all, the preferences once, the settings saved once with the stored language.
    void severalFoldersAsOne() {
        Rig single, several;
        single.writeSettings(kStored);
        several.writeSettings(kStored);
        notTheUsersYet(several);
        TerminalRun one(single, invocation(cli::Command::Apply), false);
        QCOMPARE(one.status, cli::kDone);

        cli::Invocation all = invocation(cli::Command::Apply);
        all.allLanguages = true;
        const fs::path english = several.japanese().parent_path() / "English.lproj";
        const std::string styles = readFile(english / "TextStyles.plist");
        testutil::writeFile(english / "TextStyles.plist", "junk\n" + styles);
        const auto before =
            testutil::treeState({several.f.folders.applicationsFolder, several.f.folders.preferencesFolder});
        TerminalRun damaged(several, all, false);
        QCOMPARE(damaged.status, cli::kFailed);
        QVERIFY2(damaged.err.find("English.lproj/TextStyles.plist") != std::string::npos, damaged.err.c_str());
        QVERIFY(testutil::treeState({several.f.folders.applicationsFolder, several.f.folders.preferencesFolder}) ==
                before);
        QVERIFY(several.f.launcher.calls.empty());

        testutil::writeFile(english / "TextStyles.plist", styles);
        TerminalRun run(several, all, false);
        QVERIFY2(run.status == cli::kDone, run.err.c_str());
        QCOMPARE(several.f.launcher.calls.size(), 1u);
        QCOMPARE(several.f.launcher.calls[0].args.size(), 2u);
        QVERIFY(several.f.preferences.written == single.f.preferences.written);
        QVERIFY(fs::exists(several.japanese() / "backup_TextStyles1101.plist"));
        QVERIFY(fs::exists(english / "backup_TextStyles1101.plist"));
        // The English folder as the one-folder apply leaves it; the settings as it saves them.
        QVERIFY(filesUnder(english) == filesUnder(single.japanese().parent_path() / "English.lproj"));
        QVERIFY(several.settingsBytes() == single.settingsBytes());
    }

    // Stopped (Ctrl-C) between folders: the first written whole, the second untouched, the
    // preferences not written, and the folders named.
    void stoppedBetweenFolders() {
        Rig rig;
        cli::Invocation all = invocation(cli::Command::Apply);
        all.allLanguages = true;
        const fs::path english = rig.japanese().parent_path() / "English.lproj";
        const auto englishBefore = testutil::treeState({english});
        int asked = 0;
        TerminalRun run(rig, all, false, {}, [&] { return ++asked > 2; });
        QCOMPARE(run.status, cli::kSignalled);
        QVERIFY2(run.err.find("中断しました") != std::string::npos, run.err.c_str());
        const std::size_t written = run.err.find("書き込んだ言語環境：\n・");
        const std::size_t untouched = run.err.find("書き込んでいない言語環境（元のまま）：\n・");
        QVERIFY2(written != std::string::npos && untouched != std::string::npos, run.err.c_str());
        QVERIFY2(run.err.find("Japanese.lproj", written) < untouched, run.err.c_str());
        QVERIFY2(run.err.find("English.lproj", untouched) != std::string::npos, run.err.c_str());
        QVERIFY(fs::exists(rig.japanese() / "backup_TextStyles1101.plist"));
        QVERIFY(testutil::treeState({english}) == englishBefore);
        QVERIFY(rig.f.preferences.written.empty());
        QVERIFY(!fs::exists(rig.settings()));
    }

    // A signal at the faces question is a stop, not an answer no: nothing written either way.
    void stoppedAtTheQuestion() {
        struct Case {
            const char* what;
            bool signalled;
            int status;
        };
        for (const Case& c : {Case{"typed n", false, cli::kFailed}, Case{"a signal", true, cli::kSignalled}}) {
            Rig rig;
            latinOnly(rig);
            const auto before = filesUnder(rig.bundle);
            TerminalRun run(rig, invocation(cli::Command::Apply, {"Japanese"}), true, c.signalled ? "" : "n\n",
                            [&] { return c.signalled; });
            QVERIFY2(run.status == c.status, (std::string(c.what) + ": " + run.err).c_str());
            QVERIFY2(run.err.find("何も書き込まれていません") != std::string::npos, run.err.c_str());
            QVERIFY(filesUnder(rig.bundle) == before);
        }
    }

    // Stopped between folders, the restore puts back the first whole, leaves the second as it was
    // and names both.
    void restoreStoppedBetweenFolders() {
        Rig rig;
        cli::Invocation all = invocation(cli::Command::Apply, {}, true);
        all.allLanguages = true;
        TerminalRun applied(rig, all, false);
        QCOMPARE(applied.status, cli::kDone);
        const fs::path english = rig.japanese().parent_path() / "English.lproj";
        const auto englishBefore = testutil::treeState({english});
        all.command = cli::Command::Restore;
        int asked = 0;
        TerminalRun run(rig, all, false, {}, [&] { return ++asked > 1; });
        QCOMPARE(run.status, cli::kSignalled);
        QVERIFY(!fs::exists(rig.japanese() / "backup_TextStyles1101.plist"));
        QVERIFY(testutil::treeState({english}) == englishBefore);
        QVERIFY2(run.err.find("出荷時の状態に戻した言語環境：「日本語」\n戻していない言語環境（元のまま）：「英語」") !=
                     std::string::npos,
                 run.err.c_str());
    }

    // The restore asks on a terminal; without one it needs --yes (a usage error otherwise); it
    // says part by part what was put back.
    void restoreAsksFirst() {
        struct Case {
            const char* what;
            bool interactive;
            const char* typed;
            bool yes;
            int status;
        };
        const Case cases[] = {
            {"typed y", true, "y\n", false, cli::kDone},
            {"typed n", true, "n\n", false, cli::kFailed},
            {"no terminal", false, "", false, cli::kUsage},
            {"no terminal, --yes", false, "", true, cli::kDone},
        };
        for (const Case& c : cases) {
            Rig rig;
            TerminalRun applied(rig, invocation(cli::Command::Apply, {"Japanese"}), false);
            QCOMPARE(applied.status, cli::kDone);
            const auto before = testutil::treeState({rig.f.home()});
            TerminalRun run(rig, invocation(cli::Command::Restore, {"Japanese"}, c.yes), c.interactive, c.typed);
            QVERIFY2(run.status == c.status, (std::string(c.what) + ": " + run.err).c_str());
            if (c.status != cli::kDone) {
                QVERIFY2(testutil::treeState({rig.f.home()}) == before, c.what);
                continue;
            }
            QVERIFY2(run.out.find("表示フォント：バックアップから戻しました。") != std::string::npos, run.out.c_str());
            QVERIFY2(!fs::exists(rig.japanese() / "backup_TextStyles1101.plist"), c.what);
        }
    }

    // A bundle whose language folders and files are the user's already (their own copy, or one
    // handed over by an earlier apply): the terminal writes it without pkexec, so no agent is
    // needed; the window still asks on every apply. A folder that is not theirs is handed over.
    void theUsersOwnBundleNeedsNoPassword() {
        Rig own;
        TerminalRun applied(own, invocation(cli::Command::Apply, {"Japanese"}), false);
        QVERIFY2(applied.status == cli::kDone, applied.err.c_str());
        QVERIFY(own.f.launcher.calls.empty());
        QVERIFY(fs::exists(own.japanese() / "backup_TextStyles1101.plist"));
        TerminalRun restored(own, invocation(cli::Command::Restore, {"Japanese"}, true), false);
        QVERIFY2(restored.status == cli::kDone, restored.err.c_str());
        QVERIFY(own.f.launcher.calls.empty());
        QVERIFY(!fs::exists(own.japanese() / "backup_TextStyles1101.plist"));

        Rig window;
        window.open();
        window.w().ApplyButton()->click();
        QCOMPARE(window.f.launcher.calls.size(), 1u);

        Rig other;
        notTheUsersYet(other);
        TerminalRun handed(other, invocation(cli::Command::Apply, {"Japanese"}), false);
        QVERIFY2(handed.status == cli::kDone, handed.err.c_str());
        QCOMPARE(other.f.launcher.calls.size(), 1u);
    }

    // The restore of every folder: each asked about first, then one run of the helper (one
    // password) for all the folders with a backup, each folder's outcome told.
    void restoreOfSeveralFoldersAsksOnce() {
        Rig rig;
        notTheUsersYet(rig);
        cli::Invocation all = invocation(cli::Command::Apply);
        all.allLanguages = true;
        TerminalRun applied(rig, all, false);
        QVERIFY2(applied.status == cli::kDone, applied.err.c_str());
        QCOMPARE(rig.f.launcher.calls.size(), 1u);
        notTheUsersYet(rig);  // as a system's bundle whose owner the handover was undone on

        cli::Invocation restore = invocation(cli::Command::Restore, {}, true);
        restore.allLanguages = true;
        TerminalRun run(rig, restore, false);
        QVERIFY2(run.status == cli::kDone, run.err.c_str());
        QCOMPARE(rig.f.launcher.calls.size(), 2u);
        QCOMPARE(rig.f.launcher.calls[1].args.size(), 2u);
        const fs::path english = rig.japanese().parent_path() / "English.lproj";
        for (const fs::path& folder : {rig.japanese(), english}) {
            QVERIFY2(!fs::exists(folder / "backup_TextStyles1101.plist"), folder.c_str());
            QVERIFY2(!fs::exists(folder / "backup_Localizable1101.strings"), folder.c_str());
        }
        QVERIFY2(run.out.find("日本語") != std::string::npos && run.out.find("英語") != std::string::npos,
                 run.out.c_str());

        // Said no to one question: nothing asked of pkexec, nothing changed.
        Rig again;
        TerminalRun appliedAgain(again, all, false);
        QVERIFY2(appliedAgain.status == cli::kDone, appliedAgain.err.c_str());
        const auto before = testutil::treeState({again.bundle});
        cli::Invocation asked = invocation(cli::Command::Restore);
        asked.allLanguages = true;
        TerminalRun no(again, asked, true, "y\nn\n");
        QCOMPARE(no.status, cli::kFailed);
        QVERIFY(testutil::treeState({again.bundle}) == before);
        QVERIFY2(no.err.find("何も変更されていません") != std::string::npos, no.err.c_str());
    }

    // As root in a language folder that is another user's and that they may search but not read:
    // the files are written (as that user) though the folder cannot be synced, and the terminal
    // says so in one line.
    void aFolderThatCannotBeSyncedIsStillWritten() {
        Rig rig;
        rig.f.launcher.elevated = true;
        QCOMPARE(::chown(rig.japanese().c_str(), 4242, 4242), 0);
        QCOMPARE(::chmod(rig.japanese().c_str(), 0311), 0);
        TerminalRun run(rig, invocation(cli::Command::Apply, {"Japanese"}), false);
        ::chmod(rig.japanese().c_str(), 0755);
        QVERIFY2(run.status == cli::kDone, run.err.c_str());
        QVERIFY(fs::exists(rig.japanese() / "backup_TextStyles1101.plist"));
        const std::string line = "Japanese.lproj」は読み取りできないため、ディスクに同期できませんでした";
        QVERIFY2(run.err.find(line) != std::string::npos, run.err.c_str());
        QCOMPARE(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    }
};

VELARION_QTEST_MAIN(QApplication, TerminalCommandsTest)
#include "terminal_commands_widget_test.moc"
