// How the program's memory allocator treats the large buffers of whole files.
#pragma once

#include <cstddef>

namespace platform {

// The patch reads, converts and writes whole files of hundreds of kilobytes to tens of
// megabytes, several buffers a step. By default glibc maps each buffer above 128 KiB afresh and
// unmaps it when freed, and trims the heap behind it, so every step pays for new pages again (on
// a virtual machine that was more than half the patch). Called once at start: buffers up to
// 16 MiB come from the heap, and up to 32 MiB of freed heap is kept for the next step.
void reuseFreedMemory();

// Asks for huge pages behind a large buffer before it is first written: on a virtual machine a
// page fault is dear, and a buffer of tens of megabytes takes thousands of them (a whole file and
// the binary reader's tables were most of a large file's load). Only a hint: a small buffer, or
// a system without huge pages, is left as it is.
void preferHugePages(void* data, std::size_t size);

}  // namespace platform
