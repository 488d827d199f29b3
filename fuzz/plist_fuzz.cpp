// The libFuzzer target of the property-list library; what one input does is in PlistFuzzInput.h.
#include "PlistFuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plistfuzz::runInput(data, size);
    return 0;
}
