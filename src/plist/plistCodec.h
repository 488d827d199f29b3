// The two forms of a whole property list and the node model between them: the binary form
// ("bplist00") both ways, the XML form read strictly (any layout, every entity, the way the
// conversion tool reads it) and written in the writer's layout.
//
// A property list's root may be a dictionary, an array or a single value, so a whole list is
// held as the one element, "0", of a holder: an empty array node given by the caller. Its value
// texts are the node model's: a string as the lenient reader holds it ("&" still an entity), data
// as base64 text, numbers and dates as their XML text (a date with its fraction of a second,
// which only the binary form keeps); a UID as an entry of its own kind holding its number,
// shown in XML as the dictionary {"CF$UID": integer}. A dictionary stays a dictionary, whatever
// its keys.
//
// Reading refuses what is not a well-formed property list, without recursion and never reading
// outside the bytes given: nesting deeper than kMaxDepth containers, a container that holds
// itself, objects, references and counts outside the file, object kinds the format does not
// have, strings that are not valid text, and files whose tree would pass the read budget once
// shared objects unfold (ReadBudget.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class LineWriter;
class plistDict;

namespace plistcodec {

// The deepest nesting of containers read or written, the root container counting as one.
constexpr int kMaxDepth = 512;

// The file starts with the binary form's magic.
bool isBinary(std::string_view bytes);

// Why a read refused its bytes.
enum class Fault : std::uint8_t {
    None,
    Truncated,       // the bytes end inside what they announce
    OutsideFile,     // an offset, reference or count points outside the bytes
    Cycle,           // a container holds itself
    TooDeep,         // nested deeper than kMaxDepth
    TooLarge,        // the tree would pass what a read may build, once shared objects unfold
    BadText,         // a string, number, date or data that is not valid, or XML that is not well formed
    UnknownMarker,   // an object kind or element a property list does not have
    NotADictionary,  // the root is not the dictionary asked for
};
// The reason as words: "truncated", "offset outside the file"...
std::string_view faultText(Fault fault);
// The first reason a read stopped for, and the byte offset in the input where it found it.
struct ReadError {
    Fault fault = Fault::None;
    std::uint64_t offset = 0;
};

// What a read held, by its budget's accounting (the input, the reader's tables, the tree), and
// what the budget still allows: a conversion's output must fit in that.
struct ReadStats {
    std::uint64_t spent = 0;
    std::uint64_t left = 0;
};

// Each reads into an empty holder; on false the holder may hold part of the list, and `error`,
// when given, says why. A key that occurs more than once in a dictionary (in the same spelling)
// is one entry, in the place of the first, with the type and value of the last.
bool readBinary(std::string_view bytes, plistDict& holder, ReadError* error = nullptr, ReadStats* stats = nullptr);
bool readXml(std::string_view text, plistDict& holder, ReadError* error = nullptr, ReadStats* stats = nullptr);
// A binary list whose root is a dictionary: its members straight into node (begun and empty,
// the top of its tree), no holder between. On false node may hold part of them.
bool readBinaryDict(std::string_view bytes, plistDict& node, ReadError* error = nullptr, ReadStats* stats = nullptr);
// Either of the two, as the bytes' magic says.
bool readEither(std::string_view bytes, plistDict& holder, ReadError* error = nullptr, ReadStats* stats = nullptr);

// Strings and keys, numbers, dates and data are each written once and shared. False for a value
// the format cannot hold (a string that is not UTF-8, an integer beyond 64 bits, a type the
// format does not have, a "&" that starts no entity...); `out` is then of no use.
bool writeBinary(const plistDict& holder, std::string& out, Fault* fault = nullptr);
// node's entries as the root dictionary of a binary list.
bool writeBinaryDict(const plistDict& node, std::string& out, Fault* fault = nullptr);
// The writer's layout under the four default header lines (a dictionary root) or the first
// three (any other root), then "</plist>". Keys that differ only in letter case are written
// apart. False when one dictionary holds two dictionaries or arrays under the same key.
bool writeXml(const plistDict& holder, LineWriter& out);
// Where a key or value of node or below holds a character XML 1.0 cannot hold: the key, shown
// with such characters as "\x01" or "\uFFFE", and whether it is the key itself. Such a tree is
// written to XML in memory (the program reads it back itself) but never to a file: other
// readers refuse it. The binary form holds it.
struct XmlUnfit {
    std::string key;
    bool inKey = false;
};
std::optional<XmlUnfit> xmlUnfitEntry(const plistDict& node);

}  // namespace plistcodec
