// Binary property lists made by hand, byte by byte, for the tests and the benchmarks that need a
// file no writer would make (sharing, odd sizes, damaged trailers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

// v in n bytes, most significant first; bytes past the eighth are zero.
inline std::string bigEndian(std::uint64_t v, unsigned n) {
    std::string s;
    for (unsigned i = n; i-- > 0;) s.push_back(i >= 8 ? 0 : static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

struct Trailer {
    unsigned offsetSize = 1;
    unsigned refSize = 1;
    std::int64_t objects = -1;  // -1: as many as given
    std::uint64_t top = 0;
    std::int64_t table = -1;  // -1: where it is
};

// A file of the given objects (each its bytes, references of one byte unless said), in order.
inline std::string bplist(const std::vector<std::string>& objects, Trailer t = {}) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const std::uint64_t table = out.size();
    for (const std::uint64_t off : offsets) out += bigEndian(off, t.offsetSize);
    out += std::string(6, '\0');
    out.push_back(static_cast<char>(t.offsetSize));
    out.push_back(static_cast<char>(t.refSize));
    out += bigEndian(t.objects < 0 ? objects.size() : static_cast<std::uint64_t>(t.objects), 8);
    out += bigEndian(t.top, 8);
    out += bigEndian(t.table < 0 ? table : static_cast<std::uint64_t>(t.table), 8);
    return out;
}

// An array marker with its count written out, as the format writes one of 15 or more.
inline std::string arrayOf(std::uint64_t count) { return std::string("\xAF\x13", 2) + bigEndian(count, 8); }

}  // namespace testutil
