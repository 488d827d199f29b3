// libplist 2.2 (Debian 12) has no error codes: a failed parse is only a NULL result. Its binary
// parser also recurses once per nesting level and so overflows the stack on a deeply nested
// list; every conversion therefore runs in a child process, and a crash there is just a failed
// conversion. The child hands its result back in an anonymous memory file.
#include "LibplistConverter.h"

#include "platform/ChildProcess.h"
#include "platform/SafeFolder.h"  // writeAll

#include <plist/plist.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

namespace platform {

namespace {

constexpr std::chrono::seconds kTimeLimit{60};

// The conversion itself; runs in the child, which writes its result to `out`.
bool convertInto(int out, std::string_view input, PlistConverter::Form to) {
    if (input.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    const auto length = static_cast<std::uint32_t>(input.size());
    plist_t node = nullptr;
    if (to == PlistConverter::Form::Xml) {
        plist_from_bin(input.data(), length, &node);
    } else {
        plist_from_xml(input.data(), length, &node);
    }
    if (!node) return false;
    char* converted = nullptr;
    std::uint32_t convertedLength = 0;
    if (to == PlistConverter::Form::Xml) {
        plist_to_xml(node, &converted, &convertedLength);
    } else {
        plist_to_bin(node, &converted, &convertedLength);
    }
    plist_free(node);
    if (!converted) return false;
    const bool ok = writeAll(out, std::string_view(converted, convertedLength));
    if (to == PlistConverter::Form::Xml) {
        plist_to_xml_free(converted);
    } else {
        plist_to_bin_free(converted);
    }
    return ok;
}

// The whole of what the child wrote to `fd`.
Outcome<std::string> readBack(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return systemFailure(FailureKind::ReadFailed, {}, errno);
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return systemFailure(FailureKind::ReadFailed, {}, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace

Outcome<std::string> LibplistConverter::convert(std::string_view bytes, Form to) {
    const int out = ::memfd_create("libplist-converted", MFD_CLOEXEC);
    if (out < 0) return systemFailure(FailureKind::Internal, {}, errno);
    // Its checks make the binary parser slow on deep nesting (each level looks at all the
    // levels above it): a conversion that takes this long is given up.
    const ExitStatus status = runInChild([&] { return convertInto(out, bytes, to) ? 0 : 1; }, kTimeLimit);
    Outcome<std::string> result =
        status.succeeded() ? readBack(out) : Outcome<std::string>(failure(FailureKind::NotAPropertyList));
    ::close(out);
    return result;
}

}  // namespace platform
