// The tree's arena: pieces of every size stay where they were put, apart and aligned, across
// small blocks, large mapped blocks and pieces that get a block of their own.
#include "TreeArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using plistdetail::TreeArena;

TEST(TreeArena, PiecesStayApartAlignedAndIntact) {
    TreeArena arena;
    struct Piece {
        char* at;
        std::size_t size;
        char fill;
    };
    std::vector<Piece> pieces;
    // Enough small pieces to pass the mapped block size several times, with a few large ones
    // (a block of their own) in between.
    const std::size_t sizes[] = {1, 3, 8, 40, 17, 200, 4000, 1};
    const std::size_t aligns[] = {1, 8, 16, 4};
    std::size_t total = 0;
    for (int i = 0; total < (std::size_t{24} << 20); ++i) {
        std::size_t size = sizes[i % std::size(sizes)];
        if (i % 5000 == 4999) size = std::size_t{3} << 20;
        const std::size_t align = aligns[i % std::size(aligns)];
        char* p = static_cast<char*>(arena.allocate(size, align));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << "piece " << i;
        const char fill = static_cast<char>('a' + i % 26);
        std::fill(p, p + size, fill);
        pieces.push_back(Piece{p, size, fill});
        total += size;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        for (std::size_t k = 0; k < piece.size; k += (piece.size > 64 ? 61 : 1))
            ASSERT_EQ(piece.at[k], piece.fill) << "piece " << i << " overwritten";
        ASSERT_EQ(piece.at[piece.size - 1], piece.fill) << "piece " << i << " overwritten at its end";
    }
}

TEST(TreeArena, StoredTextIsACopy) {
    TreeArena arena;
    std::string text = "Track 1 <Live>";
    const std::string_view kept = arena.store(text);
    text.assign(text.size(), '#');
    EXPECT_EQ(kept, "Track 1 <Live>");
    EXPECT_TRUE(arena.store("").empty());
    const std::string large(std::size_t{5} << 20, 'L');
    const std::string_view bigCopy = arena.store(large);
    EXPECT_EQ(bigCopy, large);
    EXPECT_NE(bigCopy.data(), large.data());
    EXPECT_EQ(kept, "Track 1 <Live>");
}
