// What the program says of its command line, made from the command line's own rows:
// `velarion --help` prints it, the man page is made from it at build time, and the README quotes
// the help word for word.
#pragma once

#include <string>
#include <vector>

namespace usage {

// One item of a list: a command, an option or an exit status, and what it does.
struct Item {
    std::string term;
    std::string text;
};

struct Section {
    const char* manTitle;  // the man page's heading
    const char* heading;   // the help's heading; empty: the text stands alone
    std::string text;      // a paragraph before the items, or empty
    std::vector<Item> items;
};

// The help's language, and the man page's: Japanese, and English for the page a locale without
// Japanese letters shows.
enum class Language { Japanese, English };

std::vector<Section> sections(Language language = Language::Japanese);

// The help text, for --help and the README.
std::string helpText();

// The same as a man page (roff), section 1: laid out so that it breaks within Japanese text
// where Japanese allows, neither justified nor hyphenated.
std::string manPage(const std::string& version, Language language = Language::Japanese);

// The man page's NAME line: the program's name and what it does.
std::string manName(Language language);

// The one line of usage printed, with a hint, after an error in the arguments.
std::string usageLine();

}  // namespace usage
