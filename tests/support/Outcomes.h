// Outcomes as short texts, so that a test names the failure it expects and a failing check
// shows the one it got.
#pragma once

#include "platform/Outcome.h"

#include <string>

namespace testutil {

inline const char* kindName(platform::FailureKind kind) {
    using K = platform::FailureKind;
    switch (kind) {
    case K::NotFound: return "NotFound";
    case K::NotARegularItem: return "NotARegularItem";
    case K::TooLarge: return "TooLarge";
    case K::NotAPropertyList: return "NotAPropertyList";
    case K::ReadFailed: return "ReadFailed";
    case K::WriteFailed: return "WriteFailed";
    case K::StyleNotFound: return "StyleNotFound";
    case K::NoSelection: return "NoSelection";
    case K::Cancelled: return "Cancelled";
    case K::NotAuthorized: return "NotAuthorized";
    case K::NoAgent: return "NoAgent";
    case K::TimedOut: return "TimedOut";
    case K::HelperFailed: return "HelperFailed";
    case K::Internal: return "Internal";
    }
    return "?";
}

// "ok", or the failure's kind and item: "WriteFailed TextStyles.plist".
template <class T>
std::string outcomeText(const platform::Outcome<T>& outcome) {
    if (outcome) return "ok";
    const platform::Failure& f = outcome.failure();
    std::string text = kindName(f.kind);
    if (!f.item.empty()) text += " " + f.item.filename().string();
    return text;
}

}  // namespace testutil
