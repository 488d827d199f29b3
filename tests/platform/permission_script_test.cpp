// The permission script: quoting that /bin/sh reads back, the script text, and the script file
// created fresh without following links.
#include "platform/PermissionScript.h"

#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/TestFiles.h"

namespace fs = std::filesystem;
using platform::PermissionScriptFiles;
using platform::shellQuote;
using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

namespace {

// lstat reports a symlink's own mode rather than its target's, so S_ISREG fails on a link. A
// missing path gives 0, so the masked permission bits compare as 0 instead of throwing.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Names that a careless quoting would split, expand or end early.
const char* const kAwkwardNames[] = {"plain",      "with space",   "it's",   "'",    "''",    "a'b'c",
                                     "\"double\"", "$HOME",        "${IFS}", "`id`", "$(id)", "back\\slash",
                                     "line\nfeed", "tab\there",    "*",      "~",    "-n",    "semi;colon",
                                     "a && b",     "日本語.lproj", ""};

}  // namespace

// Each name goes through a real /bin/sh, so the quoting is judged by the reader it is written for.
// The two fixed expectations pin its form: the word is wrapped in single quotes, and an inner
// quote closes, is escaped and reopens, so it's becomes 'it'\''s'.
TEST(ShellQuote, ShReadsEveryNameBackAsOneWord) {
    EXPECT_EQ(shellQuote("a b"), "'a b'");
    EXPECT_EQ(shellQuote("it's"), "'it'\\''s'");
    for (const char* name : kAwkwardNames) {
        // SCOPED_TRACE tags each failure with its name, since all 21 names share one loop.
        SCOPED_TRACE(name);
        // printf repeats its format per argument: two words would show two bars.
        const auto r = platform::runProcess("/bin/sh", {"-c", "printf '%s|' " + shellQuote(name)});
        // Streaming r.errors shows the shell's complaint when a bad quote breaks its parsing.
        EXPECT_TRUE(r.status.succeeded()) << r.errors;
        // The empty name must come back as a lone bar. That proves the quoting yields one empty
        // word, not nothing.
        EXPECT_EQ(r.output, std::string(name) + "|");
    }
}

// From the path of one file, the script gives away three things. First comes the parent folder,
// then TextStyles.plist beside the file, then the file itself. Each chown uses -h, so a link is
// changed rather than what it points to, and the uid is written as a bare number.
TEST(PermissionScriptText, ChownOfTheFolderAndItsTwoFiles) {
    EXPECT_EQ(platform::permissionScriptText(
                  "/home/u/Applications/iTunes.app/Contents/Resources/Japanese.lproj/Localizable.strings", 501),
              "#!/bin/sh\n\n"
              "chown -h 501 '/home/u/Applications/iTunes.app/Contents/Resources/Japanese.lproj';\n"
              "chown -h 501 '/home/u/Applications/iTunes.app/Contents/Resources/Japanese.lproj/TextStyles.plist';\n"
              "chown -h 501 '/home/u/Applications/iTunes.app/Contents/Resources/Japanese.lproj/Localizable.strings';\n"
              "exit 0;");
    // With uid 0 and a folder named with a space and a quote, the derived folder and sibling paths
    // go through the same quoting as the given file.
    EXPECT_EQ(platform::permissionScriptText("/A b/it's/Localizable.strings", 0),
              "#!/bin/sh\n\nchown -h 0 '/A b/it'\\''s';\nchown -h 0 '/A b/it'\\''s/TextStyles.plist';\n"
              "chown -h 0 '/A b/it'\\''s/Localizable.strings';\nexit 0;");
}

// The generated text is run by /bin/sh against real files. Empty output and errors show that each
// path reached chown as one argument naming an existing file.
TEST(PermissionScriptText, ShRunsItOnAwkwardPaths) {
    // chown to our own id is allowed to anyone; a path read back wrongly makes chown complain.
    for (const char* name : {"with space", "it's", "$HOME `id`", "line\nfeed"}) {
        SCOPED_TRACE(name);
        // A fresh TempDir per name keeps one case's files from satisfying the next.
        TempDir dir;
        const fs::path folder = dir / (std::string(name) + ".lproj");
        fs::create_directories(folder);
        writeFile(folder / "TextStyles.plist", "t");
        writeFile(folder / "Localizable.strings", "l");
        const fs::path script = dir / "script.sh";
        // Giving files to our own uid is a change any user may make, so this needs no root.
        writeFile(script, platform::permissionScriptText(folder / "Localizable.strings", ::getuid()));
        const auto r = platform::runProcess("/bin/sh", {script.string()});
        EXPECT_TRUE(r.status.succeeded());
        // The script always ends with exit 0, so a failing chown would not show in the status.
        // Only its words on the error stream reveal it.
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.output, "");
    }
}

// TextStyles.plist is made a link to a file owned by 4321. After the script, the link itself
// belongs to 1234 and its target still to 4321.
TEST(PermissionScriptText, ALinkUnderTheNameIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    TempDir dir;
    const fs::path folder = dir / "Japanese.lproj";
    fs::create_directories(folder);
    const fs::path precious = dir / "precious";
    writeFile(precious, "p");
    // The target's owner differs from both root and 1234, so following the link would visibly
    // change it.
    ASSERT_EQ(::chown(precious.c_str(), 4321, 4321), 0);
    fs::create_symlink(precious, folder / "TextStyles.plist");
    writeFile(folder / "Localizable.strings", "l");
    const fs::path script = dir / "script.sh";
    writeFile(script, platform::permissionScriptText(folder / "Localizable.strings", 1234));
    ASSERT_TRUE(platform::runProcess("/bin/sh", {script.string()}).status.succeeded());
    struct stat st {};
    ASSERT_EQ(::stat(precious.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    // lstat reads the link's own owner; stat above read the target's.
    ASSERT_EQ(::lstat((folder / "TextStyles.plist").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    ASSERT_EQ(::stat((folder / "Localizable.strings").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
}

// create writes the text to .velarion.sh in the given folder with mode 0600. makeExecutable then
// raises it to 0755, and remove deletes it.
TEST(PermissionScriptFiles, CreatedUserOnlyThenExecutableThenRemoved) {
    TempDir dir;
    PermissionScriptFiles files;
    const auto script = files.create(dir.path(), "#!/bin/sh\n\nexit 0;");
    ASSERT_TRUE(script);
    EXPECT_EQ(*script, dir / ".velarion.sh");
    EXPECT_EQ(readFile(*script), "#!/bin/sh\n\nexit 0;");
    EXPECT_TRUE(S_ISREG(modeOf(*script)));
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits.
    EXPECT_EQ(modeOf(*script) & 07777, 0600u);
    ASSERT_TRUE(files.makeExecutable(*script));
    EXPECT_EQ(modeOf(*script) & 07777, 0755u);
    EXPECT_TRUE(files.remove(*script));
    // symlink_status is used so that a dangling link left behind would still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(*script)));
    // A second remove on a name already gone still reports success.
    EXPECT_TRUE(files.remove(*script));  // already gone is fine
}

// Three kinds of thing may already hold the name: a regular file, a link to a file, or a dangling
// link. In each case create leaves a fresh regular file with mode 0600 and exactly the new text,
// and the link target is neither written nor created.
TEST(PermissionScriptFiles, WhateverHadTheNameIsReplacedNeverFollowed) {
    enum class Kind { File, LinkToFile, DanglingLink };
    for (Kind kind : {Kind::File, Kind::LinkToFile, Kind::DanglingLink}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempDir dir;
        const fs::path name = dir / ".velarion.sh";
        const fs::path victim = dir / "victim";
        if (kind == Kind::File) {
            // The old file is longer than the new text and has a looser mode. Reusing it in place
            // would leave trailing bytes or the wrong mode.
            writeFile(name, "old script, longer than the new one");
            ::chmod(name.c_str(), 0666);
        } else {
            if (kind == Kind::LinkToFile) writeFile(victim, "not yours");
            // For DanglingLink, victim is never written, so the link points at nothing.
            fs::create_symlink(victim, name);
        }
        PermissionScriptFiles files;
        const auto script = files.create(dir.path(), "new");
        ASSERT_TRUE(script);
        EXPECT_TRUE(S_ISREG(modeOf(name)));
        EXPECT_EQ(modeOf(name) & 07777, 0600u);
        EXPECT_EQ(readFile(name), "new");
        if (kind == Kind::LinkToFile) {
            EXPECT_EQ(readFile(victim), "not yours");
        }
        if (kind == Kind::DanglingLink) {
            // Creating through the dangling link would have made victim appear.
            EXPECT_FALSE(fs::exists(victim));
        }
        EXPECT_TRUE(files.remove(*script));
    }
}

TEST(PermissionScriptFiles, FailuresLeaveWhatWasThere) {
    TempDir dir;
    PermissionScriptFiles files;
    // A folder of that name is not ours to remove.
    fs::create_directories(dir / ".velarion.sh" / "keep");
    // A directory under the name makes create fail, and the directory and its contents stay.
    EXPECT_FALSE(files.create(dir.path(), "x"));
    EXPECT_TRUE(fs::is_directory(dir / ".velarion.sh" / "keep"));
    // A home folder that cannot hold files: a path under a regular file.
    writeFile(dir / "plain", "x");
    // The given folder is a regular file, so nothing can be created under it. The file keeps its
    // bytes.
    EXPECT_FALSE(files.create(dir / "plain", "x"));
    EXPECT_EQ(readFile(dir / "plain"), "x");
    // chmod through a link would change its target.
    writeFile(dir / "target", "t");
    ::chmod((dir / "target").c_str(), 0600);
    fs::create_symlink(dir / "target", dir / "link");
    // makeExecutable refuses a symlink rather than chmod its target, so the target stays 0600.
    EXPECT_FALSE(files.makeExecutable(dir / "link"));
    EXPECT_EQ(modeOf(dir / "target") & 07777, 0600u);
    // A name that does not exist also gives false.
    EXPECT_FALSE(files.makeExecutable(dir / "missing"));
}
