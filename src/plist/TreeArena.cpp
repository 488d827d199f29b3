#include "TreeArena.h"

#include <sys/mman.h>
#include <cstdint>
#include <new>

namespace plistdetail {

namespace {
// Blocks grow with the tree: a settings file stays in a few small ones, a library file gets
// large ones.
constexpr std::size_t kLargestBlock = std::size_t{8} << 20;
// From this size on a block is mapped on its own and asks for huge pages: a large file's tree
// then costs a few hundred page faults instead of tens of thousands.
constexpr std::size_t kMappedFrom = std::size_t{2} << 20;
}  // namespace

TreeArena::~TreeArena() {
    for (const Block& b : blocks_) {
        if (b.mapped)
            ::munmap(b.data, b.size);
        else
            delete[] b.data;
    }
}

char* TreeArena::newBlock(std::size_t size) {
    if (size >= kMappedFrom) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
            ::madvise(p, size, MADV_HUGEPAGE);  // a hint; without huge pages it works the same
#endif
            blocks_.push_back(Block{static_cast<char*>(p), size, true});
            return static_cast<char*>(p);
        }
    }
    blocks_.reserve(blocks_.size() + 1);  // so that push_back cannot throw after new[]
    char* p = new char[size];
    blocks_.push_back(Block{p, size, false});
    return p;
}

void* TreeArena::allocateSlow(std::size_t size, std::size_t align) {
    // Room for the alignment padding, and no overflow when asked for nearly all memory.
    if (size > SIZE_MAX - 16) throw std::bad_alloc();
    const std::size_t need = size + align;
    // A large piece gets a block of its own, so the current block keeps its room.
    if (need > blockSize_ / 4) {
        char* p = newBlock(need);
        const std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(p) % align) % align;
        return p + pad;
    }
    if (blockSize_ < kLargestBlock && !blocks_.empty()) blockSize_ *= 2;
    next_ = newBlock(blockSize_);
    left_ = blockSize_;
    return allocate(size, align);
}

}  // namespace plistdetail
