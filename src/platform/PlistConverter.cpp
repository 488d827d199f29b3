/*
 * Converts a property list by writing its bytes to a temporary file under `scratch`, converting
 * that file in place to the asked form, and reading it back.
 */
#include "platform/AtomicFile.h"
#include "platform/Platform.h"

namespace platform {

Outcome<std::string> PlistConverter::convert(std::string_view bytes, Form to, const std::filesystem::path& scratch) {
    TemporaryFile copy(scratch);
    if (auto written = copy.write(bytes); !written) return written.failure();
    const bool done = to == Form::Xml ? toXml(copy.path()) : toBinary(copy.path());
    if (!done) return failure(FailureKind::NotAPropertyList);
    return readFile(copy.path());
}

}  // namespace platform
