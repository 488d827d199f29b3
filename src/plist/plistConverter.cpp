#include "plistConverter.h"

#include "TextStream.h"
#include "platform/AtomicFile.h"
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

platform::Outcome<std::string> plistConverter::convert(std::string_view bytes, Form to, const std::filesystem::path&) {
    plistDict holder;
    if (!plistcodec::readEither(bytes, holder)) return platform::failure(platform::FailureKind::NotAPropertyList);
    if (to == Form::Binary) {
        // Binary input stays as it is, as the file conversion leaves it.
        if (plistcodec::isBinary(bytes)) return std::string(bytes);
        std::string binary;
        if (!plistcodec::writeBinary(holder, binary)) return platform::failure(platform::FailureKind::NotAPropertyList);
        return binary;
    }
    LineWriter out;
    if (!plistcodec::writeXml(holder, out)) return platform::failure(platform::FailureKind::NotAPropertyList);
    return std::string(out.str());
}
