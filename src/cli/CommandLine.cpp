/*
 * Turns the program's arguments into one Invocation or a UsageError. parse walks them once: a word
 * without a dash must be a command word, and anything with a dash is looked up in the options
 * table, where each entry carries a setter that writes into the Invocation. commandWords and
 * options expose those same two tables. A compile-time check keeps the language count in the
 * --language help equal to model::kLanguages.
 */
#include "cli/CommandLine.h"

#include "model/SettingsModel.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace cli {

namespace {

// Each entry holds the word parse compares exactly, the Command it selects, and its help in
// Japanese and in English.
constexpr auto kCommandWords = std::to_array<CommandWord>({
    {"preview", Command::Preview,
     "apply で変わる内容を、プレビューのウィンドウと同じ項目ごとに（今 → 適用後）表示します。"
     "何も書き込まず、何も尋ねません。",
     "Prints what apply would change, item by item as the window's preview lists them (now -> after). "
     "Writes nothing and asks nothing."},
    {"apply", Command::Apply,
     "選択を言語環境のフォルダに適用します。先にすべての手順を確かめ、どれかが失敗するなら何も書き込みません。"
     "管理者のパスワードを必要なときに一度だけ尋ね、成功すると設定ファイルを保存します（--settings "
     "のときは保存しません）。",
     "Applies the choices to the language folders. Every step is checked first; if any would fail, nothing is "
     "written. Asks for the administrator password once, when it is needed, and, on success, saves the settings file "
     "(not with "
     "--settings)."},
    {"restore", Command::Restore,
     "言語環境のフォルダを出荷時の状態に戻し、戻したものを項目ごとに表示します。"
     "端末で確認してから戻します。端末がないときは --yes が必要です。",
     "Puts the language folders back as iTunes shipped them and prints what was put back, part by part. Asks on "
     "the terminal first; without a terminal, --yes is needed."},
});

constexpr const char* kLanguageHelp =
    "言語環境。フォルダ名（Japanese など）か言語メニューの項目（日本語 など）で、"
    "メニューの 17 言語のみ。繰り返して複数を指定できます。省略すると設定ファイルの言語です。";

// Whether `text` holds `before`, the decimal digits of `number` and `after`, in one run.
consteval bool mentions(std::string_view text, std::string_view before, std::size_t number, std::string_view after) {
    // Digits come out lowest first: 17 fills digits with '7' then '1'. The do-while still writes
    // '0' for zero.
    char digits[24]{};
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    std::array<char, 64> wanted{};
    std::size_t length = 0;
    for (const char c : before) wanted[length++] = c;
    while (n > 0) wanted[length++] = digits[--n];
    for (const char c : after) wanted[length++] = c;
    // For 17, with before "menu's " and after ".", the run sought is "menu's 17.".
    return text.find(std::string_view(wanted.data(), length)) != std::string_view::npos;
}
constexpr const char* kLanguageEnglish =
    "A language folder: its name (Japanese, ...) or, in Japanese, its row of the language menu; one of the "
    "menu's 17. May be given more than once. Without it, the language of the settings file.";
// The build fails when the 17 written in either help stops matching the number of rows in
// model::kLanguages.
static_assert(mentions(kLanguageHelp, "メニューの ", model::kLanguages.size(), " 言語") &&
                  mentions(kLanguageEnglish, "menu's ", model::kLanguages.size(), "."),
              "the help of --language counts the language menu's rows");

// Each entry holds the name, a value placeholder (empty on flags), two helps and the setter parse
// calls. Repeated --language values pile up, a repeated --bundle or --settings keeps the last, and
// --help and --version overwrite the command, so the later one wins.
constexpr auto kOptions = std::to_array<Option>({
    {"--bundle", "PATH",
     "iTunes.app、またはそれを入れたフォルダ。省略すると ~/Applications、"
     "次にウィンドウで選んだフォルダを探します。",
     "iTunes.app, or the folder holding it. Without it, ~/Applications is searched, then the folder chosen in the "
     "window.",
     [](Invocation& in, std::string v) { in.bundle = std::filesystem::path(std::move(v)); }},
    {"--language", "NAME", kLanguageHelp, kLanguageEnglish,
     [](Invocation& in, std::string v) { in.languages.push_back(std::move(v)); }},
    {"--all-languages", "", "バンドルにあるすべての言語環境。--language とは一緒に使えません。",
     "Every language folder the bundle holds. Not together with --language.",
     [](Invocation& in, std::string) { in.allLanguages = true; }},
    {"--settings", "FILE", "選択を FILE から読みます。FILE には書き込みません。",
     "Reads the choices from FILE, which is never written.",
     [](Invocation& in, std::string v) { in.settings = std::filesystem::path(std::move(v)); }},
    {"--yes", "", "確認の質問にすべて「はい」と答えます。", "Answers yes to every question.",
     [](Invocation& in, std::string) { in.yes = true; }},
    {"--help", "", "この説明を表示します。", "Prints this help (in Japanese).",
     [](Invocation& in, std::string) { in.command = Command::Help; }},
    {"--version", "", "バージョンを表示します。", "Prints the version.",
     [](Invocation& in, std::string) { in.command = Command::Version; }},
});

// Joins message and argument with ": ", so a message X with "--foo" gives "X: --foo".
UsageError error(std::string what, std::string_view argument) { return {what.append(": ").append(argument)}; }

}  // namespace

std::span<const CommandWord> commandWords() { return kCommandWords; }
std::span<const Option> options() { return kOptions; }

std::variant<Invocation, UsageError> parse(const std::vector<std::string>& args) {
    Invocation in;
    std::optional<Command> command;
    bool asked = false;  // --help or --version
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Anything starting with a dash, a lone "-" too, goes to the option lookup. A second
        // command word, even a repeat of the first, is an error.
        if (!arg.starts_with("-")) {
            const auto* found = std::find_if(kCommandWords.begin(), kCommandWords.end(),
                                             [&](const CommandWord& c) { return c.name == arg; });
            if (found == kCommandWords.end()) return error("不明なコマンドです", arg);
            if (command) return error("コマンドは一つだけです", arg);
            command = found->command;
            continue;
        }
        // "--name=value" as well as "--name value"; an option without a value takes no "=".
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const auto* option =
            std::find_if(kOptions.begin(), kOptions.end(), [&](const Option& o) { return o.name == name; });
        // A flag written with "=", such as "--yes=1", is refused as unknown.
        if (option == kOptions.end() || (!option->takesValue() && equals != std::string_view::npos))
            return error("不明なオプションです", arg);
        if (!option->takesValue()) {
            option->take(in, {});
        } else if (equals != std::string_view::npos) {
            option->take(in, std::string(arg.substr(equals + 1)));
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like: "--settings --yes"
            // reads "--yes" as FILE.
            option->take(in, args[++i]);
        } else {
            return error("値がありません", arg);
        }
        // This is latched, so no later option undoes it. The loop still runs on, and a bad
        // argument after --help is still an error.
        asked = asked || in.command == Command::Help || in.command == Command::Version;
    }
    // With --help or --version, a command word and the --all-languages conflict are ignored.
    if (asked) return in;
    if (!command) {
        // Options alone, such as "--yes", are an error naming the first argument. No arguments at
        // all give the Invocation as built, with its default command.
        if (!args.empty()) return error("コマンドがありません", args.front());
        return in;
    }
    in.command = *command;
    if (in.allLanguages && !in.languages.empty()) return UsageError{"--all-languages と --language は一緒に使えません"};
    return in;
}

}  // namespace cli
