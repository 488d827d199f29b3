/*
 * Builds the help, the usage line and the man pages from one list of sections. sections gathers
 * the command line's command words and options, plus the exit statuses and two paragraphs kept
 * here, each in Japanese or English. helpText lays each section out as a heading and terms padded
 * into a column. manPage writes the same sections as roff, escaping each text and marking where
 * groff may break a Japanese line.
 */
#include "cli/Usage.h"

#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace usage {

namespace {

// What the help says of each exit status, in the order of their numbers; the last stands for
// kSignalled plus the signal's number.
struct ExitStatusRow {
    cli::ExitStatus status;
    // The status as the help's term column shows it; the last row reads "128+n" because its number
    // depends on the signal.
    const char* term;
    const char* text;
    const char* english;
};
constexpr auto kExitStatuses = std::to_array<ExitStatusRow>({
    {cli::kDone, "0", "完了しました。", "Done."},
    {cli::kFailed, "1",
     "失敗しました（理由を標準エラー出力に表示し、書き込んだフォルダがあれば示します）。"
     "または、確認に「いいえ」と答えたので何も書き込んでいません。",
     "Failed (the reason is printed on standard error, with the folders written, if any), or nothing was written "
     "because a question was answered no."},
    {cli::kUsage, "2",
     "使い方の誤り（不明なオプションや言語環境、値のないオプション、一緒に使えないオプション、"
     "端末も --yes もない restore）。使い方を標準エラー出力に表示します。",
     "A usage error (an unknown option or language, an option without its value, options that do not go "
     "together, restore with neither a terminal nor --yes); the usage is printed on standard error."},
    {cli::kSignalled, "128+n",
     "シグナル n（INT、TERM、HUP、QUIT）で中断しました。Ctrl-C なら 130 です。"
     "apply と restore は、書き込んだものと書き込んでいないものを表示してから終わります。",
     "Stopped by signal n (INT, TERM, HUP or QUIT; Ctrl-C gives 130). apply and restore first print what was and "
     "was not written."},
});
// Checked at compile time: each row but the last holds the status equal to its index (0, 1, 2),
// and the last two are kUsage and kSignalled, so a new status must go in as a row before the last.
static_assert(
    [] {
        for (std::size_t i = 0; i + 1 < kExitStatuses.size(); ++i)
            if (kExitStatuses[i].status != static_cast<int>(i)) return false;
        return kExitStatuses[kExitStatuses.size() - 2].status == cli::kUsage &&
               kExitStatuses.back().status == cli::kSignalled;
    }(),
    "every exit status is described, in order");

struct Paragraph {
    const char* japanese;
    const char* english;

    const char* in(Language language) const { return language == Language::English ? english : japanese; }
};

constexpr Paragraph kDescription = {
    "引数なしで起動すると設定ウィンドウを開きます。コマンドを付けるとウィンドウを開かず、"
    "ディスプレイがなくても、ウィンドウと同じ手順を端末で実行します。複数の言語環境では、"
    "すべての手順を先に確かめ、管理者のパスワードは必要なときに一度だけ尋ね、iTunes "
    "の環境設定は最後に一度だけ書き込みます。"
    "Ctrl-C や回線の切断（INT、TERM、HUP、QUIT）で中断しても各ファイルは元のままか新しいもののどちらかで、"
    "書き込んだフォルダを表示します。",
    "Without arguments the program opens its settings window. With a command it opens no window and needs no "
    "display: it runs the window's own steps in the terminal. For several language folders every step is checked "
    "first, the administrator password is asked once and the iTunes preferences are written once, at the end. "
    "Stopped by Ctrl-C or a hang-up (INT, TERM, HUP, QUIT), it leaves every file as it was or wholly written, and "
    "prints the folders written. Its messages are in Japanese."};

constexpr Paragraph kNotes = {
    "デスクトップの polkit 認証エージェントがないときは、pkexec が端末で英語の「Password:」と尋ねます。"
    "その前に、何のために尋ねるかを日本語で表示します。pkexec のバージョン 124 より前（Debian 12 の 122 など）は、"
    "端末で入力したパスワードを正しくても断ります。認証エージェントを動かしたまま実行するか、root "
    "として実行してください。"
    "root として実行すると、iTunes の環境設定は root 自身のものに書き込まれます。"
    "環境設定はアカウントごとのものなので、管理者は各ユーザーとして apply を実行してください。",
    "Without a desktop polkit agent, pkexec asks \"Password:\" on the terminal, after a line in Japanese saying "
    "what it is for. A pkexec older than version 124 (Debian 12 has 122) turns down even the right password typed "
    "there: run a desktop polkit agent, or run the command as root. Run as root, the iTunes preferences written "
    "are root's own; preferences belong to each account, so an administrator runs apply as each user."};

// "velarion [preview | apply | restore] [オプション...]"
std::string synopsis() {
    std::string words;
    // The separator goes only between names, so three words give "preview | apply | restore".
    for (const cli::CommandWord& word : cli::commandWords()) words.append(words.empty() ? "" : " | ").append(word.name);
    return std::string("velarion [").append(words).append("] [オプション...]");
}

std::string padded(const std::string& term, std::size_t width) {
    std::string line = "  ";
    line += term;
    // Pads the term to two spaces past width, the longest term of its section: with width 10,
    // "--yes" is followed by seven spaces and the longest term by two.
    line.append(width + 2 - term.size(), ' ');
    return line;
}

// The code point of the UTF-8 sequence at `text[i]`, advancing `i` past it (a stray byte
// counts as itself).
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    // The lead byte gives the sequence's length by UTF-8's rules: below 0x80 one byte, below 0xE0
    // two, below 0xF0 three, else four.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A single byte, or a sequence that the text's end cuts short, is returned as the lead byte
    // alone and advances one.
    if (length == 1 || i + length > text.size()) return byte(i++);
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 it gives 3, and the loop then makes (3 << 6) | 0x29 = 0xE9.
    char32_t code = lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byte(i + k) & 0x3F);
    i += length;
    return code;
}

// Japanese letters and punctuation, which a line may break between without a space.
bool breaksAround(char32_t c) { return c >= 0x3000 && c <= 0xFFEF; }
// Never at the end of a line: an opening bracket; never at the start: closing punctuation and
// the small kana.
bool opens(char32_t c) { return std::u32string_view(U"「『（［【〔").find(c) != std::u32string_view::npos; }
bool closes(char32_t c) {
    return std::u32string_view(U"、。，．」』）］】〕ー・：；？！ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ").find(c) !=
           std::u32string_view::npos;
}

// Roff takes a line starting with "." or "'" as a request, and "\" and "-" need escaping. groff
// breaks lines only at spaces: "\:" lets it break between Japanese letters, where Japanese breaks.
std::string roff(std::string_view text) {
    std::string out;
    char32_t before = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = nextCodePoint(text, i);
        // A break point goes between two characters when either is Japanese, neither is a space,
        // the first is not a line's start (before is 0), not an opening bracket, and the second is
        // not closing punctuation. So "端末" becomes "端\:末", while "「日" and "す。" stay whole.
        if ((breaksAround(before) || breaksAround(c)) && before != 0 && before != ' ' && c != ' ' && !opens(before) &&
            !closes(c))
            out += "\\:";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n'))
            out.append("\\&").push_back(static_cast<char>(c));
        else
            out.append(text.substr(start, i - start));
        // A newline resets before to 0, so no break point is put at the start of the next line.
        before = c == '\n' ? 0 : c;
    }
    return out;
}

}  // namespace

// Built afresh on each call; the order of the pushes below is the order of the help and of the man
// page.
std::vector<Section> sections(Language language) {
    const bool english = language == Language::English;
    std::vector<Item> commands;
    for (const cli::CommandWord& word : cli::commandWords())
        commands.push_back({std::string(word.name), english ? word.english : word.help});
    std::vector<Item> options;
    for (const cli::Option& option : cli::options()) {
        std::string term(option.name);
        if (option.takesValue()) term.append(" ").append(option.value);
        options.push_back({std::move(term), english ? option.english : option.help});
    }
    std::vector<Item> statuses;
    for (const ExitStatusRow& row : kExitStatuses) statuses.push_back({row.term, english ? row.english : row.text});

    std::string synopsisLine = synopsis();
    // The synopsis always holds the Japanese placeholder, so find succeeds, and the English page
    // shows "[OPTION...]" instead.
    if (english) synopsisLine.replace(synopsisLine.find("オプション"), std::string_view("オプション").size(), "OPTION");
    std::vector<Section> out;
    out.push_back({"SYNOPSIS", "使い方:", synopsisLine, {}});
    out.push_back({"DESCRIPTION", "", kDescription.in(language), {}});
    out.push_back({"COMMANDS", "コマンド:", "", std::move(commands)});
    out.push_back({"OPTIONS", "オプション:", "", std::move(options)});
    out.push_back({"NOTES", "", kNotes.in(language), {}});
    out.push_back({"EXIT STATUS", "終了ステータス:", "", std::move(statuses)});
    return out;
}

std::string helpText() {
    std::string out;
    for (const Section& section : sections()) {
        if (!out.empty()) out += "\n";
        // A heading with no items shares its line with the section's text, as in "使い方: velarion
        // [...]"; with items it stands on its own line, and an empty heading prints nothing.
        if (*section.heading) out.append(section.heading).append(section.items.empty() ? " " : "\n");
        if (!section.text.empty()) out.append(section.text).append("\n");
        std::size_t width = 0;
        for (const Item& item : section.items) width = std::max(width, item.term.size());
        for (const Item& item : section.items) out.append(padded(item.term, width)).append(item.text).append("\n");
    }
    return out;
}

std::string manName(Language language) {
    // One line, short of the page's width: whatis reads it as it stands, with no break point in it.
    return language == Language::English ? "velarion \\- change settings of iTunes 11 that iTunes does not offer"
                                         : "velarion \\- iTunes 11 自身では変えられない設定を変更する";
}

std::string manPage(const std::string& version, Language language) {
    // The third .TH field is left empty, so the page carries no date; the fourth names the version
    // passed in.
    std::string out = ".TH VELARION 1 \"\" \"Velarion 11 " + version + "\" \"User Commands\"\n";
    // Left-aligned and unhyphenated: Japanese lines are not justified, and an option's name
    // ("--settings") must stay whole.
    out += ".ad l\n.nh\n";
    // NAME comes first and is written here, since it is not among the sections; its text already
    // holds its escape and is not passed through roff.
    out.append(".SH NAME\n").append(manName(language)).append("\n");
    for (const Section& section : sections(language)) {
        out.append(".SH ").append(section.manTitle).append("\n");
        if (!section.text.empty()) out.append(roff(section.text)).append("\n");
        // Each item becomes a tagged paragraph: the term in bold on its own line, the text
        // indented under it.
        for (const Item& item : section.items)
            out.append(".TP\n.B ").append(roff(item.term)).append("\n").append(roff(item.text)).append("\n");
    }
    return out;
}

// The short form printed after a usage error, pointing to --help for the rest.
std::string usageLine() {
    return std::string("使い方: ").append(synopsis()).append("\n詳しくは velarion --help を見てください。\n");
}

}  // namespace usage
