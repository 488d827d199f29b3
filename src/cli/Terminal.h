// The terminal as the platform's message boxes: alerts are printed, questions asked on the
// terminal when there is one, answered yes by --yes, and refused otherwise.
#pragma once

#include "platform/Platform.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Writes `text` whole and flushes it, so lines on the two streams keep their order.
void write(std::FILE* stream, std::string_view text);

// The streams the commands speak through.
struct TerminalStreams {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // A person can answer on `in`.
    bool interactive = false;
};

// Language folders as the terminal names them: "iTunes の言語環境「日本語」「英語」のフォルダ（PATH、
// PATH）", each language by the menu's row for its folder.
std::string languageFolders(const std::vector<std::filesystem::path>& folders);

// An alert as text: its message, then its explanation on lines of their own.
std::string alertText(const platform::Alert& alert);

class TerminalMessages : public platform::MessageBoxes {
public:
    TerminalMessages(TerminalStreams streams, bool yes) : streams_(streams), yes_(yes) {}

    // A note to the output, a caution or a stop to the error output.
    void show(const platform::Alert& alert) override;
    // The question on the error output, then the answer read from the input: the yes button's
    // text, "y" or "yes" say yes, anything else no. With --yes the question is printed and
    // answered yes; with neither a terminal nor --yes it is printed and answered no.
    bool ask(const platform::Question& question) override;
    // Nothing of the commands asks three ways: Cancel, which does nothing.
    platform::ThreeWayAnswer askThreeWay(const platform::ThreeWayQuestion&) override {
        return platform::ThreeWayAnswer::Cancel;
    }

    // A question was refused because nobody could answer it.
    bool refusedUnasked() const { return refusedUnasked_; }

private:
    TerminalStreams streams_;
    bool yes_;
    bool refusedUnasked_ = false;
};

}  // namespace cli
