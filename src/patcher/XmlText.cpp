#include "patcher/XmlText.h"

#include "plist/ValueText.h"

#include <cstdint>

namespace patcher {

namespace {

// The character a reference's name ("amp", "#38", "#x26", "#X26") stands for, appended; false
// when it names none. Laxer than the library's reader: this is only for showing.
bool appendReference(std::string& out, std::string_view name) {
    if (const char c = plistcodec::namedEntity(name)) {
        out += c;
        return true;
    }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::uint32_t c = 0;
    if (!plistcodec::parseReference(name.substr(hex ? 2 : 1), hex ? 16 : 10, c)) return false;
    plistcodec::appendUtf8(out, c);
    return true;
}

}  // namespace

std::string escapeXml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    plistcodec::appendKeyText(out, s);
    return out;
}

std::string unescapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const std::size_t semicolon = text.find(';', i + 1);
            if (semicolon != std::string_view::npos && appendReference(out, text.substr(i + 1, semicolon - i - 1))) {
                i = semicolon;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace patcher
