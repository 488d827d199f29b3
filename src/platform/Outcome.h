// How the program's own code fails: an outcome carries what failed (the item) and why (the
// system's reason) from the step that failed up to the command, which turns it into the dialog.
// A bool would drop the reason, and the user would be told the wrong story.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {

enum class FailureKind {
    NotFound,          // the item is not there
    NotARegularItem,   // a link, a folder, a device... stands where a file (or a folder) belongs
    TooLarge,          // larger than the program reads
    NotAPropertyList,  // not a property list, or a damaged one
    ReadFailed,        // the system could not read it
    WriteFailed,       // the system could not write, rename or flush it
    StyleNotFound,     // a text style is not in "TextStyles.plist" (item: the style)
    NoSelection,       // a style without a typeface or size chosen (item: the style)
    Cancelled,         // the administrator password request was dismissed
    NotAuthorized,     // the authorization service refused
    NoAgent,           // no authentication agent runs to ask for the password
    TimedOut,          // nobody answered the password request in time
    HelperFailed,      // the administrator step failed for the item
    Internal,          // something escaped a step (reason: what)
};

struct Failure {
    FailureKind kind = FailureKind::Internal;
    std::filesystem::path item;  // the file, folder or style concerned; may be empty
    std::string reason;          // the system's words when it gave any
    int error = 0;               // errno when there is one
    std::uint64_t cap = 0;       // TooLarge: the most the program reads of the item
};

// A failure with the system's reason for `error` (an errno value).
Failure systemFailure(FailureKind kind, std::filesystem::path item, int error);
Failure failure(FailureKind kind, std::filesystem::path item = {}, std::string reason = {});

// A value, or the failure that stopped it. Outcome<> carries no value: success or a failure.
template <class T = void>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Outcome(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    const Failure& failure() const { return std::get<1>(v_); }

private:
    std::variant<T, Failure> v_;
};

template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;  // success
    Outcome(Failure failure) : failure_(std::move(failure)) {}
    template <class T>
    Outcome(const Outcome<T>& other) {
        if (!other.ok()) failure_ = other.failure();
    }

    bool ok() const { return !failure_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

}  // namespace platform
