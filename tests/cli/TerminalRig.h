// The terminal's commands over the window rig's fakes: streams in temporary files, the fake
// message boxes swapped for the terminal's own.
#pragma once

#include "cli/CommandLine.h"
#include "cli/Terminal.h"
#include "cli/TerminalCommands.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace terminalrig {

// A stream's whole text so far.
inline std::string textOf(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text.push_back(char(c));
    return text;
}

struct Streams {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Streams() = default;
    Streams(const Streams&) = delete;
    Streams& operator=(const Streams&) = delete;
    ~Streams() {
        for (std::FILE* f : {in, out, err}) std::fclose(f);
    }
    // What a person types, read by the questions.
    void typed(const std::string& text) {
        std::fputs(text.c_str(), in);
        std::rewind(in);
    }
    cli::TerminalStreams terminal(bool interactive) const { return {in, out, err, interactive}; }
};

// Every file under `folder` by its path inside it, with its bytes.
inline std::map<std::string, std::string> filesUnder(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        std::FILE* f = std::fopen(entry.path().c_str(), "rb");
        std::string bytes;
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes.push_back(char(c));
        std::fclose(f);
        files[entry.path().lexically_relative(folder).string()] = bytes;
    }
    return files;
}

}  // namespace terminalrig
