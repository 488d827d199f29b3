/*
 * Builds Failure values, either from an errno value or from a reason given as text.
 */
#include "platform/Outcome.h"

#include <cstring>

namespace platform {

Failure systemFailure(FailureKind kind, std::filesystem::path item, int error) {
    // Zero means no error, so the reason stays empty.
    return Failure{kind, std::move(item), error != 0 ? std::strerror(error) : std::string(), error};
}

Failure failure(FailureKind kind, std::filesystem::path item, std::string reason) {
    return Failure{kind, std::move(item), std::move(reason), 0};
}

}  // namespace platform
