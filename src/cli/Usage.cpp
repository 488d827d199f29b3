#include "cli/Usage.h"

#include "cli/CommandLine.h"
#include "platform/Decimal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace usage {

namespace {

// What the help says of each exit status, in the order of their numbers.
struct ExitStatusRow {
    cli::ExitStatus status;
    const char* text;
};
constexpr auto kExitStatuses = std::to_array<ExitStatusRow>({
    {cli::kDone, "完了しました。"},
    {cli::kFailed,
     "失敗しました。理由を標準エラー出力に表示します。何も書き込まれていないか、"
     "書き込まれたフォルダを表示します。"},
    {cli::kUsage,
     "使い方の誤り（不明なオプション、値のないオプション、一緒に使えないオプション、"
     "端末も --yes もない restore）。"},
});
static_assert(
    [] {
        for (std::size_t i = 0; i < kExitStatuses.size(); ++i)
            if (kExitStatuses[i].status != static_cast<int>(i)) return false;
        return kExitStatuses.back().status == cli::kUsage;
    }(),
    "every exit status is described, in order");

constexpr const char* kDescription =
    "引数なしで起動すると設定ウインドウを開きます。コマンドを付けるとウインドウを開かず、"
    "ディスプレイがなくても、ウインドウと同じ手順を端末で実行します。複数の言語フォルダでは、"
    "すべての手順を先に確かめ、管理者のパスワードは一度だけ尋ね、iTunes の環境設定は最後に一度だけ書き込みます。"
    "Ctrl-C で中断しても各ファイルは元のままか新しいもののどちらかで、書き込んだフォルダを表示します。";

constexpr const char* kNotes =
    "root として実行すると、iTunes の環境設定は root 自身のものに書き込まれます。"
    "環境設定はアカウントごとのものなので、管理者は各ユーザーとして apply を実行してください。";

// "velarion [preview | apply | restore] [オプション...]"
std::string synopsis() {
    std::string words;
    for (const cli::CommandWord& word : cli::commandWords()) words.append(words.empty() ? "" : " | ").append(word.name);
    return std::string("velarion [").append(words).append("] [オプション...]");
}

std::string padded(const std::string& term, std::size_t width) {
    std::string line = "  ";
    line += term;
    line.append(width + 2 - term.size(), ' ');
    return line;
}

// Roff takes a line starting with "." or "'" as a request, and "\" and "-" need escaping.
std::string roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n'))
            out.append("\\&").push_back(c);
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

std::vector<Section> sections() {
    std::vector<Item> commands;
    for (const cli::CommandWord& word : cli::commandWords()) commands.push_back({std::string(word.name), word.help});
    std::vector<Item> options;
    for (const cli::Option& option : cli::options()) {
        std::string term(option.name);
        if (option.takesValue()) term.append(" ").append(option.value);
        options.push_back({std::move(term), option.help});
    }
    std::vector<Item> statuses;
    for (const ExitStatusRow& row : kExitStatuses)
        statuses.push_back({platform::decimal(static_cast<std::int64_t>(row.status)), row.text});

    std::vector<Section> out;
    out.push_back({"SYNOPSIS", "使い方:", synopsis(), {}});
    out.push_back({"DESCRIPTION", "", kDescription, {}});
    out.push_back({"COMMANDS", "コマンド:", "", std::move(commands)});
    out.push_back({"OPTIONS", "オプション:", "", std::move(options)});
    out.push_back({"NOTES", "", kNotes, {}});
    out.push_back({"EXIT STATUS", "終了ステータス:", "", std::move(statuses)});
    return out;
}

std::string helpText() {
    std::string out;
    for (const Section& section : sections()) {
        if (!out.empty()) out += "\n";
        if (*section.heading) out.append(section.heading).append(section.items.empty() ? " " : "\n");
        if (!section.text.empty()) out.append(section.text).append("\n");
        std::size_t width = 0;
        for (const Item& item : section.items) width = std::max(width, item.term.size());
        for (const Item& item : section.items) out.append(padded(item.term, width)).append(item.text).append("\n");
    }
    return out;
}

std::string manPage(const std::string& version) {
    std::string out = ".TH VELARION 1 \"\" \"Velarion 11 " + version + "\" \"User Commands\"\n";
    out += ".SH NAME\nvelarion \\- iTunes 11 \\(em Velarion 11\n";
    for (const Section& section : sections()) {
        out.append(".SH ").append(section.manTitle).append("\n");
        if (!section.text.empty()) out.append(roff(section.text)).append("\n");
        for (const Item& item : section.items)
            out.append(".TP\n.B ").append(roff(item.term)).append("\n").append(roff(item.text)).append("\n");
    }
    return out;
}

std::string usageLine() {
    return std::string("使い方: ").append(synopsis()).append("\n詳しくは velarion --help を見てください。\n");
}

}  // namespace usage
