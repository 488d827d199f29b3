// A property-list document: header lines kept as read, the root's entries through the reader
// and the writer. A binary file is read by the codec straight into the tree and saved from it in
// binary form, with the four default header lines.
//
// Saving replaces the file atomically (temporary file, flushed, renamed over it; through a link,
// its target). A binary file the codec refuses, or whose root is not a dictionary, fails the load
// with "Not a plist file"; a tree the binary form cannot hold records "Could not convert <path>
// to binary" and leaves the file as it was. A file the load did not read as a property list (no
// root line, that binary file, one that could not be read whole, one nested deeper or holding
// more than the reader takes) is never written: Save then refuses with "Could not save <path>:
// it could not be read" rather than replace what the user has with the little that was read. A
// tree with a character XML cannot hold is never saved in XML: Save refuses, naming the key.
//
// A missing file, and an empty one, is read as nothing: the default header lines and an empty
// root, and a Save writes the whole file. A missing file with a binary fallback is saved to the
// file in binary form; the fallback is never written. A file whose first line is "<dict>" (no XML
// declaration) has that line open the root, so it is written back as it was read. A root written
// "<dict/>" (libplist writes an empty dictionary so) is an empty root, saved as "<dict>" with the
// entries, "</dict>" and "</plist>"; the lines after it are dropped. A text file that exists but
// cannot be read (a folder) records "Could not read <path>" and starts from the default header
// lines, like a missing file; a regular file that could not be read whole (larger than its
// caller's cap, more than the memory holds, a read error) records the same and is never saved
// over. Every failed load still leaves a root named "root" that belongs to this document.
#include "plistDocument.h"

#include "CaseFold.h"
#include "DocumentAccess.h"
#include "TextStream.h"
#include "XmlFrame.h"
#include "platform/AtomicFile.h"
#include "platform/Platform.h"
#include "plistCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <new>
#include <system_error>

namespace fs = std::filesystem;
using casefold::equalsFold;
using plistdetail::kDefaultHeaders;

namespace {

std::string fullPath(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) abs = p;
    return abs.lexically_normal().string();
}

bool existsItem(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// A user's linked file is written through its link and stays a link. The failure's reason goes
// no further: the document records its own fixed message.
constexpr platform::ReplaceOptions kThroughLink{.throughLink = true};

// The line that opens the root: "<dict>", or "<dict/>" for an empty one.
bool opensRoot(std::string_view line) { return equalsFold(line, "<dict>") || equalsFold(line, "<dict/>"); }

bool startsWithBplist(std::string_view line) { return casefold::startsWithFold(line, "bplist"); }

bool isEmptyFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && fs::file_size(p, ec) == 0 && !ec;
}

// A file the document would be saved over that was not read whole (too large, a read error part
// way): saving would replace what the user has with the little that was read.
bool holdsUnreadFile(const fs::path& file, const fs::path& source) {
    std::error_code ec;
    return source == file && fs::is_regular_file(fs::status(file, ec));
}

}  // namespace

plist::plist(const fs::path& file, const fs::path& fallback, platform::MessageBoxes& messages, std::size_t readCap)
    : messages_(messages), readCap_(readCap) {
    Load(file, fallback);
}

plist::plist(const fs::path& file, platform::MessageBoxes& messages, std::size_t readCap)
    : plist(file, file, messages, readCap) {}

plist::~plist() = default;

void plist::recordError(std::string message) {
    error = true;
    errorMessage = std::move(message);
}

void plist::emptyRoot() { root->Load(nullptr, "root", false, nullptr, this, false); }

void plist::Load(const fs::path& file, const fs::path& fallback) {
    try {
        loadFrom(file, fallback);
    } catch (const std::bad_alloc&) {
        // A file the memory cannot hold is one that could not be read; nothing of it stays.
        const fs::path source = existsItem(file) ? file : fallback;
        root = std::make_unique<plistDict>();
        headers.assign(std::begin(kDefaultHeaders), std::end(kDefaultHeaders));
        emptyRoot();
        recordError("Could not read " + fullPath(source));
        if (holdsUnreadFile(file, source)) unread_ = true;
    }
}

void plist::loadFrom(const fs::path& file, const fs::path& fallback) {
    root = std::make_unique<plistDict>();
    foundDict = nullptr;  // it was a node of the tree just dropped
    savePath = file;
    // A second load starts over rather than adding to what the first one read.
    headers.clear();
    isBinary = false;
    org.clear();
    unread_ = false;

    const fs::path source = existsItem(file) && !isEmptyFile(file) ? file : fallback;
    if (!existsItem(source) || isEmptyFile(source)) {
        // An empty file is a missing one (a first run, a file made and never written), not one
        // that failed to read: the document starts empty and Save writes the whole file.
        if (existsItem(source)) {
            headers.assign(std::begin(kDefaultHeaders), std::end(kDefaultHeaders));
            return emptyRoot();
        }
        recordError(fullPath(source) + " does not exist");
        headers.assign(std::begin(kDefaultHeaders), std::end(kDefaultHeaders));
        emptyRoot();
        return;
    }

    const auto unreadable = [this, &file](const fs::path& p) {
        recordError("Could not read " + fullPath(p));
        if (holdsUnreadFile(file, p)) unread_ = true;
        headers.assign(std::begin(kDefaultHeaders), std::end(kDefaultHeaders));
        emptyRoot();
    };
    if (!platform::mayFollow(source)) return unreadable(source);
    LineReader in = LineReader::fromFile(source, readCap_);
    if (!in.ok()) return unreadable(source);
    std::string last(in.atEnd() ? std::string_view() : in.readLine());
    if (in.failed()) return unreadable(source);

    in = LineReader::fromMemory({});
    if (startsWithBplist(last)) return loadBinary(file, source);

    // Start over, so that the first line is read again as the first header line.
    in = LineReader::fromFile(source, readCap_);
    if (!in.ok()) return unreadable(source);
    if (opensRoot(last)) headers.emplace_back(in.readLine());
    while (!opensRoot(last) && !in.atEnd()) {
        last = in.readLine();
        headers.push_back(last);
    }
    if (equalsFold(last, "<dict/>")) {
        // An empty root as libplist writes it; saved in the long form that entries fit into.
        headers.back() = "<dict>";
        emptyRoot();
    } else if (equalsFold(last, "<dict>")) {
        root->beginLoad("root", false, nullptr, this);
        if (!root->readContent(in, plistDict::LineShapes::Shortcut)) refuse("Not a plist file");
    } else {
        // No root line: every line was a header. Nothing of it was read as a property list, and
        // saving would append to what the user has.
        emptyRoot();
        if (!in.failed()) recordError("Not a plist file");
        if (holdsUnreadFile(file, source)) unread_ = true;
    }
    if (in.failed()) {
        recordError("Could not read " + fullPath(source));
        if (holdsUnreadFile(file, source)) unread_ = true;
    }
}

void plist::loadBinary(const fs::path& file, const fs::path& source) {
    isBinary = true;
    org = file;
    savePath = file.parent_path() / (file.filename().string() + " temp");
    const platform::Outcome<std::string> bytes = platform::readFile(source, readCap_);
    if (!bytes) {
        refuse("Could not read " + fullPath(source));
        return emptyRoot();
    }
    root->beginLoad("root", false, nullptr, this);
    if (!plistcodec::readBinaryDict(*bytes, *root)) {
        // Nothing of a refused file stays, whatever part of it was read.
        root = std::make_unique<plistDict>();
        emptyRoot();
        return refuse("Not a plist file");
    }
    headers.assign(std::begin(kDefaultHeaders), std::end(kDefaultHeaders));
}

void plist::refuse(std::string message) {
    unread_ = true;
    recordError(std::move(message));
}

void plist::Save(bool cleanup) {
    if (unread_) {
        recordError("Could not save " + fullPath(isBinary ? org : savePath) + ": it could not be read");
    } else if (isBinary) {
        saveBinary();
    } else if (const auto unfit = plistcodec::xmlUnfitEntry(*root)) {
        // Written, the file would be refused by every other reader; the binary form holds them.
        recordError("Could not save " + fullPath(savePath) + ": " + (unfit->inKey ? "the key " : "the value of ") +
                    unfit->key + " holds a character XML cannot hold");
    } else {
        const platform::Outcome<> written = platform::replaceFile(
            savePath,
            [this](int fd) {
                LineWriter w(fd);
                for (const std::string& h : headers) w.writeLine(h);
                root->Write(w, 1);
                for (const std::string_view line : plistdetail::kClosingLines) w.writeLine(line);
                return w.flush();
            },
            kThroughLink);
        if (!written) recordError("Could not open file for saving");
    }
    if (cleanup) Cleanup();
}

void plist::saveBinary() {
    std::string bytes;
    if (!plistcodec::writeBinaryDict(*root, bytes)) {
        recordError("Could not convert " + fullPath(org) + " to binary");
    } else if (!platform::replaceFile(org, bytes, kThroughLink)) {
        recordError("Could not open file for saving");
    }
}

void plist::Save() { Save(false); }

void plist::Cleanup() {}

// One text handed over once, rather than the clipboard read and set again for every node.
void plist::Dump(platform::Clipboard& clipboard) const {
    LineWriter w;
    w.setLineEnd('\r');
    for (const std::string& h : headers) w.writeLine(h);
    root->WriteDump(w, 1);
    w.writeLine("</dict>");
    w.writeLine("</plist>");
    clipboard.setText(w.str());
}

// ---------------------------------------------------------------------------------------------
// What the nodes reach of their document (DocumentAccess.h)

void plistdetail::setOutcome(plist& document, bool isError, std::string_view message) {
    document.error = isError;
    document.errorMessage = message;
}

void plistdetail::showDebugAlert(const plist& document, std::string_view message) {
    if (!document.debug) return;
    platform::Alert alert;
    alert.icon = platform::AlertIcon::Caution;
    alert.message = std::string(message);
    document.messageBoxes().show(alert);
}

void plistdetail::forgetMatchIn(plist& document, const plistDict& subtree) { document.forgetFoundIn(subtree); }
