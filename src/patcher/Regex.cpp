// Wraps PCRE2 with 8-bit code units. The constructor compiles the pattern once, with a line feed
// as the only newline, and then tries JIT. find creates fresh match data on each call and returns
// the byte span of the whole match. replaceFirst splices the replacement text into that span.
// Compile and match errors both become RegexError, carrying PCRE2's own message text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "patcher/Regex.h"

#include <pcre2.h>

namespace patcher {

namespace {

// pcre2_get_error_message returns a negative count for an unknown code or a buffer too small; a
// fixed generic text stands in then.
std::string errorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (n < 0) return "regular expression error";
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

struct ContextDeleter {
    void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

}  // namespace

// Owns the compiled pattern and frees it when destroyed. Only this file sees its members, so
// pcre2.h is included here alone.
struct Regex::Compiled {
    pcre2_code* code = nullptr;
    ~Compiled() { pcre2_code_free(code); }
};

Regex::Regex(std::string_view pattern, unsigned options) : compiled_(std::make_unique<Compiled>()) {
    std::unique_ptr<pcre2_compile_context, ContextDeleter> context(pcre2_compile_context_create(nullptr));
    if (!context) throw RegexError("out of memory");
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    uint32_t flags = 0;
    if (options & kDotAll) flags |= PCRE2_DOTALL;
    if (options & kUngreedy) flags |= PCRE2_UNGREEDY;
    int error = 0;
    PCRE2_SIZE offset = 0;
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                    &offset, context.get());
    if (!compiled_->code) throw RegexError(errorText(error));
    // Without JIT support the interpreter runs the same pattern, only slower.
    pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<MatchSpan> Regex::find(std::string_view subject, std::size_t from) const {
    // `from` equal to the size is allowed, so an empty match at the very end can still be found.
    if (from > subject.size()) return std::nullopt;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(
        pcre2_match_data_create_from_pattern(compiled_->code, nullptr));
    if (!match) throw RegexError("out of memory");
    // An empty view may have no storage; PCRE2 wants a pointer all the same.
    const char* data = subject.data() ? subject.data() : "";
    const int rc =
        pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(data), subject.size(), from, 0, match.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
    if (rc < 0) throw RegexError(errorText(rc));
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
    // Entries 0 and 1 of the ovector bound the whole match; capture groups are not reported.
    return MatchSpan{ovector[0], ovector[1]};
}

bool replaceFirst(std::string& text, const Regex& re, std::string_view replacement) {
    const std::optional<MatchSpan> m = re.find(text);
    if (!m) return false;
    // The span is in bytes, and `end` is never before `begin`, so the length cannot wrap.
    text.replace(m->begin, m->end - m->begin, replacement);
    return true;
}

}  // namespace patcher
