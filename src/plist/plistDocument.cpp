// A property-list document: header lines kept as read, the root's entries through the reader
// and the writer, binary files through an XML copy beside them.
//
// Saving replaces the file atomically (temporary file, flushed, renamed over it). A failed
// conversion is detected: a binary file the converter refuses fails the load with "Not a plist
// file" (as a copy left unconverted would), a copy that cannot be made with "Could not convert
// <path> to XML", and a failed conversion back records "Could not convert <path> to
// binary" and leaves the binary file as it was. A file the load refused (that binary file, or one
// nested deeper than the reader takes, "Not a plist file") had nothing of it read: Save then
// refuses with "Could not save <path>: it could not be read" rather than write over it.
//
// A missing file with a binary fallback gets its XML copy beside the file, and Save writes the
// file in binary form; the fallback is never written. A file whose first line is "<dict>" (no XML
// declaration) has that line open the root, so it is written back as it was read. A root written
// "<dict/>" (libplist writes an empty dictionary so) is an empty root, saved as "<dict>" with the
// entries, "</dict>" and "</plist>"; the lines after it are dropped. A source that exists but
// cannot be read (a folder) records "Could not read <path>" and starts from the default header
// lines, like a missing file. Every failed load still leaves a root named "root" that belongs to
// this document.
#include "plistDocument.h"

#include "CaseFold.h"
#include "TextStream.h"
#include "XmlFrame.h"
#include "platform/AtomicFile.h"
#include "platform/Platform.h"
#include "plistCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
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

// The line that opens the root: "<dict>", or "<dict/>" for an empty one.
bool opensRoot(std::string_view line) { return equalsFold(line, "<dict>") || equalsFold(line, "<dict/>"); }

bool startsWithBplist(std::string_view line) { return casefold::startsWithFold(line, "bplist"); }

}  // namespace

plist::plist(const fs::path& file, const fs::path& fallback, platform::PlistConverter& converter,
             platform::MessageBoxes& messages)
    : converter_(converter), messages_(messages) {
    Load(file, fallback);
}

plist::plist(const fs::path& file, platform::PlistConverter& converter, platform::MessageBoxes& messages)
    : plist(file, file, converter, messages) {}

plist::~plist() = default;

void plist::recordError(std::string message) {
    error = true;
    errorMessage = std::move(message);
}

void plist::emptyRoot() { root->Load(nullptr, "root", false, nullptr, this, false); }

void plist::Load(const fs::path& file, const fs::path& fallback) {
    root = std::make_unique<plistDict>();
    foundDict = nullptr;  // it was a node of the tree just dropped
    savePath = file;
    // A second load starts over rather than adding to what the first one read.
    headers.clear();
    isBinary = false;
    org.clear();
    unread_ = false;

    const fs::path source = existsItem(file) ? file : fallback;
    if (!existsItem(source)) {
        recordError(fullPath(source) + " does not exist");
        headers.assign(std::begin(kDefaultHeaders), std::end(kDefaultHeaders));
        emptyRoot();
        return;
    }

    const auto unreadable = [this](const fs::path& p) {
        recordError("Could not read " + fullPath(p));
        headers.assign(std::begin(kDefaultHeaders), std::end(kDefaultHeaders));
        emptyRoot();
    };
    if (!platform::mayFollow(source)) return unreadable(source);
    LineReader in = LineReader::fromFile(source, platform::kReadLimit);
    if (!in.ok()) return unreadable(source);
    std::string last(in.atEnd() ? std::string_view() : in.readLine());
    if (in.failed()) return unreadable(source);

    if (startsWithBplist(last)) {
        isBinary = true;
        in = LineReader::fromMemory({});
        // The copy lies beside the file the document is saved to, which is the source itself
        // unless the source is the fallback.
        const fs::path temp = file.parent_path() / (file.filename().string() + " temp");
        org = file;
        savePath = temp;
        std::error_code ec;
        fs::remove(temp, ec);
        const bool copied = fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
        if (!copied || !converter_.toXml(temp)) {
            fs::remove(temp, ec);
            refuse(copied ? "Not a plist file" : "Could not convert " + fullPath(source) + " to XML");
            emptyRoot();
            return;
        }
        in = LineReader::fromFile(temp, platform::kReadLimit);
        if (!in.ok()) return unreadable(temp);
    } else {
        // Start over, so that the first line is read again as the first header line.
        in = LineReader::fromFile(source, platform::kReadLimit);
        if (!in.ok()) return unreadable(source);
        if (opensRoot(last)) headers.emplace_back(in.readLine());
    }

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
        emptyRoot();
        if (!in.failed()) recordError("Not a plist file");
    }
    if (in.failed()) recordError("Could not read " + fullPath(isBinary ? savePath : source));
}

void plist::refuse(std::string message) {
    unread_ = true;
    recordError(std::move(message));
}

void plist::Save(bool cleanup) {
    if (unread_) {
        recordError("Could not save " + fullPath(isBinary ? org : savePath) + ": it could not be read");
    } else if (!isBinary && !plistcodec::xmlCanHoldTree(*root)) {
        // Written, the file would be refused by every other reader; the binary form holds them.
        recordError("Could not save " + fullPath(savePath) + ": a text holds a character XML cannot hold");
    } else {
        const bool written = platform::replaceFileAtomically(savePath, [this](int fd) {
            LineWriter w(fd);
            for (const std::string& h : headers) w.writeLine(h);
            root->Write(w, 1);
            for (const std::string_view line : plistdetail::kClosingLines) w.writeLine(line);
            return w.flush();
        });
        if (!written) {
            recordError("Could not open file for saving");
        } else if (isBinary) {
            std::string bytes;
            if (!converter_.toBinary(savePath)) {
                recordError("Could not convert " + fullPath(savePath) + " to binary");
            } else if (!platform::readRegularFile(savePath, bytes) || !platform::replaceFileAtomically(org, bytes)) {
                recordError("Could not replace " + fullPath(org));
            }
        }
    }
    if (cleanup) Cleanup();
}

void plist::Save() { Save(false); }

void plist::Cleanup() {
    if (!isBinary) return;
    std::error_code ec;
    fs::remove(savePath, ec);
}
