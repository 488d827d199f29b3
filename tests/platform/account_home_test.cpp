// The account's home folder: HOME when it names one, else the password database's, never "/".
#include "platform/AccountHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/TestFiles.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets (or, given nothing, removes) an environment variable for the life of the object.
class EnvSetting {
public:
    EnvSetting(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvSetting() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The account's entry as the system has it.
fs::path passwdEntryHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? fs::path(entry->pw_dir) : fs::path();
}

// A folder of the test's own home (tests run with HOME in a fresh temporary folder).
fs::path ownFolder() { return fs::path(std::getenv("HOME")) / "elsewhere"; }

TEST(AccountHome, TheAccountsOwnHomeWhenHomeNamesNoFolder) {
    const fs::path database = passwdEntryHome();
    ASSERT_FALSE(database.empty()) << "the account has no entry to test with";
    ASSERT_NE(database, fs::path("/")) << "the account's entry names the root folder";
    EXPECT_EQ(platform::passwordDatabaseHome(), database);

    const std::optional<std::string> unusable[] = {std::nullopt, "", "relative/home", "/", "//", "/.", "/tmp/.."};
    for (const std::optional<std::string>& home : unusable) {
        EnvSetting set("HOME", home);
        EXPECT_EQ(platform::accountHome(), database) << "HOME=" << home.value_or("(unset)");
    }
    const fs::path own = ownFolder();
    EnvSetting set("HOME", own.string());
    EXPECT_EQ(platform::accountHome(), own);
}

TEST(AccountHome, PreferencesFollowXdgConfigHomeOnlyWhenAbsolute) {
    const fs::path own = ownFolder();
    EnvSetting home("HOME", own.string());
    struct Case {
        std::optional<std::string> xdg;
        fs::path expected;
    };
    const Case cases[] = {
        {std::nullopt, own / ".config"},
        {"", own / ".config"},
        {"relative/config", own / ".config"},
        {"/srv/config", "/srv/config"},
    };
    for (const Case& c : cases) {
        EnvSetting xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(platform::configHome(), c.expected) << c.xdg.value_or("(unset)");
    }
    // Without HOME: the account's own .config, never "/.config".
    EnvSetting noHome("HOME", std::nullopt);
    EnvSetting noXdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(platform::configHome(), passwdEntryHome() / ".config");
}

// What reads HOME itself afterwards (Qt, fontconfig) is given the same home.
TEST(AccountHome, SettledForTheWholeProcess) {
    {
        EnvSetting home("HOME", std::nullopt);
        EXPECT_TRUE(platform::settleHome());
        ASSERT_NE(std::getenv("HOME"), nullptr);
        EXPECT_EQ(fs::path(std::getenv("HOME")), passwdEntryHome());
    }
    {
        EnvSetting home("HOME", "/");
        EXPECT_TRUE(platform::settleHome());
        EXPECT_EQ(fs::path(std::getenv("HOME")), passwdEntryHome());
    }
    const fs::path own = ownFolder();
    fs::create_directories(own);
    EnvSetting home("HOME", own.string());
    EXPECT_TRUE(platform::settleHome());
    EXPECT_EQ(std::string(std::getenv("HOME")), own.string());
}

// Root takes a HOME or an XDG folder only when nobody else could have put anything there: one
// inherited from a user (sudo -E, su without "-") gives way to root's own home, and such an XDG
// folder is dropped, so a link the user planted there (to a root-only file) is never looked at.
TEST(AccountHome, RootTrustsOnlyFoldersOfItsOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root distrusts the folders it is given";
    const fs::path rootHome = [] {
        const passwd* entry = ::getpwuid(0);
        return fs::path(entry->pw_dir);
    }();
    testutil::TempDir dir;
    const fs::path base = fs::canonical(dir.path());
    const auto folder = [&](const char* name, uid_t owner, mode_t mode) {
        const fs::path p = base / name;
        fs::create_directories(p);
        EXPECT_EQ(::chown(p.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(p.c_str(), mode), 0);
        return p;
    };
    const fs::path users = folder("user", 4242, 0755);
    // The user's dotfiles: links to root-only files.
    fs::create_directories(users / ".config");
    fs::create_symlink("/etc/shadow", users / ".config" / "com.apple.iTunes.plist");
    const fs::path roots = folder("root", 0, 0700);
    const fs::path open = folder("open", 0, 0777);
    const fs::path sticky = folder("sticky", 0, 01777);
    fs::create_directory_symlink(roots, base / "linked");
    struct Case {
        const char* what;
        fs::path home;
        bool kept;
    };
    const Case cases[] = {
        {"root's own folder below a sticky /tmp", folder("root/home", 0, 0700), true},
        {"below a sticky folder", folder("sticky/home", 0, 0700), true},
        {"a trailing slash", (roots / "home").string() + "/", true},
        {"the user's home", users, false},
        {"root's folder in the user's", folder("user/inner", 0, 0700), false},
        {"below a folder anyone may write", folder("open/home", 0, 0700), false},
        {"a folder the group may write", folder("root/group", 0, 0770), false},
        {"a sticky folder anyone may write", sticky, false},
        {"through a link", base / "linked" / "home", false},
        {"not there", roots / "missing", false},
        {"with ..", roots / "home" / ".." / "home", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvSetting home("HOME", c.home.string());
        EnvSetting config("XDG_CONFIG_HOME", (c.home / ".config").string());
        EnvSetting data("XDG_DATA_HOME", c.home.string());
        if (c.kept) {
            fs::create_directories(c.home / ".config");
            ASSERT_EQ(::chmod((c.home / ".config").c_str(), 0700), 0);
        }
        EXPECT_TRUE(platform::settleHome());
        EXPECT_EQ(std::string(std::getenv("HOME")), c.kept ? c.home.string() : rootHome.string());
        EXPECT_EQ(std::getenv("XDG_CONFIG_HOME") != nullptr, c.kept);
        EXPECT_EQ(std::getenv("XDG_DATA_HOME") != nullptr, c.kept);
        EXPECT_EQ(platform::configHome(), c.kept ? c.home / ".config" : rootHome / ".config");
    }
}

}  // namespace
