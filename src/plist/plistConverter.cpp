#include "plistConverter.h"

#include "TextStream.h"
#include "platform/AtomicFile.h"
#include "platform/Decimal.h"
#include "plistCodec.h"
#include "plistDict.h"

bool plistConverter::toXml(const std::filesystem::path& file) {
    plistDict holder;
    {
        std::string bytes;
        if (!platform::readRegularFile(file, bytes) || !plistcodec::readEither(bytes, holder)) return false;
    }
    return platform::replaceFileAtomically(file, [&holder](int fd) {
        LineWriter out(fd);
        return plistcodec::writeXml(holder, out) && out.flush();
    });
}

bool plistConverter::toBinary(const std::filesystem::path& file) {
    plistDict holder;
    std::string bytes;
    if (!platform::readRegularFile(file, bytes)) return false;
    if (plistcodec::isBinary(bytes)) return plistcodec::readBinary(bytes, holder);
    if (!plistcodec::readXml(bytes, holder)) return false;
    std::string().swap(bytes);
    std::string binary;
    return plistcodec::writeBinary(holder, binary) && platform::replaceFileAtomically(file, binary);
}

namespace {

// Not a property list, with the codec's reason.
platform::Failure notAPropertyList(plistcodec::Fault fault, const std::uint64_t* offset) {
    std::string reason(plistcodec::faultText(fault));
    if (offset) reason += " at byte " + platform::decimal(*offset);
    return platform::failure(platform::FailureKind::NotAPropertyList, {}, std::move(reason));
}

}  // namespace

platform::Outcome<std::string> plistConverter::convert(std::string_view bytes, Form to, const std::filesystem::path&) {
    plistDict holder;
    plistcodec::ReadError read;
    if (!plistcodec::readEither(bytes, holder, &read)) return notAPropertyList(read.fault, &read.offset);
    if (to == Form::Binary) {
        // Binary input stays as it is, as the file conversion leaves it.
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
