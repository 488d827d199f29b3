// Comparing and hashing text ignoring ASCII letter case, eight bytes at a time. Keys, child
// names, type names and tags all compare this way; bytes outside 'A'..'Z' (UTF-8 included)
// compare as they are. Plain C++, no other part of the library needed.
#pragma once

#include "KeyedHash.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace casefold {

inline unsigned char foldByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Eight bytes folded at once: every byte from 'A' to 'Z' gets its 0x20 bit, nothing else changes.
inline std::uint64_t foldWord(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const std::uint64_t low7 = w & ~kHigh;
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~w & kHigh;
    return w | (upper >> 2);
}

inline std::uint64_t loadWord(const char* p, std::size_t n) {  // n <= 8; missing bytes are 0
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
}

// True when a and b are equal ignoring ASCII letter case. Inline, a word at a time: the reader
// asks it for every field of every line.
inline bool equalsFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const std::size_t n = a.size();
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i] && foldByte(a[i]) != foldByte(b[i])) return false;
        }
        return true;
    }
    const auto wordsDiffer = [&](std::size_t at) {
        const std::uint64_t x = loadWord(a.data() + at, 8);
        const std::uint64_t y = loadWord(b.data() + at, 8);
        return x != y && foldWord(x) != foldWord(y);
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (wordsDiffer(i)) return false;
    }
    return i == n || !wordsDiffer(n - 8);  // the tail as the last eight bytes, overlapping
}

inline bool startsWithFold(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsFold(s.substr(0, prefix.size()), prefix);
}

inline bool endsWithFold(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && equalsFold(s.substr(s.size() - suffix.size()), suffix);
}

// True when needle occurs in haystack ignoring ASCII letter case; an empty needle never does.
inline bool containsFold(std::string_view haystack, std::string_view needle) {
    if (needle.empty() || needle.size() > haystack.size()) return false;
    const unsigned char first = foldByte(needle[0]);
    const std::size_t last = haystack.size() - needle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (foldByte(haystack[i]) == first && equalsFold(haystack.substr(i, needle.size()), needle)) return true;
    }
    return false;
}

// Equal for texts that equalsFold calls equal: the keyed hash of the folded bytes. Keyed, so a
// file cannot be made of many keys that share one hash (every table of keys would then be a list).
inline std::uint64_t hashFold(std::string_view s) { return keyedhash::hash(s, foldWord); }

}  // namespace casefold
