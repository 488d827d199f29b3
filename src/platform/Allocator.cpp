#include "platform/Allocator.h"

#include <malloc.h>

namespace platform {

void reuseFreedMemory() {
    // Setting either fixes both: glibc stops adjusting them itself.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

}  // namespace platform
