// The program's arguments, read before Qt sees any: the commands and options taken, everything
// else (Qt's own options too) refused with the reason; and the help, the man page and the README
// made from one text.
#include "cli/CommandLine.h"
#include "cli/Usage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST(CommandLine, TakesTheCommandsAndTheirOptions) {
    const auto window = std::get<cli::Invocation>(cli::parse({}));
    EXPECT_EQ(window.command, cli::Command::Window);

    const auto full = std::get<cli::Invocation>(
        cli::parse(words("apply --bundle /a/b --language Japanese --language=英語 --settings /s.plist --yes")));
    EXPECT_EQ(full.command, cli::Command::Apply);
    EXPECT_EQ(full.bundle, std::filesystem::path("/a/b"));
    EXPECT_EQ(full.languages, (std::vector<std::string>{"Japanese", "英語"}));
    EXPECT_EQ(full.settings, std::filesystem::path("/s.plist"));
    EXPECT_TRUE(full.yes);
    EXPECT_FALSE(full.allLanguages);

    // Options may come before the command; a value may start with "-" when it follows its option.
    const auto before = std::get<cli::Invocation>(cli::parse(words("--all-languages --bundle -odd restore")));
    EXPECT_EQ(before.command, cli::Command::Restore);
    EXPECT_TRUE(before.allLanguages);
    EXPECT_EQ(before.bundle, std::filesystem::path("-odd"));

    struct Asked {
        const char* line;
        cli::Command command;
    };
    for (const Asked& a : {Asked{"--help", cli::Command::Help}, Asked{"apply --help", cli::Command::Help},
                           Asked{"--version", cli::Command::Version}, Asked{"preview", cli::Command::Preview}}) {
        const auto parsed = cli::parse(words(a.line));
        ASSERT_TRUE(std::holds_alternative<cli::Invocation>(parsed)) << a.line;
        EXPECT_EQ(std::get<cli::Invocation>(parsed).command, a.command) << a.line;
    }
}

TEST(CommandLine, RefusesWhatItDoesNotTake) {
    struct Case {
        const char* line;
        const char* named;  // what the message names
    };
    const Case cases[] = {
        {"apply --frobnicate", "--frobnicate"},
        {"apply --bundle", "--bundle"},
        {"preview --language", "--language"},
        {"restore --settings", "--settings"},
        {"apply --language Japanese --all-languages", "--all-languages"},
        {"apply restore", "restore"},
        {"install", "install"},
        {"--yes", "--yes"},  // an option but no command
        // Qt's own options are not the program's.
        {"-platform offscreen", "-platform"},
        {"apply -style fusion", "-style"},
        {"-reverse", "-reverse"},
        {"apply --yes=1", "--yes=1"},
    };
    for (const Case& c : cases) {
        const auto parsed = cli::parse(words(c.line));
        ASSERT_TRUE(std::holds_alternative<cli::UsageError>(parsed)) << c.line;
        EXPECT_NE(std::get<cli::UsageError>(parsed).message.find(c.named), std::string::npos)
            << c.line << ": " << std::get<cli::UsageError>(parsed).message;
    }
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every command, option and exit status is in the help and the man page; the README quotes the
// help word for word.
TEST(Usage, HelpManPageAndReadmeSayTheSame) {
    const std::string help = usage::helpText();
    const std::string man = usage::manPage("11.1");
    EXPECT_EQ(man.rfind(".TH VELARION 1", 0), 0u);
    for (const usage::Section& section : usage::sections()) {
        EXPECT_NE(man.find(std::string(".SH ") + section.manTitle + "\n"), std::string::npos) << section.manTitle;
        for (const usage::Item& item : section.items) {
            EXPECT_NE(help.find(std::string("  ") + item.term), std::string::npos) << item.term;
            EXPECT_NE(help.find(item.text), std::string::npos) << item.term;
            std::string term = item.term;
            std::string escaped;
            for (char c : term) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(man.find(".B " + escaped + "\n"), std::string::npos) << item.term;
        }
    }
    const std::string readme = readFile(std::filesystem::path(VELARION_SOURCE_DIR) / "README.md");
    EXPECT_NE(readme.find("```text\n" + help + "```\n"), std::string::npos)
        << "README.md must quote `velarion --help` as it stands:\n"
        << help;
}

}  // namespace
