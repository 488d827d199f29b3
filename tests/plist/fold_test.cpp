// Keys, child names and type names compare ignoring ASCII letter case, eight bytes at a time:
// the folding must touch the letters and nothing else, in every byte position.
#include "CaseFold.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
