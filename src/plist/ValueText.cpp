/*
 * Converts between the node model's value texts and the values they stand for: entity escaping and
 * decoding, UTF-8 checks and UTF-16BE conversion, base64, and integer, real and date texts. The
 * helpers in the unnamed namespace serve the public functions. nextCodePoint underlies both
 * validUtf8 and appendUtf8AsUtf16. The calendar pair daysFromCivil/civilFromDays, together with
 * fractionValue, lets appendDateText and parseDate agree, so a date written here reads back to the
 * same double. Functions that can fail report it by returning false, or -1.
 */
#include "ValueText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace plistcodec {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// One code point of valid UTF-8 at s[i], or -1; i moves past it.
std::int32_t nextCodePoint(std::string_view s, std::size_t& i) {
    // Precondition: i < s.size(). Lead bytes 0xC0 and 0xC1 can only start overlong forms, and 0xF5
    // and up only values past U+10FFFF, so they fall to the last branch.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len;
    std::uint32_t cp;
    // The smallest code point that needs this length; below it the sequence is overlong, e.g. E0
    // 80 80 spells U+0000 in three bytes.
    std::uint32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return -1;
    }
    // Refuses a sequence cut off by the end of s before any continuation byte is read.
    if (s.size() - i < len) return -1;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF (F4 90 80 80 gives 0x110000) and surrogate
    // halves; i stays at the lead byte on every failure.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += len;
    return static_cast<std::int32_t>(cp);
}

// Copies the runs between characters that need an entity in one append each; with brackets false
// only "&" is escaped.
bool appendEscaped(std::string& out, std::string_view plain, bool brackets) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        const char* entity = c == '&' ? "&amp;" : !brackets ? nullptr : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
        if (!entity) continue;
        out.append(plain.substr(start, i - start)).append(entity);
        start = i + 1;
    }
    out.append(plain.substr(start));
    return true;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so the leap day ends a year and January and February belong to the
    // year before. Trace for 2001-01-01: y becomes 2000, era 5, yoe 0, doy (153*10+2)/5 = 306, doe
    // 306, result 5*146097 + 306 - 719468 = 11323.
    y -= m <= 2;
    // Floors the division for negative years so yoe stays in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil: splits z into 400-year eras of 146097 days, then finds the year of the
// era, the day of the year and the March-based month.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days already passed in the era so one division by 365 gives the year of the
    // era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

constexpr std::int64_t kDay = 86400;
// 11323: the day 2001-01-01, from which every date value counts its seconds.
const std::int64_t kEpochDays = daysFromCivil(2001, 1, 1);
// The first second of year 1 and the first second past year 9999, relative to 2001: the range
// appendDateText accepts, with the end excluded.
const std::int64_t kFirstSecond = (daysFromCivil(1, 1, 1) - kEpochDays) * kDay;
const std::int64_t kEndSecond = (daysFromCivil(10000, 1, 1) - kEpochDays) * kDay;

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysIn(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1..12; parseDate checks that before calling.
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

void appendPadded(std::string& out, std::int64_t v, int width) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // Pads on the left to width digits, e.g. 7 at width 2 gives "07"; a longer value is written
    // whole.
    for (auto n = r.ptr - buf; n < width; ++n) out.push_back('0');
    out.append(buf, r.ptr);
}

// Digits at s[i..], at most maxDigits of them, as a number; false when there are none.
bool readNumber(std::string_view s, std::size_t& i, std::size_t maxDigits, std::int64_t& v) {
    const std::size_t start = i;
    v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < maxDigits) v = v * 10 + (s[i++] - '0');
    // Fails when a digit still follows the maxDigits read, so "123" in a two-digit field is
    // refused rather than read as 12.
    return i > start && (i == s.size() || s[i] < '0' || s[i] > '9');
}

// The fraction 0.ddd read the way parseDate reads it.
double fractionValue(std::string_view digits) {
    // Parses "0." plus the digits with from_chars, the same rounding fractionDigits tests its
    // candidates against.
    std::string text = "0.";
    text.append(digits);
    double f = 0;
    std::from_chars(text.data(), text.data() + text.size(), f);
    return f;
}

}  // namespace

// ---- Entities ----

char namedEntity(std::string_view name) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : kNamed)
        if (name == entity) return c;
    return 0;
}

// A character reference's digits; false for no digits, too many or a value that is no character.
bool parseReference(std::string_view digits, int base, std::uint32_t& cp) {
    // More than eight digits is refused before parsing, leading zeros included; from_chars fails
    // on values past 32 bits.
    if (digits.empty() || digits.size() > 8) return false;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp, base);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
    // Zero, values past U+10FFFF and surrogate halves fail, so "&#0;" and "&#xD800;" are refused.
    return cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

bool needsKeyEscape(std::string_view plain) { return plain.find_first_of("&<>") != std::string_view::npos; }
bool needsValueEscape(std::string_view plain) { return plain.find('&') != std::string_view::npos; }
void appendKeyText(std::string& out, std::string_view plain) { appendEscaped(out, plain, true); }
void appendValueText(std::string& out, std::string_view plain) { appendEscaped(out, plain, false); }

// Walks from one "&" to the next, copying the text between unchanged; i always sits past the last
// entity decoded.
bool appendPlain(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = text.find('&', i);
        if (at == std::string_view::npos) break;
        out.append(text.substr(i, at - i));
        const std::size_t semi = text.find(';', at);
        // The name between "&" and ";" may be at most 11 characters, which bounds each entity; a
        // "&" with no ";" after it fails.
        if (semi == std::string_view::npos || semi - at > 12) return false;
        const std::string_view name = text.substr(at + 1, semi - at - 1);
        if (const char c = namedEntity(name)) {
            out.push_back(c);
        } else if (name.size() > 1 && name[0] == '#') {
            std::uint32_t cp = 0;
            // Only a lowercase "x" marks hexadecimal; "&#X41;" is read as the decimal digits "X41"
            // and fails.
            const bool hex = name[1] == 'x';
            if (!parseReference(name.substr(hex ? 2 : 1), hex ? 16 : 10, cp)) return false;
            appendUtf8(out, cp);
        } else {
            return false;
        }
        i = semi + 1;
    }
    out.append(text.substr(i));
    return true;
}

// ---- UTF-8 and UTF-16 ----

void appendUtf8(std::string& out, std::uint32_t cp) {
    // cp must be a valid code point; its range picks the length: 1 byte below 0x80, 2 below 0x800,
    // 3 below 0x10000, else 4.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool xmlCanHold(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes of multibyte characters are all 0x80 and up, so only real control characters match
        // here.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
            return false;
    }
    return true;
}

bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII eight bytes at a time: most texts are nearly all of it.
        while (i + 8 <= text.size()) {
            // memcpy reads eight bytes with no alignment demand; any high bit ends the fast run
            // and sends that character through nextCodePoint.
            std::uint64_t w;
            std::memcpy(&w, text.data() + i, 8);
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= text.size()) break;
        if (nextCodePoint(text, i) < 0) return false;
    }
    return true;
}

bool appendUtf16AsUtf8(std::string& out, const unsigned char* p, std::size_t units) {
    for (std::size_t k = 0; k < units; ++k) {
        // Two bytes a unit, high byte first; p must hold 2*units bytes.
        std::uint32_t u = (std::uint32_t{p[2 * k]} << 8) | p[2 * k + 1];
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate needs a low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = U+1F600. A lone high at the end, or a low with no high, fails.
            if (k + 1 == units) return false;
            const std::uint32_t low = (std::uint32_t{p[2 * k + 2]} << 8) | p[2 * k + 3];
            if (low < 0xDC00 || low > 0xDFFF) return false;
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            ++k;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
        appendUtf8(out, u);
    }
    return true;
}

std::int64_t appendUtf8AsUtf16(std::string& out, std::string_view utf8) {
    std::int64_t units = 0;
    const auto put = [&out, &units](std::uint32_t u) {
        out.push_back(static_cast<char>(u >> 8));
        out.push_back(static_cast<char>(u & 0xFF));
        ++units;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const std::int32_t cp = nextCodePoint(utf8, i);
        if (cp < 0) return -1;
        // Above U+FFFF a pair is written: U+1F600 gives v = 0xF600, units D83D and DE00, counted
        // as two.
        if (cp >= 0x10000) {
            const auto v = static_cast<std::uint32_t>(cp) - 0x10000;
            put(0xD800 + (v >> 10));
            put(0xDC00 + (v & 0x3FF));
        } else {
            put(static_cast<std::uint32_t>(cp));
        }
    }
    return units;
}

// ---- Data ----

void appendBase64(std::string& out, const unsigned char* p, std::size_t n) {
    const std::size_t start = out.size();
    // Sizes out four characters for every three bytes rounded up, padding included (4 bytes give 8
    // characters), then writes in place.
    out.resize(start + (n + 2) / 3 * 4);
    char* o = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
        *o++ = kBase64[v >> 18];
        *o++ = kBase64[(v >> 12) & 63];
        *o++ = kBase64[(v >> 6) & 63];
        *o++ = kBase64[v & 63];
    }
    // One or two leftover bytes go to the top of a 24-bit group; one byte ends in "==", two in
    // "=".
    if (i < n) {
        const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (i + 1 < n ? std::uint32_t{p[i + 1]} << 8 : 0);
        *o++ = kBase64[v >> 18];
        *o++ = kBase64[(v >> 12) & 63];
        *o++ = i + 1 < n ? kBase64[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

bool appendFromBase64(std::string& out, std::string_view text) {
    std::uint32_t acc = 0;
    int bits = 0;
    std::size_t symbols = 0;
    std::size_t padding = 0;
    for (const char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = base64Value(c);
        if (v < 0 || padding > 0) return false;  // padding only at the end
        ++symbols;
        // A byte is emitted once eight bits are held; bits stays below 8, so only the low bits of
        // acc are read and its overflowed high bits do not matter.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // A final group of one symbol cannot hold a byte; padding, when present, must complete the
    // last group to four. Leftover bits of 2 or 3 trailing symbols are dropped.
    if (symbols % 4 == 1 || padding > 2 || (padding > 0 && (symbols + padding) % 4 != 0)) return false;
    return true;
}

// ---- Integers ----

bool parseInteger(std::string_view text, Integer& out) {
    text = trimmed(text);
    bool negative = false;
    // The sign comes first so "0x" may follow it: "-0x10" is -16.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // size > 2 requires a digit after "0x"; a bare "0x" stays decimal and fails at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Refuses a second sign, as in "+-5".
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    // A negative magnitude may be at most 2^63, the magnitude of the most negative int64.
    if (negative && magnitude > (std::uint64_t{1} << 63)) return false;
    out.negative = negative && magnitude != 0;
    // "-1" gives bits 0xFFFFFFFFFFFFFFFF; "-0" is stored as not negative, so zero has one form.
    out.bits = out.negative ? ~magnitude + 1 : magnitude;
    return true;
}

void appendIntegerText(std::string& out, Integer value) {
    char buf[24];
    char* p = buf;
    std::uint64_t magnitude = value.bits;
    if (value.negative) {
        *p++ = '-';
        // Undoes the two's complement; for -2^63 the magnitude 2^63 still fits the unsigned type.
        magnitude = ~value.bits + 1;
    }
    const auto r = std::to_chars(p, buf + sizeof buf, magnitude);
    out.append(buf, r.ptr);
}

// ---- Reals ----

void appendRealText(std::string& out, double value) {
    // parseReal reads all three spellings back; to_chars with no precision gives the shortest
    // exact text.
    if (std::isnan(value)) {
        out.append("nan");
    } else if (std::isinf(value)) {
        out.append(value > 0 ? "+infinity" : "-infinity");
    } else {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, value);
        out.append(buf, r.ptr);
    }
}

bool parseReal(std::string_view text, double& out) {
    text = trimmed(text);
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Setting bit 0x20 lowercases ASCII letters, so the word, written in lowercase, matches in
    // either case.
    const auto is = [body](std::string_view word) {
        if (body.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if ((body[i] | 0x20) != word[i]) return false;
        }
        return true;
    };
    if (is("nan")) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (is("inf") || is("infinity")) {
        out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    // from_chars would accept a second "-", so "--1" is refused here.
    if (body.empty() || body[0] == '-' || body[0] == '+') return false;
    double v = 0;
    const auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return false;
    out = negative ? -v : v;
    return true;
}

// ---- Dates ----

namespace {

// The digits of the fraction of a second that seconds has past whole: the fewest that read back
// to the same seconds, or, for a time no text holds exactly (1e-300 s after 2001), those of the
// nearest time a text holds, which may be the next whole second. Empty for a whole second.
std::string_view fractionDigits(double seconds, double& whole, char (&buf)[32]) {
    // whole comes in as floor(seconds) and may leave one larger when the fraction rounds up.
    const double fraction = seconds - whole;
    if (fraction == 0) return {};
    // Keeps the first digit count, 1 to 17, whose text reads back to seconds exactly. For 3.25,
    // "0.2" gives 3.2 and fails, then "0.25" matches. A candidate that rounded to "1.0" fails the
    // "0." test.
    for (int n = 1; n <= 17; ++n) {
        const auto r = std::to_chars(buf, buf + sizeof buf, fraction, std::chars_format::fixed, n);
        const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
        if (r.ec == std::errc() && text.substr(0, 2) == "0." && whole + fractionValue(text.substr(2)) == seconds)
            return text.substr(2);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, fraction, std::chars_format::fixed, 17);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    // The fraction rounded to 1: the time becomes the next whole second, with no fraction.
    if (text.substr(0, 2) != "0.") {
        whole += 1;  // rounded up to the next second
        return {};
    }
    // Trailing zeros carry nothing and are dropped.
    text.remove_prefix(2);
    while (!text.empty() && text.back() == '0') text.remove_suffix(1);
    return text;
}

}  // namespace

bool appendDateText(std::string& out, double seconds) {
    if (!std::isfinite(seconds)) return false;
    // Floor, not truncation: -0.5 has whole second -1 and fraction 0.5.
    double whole = std::floor(seconds);
    char buf[32];
    const std::string_view digits = fractionDigits(seconds, whole, buf);
    // Checked after fractionDigits, since rounding up may carry whole past the last second of year
    // 9999.
    if (whole < static_cast<double>(kFirstSecond) || whole >= static_cast<double>(kEndSecond)) return false;
    const auto w = static_cast<std::int64_t>(whole);
    // Floor division for negative times: w = -1 gives days -1 and secondOfDay 86399, which is
    // 2000-12-31T23:59:59Z.
    const std::int64_t days = (w >= 0 ? w : w - (kDay - 1)) / kDay;
    const std::int64_t secondOfDay = w - days * kDay;
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days + kEpochDays, y, m, d);
    appendPadded(out, y, 4);
    out.push_back('-');
    appendPadded(out, m, 2);
    out.push_back('-');
    appendPadded(out, d, 2);
    out.push_back('T');
    appendPadded(out, secondOfDay / 3600, 2);
    out.push_back(':');
    appendPadded(out, secondOfDay / 60 % 60, 2);
    out.push_back(':');
    appendPadded(out, secondOfDay % 60, 2);
    if (!digits.empty()) {
        out.push_back('.');
        out.append(digits);
    }
    out.push_back('Z');
    return true;
}

std::size_t fractionOfDate(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return dot;
    std::size_t end = dot + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const bool zoned = end + 1 == text.size() && (text[end] | 0x20) == 'z';
    // At least one digit must follow the dot, then the end or one "Z"; "03.Z" gives npos.
    return end > dot + 1 && (end == text.size() || zoned) ? dot : std::string_view::npos;
}

bool parseDate(std::string_view text, double& seconds) {
    text = trimmed(text);
    std::size_t i = 0;
    std::int64_t y, mo, d, h = 0, mi = 0, s = 0;
    // Consumes c when the next character matches it in either letter case.
    const auto expect = [&](char c) {
        if (i < text.size() && (text[i] | 0x20) == (c | 0x20)) return ++i, true;
        return false;
    };
    // The year is read with up to five digits and then held to 1..9999 by the range check below.
    if (!readNumber(text, i, 5, y) || !expect('-') || !readNumber(text, i, 2, mo) || !expect('-') ||
        !readNumber(text, i, 2, d))
        return false;
    std::string_view fraction;
    // Each time field is present only with all before it: a date alone, or with hours, then
    // minutes, seconds and a fraction.
    if (expect('T')) {
        if (!readNumber(text, i, 2, h)) return false;
        if (expect(':')) {
            if (!readNumber(text, i, 2, mi)) return false;
            if (expect(':')) {
                if (!readNumber(text, i, 2, s)) return false;
                if (expect('.')) {
                    const std::size_t start = i;
                    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
                    // At most 400 fraction digits are accepted.
                    if (i == start || i - start > 400) return false;
                    fraction = text.substr(start, i - start);
                }
            }
        }
    }
    // The "Z" is optional, but nothing may follow it.
    expect('Z');
    if (i != text.size()) return false;
    // Checked left to right, so mo is within 1..12 before daysIn indexes its table; February 29
    // passes only in leap years.
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > daysIn(y, static_cast<unsigned>(mo)) || h > 23 ||
        mi > 59 || s > 59)
        return false;
    const std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kEpochDays;
    const std::int64_t whole = days * kDay + h * 3600 + mi * 60 + s;
    // appendDateText's arithmetic in reverse: whole seconds since 2001 plus the fraction, read as
    // fractionValue reads it.
    seconds = static_cast<double>(whole) + (fraction.empty() ? 0.0 : fractionValue(fraction));
    return true;
}

}  // namespace plistcodec
