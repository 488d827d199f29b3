#include "plistConverter.h"

#include "TextStream.h"
#include "platform/Decimal.h"
#include "plistCodec.h"
#include "plistDict.h"

#include <new>

namespace {

// Not a property list, with the codec's reason.
platform::Failure notAPropertyList(plistcodec::Fault fault, const std::uint64_t* offset) {
    std::string reason(plistcodec::faultText(fault));
    if (offset) reason += " at byte " + platform::decimal(*offset);
    return platform::failure(platform::FailureKind::NotAPropertyList, {}, std::move(reason));
}

}  // namespace

platform::Outcome<std::string> plistConverter::convert(std::string_view bytes, Form to) {
    try {
        return converted(bytes, to);
    } catch (const std::bad_alloc&) {
        // More than the memory holds, however far within the budget.
        return notAPropertyList(plistcodec::Fault::TooLarge, nullptr);
    }
}

platform::Outcome<std::string> plistConverter::converted(std::string_view bytes, Form to) {
    plistDict holder;
    plistcodec::ReadError read;
    plistcodec::ReadStats held;
    if (!plistcodec::readEither(bytes, holder, &read, &held)) return notAPropertyList(read.fault, &read.offset);
    if (to == Form::Binary) {
        // Binary input stays as it is: nothing to convert.
        if (plistcodec::isBinary(bytes)) return std::string(bytes);
        std::string binary;
        plistcodec::Fault fault = plistcodec::Fault::None;
        if (!plistcodec::writeBinary(holder, binary, &fault)) return notAPropertyList(fault, nullptr);
        return binary;
    }
    // The text is part of the read: what the read may still hold.
    LineWriter out;
    out.limitTo(held.left);
    if (!plistcodec::writeXml(holder, out)) return platform::failure(platform::FailureKind::NotAPropertyList);
    if (out.failed()) return notAPropertyList(plistcodec::Fault::TooLarge, nullptr);
    return std::move(out).take();
}
