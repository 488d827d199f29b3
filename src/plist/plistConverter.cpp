#include "plistConverter.h"

#include "TextStream.h"
#include "platform/Decimal.h"
#include "plistCodec.h"
#include "plistDict.h"

namespace {

// Not a property list, with the codec's reason.
platform::Failure notAPropertyList(plistcodec::Fault fault, const std::uint64_t* offset) {
    std::string reason(plistcodec::faultText(fault));
    if (offset) reason += " at byte " + platform::decimal(*offset);
    return platform::failure(platform::FailureKind::NotAPropertyList, {}, std::move(reason));
}

}  // namespace

platform::Outcome<std::string> plistConverter::convert(std::string_view bytes, Form to) {
    plistDict holder;
    plistcodec::ReadError read;
    if (!plistcodec::readEither(bytes, holder, &read)) return notAPropertyList(read.fault, &read.offset);
    if (to == Form::Binary) {
        // Binary input stays as it is: nothing to convert.
        if (plistcodec::isBinary(bytes)) return std::string(bytes);
        std::string binary;
        plistcodec::Fault fault = plistcodec::Fault::None;
        if (!plistcodec::writeBinary(holder, binary, &fault)) return notAPropertyList(fault, nullptr);
        return binary;
    }
    LineWriter out;
    if (!plistcodec::writeXml(holder, out)) return platform::failure(platform::FailureKind::NotAPropertyList);
    return std::string(out.str());
}
