// Writes the man page, made from the command line's rows as the help is, to the file given.
#include "cli/Usage.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velarion-manpage OUTPUT\n");
        return 2;
    }
    const std::string page = usage::manPage(VELARION_VERSION);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
