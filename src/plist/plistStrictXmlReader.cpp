// The strict XML reader behind plistcodec::readXml, for the conversions. It reads like the
// conversion tool: any layout, comments, CDATA, every entity and character reference, the text of
// a string exactly as written (line ends included); anything that is not a property list, or text
// that is not UTF-8, fails. Element names match in any letter case, as everywhere in the library,
// and "double" (the library's own element for AppendDouble) is a real. Numbers, dates and data
// are checked and held in their usual text. (A document's own file is read by the lenient reader
// instead: plistLenientXmlReader.cpp.)
#include "CaseFold.h"
#include "ElementKinds.h"
#include "ReadBudget.h"
#include "TreeAccess.h"
#include "ValueText.h"
#include "plistCodec.h"
#include "plistDict.h"

#include <cstring>
#include <vector>

using casefold::equalsFold;
using plistdetail::TreeAccess;

namespace plistcodec {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class StrictXmlReader {
public:
    explicit StrictXmlReader(std::string_view text)
        : s_(text), budget_(plistdetail::ReadBudget::holdingInput(text.size())) {}
    bool read(plistDict& holder);
    // Why read stopped: what it recorded, or else text that is not a well-formed list, where
    // it stopped.
    ReadError error() const { return error_.fault != Fault::None ? error_ : ReadError{Fault::BadText, i_}; }
    ReadStats stats() const { return ReadStats{budget_.spent(), budget_.left()}; }

private:
    struct Tag {
        std::string_view name;
        bool closing = false;
        bool empty = false;  // "<name/>"
    };
    struct Frame {
        plistDict* node;
        bool dict;
        bool haveKey = false;
        TreeAccess::Key key;
        std::uint64_t next = 0;
    };

    bool startsWith(std::string_view prefix) const { return s_.substr(i_, prefix.size()) == prefix; }
    bool skipPast(std::string_view end);
    bool skipMisc();
    bool skipDoctype();  // "<!DOCTYPE ...>"
    bool readTag(Tag& tag);
    bool readContent(std::string_view name, std::string_view& plain);
    bool value(const Tag& tag, plistDict& node, TreeAccess::Key key);
    bool scalar(const Tag& tag, std::string_view type, plistDict& node, TreeAccess::Key key);

    bool fail(Fault fault) {
        if (error_.fault == Fault::None) error_ = ReadError{fault, i_};
        return false;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    ReadError error_;
    std::vector<Frame> stack_;
    plistdetail::ReadBudget budget_;
    plistdetail::IndexKeys indexKeys_{budget_};
    // Equal keys are one stored key, so that a key repeated in a dictionary is seen.
    plistdetail::KeyPool keyPool_{budget_};
    std::uint32_t serial_ = 0;
    std::string plain_;
    std::string text_;
    std::string data_;
    std::uint64_t buffersPaid_ = 0;  // of plain_, text_ and data_
};

bool StrictXmlReader::skipPast(std::string_view end) {
    const std::size_t at = s_.find(end, i_);
    if (at == std::string_view::npos) return false;
    i_ = at + end.size();
    return true;
}

// Spaces, comments and processing instructions between elements.
bool StrictXmlReader::skipMisc() {
    for (;;) {
        while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
        if (startsWith("<!--")) {
            if (!skipPast("-->")) return false;
        } else if (startsWith("<?")) {
            if (!skipPast("?>")) return false;
        } else {
            return true;
        }
    }
}

// The position of the ">" that ends the markup begun before i, one outside quoted values (and,
// in a document type, outside its internal subset in brackets), or npos.
std::size_t markupEnd(std::string_view s, std::size_t i) {
    int brackets = 0;
    char quote = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool StrictXmlReader::skipDoctype() {
    const std::size_t end = markupEnd(s_, i_);
    if (end == std::string_view::npos) return false;
    i_ = end + 1;
    return true;
}

bool StrictXmlReader::readTag(Tag& tag) {
    if (i_ >= s_.size() || s_[i_] != '<') return false;
    ++i_;
    tag.closing = i_ < s_.size() && s_[i_] == '/';
    if (tag.closing) ++i_;
    const std::size_t start = i_;
    while (i_ < s_.size() && !isSpace(s_[i_]) && s_[i_] != '/' && s_[i_] != '>') ++i_;
    tag.name = s_.substr(start, i_ - start);
    if (tag.name.empty()) return false;
    // Attributes are skipped (the root's version); quoted values may hold ">".
    const std::size_t end = markupEnd(s_, i_);
    if (end == std::string_view::npos) return false;
    tag.empty = s_[end - 1] == '/';
    i_ = end + 1;
    return !(tag.closing && tag.empty);
}

// The text up to "</name>", entities decoded, CDATA taken as it stands, comments left out.
bool StrictXmlReader::readContent(std::string_view name, std::string_view& plain) {
    const auto closes = [this, name] {
        Tag tag;
        return readTag(tag) && tag.closing && equalsFold(tag.name, name);
    };
    bool copied = false;
    plain_.clear();
    for (;;) {
        const void* lt = std::memchr(s_.data() + i_, '<', s_.size() - i_);
        if (!lt) return false;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lt) - s_.data());
        const std::string_view raw = s_.substr(i_, at - i_);
        i_ = at;
        if (!copied && raw.find('&') == std::string_view::npos && startsWith("</")) {
            plain = raw;  // the usual case: plain text, nothing to copy
            return closes();
        }
        copied = true;
        if (!appendPlain(plain_, raw)) return false;
        if (startsWith("<![CDATA[")) {
            const std::size_t end = s_.find("]]>", i_ + 9);
            if (end == std::string_view::npos) return false;
            plain_.append(s_.substr(i_ + 9, end - i_ - 9));
            i_ = end + 3;
        } else if (startsWith("<!--")) {
            if (!skipPast("-->")) return false;
        } else {
            plain = plain_;
            return closes();
        }
    }
}

// A scalar element, its text checked and held as the node model holds it.
bool StrictXmlReader::scalar(const Tag& tag, std::string_view type, plistDict& node, TreeAccess::Key key) {
    std::string_view plain;
    if (tag.empty)
        plain = {};
    else if (!readContent(tag.name, plain))
        return false;
    if (!budget_.buffer(buffersPaid_, plain_.capacity() + text_.capacity() + data_.capacity()))
        return fail(Fault::TooLarge);
    std::uint32_t typeId;
    text_.clear();
    if (equalsFold(type, "string")) {
        typeId = plistdetail::kStringType;
        if (!validUtf8(plain)) return false;
        if (!needsValueEscape(plain)) {
            if (!budget_.grownEntry(plain.size())) return fail(Fault::TooLarge);
            TreeAccess::appendScalar(node, key, typeId, TreeAccess::keep(node, plain));
            return true;
        }
        appendValueText(text_, plain);
    } else if (equalsFold(type, "integer")) {
        typeId = plistdetail::kIntegerType;
        Integer v;
        if (!parseInteger(plain, v)) return false;
        appendIntegerText(text_, v);
    } else if (equalsFold(type, "real") || equalsFold(type, "double")) {
        typeId = plistdetail::kRealType;
        double d;
        if (!parseReal(plain, d)) return false;
        appendRealText(text_, d);
    } else if (equalsFold(type, "date")) {
        typeId = plistdetail::kDateType;
        double seconds;
        if (!parseDate(plain, seconds) || !appendDateText(text_, seconds)) return false;
    } else if (equalsFold(type, "data")) {
        typeId = plistdetail::kDataType;
        data_.clear();
        if (!appendFromBase64(data_, plain)) return false;
        appendBase64(text_, reinterpret_cast<const unsigned char*>(data_.data()), data_.size());
    } else if (equalsFold(type, "true") || equalsFold(type, "false")) {
        typeId = plistdetail::kBooleanType;
        if (!plain.empty()) return false;
        text_ = equalsFold(type, "true") ? "true" : "false";
    } else {
        return fail(Fault::UnknownMarker);  // "key" out of place, or no element of a property list
    }
    if (!budget_.grownEntry(text_.size()) ||
        !budget_.buffer(buffersPaid_, plain_.capacity() + text_.capacity() + data_.capacity()))
        return fail(Fault::TooLarge);
    TreeAccess::appendScalar(node, key, typeId, TreeAccess::keep(node, text_));
    return true;
}

bool StrictXmlReader::value(const Tag& tag, plistDict& node, TreeAccess::Key key) {
    if (tag.closing) return false;
    const bool dict = equalsFold(tag.name, "dict");
    if (!dict && !equalsFold(tag.name, "array")) return scalar(tag, tag.name, node, key);
    if (!tag.empty && stack_.size() >= static_cast<std::size_t>(kMaxDepth)) return fail(Fault::TooDeep);
    if (!budget_.container(key.text.size())) return fail(Fault::TooLarge);
    plistDict& child = TreeAccess::appendContainer(node, key, !dict);
    if (!tag.empty) stack_.push_back(Frame{&child, dict, false, {}, 0});
    return true;
}

bool StrictXmlReader::read(plistDict& holder) {
    holder.isArray = true;
    if (startsWith("\xEF\xBB\xBF")) i_ += 3;
    if (!skipMisc()) return false;
    if (startsWith("<!DOCTYPE") && (!skipDoctype() || !skipMisc())) return false;
    Tag tag;
    if (!readTag(tag)) return false;
    // The root element of the file is "<plist>", or the value itself.
    const bool wrapped = equalsFold(tag.name, "plist");
    if (wrapped && (tag.closing || tag.empty || !skipMisc() || !readTag(tag))) return false;
    TreeAccess::Key rootKey;
    if (!indexKeys_.at(holder, 0, rootKey)) return fail(Fault::TooLarge);
    if (!value(tag, holder, rootKey)) return false;
    while (!stack_.empty()) {
        if (!skipMisc() || !readTag(tag)) return false;
        Frame& f = stack_.back();
        plistDict& node = *f.node;  // f is not used once value may have pushed
        if (tag.closing) {
            if (!equalsFold(tag.name, f.dict ? "dict" : "array") || f.haveKey) return false;
            if (f.dict) TreeAccess::keepLaterOfEqualKeys(node, ++serial_);
            stack_.pop_back();
        } else if (!f.dict) {
            TreeAccess::Key key;
            if (!indexKeys_.at(node, f.next++, key)) return fail(Fault::TooLarge);
            if (!value(tag, node, key)) return false;
        } else if (!f.haveKey) {
            std::string_view plain;
            if (!equalsFold(tag.name, "key") || (!tag.empty && !readContent(tag.name, plain)) || !validUtf8(plain))
                return false;
            text_.clear();
            if (needsKeyEscape(plain)) {
                appendKeyText(text_, plain);
                plain = text_;
            }
            if (!keyPool_.intern(node, plain, f.key)) return fail(Fault::TooLarge);
            f.haveKey = true;
        } else {
            f.haveKey = false;
            if (!value(tag, node, f.key)) return false;
        }
    }
    if (wrapped && (!skipMisc() || !readTag(tag) || !tag.closing || !equalsFold(tag.name, "plist"))) return false;
    return skipMisc() && i_ == s_.size();
}

}  // namespace

bool readXml(std::string_view text, plistDict& holder, ReadError* error, ReadStats* stats) {
    StrictXmlReader reader(text);
    const bool ok = reader.read(holder);
    if (!ok && error) *error = reader.error();
    if (stats) *stats = reader.stats();
    return ok;
}

}  // namespace plistcodec
