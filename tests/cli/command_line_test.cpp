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

// The README's block after "`velarion --help` prints this", without its fences; empty when the
// README has no such block.
std::string readmeHelpBlock() {
    const std::string readme = readFile(std::filesystem::path(VELARION_SOURCE_DIR) / "README.md");
    const std::size_t intro = readme.find("`velarion --help` prints this");
    if (intro == std::string::npos) return {};
    const std::string open = "```text\n";
    const std::size_t begin = readme.find(open, intro);
    if (begin == std::string::npos) return {};
    const std::size_t end = readme.find("\n```\n", begin + open.size());
    if (end == std::string::npos) return {};
    return readme.substr(begin + open.size(), end + 1 - begin - open.size());
}

// The README quotes the help word for word, and each man page (Japanese, English) holds every
// section and item the help has.
TEST(Usage, HelpManPageAndReadmeSayTheSame) {
    const std::string help = usage::helpText();
    EXPECT_EQ(readmeHelpBlock(), help) << "README.md must quote `velarion --help` as it stands";
    for (const usage::Section& section : usage::sections())
        for (const usage::Item& item : section.items) {
            EXPECT_NE(help.find("  " + item.term), std::string::npos) << item.term;
            EXPECT_NE(help.find(item.text), std::string::npos) << item.term;
        }
    for (const usage::Language language : {usage::Language::Japanese, usage::Language::English}) {
        const std::string man = usage::manPage("11.1", language);
        EXPECT_EQ(man.rfind(".TH VELARION 1", 0), 0u);
        EXPECT_NE(man.find(".SH NAME\n" + usage::manName(language) + "\n"), std::string::npos);
        const std::vector<usage::Section> sections = usage::sections(language);
        ASSERT_EQ(sections.size(), usage::sections().size());
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const usage::Section& section = sections[i];
            EXPECT_NE(man.find(std::string(".SH ") + section.manTitle + "\n"), std::string::npos) << section.manTitle;
            ASSERT_EQ(section.items.size(), usage::sections()[i].items.size()) << section.manTitle;
            for (std::size_t k = 0; k < section.items.size(); ++k) {
                const usage::Item& item = section.items[k];
                EXPECT_EQ(item.term, usage::sections()[i].items[k].term);
                EXPECT_FALSE(item.text.empty()) << item.term;
                std::string escaped;
                for (char c : item.term) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
                EXPECT_NE(man.find(".B " + escaped + "\n"), std::string::npos) << item.term;
            }
        }
        // The English page is for locales that cannot show Japanese letters: it has none.
        if (language == usage::Language::English) {
            for (const char c : man) ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << man;
        }
    }
}

// The lines of the help's section under `heading`, up to the blank line that ends it.
std::vector<std::string> helpSection(const std::string& help, const std::string& heading) {
    std::vector<std::string> lines;
    std::istringstream in(help);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (inside && line.empty()) break;
        if (inside) lines.push_back(line);
        inside = inside || line == heading;
    }
    return lines;
}

// What the help lists is what the parser takes: every option and command word listed is taken
// (with a value where the help names one, refused without it), and the parser takes no option the
// help does not list.
TEST(Usage, HelpListsWhatTheParserTakes) {
    const std::string help = usage::helpText();
    std::vector<std::string> listed;
    for (const std::string& line : helpSection(help, "オプション:")) {
        std::istringstream fields(line);
        std::string name, value;
        fields >> name;
        // A placeholder follows its option after one space; the text follows after two or more.
        if (line.size() > name.size() + 3 && line[name.size() + 3] != ' ') fields >> value;
        ASSERT_TRUE(name.starts_with("--")) << line;
        listed.push_back(name);
        const std::string command = name == "--help" || name == "--version" ? "" : "preview ";
        const auto taken = cli::parse(words(command + name + (value.empty() ? "" : " x")));
        EXPECT_TRUE(std::holds_alternative<cli::Invocation>(taken)) << line;
        if (!value.empty()) {
            const auto bare = cli::parse(words(command + name));
            ASSERT_TRUE(std::holds_alternative<cli::UsageError>(bare)) << line;
            EXPECT_NE(std::get<cli::UsageError>(bare).message.find("値がありません"), std::string::npos) << line;
        } else {
            EXPECT_TRUE(std::holds_alternative<cli::UsageError>(cli::parse(words(command + name + "=x")))) << line;
        }
    }
    std::vector<std::string> rows;
    for (const cli::Option& option : cli::options()) rows.emplace_back(option.name);
    EXPECT_EQ(listed, rows);

    std::vector<std::string> commands;
    for (const std::string& line : helpSection(help, "コマンド:")) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        commands.push_back(word);
        EXPECT_TRUE(std::holds_alternative<cli::Invocation>(cli::parse({word}))) << word;
    }
    std::vector<std::string> commandRows;
    for (const cli::CommandWord& word : cli::commandWords()) commandRows.emplace_back(word.name);
    EXPECT_EQ(commands, commandRows);
    EXPECT_EQ(help.rfind("使い方: velarion [preview | apply | restore] [オプション...]\n", 0), 0u) << help;

    // The exit statuses the help lists are the program's: 1 also for an answer no, 2 also for an
    // unknown language, and 128 + the signal that stopped the command.
    const std::vector<std::string> statuses = helpSection(help, "終了ステータス:");
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_EQ(statuses[0].rfind("  " + std::to_string(cli::kDone) + "  ", 0), 0u);
    EXPECT_EQ(statuses[1].rfind("  " + std::to_string(cli::kFailed) + "  ", 0), 0u);
    EXPECT_NE(statuses[1].find("「いいえ」と答えた"), std::string::npos) << statuses[1];
    EXPECT_EQ(statuses[2].rfind("  " + std::to_string(cli::kUsage) + "  ", 0), 0u);
    EXPECT_NE(statuses[2].find("言語環境"), std::string::npos) << statuses[2];
    EXPECT_EQ(statuses[3].rfind("  " + std::to_string(cli::kSignalled) + "+n  ", 0), 0u);
}

}  // namespace
