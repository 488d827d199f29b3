// One fuzz input, run by the libFuzzer target (plist_fuzz.cpp) and replayed by the regression
// test (tests/plist/fuzz_regression_test.cpp). Feeds arbitrary bytes to the reader (from memory) and to the document
// (from a file), writes what they made, and then runs a program of node operations taken from the same bytes on the
// loaded document: typed reads and writes, appends, the key walk, the search, the tree edits,
// the path and the dump. The codec reads the bytes as the binary or the XML form, and what it
// reads must write and read back to the same bytes; the document reads and saves binary inputs
// through the codec, straight into its tree.
//
// Layout of an input: the first byte n, then n bytes of operations, then the file's text. An
// operation is one byte choosing it and the bytes of its arguments after it.
#pragma once

#include "TextStream.h"
#include "platform/Platform.h"
#include "plistCodec.h"
#include "plistConverter.h"
#include "plistDocument.h"

#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace plistfuzz {

class NoMessages : public platform::MessageBoxes {
public:
    void show(const platform::Alert&) override {}
};

class MemoryClipboard : public platform::Clipboard {
public:
    void setText(const std::string& t) override { text_ = t.substr(0, 1 << 16); }
    std::string text() override { return text_; }

private:
    std::string text_;
};

inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("velarion-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

class Bytes {
public:
    Bytes(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    bool more() const { return n_ > 0; }
    std::uint8_t next() {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

// Keys that collide in letter case, read as indexes, or name the root.
inline const char* const kKeys[] = {"a", "b", "A", "0", "1", "2", "-1", "10", "root", "x y", "", "k<"};

inline std::string keyFrom(Bytes& b, plistDict& node) {
    const std::uint8_t v = b.next();
    if ((v & 0x80) && node.count() > 0) return std::string(node.types.key(v % node.count()));
    return kKeys[v % (sizeof kKeys / sizeof *kKeys)];
}

inline std::string textFrom(Bytes& b) {
    static const char kChars[] = "xXtrue01-.T:Z<>&\r\n /";
    std::string s;
    for (int n = b.next() % 8; n > 0; --n) s += kChars[b.next() % (sizeof kChars - 1)];
    return s;
}

inline double numberFrom(Bytes& b) {
    const auto v = static_cast<std::int8_t>(b.next());
    return b.next() % 2 ? v / 4.0 : v;
}

// True when the array's keys are exactly 0..count-1 and each container entry has its child.
inline bool wellNumbered(plistDict& a) {
    for (int i = 0; i < a.count(); ++i) {
        const std::string key = std::to_string(i);
        if (!a.Exists(key)) return false;
        const std::string type = a.GetType(key);
        if ((type == "dict" || type == "array") && !a.index(i)) return false;
    }
    return true;
}

// Copies and moves can double a tree each time: a few per input keep a run small.
constexpr int kMaxCopies = 6;
constexpr int kMaxDumps = 2;

inline void runOperations(plist& doc, Bytes ops) {
    MemoryClipboard clipboard;
    plistDict* at = doc.root.get();
    int copies = 0;
    int dumps = 0;
    while (ops.more()) {
        plistDict& n = *at;
        switch (ops.next() % 20) {
        case 0: at = &n.child(keyFrom(ops, n)); break;
        case 1: at = n.parent ? n.parent : doc.root.get(); break;
        case 2:
            if (plistDict* c = n.index(ops.next() % 8)) at = c;
            break;
        case 3: {
            const std::string k = keyFrom(ops, n);
            if (ops.next() % 2)
                n.GetString(k, textFrom(ops));
            else
                n.GetValue(k);
            n.GetData(k);
            break;
        }
        case 4: {
            const std::string k = keyFrom(ops, n);
            n.GetInteger(k, ops.next());
            n.GetDouble(k);
            n.GetReal(k);
            break;
        }
        case 5: n.GetBoolean(keyFrom(ops, n), ops.next() % 2); break;
        case 6: n.GetDate(keyFrom(ops, n)); break;
        case 7: {
            const std::string k = keyFrom(ops, n);
            n.SetString(k, textFrom(ops));
            break;
        }
        case 8: {
            const std::string k = keyFrom(ops, n);
            const double v = numberFrom(ops);
            switch (ops.next() % 3) {
            case 0: n.SetInteger(k, v); break;
            case 1: n.SetDouble(k, v); break;
            default: n.SetReal(k, v); break;
            }
            break;
        }
        case 9: {
            const std::string k = keyFrom(ops, n);
            switch (ops.next() % 3) {
            case 0: n.SetBoolean(k, ops.next() % 2); break;
            case 1: n.SetData(k, textFrom(ops)); break;
            default: n.SetDate(k, plistDate{1900 + ops.next(), 1 + ops.next() % 12, 1 + ops.next() % 28, 0, 0, 0});
            }
            break;
        }
        case 10:
            switch (ops.next() % 8) {
            case 0: n.AppendInteger(ops.next()); break;
            case 1: n.AppendDouble(numberFrom(ops)); break;
            case 2: n.AppendBoolean(ops.next() % 2); break;
            case 3: n.AppendString(textFrom(ops)); break;
            case 4: n.AppendData(textFrom(ops)); break;
            case 5: n.AppendDate(plistDate{2000, 2, 29, 1, 2, 3}); break;
            case 6: n.AppendDict(); break;
            default: n.AppendArray(); break;
            }
            break;
        case 11: {
            const std::string k = keyFrom(ops, n);
            ops.next() % 2 ? n.AddChild(k) : static_cast<void>(n.AddArray(k));
            break;
        }
        case 12:
            for (n.MoveFirst(); !n.eof;) {
                n.CurrentKey();
                if (!n.eof) n.MoveNext();
            }
            n.MoveLast();
            n.CurrentKey();
            break;
        case 13: {
            const std::string text = textFrom(ops);
            switch (ops.next() % 3) {
            case 0: doc.Find(text); break;
            case 1: doc.FindNext(text); break;
            default: doc.ClearSearch(n); break;
            }
            if (doc.foundDict) doc.foundDict->AbsolutePath();  // the match is still alive
            break;
        }
        case 14: {
            const bool numbered = n.isArray && wellNumbered(n);
            const int before = n.count();
            const std::uint8_t how = ops.next();
            if (how % 2)
                n.Remove(static_cast<std::int32_t>(how / 2) - 8);
            else
                n.Remove(keyFrom(ops, n));
            // A removal from a well numbered array leaves it well numbered.
            if (numbered && n.count() <= before && !wellNumbered(n)) __builtin_trap();
            at = doc.root.get();  // the node may have gone with what was removed
            break;
        }
        case 15: {
            if (++copies > kMaxCopies) break;
            const std::string k = keyFrom(ops, n);
            const std::uint8_t how = ops.next();
            plistDict* targets[] = {doc.root.get(), &n, n.parent, n.childCount() ? &n.childAt(0) : nullptr};
            plistDict* to = targets[how % 4];
            const std::string newName = (how & 4) ? keyFrom(ops, n) : std::string();
            switch ((how >> 3) % 3) {
            case 0: n.Move(k, to, (how & 0x40) != 0, newName); break;
            case 1: n.Move(k, to); break;
            default: n.Copy(k, to); break;
            }
            at = doc.root.get();
            break;
        }
        case 16: {
            if (++copies > kMaxCopies) break;
            const std::string from = keyFrom(ops, n);
            n.Rename(from, keyFrom(ops, n));
            at = doc.root.get();
            break;
        }
        case 17: n.AbsolutePath(); break;
        case 18:
            if (++dumps > kMaxDumps) break;
            ops.next() % 2 ? doc.Dump(clipboard) : n.Dump(clipboard, ops.next() % 4);
            break;
        default: {
            const std::string k = keyFrom(ops, n);
            n.Exists(k);
            n.GetType(k);
            n.count();
            n.CheckArray();
            const std::string text = textFrom(ops);
            plistDict::CodeToBrackets(plistDict::BracketsToCode(text));
            plistDict::StripAll(text);
            break;
        }
        }
    }
}

// Whatever the codec reads, it writes; what it wrote reads back and writes the same bytes, in
// the binary form and through the XML form.
inline void codecRoundTrip(std::string_view bytes) {
    plistDict holder;
    const bool binary = plistcodec::isBinary(bytes);
    if (!(binary ? plistcodec::readBinary(bytes, holder) : plistcodec::readXml(bytes, holder))) return;
    std::string once;
    if (!plistcodec::writeBinary(holder, once)) __builtin_trap();
    plistDict again;
    std::string twice;
    if (!plistcodec::readBinary(once, again) || !plistcodec::writeBinary(again, twice) || twice != once)
        __builtin_trap();
    LineWriter xml;
    if (!plistcodec::writeXml(again, xml)) return;  // two containers under one key
    // The XML form shows less than the binary one (whole seconds, a UID as a dictionary), so it
    // is its own text that must come back. Shared empty containers may unfold past what XML text
    // of that size may build.
    plistDict fromXml;
    plistcodec::ReadError error;
    if (!plistcodec::readXml(xml.str(), fromXml, &error)) {
        if (error.fault == plistcodec::Fault::TooLarge) return;
        __builtin_trap();
    }
    LineWriter xmlAgain;
    std::string thrice;
    if (!plistcodec::writeXml(fromXml, xmlAgain) || xmlAgain.str() != xml.str() ||
        !plistcodec::writeBinary(fromXml, thrice))
        __builtin_trap();
}

inline void runInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t opCount = size > 0 ? std::min<std::size_t>(data[0], size - 1) : 0;
    const Bytes ops(size > 0 ? data + 1 : data, opCount);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = size > 0 ? bytes.substr(1 + opCount) : bytes;

    codecRoundTrip(text);

    // The reader on a dictionary and on an array, then the writer and the reader again.
    for (const bool isArray : {false, true}) {
        LineReader in = LineReader::fromMemory(text);
        plistDict node;
        node.Load(&in, "root", isArray, nullptr, nullptr, true);
        LineWriter out;
        node.Write(out, 1);
        LineReader again = LineReader::fromMemory(out.str());
        plistDict second;
        second.Load(&again, "root", isArray, nullptr, nullptr, true);
        LineWriter out2;
        second.Write(out2, 0);
    }

    // The document: header lines, the root, the operations, a save in place, a read again.
    const auto file = scratch() / "input.plist";
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    NoMessages messages;
    bool savedBinary = false;
    std::string saved;
    {
        plist doc(file, messages);
        doc.debug = true;  // failures go to the message boxes as well
        runOperations(doc, ops);
        doc.root->SetString("fuzz", "x");
        doc.error = false;
        doc.Save(true);
        // Without operations the tree is the codec's reading plus one string: it must come back
        // as it is. (Operations may leave texts the binary form holds in its own spelling.)
        if (doc.isBinary && !doc.error && !ops.more()) {
            savedBinary = true;
            LineWriter w;
            doc.root->Write(w, 1);
            saved = w.str();
        }
    }
    plist reread(file, messages);
    if (!savedBinary) return;
    // What a binary document saved reads back as the same tree.
    LineWriter w;
    reread.root->Write(w, 1);
    if (reread.error || !reread.isBinary || w.str() != saved) __builtin_trap();
}

}  // namespace plistfuzz
