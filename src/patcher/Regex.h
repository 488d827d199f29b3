// The patcher's regular expressions: PCRE2 with JIT, first-match search, literal replacement.
//
// Patterns run in byte mode, not UTF mode. Every delimiter the patcher searches for is ASCII and
// UTF-8 never hides an ASCII byte inside a longer character, so a match starts and ends on
// character boundaries; a file holding invalid UTF-8 is searched like any other instead of being
// refused. The price: in a genre key, "." stands for one byte, not one character.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace patcher {

// A pattern that does not compile, or a search the engine gave up (its match limit).
class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum RegexOption : unsigned {
    kPlain = 0,
    kDotAll = 1u << 0,    // "." also matches line ends
    kUngreedy = 1u << 1,  // repetitions lazy unless the pattern says otherwise
};

struct MatchSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

class Regex {
public:
    // Throws RegexError when the pattern does not compile. A line ends at a line feed.
    Regex(std::string_view pattern, unsigned options);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // The first match at or after `from`, or nothing. Throws RegexError when the engine fails.
    std::optional<MatchSpan> find(std::string_view subject, std::size_t from = 0) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

// Replaces the first match of `re` in `text` by `replacement`, written as it stands ("$" and
// "\" included), in place. False, and `text` unchanged, when nothing matches.
bool replaceFirst(std::string& text, const Regex& re, std::string_view replacement);

}  // namespace patcher
