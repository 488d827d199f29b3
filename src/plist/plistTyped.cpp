// Typed values of a node: reads with defaults, setters, appends, and the conversions between
// numbers, dates and the text every scalar is held as.
#include "plistDict.h"

#include "platform/Decimal.h"

#include "CaseFold.h"
#include "ElementKinds.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view kString = "string";
constexpr std::string_view kInteger = "integer";
constexpr std::string_view kReal = "real";
constexpr std::string_view kDouble = "double";
constexpr std::string_view kBoolean = "boolean";
constexpr std::string_view kDate = "date";
constexpr std::string_view kData = "data";

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}, std::string_view d = {}) {
    std::string s;
    s.reserve(a.size() + b.size() + c.size() + d.size());
    s.append(a).append(b).append(c).append(d);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Writes a scalar under key. A stored type that differs from `type` only in letter case (an
// "INTEGER" element from a file) keeps its spelling, so a file read and written back keeps it.
void storeScalar(plistDict& node, std::string_view key, std::string_view type, std::string_view text) {
    const auto stored = node.types.lookup(key);
    if (!stored || !casefold::equalsFold(*stored, type)) node.types.set(key, type);
    node.values.set(key, text);
    node.searched.set(key, false);
}

// The number in [begin, end) overflowed or underflowed a double; its decimal order of
// magnitude tells which. Only the sign of the order matters: no number near 1 is out of range.
double outOfRangeValue(const char* begin, const char* end) {
    std::int64_t order = 0;
    bool significant = false;
    const char* p = begin;
    for (; p != end && isDigit(*p); ++p) {
        if (*p != '0') significant = true;
        if (significant) ++order;
    }
    if (p != end && *p == '.') {
        for (++p; p != end && isDigit(*p); ++p) {
            if (significant) continue;
            if (*p == '0')
                --order;
            else
                significant = true;
        }
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        std::int64_t exponent = 0;
        for (; p != end && isDigit(*p); ++p) {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
        }
        order += negative ? -exponent : exponent;
    }
    return order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

// ---- Conversions ----

// Text to number, independent of the user's locale (the Qt program runs under it): spaces and
// tabs in front are skipped, then an optional sign and a decimal number with optional fraction
// and exponent. The number at the start counts ("12abc" is 12); anything else, including
// "inf", "nan" and hexadecimal, is 0. A number too large for a double is an infinity of its
// sign, one too small a zero. Nothing throws.
double plistDict::textToNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A digit, or a point before a digit, must come next: this keeps out "inf", "nan" and a
    // second sign, all of which from_chars would take.
    if (i >= text.size()) return 0;
    const bool pointFirst = text[i] == '.' && i + 1 < text.size() && isDigit(text[i + 1]);
    if (!isDigit(text[i]) && !pointFirst) return 0;

    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = outOfRangeValue(begin, result.ptr);
    } else if (result.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

// Number to 32-bit integer for GetInteger: NaN is 0, a fraction is cut toward zero, and a
// number beyond 32 bits (iTunes files hold sizes and dates past 2^31) saturates at the nearest
// limit instead of wrapping into a wrong, possibly negative, value.
std::int32_t plistDict::numberToInt32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    if (value >= kMax) return std::numeric_limits<std::int32_t>::max();
    if (value <= kMin) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::trunc(value));
}

// The default text form of a double: the shortest text that reads back to the same value.
// NaN and the infinities have no such text (they read back as 0), so they are written as "0"
// and the file holds what a later read gives.
std::string plistDict::numberToText(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

// SetInteger's text: halves round away from zero, and the whole number is written exactly in
// plain digits, also beyond 32 and 64 bits. NaN and the infinities become "0", as
// they would read; a number that rounds to zero is "0", never "-0".
std::string plistDict::wholeNumberText(double value) {
    if (!std::isfinite(value)) return "0";
    const double whole = std::round(value);
    if (whole == 0) return "0";
    char buf[400];  // the largest double has 309 digits
    const auto result = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    return std::string(buf, result.ptr);
}

// Year without leading zeros, the other fields two digits, "T" between, a fixed "Z": the
// date's own calendar fields, with no time-zone conversion.
std::string plistDict::dateText(const plistDate& date) {
    std::string s = platform::decimal(date.year);
    s += '-';
    s += MakeTwo(date.month);
    s += '-';
    s += MakeTwo(date.day);
    s += 'T';
    s += MakeTwo(date.hour);
    s += ':';
    s += MakeTwo(date.minute);
    s += ':';
    s += MakeTwo(date.second);
    s += 'Z';
    return s;
}

// ---- Reads ----

std::string plistDict::GetValue(std::string_view key, std::string_view defaultValue) {
    if (!Exists(key)) SetString(key, defaultValue);
    SetError(false, {});
    if (values.hasKey(key)) {
        if (!TypeOK(key)) return {};
        return values.value(key);
    }
    // Dictionaries and arrays have no value text, nor has a scalar the reader left without one.
    SetError(true, joined("Key ", key, " does not exist"));
    return {};
}

std::string plistDict::GetString(std::string_view key, std::string_view defaultValue) {
    return GetValue(key, defaultValue);
}

// A missing key is created as a "string" entry, as GetValue does.
std::string plistDict::GetData(std::string_view key, std::string_view defaultValue) {
    return GetValue(key, defaultValue);
}

std::int32_t plistDict::GetInteger(std::string_view key, std::int32_t defaultValue) {
    if (!Exists(key)) SetInteger(key, defaultValue);
    // The entry exists now, so GetDouble only reads it; its failure results (0 and -1) are
    // GetInteger's as well.
    return numberToInt32(GetDouble(key, 0));
}

double plistDict::GetDouble(std::string_view key, double defaultValue) {
    if (!Exists(key)) SetDouble(key, defaultValue);
    if (!TypeOK(key)) return 0;
    const auto type = types.lookup(key);
    if (type && casefold::equalsFold(*type, kDate)) {
        SetError(true, joined("Type Mismatch: ", key, " is a date"));
        return -1;
    }
    return textToNumber(GetValue(key));
}

double plistDict::GetReal(std::string_view key, double defaultValue) {
    if (!Exists(key)) SetReal(key, defaultValue);
    return GetDouble(key, 0);
}

bool plistDict::GetBoolean(std::string_view key, bool defaultValue) {
    if (!Exists(key)) SetBoolean(key, defaultValue);
    const auto type = types.lookup(key);
    if (!type || !casefold::equalsFold(*type, kBoolean)) {
        SetError(true, joined("Type Mismatch: ", key, " is a ", type ? *type : std::string_view()));
        return false;
    }
    // A successful read leaves the error state alone.
    const auto text = values.lookup(key);
    return text && casefold::equalsFold(*text, "true");
}

std::optional<plistDate> plistDict::GetDate(std::string_view key, const plistDate& defaultValue) {
    if (!Exists(key)) SetDate(key, defaultValue);
    if (!TypeOK(key)) return std::nullopt;

    plistDate date = plistDate::now();
    const std::string r = GetValue(key);
    std::string_view datePart = r;
    std::string_view timePart;
    const std::size_t t = r.find_first_of("Tt");
    if (t != std::string::npos) {
        datePart = std::string_view(r).substr(0, t);
        timePart = std::string_view(r).substr(t + 1);
        if (!timePart.empty() && (timePart.back() == 'Z' || timePart.back() == 'z')) timePart.remove_suffix(1);
    }

    // Field n of text split at sep; empty when missing.
    auto field = [](std::string_view text, char sep, int n) -> std::string_view {
        for (int i = 0; i < n; ++i) {
            const std::size_t p = text.find(sep);
            if (p == std::string_view::npos) return {};
            text.remove_prefix(p + 1);
        }
        return text.substr(0, text.find(sep));
    };

    const std::string monthDayYear =
        joined(field(datePart, '-', 1), "/", field(datePart, '-', 2), joined("/", field(datePart, '-', 0)));
    plistDate parsed;
    if (!plistDate::parseMonthDayYear(monthDayYear, parsed)) {
        // The result stays the current date; the caller learns of the failure from the error.
        SetError(true, joined("Could not create date object from ", key, joined("(", r, ")")));
        return date;
    }
    date = parsed;
    if (!timePart.empty()) {
        date.hour = numberToInt32(textToNumber(field(timePart, ':', 0)));
        date.minute = numberToInt32(textToNumber(field(timePart, ':', 1)));
        date.second = numberToInt32(textToNumber(field(timePart, ':', 2)));
    }
    return date;
}

std::string plistDict::GetValue(std::string_view key) { return GetValue(key, {}); }
std::string plistDict::GetString(std::string_view key) { return GetString(key, {}); }
std::string plistDict::GetData(std::string_view key) { return GetData(key, {}); }
std::int32_t plistDict::GetInteger(std::string_view key) { return GetInteger(key, 0); }
double plistDict::GetDouble(std::string_view key) { return GetDouble(key, 0); }
double plistDict::GetReal(std::string_view key) { return GetReal(key, 0); }
bool plistDict::GetBoolean(std::string_view key) { return GetBoolean(key, true); }
std::optional<plistDate> plistDict::GetDate(std::string_view key) { return GetDate(key, plistDate::now()); }

// ---- Setters: all but SetData refuse to change the type of an existing entry ----

void plistDict::SetString(std::string_view key, std::string_view value) {
    if (CheckType(key, kString) == 0) return;
    storeScalar(*this, key, kString, value);
}

void plistDict::SetInteger(std::string_view key, double value) {
    if (CheckType(key, kInteger) == 0) return;
    storeScalar(*this, key, kInteger, wholeNumberText(value));
}

void plistDict::SetDouble(std::string_view key, double value) {
    if (CheckType(key, kReal) == 0) return;
    storeScalar(*this, key, kReal, numberToText(value));
}

void plistDict::SetReal(std::string_view key, double value) {
    if (CheckType(key, kReal) == 0) return;
    storeScalar(*this, key, kReal, numberToText(value));
}

void plistDict::SetBoolean(std::string_view key, bool value) {
    if (CheckType(key, kBoolean) == 0) return;
    storeScalar(*this, key, kBoolean, value ? "true" : "false");
}

void plistDict::SetDate(std::string_view key, const plistDate& value) {
    if (CheckType(key, kDate) == 0) return;
    storeScalar(*this, key, kDate, dateText(value));
}

// No type test: SetData turns any entry into "data". On a dictionary or array key the child
// node stays in the child lists, where `child` still finds it and the tree still owns it.
void plistDict::SetData(std::string_view key, std::string_view value) { storeScalar(*this, key, kData, value); }

// ---- Appends ----

// The next element's key is the entry count; indexOf follows it.
std::string plistDict::nextElementKey() {
    indexOf = count();
    return platform::decimal(indexOf);
}

void plistDict::appendScalar(std::string_view type, std::string_view value) {
    const std::string key = nextElementKey();
    types.set(key, type);
    values.set(key, value);
}

void plistDict::appendContainer(bool array) {
    const std::string key = nextElementKey();
    entries_.entryFor(key).setType(array ? plistdetail::kArrayType : plistdetail::kDictType);
    attachChild(key, array);
}

void plistDict::AppendInteger(std::int32_t value) {
    if (CheckArray()) appendScalar(kInteger, platform::decimal(value));
}

void plistDict::AppendDouble(double value) {
    if (CheckArray()) appendScalar(kDouble, numberToText(value));
}

void plistDict::AppendBoolean(bool value) {
    if (CheckArray()) appendScalar(kBoolean, value ? "true" : "false");
}

void plistDict::AppendString(std::string_view value) {
    if (CheckArray()) appendScalar(kString, value);
}

void plistDict::AppendData(std::string_view value) {
    if (CheckArray()) appendScalar(kData, value);
}

void plistDict::AppendDate(const plistDate& value) {
    if (CheckArray()) appendScalar(kDate, dateText(value));
}

void plistDict::AppendDict() {
    if (CheckArray()) appendContainer(false);
}

void plistDict::AppendArray() {
    if (CheckArray()) appendContainer(true);
}
