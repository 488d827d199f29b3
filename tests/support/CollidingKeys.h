// Keys that all share one hash under the case-folding hash the library had before its hash was
// keyed, for the tests and the benchmark that show a file of them reads as fast as any other.
//
// That hash took a key eight bytes at a time, each round h = g((h ^ word) * M) with g(y) =
// y ^ (y >> 32), a bijection of h for every word. So a first word whose state after it (a) is
// itself a word of harmless characters, followed by that very word, always leaves the state 0:
// every such pair collides. Two such pairs in a row, each chosen among n, give n * n keys of 32
// bytes with one hash. The characters are lower-case letters, digits and punctuation XML takes as
// they stand, so the keys read the same in either form and fold to themselves.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace testutil {

// The hash that could be made to collide, as it was.
inline std::uint64_t unkeyedFoldHash(std::string_view s) {
    const auto foldWord = [](std::uint64_t w) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        const std::uint64_t low7 = w & ~kHigh;
        const std::uint64_t upper = (low7 + (0x80 - 'A') * kOnes) & ~(low7 + (0x80 - 'Z' - 1) * kOnes) & ~w & kHigh;
        return w | (upper >> 2);
    };
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    for (std::size_t i = 0; i < s.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, s.data() + i, s.size() - i < 8 ? s.size() - i : 8);
        h = (h ^ foldWord(w)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h ^ (h >> 29);
}

namespace collide {

inline constexpr std::string_view kHarmless = "abcdefghijklmnopqrstuvwxyz0123456789 !#$%()*+,-./:;=?@[]^_{|}~";

inline bool harmless(std::uint64_t w) {
    static const auto table = [] {
        std::vector<bool> t(256, false);
        for (const char c : kHarmless) t[static_cast<unsigned char>(c)] = true;
        return t;
    }();
    for (int i = 0; i < 8; ++i) {
        if (!table[(w >> (8 * i)) & 0xFF]) return false;
    }
    return true;
}

inline std::uint64_t round(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

inline std::string text(std::uint64_t w) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &w, 8);
    return s;
}

// n sixteen-byte pieces that each take the state h to 0.
inline std::vector<std::string> pairsFrom(std::uint64_t h, std::size_t n) {
    std::vector<std::string> pieces;
    for (std::uint64_t counter = 0; pieces.size() < n; ++counter) {
        // The counter's digits in the harmless alphabet: every first word is new.
        std::uint64_t w = 0;
        std::uint64_t c = counter;
        for (int i = 0; i < 8; ++i) {
            w |= std::uint64_t{static_cast<unsigned char>(kHarmless[c % kHarmless.size()])} << (8 * i);
            c /= kHarmless.size();
        }
        const std::uint64_t a = round(h, w);
        if (harmless(a)) pieces.push_back(text(w) + text(a));
    }
    return pieces;
}

}  // namespace collide

// At least `count` distinct keys of 32 bytes, all with one unkeyed hash.
inline std::vector<std::string> collidingKeys(std::size_t count) {
    std::size_t side = 1;
    while (side * side < count) ++side;
    const std::vector<std::string> first = collide::pairsFrom(0x9E3779B97F4A7C15ull ^ 32, side);
    const std::vector<std::string> second = collide::pairsFrom(0, side);
    std::vector<std::string> keys;
    keys.reserve(count);
    for (const std::string& a : first) {
        for (const std::string& b : second) {
            if (keys.size() == count) return keys;
            keys.push_back(a + b);
        }
    }
    return keys;
}

// As many keys of the same length and alphabet with nothing in common.
inline std::vector<std::string> distinctKeys(std::size_t count) {
    std::vector<std::string> keys;
    keys.reserve(count);
    std::uint64_t seed = 0x2545F4914F6CDD1Dull;
    for (std::size_t i = 0; i < count; ++i) {
        std::string k(32, ' ');
        for (char& c : k) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            c = collide::kHarmless[seed % collide::kHarmless.size()];
        }
        keys.push_back(std::move(k));
    }
    return keys;
}

}  // namespace testutil
