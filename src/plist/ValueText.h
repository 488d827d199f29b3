// The value texts of the node model and the values they stand for, both ways and exactly: what
// the binary form holds and the strict XML reader finds. Plain functions, no nodes.
//
// A node holds its texts as the lenient reader leaves them: a key as written in the file (every
// entity kept), a string with "&" still written as an entity but "<" and ">" plain, data as its
// base64 text, numbers and dates as their XML text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plistcodec {

// ---- Entities ----
// The text a key is held as, for a plain key: "&", "<" and ">" written as entities.
void appendKeyText(std::string& out, std::string_view plain);
// The text a string value is held as, for a plain string: "&" written as an entity.
void appendValueText(std::string& out, std::string_view plain);
bool needsKeyEscape(std::string_view plain);
bool needsValueEscape(std::string_view plain);
// The plain text: the five named entities and character references decoded. False for an "&"
// that starts none of them, or a reference to no character.
bool appendPlain(std::string& out, std::string_view text);
// The character of one of the five named entities ("amp", "lt"...), or 0 for any other name.
char namedEntity(std::string_view name);
// A character reference's digits in `base`; false for no digits, too many, or a value that is
// no character.
bool parseReference(std::string_view digits, int base, std::uint32_t& cp);

// ---- UTF-8 and UTF-16 ----
// A code point as UTF-8.
void appendUtf8(std::string& out, std::uint32_t cp);
bool validUtf8(std::string_view text);
// False for text with a character XML 1.0 cannot hold, not even as a reference: a control
// character other than tab, line feed and carriage return, U+FFFE or U+FFFF.
bool xmlCanHold(std::string_view text);
// UTF-16BE code units (n units at p) as UTF-8; false for an unpaired surrogate.
bool appendUtf16AsUtf8(std::string& out, const unsigned char* p, std::size_t units);
// Valid UTF-8 as UTF-16BE code units; the number of units, or -1 for invalid UTF-8.
std::int64_t appendUtf8AsUtf16(std::string& out, std::string_view utf8);

// ---- Data ----
void appendBase64(std::string& out, const unsigned char* p, std::size_t n);
// Spaces, tabs and line ends are skipped; padding may be left out. False for any other
// character, or a length no encoding has.
bool appendFromBase64(std::string& out, std::string_view text);

// ---- Integers ----
// What the format holds: -2^63 .. 2^64-1. A negative value is the two's complement in bits.
struct Integer {
    std::uint64_t bits = 0;
    bool negative = false;
};
// Decimal with an optional sign, or hexadecimal after "0x"; spaces around are allowed. False for
// anything else and for values outside the range.
bool parseInteger(std::string_view text, Integer& out);
void appendIntegerText(std::string& out, Integer value);

// ---- Reals ----
// The shortest text that reads back to the same double; "nan", "+infinity", "-infinity".
void appendRealText(std::string& out, double value);
bool parseReal(std::string_view text, double& out);

// ---- Dates: seconds since 2001-01-01T00:00:00Z ----
// "2013-05-07T09:04:03Z", with as many digits of a fraction of a second as reading it back
// needs ("…:03.25Z", at most 17); a time no text holds exactly as the nearest one that does.
// False for a time outside the years 1 to 9999, or not a number.
bool appendDateText(std::string& out, double seconds);
// Where the fraction of a second of a date text starts (its "."), or npos when it has none.
// The XML form is written in whole seconds, rounded down: other readers refuse a fraction.
std::size_t fractionOfDate(std::string_view text);
// Year, month and day, then optionally "T" and hours, minutes, seconds with a fraction, and an
// optional "Z"; letters in either case.
bool parseDate(std::string_view text, double& seconds);

}  // namespace plistcodec
