/*
 * Implements the block-buffered line reader and the buffered line writer. A LineReader's unread
 * bytes are data_[pos_, end_): over memory they are the caller's bytes and fill never reads. Over
 * a file, readLine and atEnd call fill, which slides the unread tail to the block's front, grows
 * the block when one line fills it, and reads more. A LineWriter appends to one string; with a
 * descriptor, flush writes it out whenever the next piece would pass flushAt_.
 */
#include "TextStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t kLargestBlock = 1 << 20;
constexpr std::size_t kSmallestBlock = 256;

// Room for the whole file and the read that finds its end, up to one large block: a settings
// file of a few kilobytes does not pay for a megabyte.
std::size_t blockFor(off_t fileSize) {
    // Plus one so the read that finds the end fits in the same block: a 3000-byte file gets a
    // 3001-byte block, a 100-byte file the 256 floor, a 5 MiB file the 1 MiB cap.
    const auto wanted = static_cast<std::size_t>(fileSize > 0 ? fileSize : 0) + 1;
    return wanted < kSmallestBlock ? kSmallestBlock : wanted > kLargestBlock ? kLargestBlock : wanted;
}
}  // namespace

LineReader LineReader::fromMemory(std::string_view bytes) {
    LineReader r;
    r.ok_ = true;
    r.sourceDone_ = true;
    r.data_ = bytes.data();
    r.end_ = bytes.size();
    return r;
}

LineReader LineReader::fromFile(const std::filesystem::path& file, std::size_t limit) {
    LineReader r;
    // Left done until the file is open and checked, so a refused reader's atEnd is true at once
    // and fill never reads fd_.
    r.sourceDone_ = true;
    // O_NONBLOCK so that a FIFO in place of the file cannot hang the open; cleared below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return r;
    struct stat st {};
    // Only a regular file within the limit is read; a FIFO, directory or device is refused here,
    // before any read could block.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        return r;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    r.fd_ = fd;
    r.ok_ = true;
    r.sourceDone_ = false;
    r.limit_ = limit;
    r.blockSize_ = blockFor(st.st_size);
    r.block_ = std::make_unique_for_overwrite<char[]>(r.blockSize_);  // read() fills it
    r.data_ = r.block_.get();
    return r;
}

LineReader::LineReader(LineReader&& o) noexcept { *this = std::move(o); }

LineReader& LineReader::operator=(LineReader&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = o.fd_;
        ok_ = o.ok_;
        failed_ = o.failed_;
        sourceDone_ = o.sourceDone_;
        data_ = o.data_;
        pos_ = o.pos_;
        end_ = o.end_;
        block_ = std::move(o.block_);
        blockSize_ = o.blockSize_;
        limit_ = o.limit_;
        taken_ = o.taken_;
        // The source is left closed and done, so its destructor and fill do nothing; data_ stays
        // valid here because block_'s array moves along with it.
        o.fd_ = -1;
        o.sourceDone_ = true;
        o.data_ = nullptr;
        o.pos_ = o.end_ = 0;
    }
    return *this;
}

LineReader::~LineReader() { close(); }

void LineReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool LineReader::fill() {
    if (sourceDone_) return false;
    // Keep the unread tail at the front; a line longer than the block doubles it.
    const std::size_t tail = end_ - pos_;
    // With the tail moved down, the block grows only when a single line fills all of it: a
    // 300-byte line in a 256-byte block makes the block 512.
    if (pos_ > 0 && tail > 0) std::memmove(block_.get(), block_.get() + pos_, tail);
    pos_ = 0;
    end_ = tail;
    if (end_ == blockSize_) {
        auto bigger = std::make_unique_for_overwrite<char[]>(blockSize_ * 2);
        std::memcpy(bigger.get(), block_.get(), end_);
        block_ = std::move(bigger);
        blockSize_ *= 2;
    }
    data_ = block_.get();
    for (;;) {
        const ssize_t n = ::read(fd_, block_.get() + end_, blockSize_ - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            taken_ += static_cast<std::size_t>(n);
            if (taken_ <= limit_) return true;
        }
        // An interrupted read is retried; zero bytes means end of file and leaves failed_ as it
        // was, while an error or bytes past limit_ mark the stream failed.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || taken_ > limit_) failed_ = true;
        sourceDone_ = true;
        close();
        return false;
    }
}

bool LineReader::atEnd() {
    while (pos_ == end_) {
        if (!fill()) return true;
    }
    return false;
}

std::string_view LineReader::readLine() {
    std::size_t searchFrom = pos_;
    for (;;) {
        // Taken afresh on each pass, since fill may have replaced the block.
        const char* base = data_;
        const void* lf = searchFrom < end_ ? std::memchr(base + searchFrom, '\n', end_ - searchFrom) : nullptr;
        if (lf) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
            std::size_t len = at - pos_;
            // Only a CR directly before the LF is dropped: a line ending CR CR LF keeps one CR.
            if (len > 0 && base[at - 1] == '\r') --len;
            std::string_view line(base + pos_, len);
            pos_ = at + 1;
            return line;
        }
        const std::size_t scanned = end_ - pos_;
        if (!fill()) {
            // The last line has no line end.
            std::string_view line(data_ + pos_, end_ - pos_);
            pos_ = end_;
            return line;
        }
        // fill put the tail at position 0, so the search resumes after the bytes already scanned
        // instead of scanning the line again.
        searchFrom = pos_ + scanned;
    }
}

LineWriter::LineWriter() = default;

LineWriter::LineWriter(int fd) : flushAt_(kFlushAt), fd_(fd) { buf_.reserve(kFlushAt + 4096); }

bool LineWriter::makeRoom() {
    if (fd_ >= 0) return flush();
    // Into memory there is nowhere to flush: the limit from limitTo was reached, so the caller
    // drops the piece and the writer stays failed.
    failed_ = true;
    return false;
}

LineWriter::~LineWriter() {
    if (fd_ >= 0) flush();
}

bool LineWriter::flush() {
    if (fd_ < 0) return !failed_;
    std::size_t done = 0;
    while (!failed_ && done < buf_.size()) {
        const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin on it.
        if (n <= 0) {
            failed_ = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Cleared even after a failure: later flushes then discard what is buffered and return false.
    buf_.clear();
    return !failed_;
}
