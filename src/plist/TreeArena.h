// Bump storage for one tree: the text of its keys and values, and the entry tables of its
// nodes. Nothing stored moves or is freed before the tree is gone, so a node holds its text as
// plain views. Replaced text stays until then (a settings file changes a few dozen values per
// apply; a loaded file's text is written once). Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace plistdetail {

class TreeArena {
public:
    TreeArena() = default;
    ~TreeArena();
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;

    std::string_view store(std::string_view text) {
        if (text.empty()) return std::string_view("", 0);
        char* p = static_cast<char*>(allocate(text.size(), 1));
        std::memcpy(p, text.data(), text.size());
        return {p, text.size()};
    }

    // Uninitialised room for size bytes; align is a power of two no larger than 16.
    void* allocate(std::size_t size, std::size_t align) {
        const std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
        if (size + pad > left_ || left_ == 0) return allocateSlow(size, align);
        char* p = next_ + pad;
        next_ = p + size;
        left_ -= size + pad;
        return p;
    }

private:
    struct Block {
        char* data;
        std::size_t size;
        bool mapped;  // from mmap, not new[]
    };
    void* allocateSlow(std::size_t size, std::size_t align);
    char* newBlock(std::size_t size);

    std::vector<Block> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t blockSize_ = 4096;
};

}  // namespace plistdetail
