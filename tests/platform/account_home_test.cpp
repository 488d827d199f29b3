// The account's home folder: HOME when it names one, else the password database's, never "/".
#include "platform/AccountHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <pwd.h>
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
    EnvSetting home("HOME", own.string());
    EXPECT_TRUE(platform::settleHome());
    EXPECT_EQ(std::string(std::getenv("HOME")), own.string());
}

}  // namespace
