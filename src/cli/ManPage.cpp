// Writes the man pages, made from the command line's rows as the help is: the English one for
// locales without Japanese letters (man1), and the Japanese one (ja/man1).
#include "cli/Usage.h"

#include <cstdio>

namespace {

bool written(const char* file, const std::string& page) {
    std::FILE* out = std::fopen(file, "w");
    if (!out) return false;
    const bool whole = std::fwrite(page.data(), 1, page.size(), out) == page.size();
    return std::fclose(out) == 0 && whole;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velarion-manpage ENGLISH_OUTPUT JAPANESE_OUTPUT\n");
        return 2;
    }
    const bool english = written(argv[1], usage::manPage(VELARION_VERSION, usage::Language::English));
    const bool japanese = written(argv[2], usage::manPage(VELARION_VERSION, usage::Language::Japanese));
    return english && japanese ? 0 : 1;
}
