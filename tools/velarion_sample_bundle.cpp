// velarion-sample-bundle [--strings N] [--languages A,B,...] [--genres FILE] <applications-folder>
// Makes a sample "iTunes.app" in the given folder for a first try without iTunes.
#include "SampleBundle.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: velarion-sample-bundle [--strings N] [--languages Japanese,English,...] [--genres genre.txt]\n"
    "                              [--] <applications-folder>\n"
    "Makes a sample iTunes.app in <applications-folder> for a first try without iTunes.\n";

int usage(bool asked) {
    std::fputs(kUsage, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

std::vector<std::string> splitCommas(std::string_view s) {
    std::vector<std::string> out;
    while (!s.empty()) {
        const std::size_t comma = s.find(',');
        if (comma != 0) out.emplace_back(s.substr(0, comma));
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return out;
}

// One option with its value; false for an option it does not know or a value it cannot take.
bool takeOption(std::string_view option, std::string_view value, samplebundle::Options& options) {
    if (option == "--strings") {
        const auto result = std::from_chars(value.data(), value.data() + value.size(), options.strings);
        return result.ec == std::errc() && result.ptr == value.data() + value.size();
    }
    if (option == "--languages") {
        options.folders = splitCommas(value);
        return true;
    }
    if (option == "--genres") {
        options.genreList = std::string(value);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    samplebundle::Options options;
    options.genreList = VELARION_GENRE_LIST;
    std::optional<std::string> folder;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnd && (arg == "--help" || arg == "-h")) return usage(true);
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg.starts_with("-")) {
            // An unknown option is never taken for the folder (it would make "./--help/iTunes.app").
            if (i + 1 >= argc || !takeOption(arg, argv[i + 1], options)) return usage(false);
            ++i;
        } else if (!folder) {
            folder = std::string(arg);
        } else {
            return usage(false);
        }
    }
    if (!folder) return usage(false);
    std::string error;
    if (!samplebundle::makeSampleBundle(*folder, options, &error)) {
        std::fprintf(stderr, "velarion-sample-bundle: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
