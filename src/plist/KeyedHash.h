// The hash of every table the library keys by text a file brings: SipHash-1-3 under a key drawn
// once per process from the system's random source. Without a key, anyone can make any number of
// distinct keys with one hash, and every lookup in such a file walks all of them. Only where an
// entry is found depends on the key: no order, no output, nothing written does. Plain C++.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>

namespace keyedhash {

struct Key {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// Drawn at the first hash of the process; the same for every hash after it.
inline const Key& processKey() {
    static const Key key = [] {
        std::random_device source;
        const auto draw = [&source] { return std::uint64_t{source()} << 32 | source(); };
        Key k;
        k.k0 = draw();
        k.k1 = draw();
        return k;
    }();
    return key;
}

namespace detail {

struct State {
    std::uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    template <int C>
    void absorb(std::uint64_t m) {
        v3 ^= m;
        for (int r = 0; r < C; ++r) round();
        v0 ^= m;
    }
};

inline std::uint64_t loadLittle(const char* p, std::size_t n) {  // n <= 8; missing bytes are 0
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

}  // namespace detail

// SipHash-c-d of the bytes after `transform` has been applied to each little-endian word of them
// (the last one zero-padded; transform must keep zero bytes zero), under key.
template <int C, int D, class Transform>
std::uint64_t sipHash(std::string_view s, Transform transform, const Key& key) {
    detail::State st{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull, key.k0 ^ 0x6c7967656e657261ull,
                     key.k1 ^ 0x7465646279746573ull};
    const std::size_t n = s.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) st.absorb<C>(transform(detail::loadLittle(s.data() + i, 8)));
    st.absorb<C>(transform(detail::loadLittle(s.data() + i, n - i)) | std::uint64_t{n & 0xFF} << 56);
    st.v2 ^= 0xFF;
    for (int r = 0; r < D; ++r) st.round();
    return st.v0 ^ st.v1 ^ st.v2 ^ st.v3;
}

// One round per word and three at the end: what hash tables of short keys use it with.
template <class Transform>
std::uint64_t hash(std::string_view s, Transform transform) {
    return sipHash<1, 3>(s, transform, processKey());
}

// The bytes as they are.
inline std::uint64_t hashBytes(std::string_view s) {
    return hash(s, [](std::uint64_t w) { return w; });
}

// For the standard library's unordered containers of text.
struct Hasher {
    std::size_t operator()(std::string_view s) const { return static_cast<std::size_t>(hashBytes(s)); }
};

}  // namespace keyedhash
