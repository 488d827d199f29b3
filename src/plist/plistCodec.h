// The two forms of a whole property list and the node model between them: the binary form
// ("bplist00") both ways, the XML form read strictly (any layout, every entity, the way the
// conversion tool reads it) and written in the writer's layout.
//
// A property list's root may be a dictionary, an array or a single value, so a whole list is
// held as the one element, "0", of a holder: an empty array node given by the caller. Its value
// texts are the node model's: a string as the line reader holds it ("&" still an entity), data
// as base64 text, numbers and dates as their XML text; a UID as the dictionary {"CF$UID":
// integer} that the XML form shows, written back as a UID.
//
// Reading refuses what is not a well-formed property list, without recursion and never reading
// outside the bytes given: nesting deeper than kMaxDepth containers, a container that holds
// itself, objects, references and counts outside the file, object kinds the format does not
// have, strings that are not valid text, and files whose shared containers would unfold into far
// more entries than the file could hold as a tree.
#pragma once

#include <string>
#include <string_view>

class LineWriter;
class plistDict;

namespace plistcodec {

// The deepest nesting of containers read or written, the root container counting as one.
constexpr int kMaxDepth = 512;

// The file starts with the binary form's magic.
bool isBinary(std::string_view bytes);

// Each reads into an empty holder; on false the holder may hold part of the list.
bool readBinary(std::string_view bytes, plistDict& holder);
bool readXml(std::string_view text, plistDict& holder);
// Either of the two, as the bytes' magic says.
bool readEither(std::string_view bytes, plistDict& holder);

// Strings and keys, numbers, dates and data are each written once and shared. False for a value
// the format cannot hold (a string that is not UTF-8, an integer beyond 64 bits, a type the
// format does not have, a "&" that starts no entity...); `out` is then of no use.
bool writeBinary(const plistDict& holder, std::string& out);
// The writer's layout under the four default header lines (a dictionary root) or the first
// three (any other root), then "</plist>". False when two dictionaries or arrays of one
// dictionary have keys that differ only in letter case: the layout cannot tell them apart.
bool writeXml(const plistDict& holder, LineWriter& out);

}  // namespace plistcodec
