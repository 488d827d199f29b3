// The libFuzzer target of the codec alone: the bytes read as the binary or the XML form, and
// what was read written and read back (PlistFuzzInput.h, codecRoundTrip). Many more inputs a
// second than the whole-library target, which also saves documents.
#include "PlistFuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plistfuzz::codecRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
