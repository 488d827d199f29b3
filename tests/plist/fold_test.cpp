// Keys, child names and type names compare ignoring ASCII letter case, eight bytes at a time:
// the folding must touch the letters and nothing else, in every byte position.
#include "CaseFold.h"
#include "CollidingKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using casefold::equalsFold;
using casefold::foldByte;
using casefold::foldWord;
using casefold::hashFold;

TEST(Fold, WordFoldsExactlyTheLettersAToZInEveryPosition) {
    for (int c = 0; c < 256; ++c) {
        for (int pos = 0; pos < 8; ++pos) {
            for (int other : {0x00, 0x40, 0x41, 0x5A, 0x5B, 0x60, 0x7A, 0x80, 0xC1, 0xFF}) {
                unsigned char bytes[8];
                std::memset(bytes, other, sizeof bytes);
                bytes[pos] = static_cast<unsigned char>(c);
                std::uint64_t w;
                std::memcpy(&w, bytes, 8);
                const std::uint64_t folded = foldWord(w);
                unsigned char out[8];
                std::memcpy(out, &folded, 8);
                for (int i = 0; i < 8; ++i)
                    ASSERT_EQ(out[i], foldByte(static_cast<char>(bytes[i]))) << "byte " << c << " at " << pos;
            }
        }
    }
}

TEST(Fold, EqualityAndHashIgnoreLetterCaseOnly) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},
        {"Track ID", "TRACK id", true},
        {"A key longer than eight bytes", "a KEY LONGER than EIGHT bytes", true},
        {"@", "`", false},  // 0x40 and 0x60 differ by the case bit but are no letters
        {"[]", "{}", false},
        {"\xC3\x84pfel", "\xC3\xA4pfel", false},  // only ASCII folds
        {"abc", "abcd", false},
        {std::string("a\0b", 3), std::string("A\0B", 3), true},
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equalsFold(c.a, c.b), c.equal) << c.a << " / " << c.b;
        if (c.equal) {
            EXPECT_EQ(hashFold(c.a), hashFold(c.b)) << c.a;
        }
    }
}

TEST(Fold, HashIsSipHashUnderAKey) {
    // The reference vectors of SipHash-2-4 (key 00..0f; messages 00.., of length 0 and 15): the
    // rounds and the padding are SipHash's. The tables use the same function with 1 and 3 rounds.
    const keyedhash::Key key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
    std::string message;
    for (int i = 0; i < 15; ++i) message.push_back(static_cast<char>(i));
    const auto asIs = [](std::uint64_t w) { return w; };
    const auto sip24 = [&](std::string_view m, const keyedhash::Key& k) {
        return keyedhash::sipHash<2, 4>(m, asIs, k);
    };
    const auto sip13 = [](std::string_view m, const keyedhash::Key& k) {
        return keyedhash::sipHash<1, 3>(m, foldWord, k);
    };
    EXPECT_EQ(sip24("", key), 0x726fdb47dd0e0e31ull);
    EXPECT_EQ(sip24(message, key), 0xa129ca6149be45e5ull);
    // Another key, another hash: nothing outside the process can know where a key lands.
    const keyedhash::Key other{key.k0 ^ 1, key.k1};
    EXPECT_NE(sip13(message, key), sip13(message, other));
}

TEST(Fold, KeysMadeToShareTheUnkeyedHashSpreadOut) {
    // Keys that all had one hash before the hash was keyed: every table of them was one long
    // probe. Now they spread like any keys do over the 32 bits the tables use.
    const std::vector<std::string> keys = testutil::collidingKeys(2000);
    std::set<std::uint32_t> hashes;
    for (const std::string& k : keys) {
        ASSERT_EQ(testutil::unkeyedFoldHash(k), testutil::unkeyedFoldHash(keys.front()));
        hashes.insert(static_cast<std::uint32_t>(hashFold(k)));
    }
    EXPECT_GE(hashes.size(), keys.size() - 2);
}
