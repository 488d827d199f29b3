// Line streams for the reader and the writer. Files are bytes that may hold NUL and invalid
// UTF-8: nothing here treats them as C strings or converts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// Reads lines in large blocks; a line ends at LF or CRLF, the terminator is not part of the
// line, a lone CR stays inside it. An empty source has no lines and a final line end adds none.
class LineReader {
public:
    // Over bytes held by the caller, who keeps them alive while reading.
    static LineReader fromMemory(std::string_view bytes);
    // Over a file; ok() is false when it could not be opened as a regular readable file or is
    // larger than `limit`. A file that grows past `limit` while it is read fails there.
    static LineReader fromFile(const std::filesystem::path& file, std::size_t limit = SIZE_MAX);

    LineReader(LineReader&&) noexcept;
    LineReader& operator=(LineReader&&) noexcept;
    ~LineReader();

    bool ok() const { return ok_; }
    // A read error ends the stream and sets failed(); reading never loops on it.
    bool failed() const { return failed_; }
    bool atEnd();
    // The next line; valid until the next call. Empty at the end.
    std::string_view readLine();

private:
    LineReader() = default;
    // Reads more of the file behind the unread bytes; false when nothing more came.
    bool fill();
    void close();

    int fd_ = -1;
    bool ok_ = false;
    bool failed_ = false;
    bool sourceDone_ = false;
    const char* data_ = nullptr;  // unread bytes are data_[pos_, end_)
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::unique_ptr<char[]> block_;  // file blocks; a line longer than a block grows it
    std::size_t blockSize_ = 0;
    std::size_t limit_ = SIZE_MAX;  // of the bytes taken from the file
    std::size_t taken_ = 0;
};

// Fills one buffer and hands it to its sink in large pieces; every line ends with LF, or with
// the line end set (the debug dump ends its lines with CR).
class LineWriter {
public:
    // Into memory: str() holds everything written.
    LineWriter();
    // Into an open file descriptor owned by the caller.
    explicit LineWriter(int fd);
    ~LineWriter();

    void write(std::string_view bytes) {
        if (buf_.size() + bytes.size() > flushAt_ && !makeRoom()) return;
        buf_.append(bytes);
    }
    void writeLine(std::string_view line) {
        write(line);
        endLine();
    }
    void endLine() { put(lineEnd_); }
    void setLineEnd(char c) { lineEnd_ = c; }
    void put(char c) {
        if (buf_.size() >= flushAt_ && !makeRoom()) return;
        buf_.push_back(c);
    }
    // Into memory: at most about `bytes` (a line's indent may pass it); what would pass it is
    // dropped and the writer has failed.
    void limitTo(std::size_t bytes) { flushAt_ = bytes; }
    void indent(int depth) {
        if (depth > 0) buf_.append(static_cast<std::size_t>(depth), '\t');
    }
    // Writes out what is buffered; false once any write to the file has failed, or into
    // memory once the limit was passed.
    bool flush();
    bool failed() const { return failed_; }
    const std::string& str() const { return buf_; }
    // What was written into memory, handed over without a copy.
    std::string take() && { return std::move(buf_); }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;
    // Into a file: flushed; into memory: past the limit.
    bool makeRoom();
    std::size_t flushAt_ = SIZE_MAX;
    int fd_ = -1;
    bool failed_ = false;
    char lineEnd_ = '\n';
    std::string buf_;
};
