// libplist 2.2 (Debian 12) has no file functions and no error codes: a failed parse is only a
// NULL result. Its binary parser also recurses once per nesting level and so overflows the
// stack on a deeply nested file; every conversion therefore runs in a child process, and a
// crash there is just a failed conversion.
#include "LibplistConverter.h"

#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"

#include <plist/plist.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

namespace platform {

namespace {

enum class Direction { ToXml, ToBinary };

constexpr std::chrono::seconds kTimeLimit{60};

// The conversion itself; runs in the child.
bool convertInPlace(const std::filesystem::path& file, Direction direction) {
    std::string input;
    if (!readRegularFile(file, input)) return false;
    if (input.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    const auto length = static_cast<std::uint32_t>(input.size());
    plist_t node = nullptr;
    if (direction == Direction::ToXml) {
        plist_from_bin(input.data(), length, &node);
    } else {
        plist_from_xml(input.data(), length, &node);
    }
    if (!node) return false;
    char* out = nullptr;
    std::uint32_t outLength = 0;
    if (direction == Direction::ToXml) {
        plist_to_xml(node, &out, &outLength);
    } else {
        plist_to_bin(node, &out, &outLength);
    }
    plist_free(node);
    if (!out) return false;
    const bool ok = replaceFileAtomically(file, std::string_view(out, outLength));
    if (direction == Direction::ToXml) {
        plist_to_xml_free(out);
    } else {
        plist_to_bin_free(out);
    }
    return ok;
}

bool convertInChild(const std::filesystem::path& file, Direction direction) {
    // Its checks make the binary parser slow on deep nesting (each level looks at all the
    // levels above it): a conversion that takes this long is given up.
    return runInChild([&] { return convertInPlace(file, direction) ? 0 : 1; }, kTimeLimit).succeeded();
}

}  // namespace

bool LibplistConverter::toXml(const std::filesystem::path& file) { return convertInChild(file, Direction::ToXml); }

bool LibplistConverter::toBinary(const std::filesystem::path& file) {
    return convertInChild(file, Direction::ToBinary);
}

}  // namespace platform
