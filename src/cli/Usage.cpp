#include "cli/Usage.h"

#include <array>
#include <cstring>

namespace usage {

namespace {

constexpr const char* kSynopsis = "velarion [preview | apply | restore] [オプション...]";

constexpr std::array<Item, 3> kCommands{{
    {"preview",
     "「適用」で変わる内容を、プレビューのウインドウと同じ言葉（今 → 適用後）で表示します。"
     "何も書き込まず、何も尋ねません。"},
    {"apply",
     "選択を言語フォルダに適用します。先にすべての手順を確かめ、どれかが失敗するなら何も書き込みません。"
     "管理者のパスワードを一度だけ尋ね、成功すると設定ファイルを保存します（--settings のときは保存しません）。"},
    {"restore",
     "言語フォルダを出荷時の状態に戻し、戻したものを項目ごとに表示します。"
     "端末で確認してから戻します。端末がないときは --yes が必要です。"},
}};

constexpr std::array<Item, 7> kOptions{{
    {"--bundle PATH",
     "iTunes.app、またはそれを入れたフォルダ。省略すると ~/Applications、"
     "次にウインドウで選んだフォルダを探します。"},
    {"--language NAME",
     "言語フォルダ。フォルダ名（Japanese など）か言語メニューの項目（日本語 など）で、"
     "メニューの 17 言語のみ。繰り返して複数を指定できます。省略すると設定ファイルの言語です。"},
    {"--all-languages", "バンドルにあるすべての言語フォルダ。--language とは一緒に使えません。"},
    {"--settings FILE", "選択を FILE から読みます。FILE には書き込みません。"},
    {"--yes", "確認の質問にすべて「はい」と答えます。"},
    {"--help", "この説明を表示します。"},
    {"--version", "バージョンを表示します。"},
}};

constexpr std::array<Item, 3> kExitStatuses{{
    {"0", "完了しました。"},
    {"1",
     "失敗しました。理由を標準エラー出力に表示します。何も書き込まれていないか、"
     "書き込まれたフォルダを表示します。"},
    {"2",
     "使い方の誤り（不明なオプション、値のないオプション、一緒に使えないオプション、"
     "端末も --yes もない restore）。"},
}};

constexpr std::array<Section, 6> kSections{{
    {"SYNOPSIS", "使い方:", kSynopsis, {}},
    {"DESCRIPTION",
     "",
     "引数なしで起動すると設定ウインドウを開きます。コマンドを付けるとウインドウを開かず、"
     "ディスプレイがなくても、ウインドウと同じ手順を端末で実行します。複数の言語フォルダでは、"
     "すべての手順を先に確かめ、管理者のパスワードは一度だけ尋ね、iTunes の環境設定は最後に一度だけ書き込みます。"
     "Ctrl-C で中断しても各ファイルは元のままか新しいもののどちらかで、書き込んだフォルダを表示します。",
     {}},
    {"COMMANDS", "コマンド:", "", kCommands},
    {"OPTIONS", "オプション:", "", kOptions},
    {"NOTES",
     "",
     "root として実行すると、iTunes の環境設定は root 自身のものに書き込まれます。"
     "環境設定はアカウントごとのものなので、管理者は各ユーザーとして apply を実行してください。",
     {}},
    {"EXIT STATUS", "終了ステータス:", "", kExitStatuses},
}};

std::string padded(const char* term, std::size_t width) {
    std::string line = "  ";
    line += term;
    line.append(width + 2 - std::strlen(term), ' ');
    return line;
}

// Roff takes a line starting with "." or "'" as a request, and "\" and "-" need escaping.
std::string roff(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '\\')
            out += "\\e";
        else if (*c == '-')
            out += "\\-";
        else if ((*c == '.' || *c == '\'') && (out.empty() || out.back() == '\n'))
            out.append("\\&").push_back(*c);
        else
            out.push_back(*c);
    }
    return out;
}

}  // namespace

std::span<const Section> sections() { return kSections; }

std::string helpText() {
    std::string out;
    for (const Section& section : kSections) {
        if (!out.empty()) out += "\n";
        if (*section.heading) out.append(section.heading).append(section.items.empty() ? " " : "\n");
        if (*section.text) out.append(section.text).append("\n");
        std::size_t width = 0;
        for (const Item& item : section.items) width = std::max(width, std::strlen(item.term));
        for (const Item& item : section.items) out.append(padded(item.term, width)).append(item.text).append("\n");
    }
    return out;
}

std::string manPage(const std::string& version) {
    std::string out = ".TH VELARION 1 \"\" \"Velarion 11 " + version + "\" \"User Commands\"\n";
    out += ".SH NAME\nvelarion \\- iTunes 11 \\(em Velarion 11\n";
    for (const Section& section : kSections) {
        out.append(".SH ").append(section.manTitle).append("\n");
        if (*section.text) out.append(roff(section.text)).append("\n");
        for (const Item& item : section.items)
            out.append(".TP\n.B ").append(roff(item.term)).append("\n").append(roff(item.text)).append("\n");
    }
    return out;
}

std::string usageLine() {
    return std::string("使い方: ") + kSynopsis + "\n詳しくは velarion --help を見てください。\n";
}

}  // namespace usage
