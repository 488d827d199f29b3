// Typed reads, setters and appends of a node, the number and date texts, and the error state
// the operations leave on the document.
#include "NodeTestAccess.h"
#include "TextStream.h"
#include "plistDict.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using Access = plistDictTestAccess;

using testutil::emptyDocument;

namespace {

// Edge values for the number conversions: NaN, infinities and the int32 limits.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

// Builds a plistDate field by field in the order year, month, day, hour, minute, second.
plistDate makeDate(int y, int mo, int d, int h, int mi, int s) {
    plistDate date;
    date.year = y;
    date.month = mo;
    date.day = d;
    date.hour = h;
    date.minute = mi;
    date.second = s;
    return date;
}

// Ties the fields into a tuple that compares year first, then month and so on. EXPECT_LE can then
// order two dates, and EXPECT_EQ can print them field by field.
auto fields(const plistDate& d) { return std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second); }

// The writer's text of a date, for example "2013-05-07T09:04:03Z".
std::string show(const plistDate& d) { return plistDict::dateText(d); }

// GetDate of key, expected to give the current date and time: between the clock read before and
// the clock read after.
plistDate currentDateFrom(plistDict& n, std::string_view key) {
    // The clock is read before and after, so the date from GetDate must lie between the two
    // readings when compared field by field.
    const plistDate before = plistDate::now();
    const std::optional<plistDate> got = n.GetDate(key);
    const plistDate after = plistDate::now();
    EXPECT_TRUE(got.has_value());
    // A missing value fails the test above and gives a default date so the caller can go on.
    if (!got) return {};
    EXPECT_LE(fields(before), fields(*got));
    EXPECT_LE(fields(*got), fields(after));
    return *got;
}

// An entry as the reader would leave it: a scalar of any type name, or a container.
void put(plistDict& n, const std::string& key, const std::string& type, const std::string& text) {
    // Containers are made through AddChild and AddArray. Any other type name, including odd
    // spellings and names no setter uses, goes straight into the types and values maps, past the
    // setters' type checks.
    if (type == "dict") {
        n.AddChild(key);
    } else if (type == "array") {
        n.AddArray(key);
    } else {
        n.types.set(key, type);
        n.values.set(key, text);
    }
}

// Fixture for typed reads and writes. Most tests set a known error first, then check whether the
// operation cleared, kept or replaced it.
class Typed : public testutil::DocumentTest {
protected:
    // A known error state that operations either clear, keep as "earlier", or replace with their
    // own message.
    void earlierError() {
        doc->error = true;
        doc->errorMessage = "earlier";
    }
};

// Sets TZ for the life of the object and puts the old value back afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // old_ stays empty when TZ was not set, so the destructor can unset it instead of setting
        // it to an empty value.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts back the previous TZ or removes it, then calls tzset so local-time calls pick it up
    // again.
    ~TimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

// Central European time has a gap: on 31 March 2013 clocks jumped from 02:00 to 03:00.
const char* zoneWithGap() {
    // Uses the installed zone file if there is one. Otherwise it uses a POSIX TZ rule in the
    // standard notation: one hour east of UTC, with summer time from the last Sunday of March to
    // the last Sunday of October.
    return std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin") ? "Europe/Berlin"
                                                                        : "CET-1CEST,M3.5.0,M10.5.0/3";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reads

TEST_F(Typed, ReadOfAMissingKeyCreatesTheEntryFromTheDefault) {
    // Each row reads the missing key "k" through one getter and its default. The read must create
    // the entry with the default's type and text, leave the search flag false, and clear the
    // earlier error.
    const plistDate may7 = makeDate(2013, 5, 7, 9, 4, 3);
    struct Row {
        const char* label;
        std::function<std::string(plistDict&)> read;  // the result, as text
        const char* result;
        const char* type;
        const char* text;
    };
    // GetData with a default stores type "string", not "data". GetDouble and GetReal store "real".
    // The one-argument GetBoolean defaults to true, and the one-argument GetString and GetData
    // store an empty string.
    const std::vector<Row> rows = {
        {"GetString", [](plistDict& n) { return n.GetString("k", "x"); }, "x", "string", "x"},
        {"GetValue", [](plistDict& n) { return n.GetValue("k", "v"); }, "v", "string", "v"},
        {"GetData", [](plistDict& n) { return n.GetData("k", "QUJD"); }, "QUJD", "string", "QUJD"},
        {"GetString()", [](plistDict& n) { return n.GetString("k"); }, "", "string", ""},
        {"GetData()", [](plistDict& n) { return n.GetData("k"); }, "", "string", ""},
        {"GetInteger", [](plistDict& n) { return std::to_string(n.GetInteger("k", -3)); }, "-3", "integer", "-3"},
        {"GetInteger()", [](plistDict& n) { return std::to_string(n.GetInteger("k")); }, "0", "integer", "0"},
        {"GetDouble", [](plistDict& n) { return plistDict::numberToText(n.GetDouble("k", 1.5)); }, "1.5", "real",
         "1.5"},
        {"GetDouble()", [](plistDict& n) { return plistDict::numberToText(n.GetDouble("k")); }, "0", "real", "0"},
        {"GetReal", [](plistDict& n) { return plistDict::numberToText(n.GetReal("k", -0.25)); }, "-0.25", "real",
         "-0.25"},
        {"GetReal()", [](plistDict& n) { return plistDict::numberToText(n.GetReal("k")); }, "0", "real", "0"},
        {"GetBoolean true", [](plistDict& n) { return std::to_string(n.GetBoolean("k", true)); }, "1", "boolean",
         "true"},
        {"GetBoolean false", [](plistDict& n) { return std::to_string(n.GetBoolean("k", false)); }, "0", "boolean",
         "false"},
        {"GetBoolean() defaults to true", [](plistDict& n) { return std::to_string(n.GetBoolean("k")); }, "1",
         "boolean", "true"},
        {"GetDate", [&](plistDict& n) { return show(*n.GetDate("k", may7)); }, "2013-05-07T09:04:03Z", "date",
         "2013-05-07T09:04:03Z"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // A fresh document for every row, so count() sees only this row's entry.
        doc = emptyDocument();
        earlierError();
        EXPECT_EQ(r.read(root()), r.result);
        // Looked up as "K": key lookup ignores letter case.
        EXPECT_TRUE(root().Exists("K"));
        EXPECT_EQ(root().count(), 1);
        EXPECT_EQ(root().GetType("k"), r.type);
        EXPECT_EQ(root().values.value("k"), r.text);
        EXPECT_FALSE(root().searched.value("k"));
        EXPECT_FALSE(doc->error);
        EXPECT_EQ(doc->errorMessage, "");
        // A second read finds the entry; the default plays no part any more.
        EXPECT_EQ(r.read(root()), r.result);
    }
}

// Entries created by reads are ordinary entries. The writer puts them out in creation order with
// the types the defaults gave them.
TEST_F(Typed, EntriesCreatedByReadsAreWrittenOut) {
    EXPECT_EQ(root().GetString("Font", "Osaka"), "Osaka");
    EXPECT_TRUE(root().GetBoolean("On"));
    EXPECT_EQ(root().GetInteger("Size", 12), 12);
    // Writes the root's entries at indent 0, with no surrounding dict tags.
    LineWriter out;
    root().Write(out, 0);
    EXPECT_EQ(out.str(),
              "<key>Font</key>\n<string>Osaka</string>\n"
              "<key>On</key>\n<true/>\n"
              "<key>Size</key>\n<integer>12</integer>\n");
}

TEST_F(Typed, OneArgumentGetDateOfAMissingKeyStoresTheCurrentTime) {
    const plistDate got = currentDateFrom(root(), "when");
    // The stored text is the dateText of the same date that was returned.
    EXPECT_EQ(root().values.value("when"), plistDict::dateText(got));
}

// Each row reads an existing entry "k" of a given type and text. The defaults (99, "default",
// true, 1 January 2000) should not appear in any result, since the key exists.
TEST_F(Typed, ReadsOfExistingEntries) {
    struct Row {
        const char* label;
        const char* type;  // of the existing entry "k"
        const char* text;
        std::function<std::string(plistDict&)> read;
        const char* result;
        const char* message;  // recorded; empty: cleared; "earlier": left as it was
    };
    auto integer = [](plistDict& n) { return std::to_string(n.GetInteger("k", 99)); };
    auto number = [](plistDict& n) { return plistDict::numberToText(n.GetDouble("k", 99)); };
    auto real = [](plistDict& n) { return plistDict::numberToText(n.GetReal("k", 99)); };
    auto text = [](plistDict& n) { return n.GetString("k", "default"); };
    auto flag = [](plistDict& n) { return std::to_string(n.GetBoolean("k", true)); };
    auto date = [](plistDict& n) {
        const auto d = n.GetDate("k", makeDate(2000, 1, 1, 0, 0, 0));
        return d ? show(*d) : std::string("none");
    };
    // Boolean reads compare the type name and the text "true" ignoring case, give false for any
    // other text, and keep the earlier error. Integer reads cut reals toward zero (-2.7 gives -2),
    // take a leading number from text ("12abc" gives 12), and saturate at the 32-bit limits. A
    // date read as a number gives -1 with a mismatch. Containers give Illegal Type for numbers and
    // "Key k does not exist" for strings.
    const std::vector<Row> rows = {
        {"boolean TRUE in capitals", "boolean", "TRUE", flag, "1", "earlier"},
        {"boolean false", "boolean", "false", flag, "0", "earlier"},
        {"boolean other text", "boolean", "yes", flag, "0", "earlier"},
        {"BOOLEAN type spelled in capitals", "BOOLEAN", "true", flag, "1", "earlier"},
        {"boolean read of string true", "string", "true", flag, "0", "Type Mismatch: k is a string"},
        {"boolean read of integer", "integer", "1", flag, "0", "Type Mismatch: k is a integer"},
        {"boolean read of dict", "dict", "", flag, "0", "Type Mismatch: k is a dict"},
        {"integer", "integer", "42", integer, "42", ""},
        {"negative integer", "integer", "-17", integer, "-17", ""},
        {"integer of real cuts toward zero", "real", "-2.7", integer, "-2", ""},
        {"integer of text with a number first", "string", "12abc", integer, "12", ""},
        {"integer of text without a number", "string", "abc", integer, "0", ""},
        {"integer of boolean", "boolean", "true", integer, "0", ""},
        {"integer past 32 bits saturates", "integer", "5000000000", integer, "2147483647", ""},
        {"integer below 32 bits saturates", "integer", "-5000000000", integer, "-2147483648", ""},
        {"integer of date", "date", "2013-05-07T09:04:03Z", integer, "-1", "Type Mismatch: k is a date"},
        {"integer of DATE", "DATE", "2013-05-07T09:04:03Z", integer, "-1", "Type Mismatch: k is a date"},
        {"integer of dict", "dict", "", integer, "0", "Illegal Type: k is a dict"},
        {"integer of array", "array", "", integer, "0", "Illegal Type: k is a array"},
        {"double", "real", "2.5e-3", number, "0.0025", ""},
        {"double of integer", "integer", "7", number, "7", ""},
        {"double of date", "date", "2013-05-07T09:04:03Z", number, "-1", "Type Mismatch: k is a date"},
        {"real of array", "array", "", real, "0", "Illegal Type: k is a array"},
        {"real of double", "double", "0.5", real, "0.5", ""},
        {"string of integer", "integer", "42", text, "42", ""},
        {"string of empty text", "string", "", text, "", ""},
        {"string of dict", "dict", "", text, "", "Key k does not exist"},
        {"string of array", "array", "", text, "", "Key k does not exist"},
        {"string of unknown type", "customType", "abc", text, "abc", ""},
        {"date", "date", "2013-05-07T09:04:03Z", date, "2013-05-07T09:04:03Z", ""},
        {"date of dict", "dict", "", date, "none", "Illegal Type: k is a dict"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        doc = emptyDocument();
        put(root(), "k", r.type, r.text);
        earlierError();
        EXPECT_EQ(r.read(root()), r.result);
        // The error flag must be set exactly when the row names a message. "earlier" rows check
        // that the earlier error was left in place.
        EXPECT_EQ(doc->error, *r.message != '\0');
        EXPECT_EQ(doc->errorMessage, r.message);
        // A read never changes an existing entry.
        EXPECT_EQ(root().count(), 1);
        EXPECT_EQ(root().GetType("k"), r.type);
    }
}

// ---------------------------------------------------------------------------------------------
// Setters

TEST_F(Typed, SettersReplaceTheirOwnTypeAndRefuseAnother) {
    // Each row may start from an existing "k" of some type and applies one setter. It then checks
    // the type, text, search flag and error state left behind.
    struct Row {
        const char* label;
        const char* type;  // existing entry "k"; empty: none
        const char* text;
        std::function<void(plistDict&)> set;
        const char* typeAfter;
        const char* textAfter;
        const char* message;  // empty: cleared; "earlier": left as it was
    };
    // A setter replaces an entry of its own type, matching the name in any case but keeping its
    // spelling ("INTEGER"). It refuses any other type with a mismatch and leaves the text.
    // SetDouble stores "real" and, like SetReal, refuses an existing "double". SetData overwrites
    // any type with "data" and keeps the earlier error.
    const std::vector<Row> rows = {
        {"SetString creates", "", "", [](plistDict& n) { n.SetString("k", "a b"); }, "string", "a b", ""},
        {"SetString replaces string", "string", "old", [](plistDict& n) { n.SetString("k", "new"); }, "string", "new",
         ""},
        {"SetInteger on string", "string", "old", [](plistDict& n) { n.SetInteger("k", 5); }, "string", "old",
         "Type Mismatch: k is a string"},
        {"SetInteger negative", "", "", [](plistDict& n) { n.SetInteger("k", -3); }, "integer", "-3", ""},
        {"SetInteger keeps a type spelled in capitals", "INTEGER", "1", [](plistDict& n) { n.SetInteger("k", 2); },
         "INTEGER", "2", ""},
        {"SetReal replaces real", "real", "1.5", [](plistDict& n) { n.SetReal("k", 2.25); }, "real", "2.25", ""},
        {"SetReal on double", "double", "1.5", [](plistDict& n) { n.SetReal("k", 2.25); }, "double", "1.5",
         "Type Mismatch: k is a double"},
        {"SetDouble stores real", "", "", [](plistDict& n) { n.SetDouble("k", 0.1); }, "real", "0.1", ""},
        {"SetDouble on double", "double", "1.5", [](plistDict& n) { n.SetDouble("k", 3); }, "double", "1.5",
         "Type Mismatch: k is a double"},
        {"SetBoolean", "boolean", "true", [](plistDict& n) { n.SetBoolean("k", false); }, "boolean", "false", ""},
        {"SetBoolean on integer", "integer", "1", [](plistDict& n) { n.SetBoolean("k", true); }, "integer", "1",
         "Type Mismatch: k is a integer"},
        {"SetString on dict", "dict", "", [](plistDict& n) { n.SetString("k", "x"); }, "dict", "",
         "Type Mismatch: k is a dict"},
        {"SetDate", "date", "2000-01-01T00:00:00Z", [](plistDict& n) { n.SetDate("k", makeDate(2013, 5, 7, 9, 4, 3)); },
         "date", "2013-05-07T09:04:03Z", ""},
        {"SetDate on string", "string", "x", [](plistDict& n) { n.SetDate("k", makeDate(2013, 5, 7, 9, 4, 3)); },
         "string", "x", "Type Mismatch: k is a string"},
        {"SetData on string", "string", "old", [](plistDict& n) { n.SetData("k", "AAEC"); }, "data", "AAEC", "earlier"},
        {"SetData on integer", "integer", "5", [](plistDict& n) { n.SetData("k", "AAEC"); }, "data", "AAEC", "earlier"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        doc = emptyDocument();
        // An empty type means the key starts out absent.
        if (*r.type) put(root(), "k", r.type, r.text);
        // The flag is set to true first, so the check below can tell whether the setter cleared
        // it.
        root().searched.set("k", true);
        earlierError();
        r.set(root());
        EXPECT_EQ(root().GetType("k"), r.typeAfter);
        EXPECT_EQ(root().values.value("k"), r.textAfter);
        EXPECT_EQ(root().count(), 1);
        // A prefix test: rfind from position 0 only matches at the start, so this asks whether the
        // message begins with "Type Mismatch".
        const bool refused = std::string(r.message).rfind("Type Mismatch", 0) == 0;
        // A write clears the search flag; a refused one leaves it.
        EXPECT_EQ(root().searched.value("k"), refused);
        EXPECT_EQ(doc->error, *r.message != '\0');
        EXPECT_EQ(doc->errorMessage, r.message);
    }
}

// "k" names a child dictionary. SetData still stores a data entry under it, and the child node
// stays in place, reachable through child().
TEST_F(Typed, SetDataOnADictionaryLeavesItsChildFindable) {
    plistDict& sub = root().child("k");
    sub.SetString("inner", "x");
    root().SetData("k", "AAEC");
    EXPECT_EQ(root().GetType("k"), "data");
    EXPECT_EQ(root().GetData("k"), "AAEC");
    EXPECT_EQ(root().childCount(), 1u);
    // child() finds the same node under another letter case.
    EXPECT_EQ(&root().child("K"), &sub);
    EXPECT_EQ(sub.GetString("inner"), "x");
    // count() still reports one key, though "k" now has both a data value and a child node.
    EXPECT_EQ(root().count(), 1);
}

// SetInteger takes a double. Reading it back through GetInteger gives the value rounded half away
// from zero: 2.5 gives 3 and -2.5 gives -3.
TEST_F(Typed, SetIntegerThenGetIntegerGivesTheNumberBack) {
    for (const double v : {-3.0, 0.0, 1.0, 2147483647.0, -2147483648.0, 2.5, -2.5}) {
        SCOPED_TRACE(v);
        root().SetInteger("n", v);
        EXPECT_EQ(root().GetInteger("n"), static_cast<std::int32_t>(std::round(v)));
        EXPECT_FALSE(doc->error);
    }
    // The stored text is not clamped. GetInteger saturates 1e12 to the int32 maximum, while
    // GetDouble reads the full value.
    root().SetInteger("big", 1e12);
    EXPECT_EQ(root().values.value("big"), "1000000000000");
    EXPECT_EQ(root().GetInteger("big"), kMax32);
    EXPECT_EQ(root().GetDouble("big"), 1e12);
}

// ---------------------------------------------------------------------------------------------
// Numbers and their texts

TEST(NumberText, WholeNumberTextRoundsHalvesAwayFromZero) {
    // Halves round away from zero, -0.0 is written as "0", and NaN and the infinities become "0".
    // Large values are written as the exact whole number the double holds, so 1e30 gives the
    // digits of its binary value, not a 1 followed by zeros.
    struct Row {
        double value;
        const char* text;
    };
    // The literal -9007199254740993 cannot be held exactly. It becomes -2^53, which is what gets
    // printed.
    const Row rows[] = {
        {0, "0"},
        {-0.0, "0"},
        {-0.4, "0"},
        {0.5, "1"},
        {-0.5, "-1"},
        {2.5, "3"},
        {-2.5, "-3"},
        {1.49999, "1"},
        {-3, "-3"},
        {2147483648.0, "2147483648"},
        {-9007199254740993.0, "-9007199254740992"},  // the double nearest
        {18446744073709551616.0, "18446744073709551616"},
        {1e30, "1000000000000000019884624838656"},
        {kNaN, "0"},
        {kInf, "0"},
        {-kInf, "0"},
    };
    for (const Row& r : rows) EXPECT_EQ(plistDict::wholeNumberText(r.value), r.text) << r.value;
}

// Leading spaces and tabs are skipped, but not newlines or other whitespace. Then come an optional
// single sign, decimal digits with an optional fraction, and an optional exponent. Reading stops
// at the first character that cannot continue the number. Hex, "inf" and "nan" read as 0. Overflow
// gives plus or minus infinity and underflow gives 0. In "1e" the exponent has no digits, so the
// value is 1.
TEST(NumberText, TextToNumberReadsTheLeadingDecimalNumber) {
    struct Row {
        const char* text;
        double value;
    };
    const Row rows[] = {
        {"42", 42},
        {"  \t-17", -17},
        {"+5", 5},
        {"12abc", 12},
        {"1.5e3", 1500},
        {"1.5E-1x", 0.15},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5},
        {"1e", 1},
        {"007", 7},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0},
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
         0},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"inf", 0},
        {"-inf", 0},
        {"infinity", 0},
        {"nan", 0},
        {"NaN", 0},
        {"0x1A", 0},
        {"--5", 0},
        {"+-5", 0},
        {"- 5", 0},
        {".", 0},
        {"\n5", 0},
        {"\xe3\x80\x80"
         "5",
         0},         // an ideographic space is not skipped
        {"1,5", 1},  // no locale: the comma ends the number
    };
    for (const Row& r : rows) {
        EXPECT_EQ(plistDict::textToNumber(r.text), r.value) << '"' << r.text << '"';
    }
    // "-0" reads as negative zero; plain equality with 0 could not tell the two apart.
    EXPECT_TRUE(std::signbit(plistDict::textToNumber("-0")));
}

// memcmp checks that the text reads back to the same bits, sign of zero included, for values such
// as 1/3, the smallest subnormal and the largest double.
TEST(NumberText, NumberToTextReadsBackToTheSameValue) {
    const double values[] = {0.0,
                             -0.0,
                             0.1,
                             -2.5,
                             1.0 / 3.0,
                             1e20,
                             123456789012345678.0,
                             5e-324,
                             2.2250738585072014e-308,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             4294967296.5};
    for (const double v : values) {
        const std::string text = plistDict::numberToText(v);
        const double back = plistDict::textToNumber(text);
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
    EXPECT_EQ(plistDict::numberToText(1.5), "1.5");
    EXPECT_EQ(plistDict::numberToText(100), "100");
    // No text reads back as NaN or an infinity: they are stored as what they would read as.
    EXPECT_EQ(plistDict::numberToText(kNaN), "0");
    // NaN and the infinities are stored as "0", so their text reads back as 0.
    EXPECT_EQ(plistDict::numberToText(kInf), "0");
}

// Fractions are cut toward zero (-2.9 gives -2). Values past either int32 limit, infinities
// included, clamp to that limit, and NaN gives 0.
TEST(NumberText, NumberToInt32CutsTowardZeroAndSaturates) {
    struct Row {
        double value;
        std::int32_t expected;
    };
    const Row rows[] = {
        {0, 0},
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {kMax32, kMax32},
        {2147483647.9, kMax32},
        {2147483648.0, kMax32},
        {5e9, kMax32},
        {kMin32, kMin32},
        {-2147483648.9, kMin32},
        {-5e9, kMin32},
        {kInf, kMax32},
        {-kInf, kMin32},
        {kNaN, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(plistDict::numberToInt32(r.value), r.expected) << r.value;
}

// ---------------------------------------------------------------------------------------------
// Dates

TEST(DateText, FieldsAsWrittenWithAFixedZ) {
    // Month, day and time get two digits each, the year has no padding ("5-01-02..."), and the
    // text always ends in Z.
    EXPECT_EQ(plistDict::dateText(makeDate(2013, 5, 7, 9, 4, 3)), "2013-05-07T09:04:03Z");
    EXPECT_EQ(plistDict::dateText(makeDate(1999, 12, 31, 23, 59, 59)), "1999-12-31T23:59:59Z");
    EXPECT_EQ(plistDict::dateText(makeDate(5, 1, 2, 0, 0, 0)), "5-01-02T00:00:00Z");
}

// Month/day/year text is accepted only for a real calendar day in years 1 to 9999. 2000 is a leap
// year and 1900 is not. Signs, surrounding spaces, missing parts and extra parts are all refused.
TEST(DateParser, AcceptsOnlyRealCalendarDays) {
    struct Row {
        const char* text;
        bool ok;
        int year = 0, month = 0, day = 0;
    };
    const Row rows[] = {
        {"5/7/2013", true, 2013, 5, 7},
        {"05/07/2013", true, 2013, 5, 7},
        {"12/31/9999", true, 9999, 12, 31},
        {"1/1/1", true, 1, 1, 1},
        {"2/29/2012", true, 2012, 2, 29},
        {"2/29/2000", true, 2000, 2, 29},
        {"2/29/2013", false},
        {"2/29/1900", false},
        {"4/31/2013", false},
        {"1/32/2013", false},
        {"0/10/2013", false},
        {"13/1/2013", false},
        {"1/0/2013", false},
        {"1/1/0", false},
        {"1/1/10000", false},
        {"1/1/-5", false},
        {"+1/1/2013", false},
        {" 1/1/2013", false},
        {"1/1/2013 ", false},
        {"1/1/2013/4", false},
        {"1/1", false},
        {"1//2013", false},
        {"//", false},
        {"", false},
        {"a/1/2013", false},
        {"1/1/99999999999999999999", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // out starts with non-zero time fields, so a successful parse is shown to set the time to
        // midnight and overwrite every field.
        plistDate out = makeDate(1, 2, 3, 4, 5, 6);
        EXPECT_EQ(plistDate::parseMonthDayYear(r.text, out), r.ok);
        if (r.ok) {
            EXPECT_EQ(fields(out), fields(makeDate(r.year, r.month, r.day, 0, 0, 0)));
        }
    }
}

TEST_F(Typed, GetDateReadsTheStoredText) {
    struct Row {
        const char* text;
        plistDate expected;
    };
    // T and Z may be lower case and Z may be left out. Fields need no leading zeros, and any
    // missing time parts default to zero.
    const Row rows[] = {
        {"2013-05-07T09:04:03Z", makeDate(2013, 5, 7, 9, 4, 3)},
        {"2013-05-07t09:04:03z", makeDate(2013, 5, 7, 9, 4, 3)},
        {"2013-05-07T09:04:03", makeDate(2013, 5, 7, 9, 4, 3)},
        {"2013-5-7T9:4:3Z", makeDate(2013, 5, 7, 9, 4, 3)},
        {"2013-05-07", makeDate(2013, 5, 7, 0, 0, 0)},
        {"2013-05-07T", makeDate(2013, 5, 7, 0, 0, 0)},
        {"2013-05-07TZ", makeDate(2013, 5, 7, 0, 0, 0)},
        {"2013-05-07T12Z", makeDate(2013, 5, 7, 12, 0, 0)},
        {"2013-05-07T12:30", makeDate(2013, 5, 7, 12, 30, 0)},
        {"2012-02-29T23:59:59Z", makeDate(2012, 2, 29, 23, 59, 59)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Each row overwrites the same entry through the maps.
        put(root(), "when", "date", r.text);
        earlierError();
        const std::optional<plistDate> got = root().GetDate("when", makeDate(2000, 1, 1, 0, 0, 0));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(fields(*got), fields(r.expected));
        EXPECT_FALSE(doc->error);
        EXPECT_EQ(root().values.value("when"), r.text);  // the read leaves the text as it was
    }
}

TEST_F(Typed, GetDateOfTextTheParserRejectsRecordsItAndGivesTheCurrentDate) {
    // An impossible day, month 13, text that is not a date, an empty text, year 0, slashes and a
    // missing date part are all refused.
    const char* texts[] = {"2013-02-29T10:00:00Z", "2013-13-01", "garbage",  "",
                           "0-01-01T00:00:00Z",    "2013/05/07", "T10:00:00"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        put(root(), "when", "date", text);
        // A rejected text makes GetDate return the current date, not the default.
        currentDateFrom(root(), "when");
        EXPECT_TRUE(doc->error);
        // The message names the key and the rejected text in parentheses. The stored text is left
        // as it was.
        EXPECT_EQ(doc->errorMessage, std::string("Could not create date object from when(") + text + ")");
        EXPECT_EQ(root().values.value("when"), text);
    }
}

TEST_F(Typed, SetDateAndGetDateRoundTrip) {
    const plistDate may7 = makeDate(2013, 5, 7, 9, 4, 3);
    root().SetDate("when", may7);
    EXPECT_EQ(root().values.value("when"), "2013-05-07T09:04:03Z");
    const auto got = root().GetDate("when");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, may7);
}

// Dates are stored and read as plain calendar fields, so a local time the wall clock skipped
// survives a set and get unchanged.
TEST_F(Typed, DatesInADaylightSavingGapKeepTheirFields) {
    const TimeZone zone(zoneWithGap());
    // 02:30 on that night never happened on the wall clock; converting through time_t would
    // move it to 03:30 or 01:30.
    const plistDate gap = makeDate(2013, 3, 31, 2, 30, 0);
    root().SetDate("gap", gap);
    EXPECT_EQ(root().values.value("gap"), "2013-03-31T02:30:00Z");
    EXPECT_EQ(root().GetDate("gap"), gap);

    // A date text written by a reader, not by SetDate, reads back with the same fields.
    put(root(), "stored", "date", "2013-03-31T02:30:00Z");
    EXPECT_EQ(root().GetDate("stored"), gap);

    ASSERT_TRUE(root().AddArray("list"));
    // AppendDate keeps the fields too.
    root().child("list").AppendDate(gap);
    EXPECT_EQ(root().child("list").GetDate("0"), gap);
    EXPECT_EQ(root().child("list").values.value("0"), "2013-03-31T02:30:00Z");
    EXPECT_FALSE(doc->error);
}

// now() is checked against localtime_r read before and after it, under a zone with daylight
// saving, so now() must give local calendar fields, not UTC.
TEST(DateNow, CopiesTheLocalCalendarFields) {
    const TimeZone zone(zoneWithGap());
    auto local = [] {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        // tm_sec can be 60 during a leap second, so it is clamped to 59.
        return makeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec > 59 ? 59 : tm.tm_sec);
    };
    const plistDate before = local();
    const plistDate now = plistDate::now();
    const plistDate after = local();
    EXPECT_LE(fields(before), fields(now));
    EXPECT_LE(fields(now), fields(after));
}

// ---------------------------------------------------------------------------------------------
// Appends

TEST_F(Typed, AppendsNumberTheirElementsFromZero) {
    ASSERT_TRUE(root().AddArray("list"));
    plistDict& list = root().child("list");
    // A new empty array has indexOf -1, so the first append uses index 0.
    EXPECT_EQ(list.indexOf, -1);

    struct Row {
        const char* label;
        std::function<void(plistDict&)> append;
        const char* type;
        const char* text;  // nullptr: a container
    };
    // Scalar appends store their text in values and make no child node. Dict and array appends
    // make a child named by the index, with the array as parent and the same document, and no
    // values entry. AppendDouble stores the type "double".
    const std::vector<Row> rows = {
        {"AppendString", [](plistDict& n) { n.AppendString("first"); }, "string", "first"},
        {"AppendInteger", [](plistDict& n) { n.AppendInteger(-7); }, "integer", "-7"},
        {"AppendInteger min", [](plistDict& n) { n.AppendInteger(kMin32); }, "integer", "-2147483648"},
        {"AppendDict", [](plistDict& n) { n.AppendDict(); }, "dict", nullptr},
        {"AppendDouble", [](plistDict& n) { n.AppendDouble(0.1); }, "double", "0.1"},
        {"AppendBoolean", [](plistDict& n) { n.AppendBoolean(false); }, "boolean", "false"},
        {"AppendArray", [](plistDict& n) { n.AppendArray(); }, "array", nullptr},
        {"AppendData", [](plistDict& n) { n.AppendData("AAEC"); }, "data", "AAEC"},
        {"AppendDate", [](plistDict& n) { n.AppendDate(makeDate(2013, 5, 7, 9, 4, 3)); }, "date",
         "2013-05-07T09:04:03Z"},
    };
    // Counts the containers appended so far. Only they become child nodes, so this is the expected
    // childCount and the position for childAt.
    std::size_t containers = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.label);
        // Row i is the i-th append, so its key is the decimal text of i.
        const std::string key = std::to_string(i);
        earlierError();
        r.append(list);
        EXPECT_FALSE(doc->error);
        EXPECT_EQ(list.indexOf, static_cast<std::int32_t>(i));
        EXPECT_EQ(list.count(), static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(list.GetType(key), r.type);
        EXPECT_FALSE(list.searched.hasKey(key));  // appends leave the flags alone
        if (r.text) {
            EXPECT_EQ(list.values.lookup(key).value_or("<none>"), r.text);
            // A scalar element has no node at its index.
            EXPECT_EQ(list.index(static_cast<std::int32_t>(i)), nullptr);
        } else {
            EXPECT_FALSE(list.values.hasKey(key));
            ASSERT_EQ(list.childCount(), ++containers);
            plistDict* c = list.index(static_cast<std::int32_t>(i));
            ASSERT_NE(c, nullptr);
            // Child nodes are kept in append order. The dict at index 3 is childAt(0) and the
            // array at index 6 is childAt(1).
            EXPECT_EQ(c, &list.childAt(containers - 1));
            EXPECT_EQ(c->name, key);
            EXPECT_EQ(c->isArray, std::string(r.type) == "array");
            EXPECT_EQ(c->parent, &list);
            EXPECT_EQ(c->document(), doc.get());
            EXPECT_EQ(c->count(), 0);
        }
    }
    // The keys walk in index order.
    std::vector<std::string> keys;
    // CurrentKey can itself reach the end, so eof is checked again before the key is recorded.
    for (list.MoveFirst(); !list.eof; list.MoveNext()) {
        std::string k = list.CurrentKey();
        if (list.eof) break;
        keys.push_back(k);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));

    // Nested containers made by appends work as nodes of their own.
    plistDict& inner = *list.index(6);
    // The nested array keeps its own indexOf, starting from -1 like any new array.
    inner.AppendInteger(1);
    inner.AppendDict();
    EXPECT_EQ(inner.count(), 2);
    EXPECT_EQ(inner.indexOf, 1);
    inner.index(1)->SetString("deep", "x");
    EXPECT_EQ(list.index(6)->index(1)->GetString("deep"), "x");
}

// Every append on a dictionary, the root or a child, records "<name> is not an array" and changes
// nothing. indexOf stays -1.
TEST_F(Typed, AppendsToADictionaryChangeNothing) {
    root().SetString("keep", "x");
    plistDict& prefs = root().child("Prefs");
    const std::vector<std::function<void(plistDict&)>> appends = {
        [](plistDict& n) { n.AppendInteger(1); },    [](plistDict& n) { n.AppendDouble(1); },
        [](plistDict& n) { n.AppendBoolean(true); }, [](plistDict& n) { n.AppendString("s"); },
        [](plistDict& n) { n.AppendData("d"); },     [](plistDict& n) { n.AppendDate(plistDate::now()); },
        [](plistDict& n) { n.AppendDict(); },        [](plistDict& n) { n.AppendArray(); },
    };
    for (std::size_t i = 0; i < appends.size(); ++i) {
        SCOPED_TRACE(i);
        for (plistDict* n : {&root(), &prefs}) {
            appends[i](*n);
            EXPECT_TRUE(doc->error);
            // The message uses the node's own name: "root" for the root, "Prefs" for the child.
            EXPECT_EQ(doc->errorMessage, n->name + " is not an array");
            EXPECT_EQ(n->indexOf, -1);
        }
        EXPECT_EQ(root().count(), 2);
        EXPECT_EQ(root().childCount(), 1u);
        EXPECT_EQ(prefs.count(), 0);
        EXPECT_EQ(prefs.childCount(), 0u);
    }
    // The inner loop visits prefs last, so its message is the one left at the end.
    EXPECT_EQ(doc->errorMessage, "Prefs is not an array");
}

// AppendDouble stores the type "double", which SetReal refuses as a mismatch. GetReal still reads
// it and clears the error.
TEST_F(Typed, SetRealOnAnAppendedDoubleIsAMismatch) {
    ASSERT_TRUE(root().AddArray("list"));
    plistDict& list = root().child("list");
    list.AppendDouble(1.5);
    list.SetReal("0", 2.5);
    EXPECT_TRUE(doc->error);
    EXPECT_EQ(doc->errorMessage, "Type Mismatch: 0 is a double");
    EXPECT_EQ(list.values.value("0"), "1.5");
    EXPECT_EQ(list.GetReal("0"), 1.5);  // reading it is fine
    EXPECT_FALSE(doc->error);
}

// ---------------------------------------------------------------------------------------------
// The error state: which operations clear an earlier error, which record one, which leave it.

TEST_F(Typed, ErrorStateAfterEachOperation) {
    enum Expect { Cleared, Kept, Recorded };
    struct Row {
        const char* label;
        std::function<void(plistDict& node, plistDict& list)> op;
        Expect expect;
        const char* message = "";  // for Recorded
    };
    // Checks, container creation and successful reads or writes clear the earlier error. TypeOK on
    // a scalar, GetBoolean on a boolean, SetData, child() of an existing container, index(), plain
    // queries and the key walk keep it. Failures record their own message.
    const std::vector<Row> rows = {
        {"CheckType, same type", [](plistDict& n, plistDict&) { Access::CheckType(n, "s", "string"); }, Cleared},
        {"CheckType, absent key", [](plistDict& n, plistDict&) { Access::CheckType(n, "zz", "string"); }, Cleared},
        {"CheckType, other type", [](plistDict& n, plistDict&) { Access::CheckType(n, "s", "integer"); }, Recorded,
         "Type Mismatch: s is a string"},
        {"AddChild", [](plistDict& n, plistDict&) { n.AddChild("fresh"); }, Cleared},
        {"AddArray", [](plistDict& n, plistDict&) { n.AddArray("fresh"); }, Cleared},
        {"CheckArray on an array", [](plistDict&, plistDict& l) { l.CheckArray(); }, Cleared},
        {"GetValue", [](plistDict& n, plistDict&) { n.GetValue("s"); }, Cleared},
        {"GetString", [](plistDict& n, plistDict&) { n.GetString("s", "x"); }, Cleared},
        {"GetData", [](plistDict& n, plistDict&) { n.GetData("s"); }, Cleared},
        {"GetInteger, integer", [](plistDict& n, plistDict&) { n.GetInteger("n"); }, Cleared},
        {"GetDouble, integer", [](plistDict& n, plistDict&) { n.GetDouble("n"); }, Cleared},
        {"GetDate, date", [](plistDict& n, plistDict&) { n.GetDate("t"); }, Cleared},
        {"TypeOK, scalar", [](plistDict& n, plistDict&) { Access::TypeOK(n, "s"); }, Kept},
        {"TypeOK, dict", [](plistDict& n, plistDict&) { Access::TypeOK(n, "d"); }, Recorded,
         "Illegal Type: d is a dict"},
        {"GetBoolean, boolean", [](plistDict& n, plistDict&) { n.GetBoolean("b"); }, Kept},
        {"GetBoolean, boolean with default", [](plistDict& n, plistDict&) { n.GetBoolean("b", false); }, Kept},
        {"GetBoolean, missing key", [](plistDict& n, plistDict&) { n.GetBoolean("zz"); }, Cleared},
        {"GetBoolean, string", [](plistDict& n, plistDict&) { n.GetBoolean("s"); }, Recorded,
         "Type Mismatch: s is a string"},
        {"SetString", [](plistDict& n, plistDict&) { n.SetString("s", "y"); }, Cleared},
        {"SetBoolean", [](plistDict& n, plistDict&) { n.SetBoolean("b", false); }, Cleared},
        {"SetData", [](plistDict& n, plistDict&) { n.SetData("s", "y"); }, Kept},
        {"Append to an array", [](plistDict&, plistDict& l) { l.AppendString("y"); }, Cleared},
        {"Append to a dict", [](plistDict& n, plistDict&) { n.AppendString("y"); }, Recorded, "root is not an array"},
        {"child, existing", [](plistDict& n, plistDict&) { n.child("D"); }, Kept},
        {"child, new", [](plistDict& n, plistDict&) { n.child("fresh"); }, Cleared},
        {"child, scalar", [](plistDict& n, plistDict&) { n.child("s"); }, Recorded, "Child exists: s already exists"},
        {"index", [](plistDict&, plistDict& l) { l.index(0); }, Kept},
        {"Exists, count, GetType",
         [](plistDict& n, plistDict&) {
             n.Exists("s");
             n.count();
             n.GetType("s");
         },
         Kept},
        {"key walk",
         [](plistDict& n, plistDict&) {
             n.MoveFirst();
             n.CurrentKey();
             n.MoveNext();
             n.MoveLast();
         },
         Kept},
        {"GetInteger, dict", [](plistDict& n, plistDict&) { n.GetInteger("d"); }, Recorded,
         "Illegal Type: d is a dict"},
        {"GetString, dict", [](plistDict& n, plistDict&) { n.GetString("d"); }, Recorded, "Key d does not exist"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // Each row starts from a fresh document holding a string, an integer, a boolean, a date,
        // an empty dict and an array of an integer and a dict.
        doc = emptyDocument();
        plistDict& n = root();
        n.SetString("s", "text");
        n.SetInteger("n", 5);
        n.SetBoolean("b", true);
        n.SetDate("t", makeDate(2013, 5, 7, 9, 4, 3));
        n.AddChild("d");
        ASSERT_TRUE(n.AddArray("list"));
        plistDict& list = n.child("list");
        list.AppendInteger(0);
        list.AppendDict();

        // The earlier error is set after the setup, so it cannot be cleared by the setters used to
        // build the document.
        earlierError();
        r.op(n, list);
        switch (r.expect) {
        case Cleared:
            EXPECT_FALSE(doc->error);
            EXPECT_EQ(doc->errorMessage, "");
            break;
        case Kept:
            EXPECT_TRUE(doc->error);
            EXPECT_EQ(doc->errorMessage, "earlier");
            break;
        case Recorded:
            EXPECT_TRUE(doc->error);
            EXPECT_EQ(doc->errorMessage, r.message);
            break;
        }
    }
}

// Callers ask for a kind and a typed value rather than compare type names as text: any
// spelling of a type name has its kind, and a value reads only from an entry of its kind
// whose text is one.
TEST(KindsAndTypedValues, KindsOfEverySpellingAndValuesOnlyFromTheirKind) {
    using Kind = plistDict::ValueKind;
    plistDict holder;
    // The text is the body of a root dict, closed by its end tag, with type tags in several
    // spellings and one made-up tag.
    testutil::loadText(holder,
                       "\t<key>yes</key>\n\t<true/>\n"
                       "\t<key>shout</key>\n\t<Boolean>TRUE</Boolean>\n"
                       "\t<key>odd</key>\n\t<boolean>maybe</boolean>\n"
                       "\t<key>n</key>\n\t<integer>-42</integer>\n"
                       "\t<key>hex</key>\n\t<INTEGER> 0x10 </INTEGER>\n"
                       "\t<key>huge</key>\n\t<integer>18446744073709551615</integer>\n"
                       "\t<key>text</key>\n\t<string>7</string>\n"
                       "\t<key>when</key>\n\t<date>2013-05-07T09:04:03Z</date>\n"
                       "\t<key>made up</key>\n\t<colour>red</colour>\n"
                       "\t<key>d</key>\n\t<dict>\n\t</dict>\n"
                       "\t<key>a</key>\n\t<array>\n\t</array>\n"
                       "</dict>\n");
    struct Case {
        const char* key;
        std::optional<Kind> kind;
        std::optional<bool> boolean;
        std::optional<std::int64_t> integer;
    };
    // kindOf maps every spelling of a type name to its kind, "colour" to Other, and an absent key
    // to none. booleanValue gives a value only for a Boolean entry whose text is true or false
    // ("maybe" gives none). integerValue reads "-42" and " 0x10 " as 16, but gives none for text
    // past the 64-bit range.
    const Case cases[] = {
        {"YES", Kind::Boolean, true, std::nullopt},
        {"shout", Kind::Boolean, true, std::nullopt},
        {"odd", Kind::Boolean, std::nullopt, std::nullopt},
        {"n", Kind::Integer, std::nullopt, -42},
        {"hex", Kind::Integer, std::nullopt, 16},
        {"huge", Kind::Integer, std::nullopt, std::nullopt},
        {"text", Kind::String, std::nullopt, std::nullopt},
        {"when", Kind::Date, std::nullopt, std::nullopt},
        {"made up", Kind::Other, std::nullopt, std::nullopt},
        {"d", Kind::Dict, std::nullopt, std::nullopt},
        {"a", Kind::Array, std::nullopt, std::nullopt},
        {"absent", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(holder.kindOf(c.key), c.kind);
        EXPECT_EQ(holder.booleanValue(c.key), c.boolean);
        EXPECT_EQ(holder.integerValue(c.key), c.integer);
    }
    // None of kindOf, booleanValue or integerValue created "absent", unlike the getters, which
    // create missing keys.
    EXPECT_FALSE(holder.Exists("absent"));  // reads create nothing
}
