/*
 * Speaks the platform's message boxes on the terminal: notes go to the output, other alerts and
 * every question to the error output, and a question is answered by --yes, refused when no person
 * can answer, or read as one line from the input.
 */
#include "cli/Terminal.h"

#include "model/Bundle.h"
#include "model/SettingsModel.h"

#include <string_view>

namespace cli {

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

namespace {

std::string lineRead(std::FILE* in) {
    std::string line;
    // Reads up to a newline or the end of input; a trailing "\r" is dropped so a line ended by CR
    // LF still matches, and an empty input gives "", which is taken as no.
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) line.push_back(char(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::string languageFolders(const std::vector<std::filesystem::path>& folders) {
    std::string languages, paths;
    for (const std::filesystem::path& folder : folders) {
        std::string language = folder.filename().string();
        for (const model::Language& row : model::kLanguages)
            if (language == std::string(row.folder) + model::kLanguageFolderSuffix) language = row.menuText;
        languages.append("「").append(language).append("」");
        // Paths are joined by "、" only between entries, while each language is bracketed with
        // nothing between them.
        paths.append(paths.empty() ? "" : "、").append(folder.string());
    }
    return "iTunes の言語環境" + languages + "のフォルダ（" + paths + "）";
}

std::string alertText(const platform::Alert& alert) {
    std::string text = alert.message + "\n";
    if (!alert.explanation.empty()) text.append(alert.explanation).append("\n");
    return text;
}

void TerminalMessages::show(const platform::Alert& alert) {
    write(alert.icon == platform::AlertIcon::Note ? streams_.out : streams_.err, alertText(alert));
}

bool TerminalMessages::ask(const platform::Question& question) {
    std::string text = question.message + "\n";
    if (!question.explanation.empty()) text.append(question.explanation).append("\n");
    if (yes_) {
        write(streams_.err, text.append("--yes: ").append(question.yes).append("\n"));
        return true;
    }
    if (!streams_.interactive) {
        // Noted so refusedUnasked() can tell this refusal from a no typed by a person.
        refusedUnasked_ = true;
        write(streams_.err, text.append("端末がないので「")
                                .append(question.no)
                                .append("」としました（--yes で「")
                                .append(question.yes)
                                .append("」）。\n"));
        return false;
    }
    // The safe answer is the default, as the dialog's default button is.
    write(streams_.err, text.append("[y] ").append(question.yes).append(" / [N] ").append(question.no).append(": "));
    const std::string answer = lineRead(streams_.in);
    // Matched exactly, so " y" or "YES" is a no.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == question.yes;
}

}  // namespace cli
