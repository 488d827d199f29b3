// velarion-sample-bundle <applications-folder> [--strings N] [--languages A,B,...] [--genres FILE]
// Makes a sample "iTunes.app" in the given folder for a first try without iTunes.
#include "SampleBundle.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

int usage() {
    std::fputs(
        "usage: velarion-sample-bundle <applications-folder> [--strings N] "
        "[--languages Japanese,English,...] [--genres genre.txt]\n",
        stderr);
    return 2;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    samplebundle::Options options;
    options.genreList = VELARION_GENRE_LIST;
    for (int i = 2; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string_view value = argv[i + 1];
        if (option == "--strings") {
            const auto result = std::from_chars(value.data(), value.data() + value.size(), options.strings);
            if (result.ec != std::errc() || result.ptr != value.data() + value.size()) return usage();
        } else if (option == "--languages") {
            options.folders = splitCommas(value);
        } else if (option == "--genres") {
            options.genreList = std::string(value);
        } else {
            return usage();
        }
    }
    std::string error;
    if (!samplebundle::makeSampleBundle(argv[1], options, &error)) {
        std::fprintf(stderr, "velarion-sample-bundle: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
