// Our property-list document against libplist on the same file.
//
//   plist_bench generate FILE [TRACKS]   a music-library-shaped XML property list (60000 tracks)
//   plist_bench compare FILE             load and save with both; the last line is
//                                        "ratio load L save S memory M"
//   plist_bench roundtrip IN OUT         load IN with the document and save it to OUT
//
// Each side runs in a child process of its own, so that its peak resident size is its own.
// Both saves write a file without fsync; the document's own atomic Save (temporary file, fsync,
// rename) is timed on a line of its own.
#include "TextStream.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/Decimal.h"
#include "LibplistConverter.h"
#include "platform/Platform.h"
#include "plistDocument.h"

#include <plist/plist.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The document's seam: libplist for binary files, and nowhere to show failures (debug stays off).
class NoMessages : public platform::MessageBoxes {
public:
    void show(const platform::Alert&) override {}
};
platform::LibplistConverter converter;
NoMessages messages;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string num(long long v) { return platform::decimal(v); }

// ---- generate -----------------------------------------------------------------------------

const char* const kArtists[] = {
    "Simon &amp; Garfunkel", "The &lt;Unknown&gt; Band", "Miles Davis", "Kraftwerk", "坂本龍一", "Björk", "AC/DC",
    "Earth, Wind &amp; Fire"};
const char* const kGenres[] = {"Rock", "Jazz", "Electronic", "Classical", "J-Pop", "R&amp;B"};

int generate(const fs::path& file, long tracks) {
    std::string out;
    out.reserve(static_cast<std::size_t>(tracks) * 1200 + 4096);
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    auto entry = [&out](int depth, std::string_view key, std::string_view type, std::string_view value) {
        out.append(static_cast<std::size_t>(depth), '\t').append("<key>").append(key).append("</key>\n");
        out.append(static_cast<std::size_t>(depth), '\t');
        if (type == "true" || type == "false") {
            out.append("<").append(type).append("/>\n");
            return;
        }
        out.append("<").append(type).append(">").append(value).append("</").append(type).append(">\n");
    };
    entry(1, "Major Version", "integer", "1");
    entry(1, "Minor Version", "integer", "1");
    entry(1, "Date", "date", "2013-05-07T09:04:03Z");
    entry(1, "Application Version", "string", "11.0.2");
    entry(1, "Music Folder", "string", "file://localhost/Users/someone/Music/iTunes/iTunes%20Media/");
    out += "\t<key>Tracks</key>\n\t<dict>\n";
    std::uint64_t seed = 88172645463325252ull;
    auto rnd = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (long t = 0; t < tracks; ++t) {
        const std::string id = num(1000 + t * 2);
        const char* artist = kArtists[rnd() % std::size(kArtists)];
        const std::string name =
            "Track " + num(t) + (t % 7 == 0 ? " &lt;Live&gt;" : "") + (t % 11 == 0 ? " (Remix &amp; Edit)" : "");
        const std::string album = std::string("Album ") + num(t / 12) + " of " + artist;
        out += "\t\t<key>" + id + "</key>\n\t\t<dict>\n";
        entry(3, "Track ID", "integer", id);
        entry(3, "Name", "string", name);
        entry(3, "Artist", "string", artist);
        entry(3, "Album Artist", "string", artist);
        entry(3, "Album", "string", album);
        entry(3, "Genre", "string", kGenres[rnd() % std::size(kGenres)]);
        entry(3, "Kind", "string", "AAC audio file");
        entry(3, "Size", "integer", num(static_cast<long long>(3000000 + rnd() % 9000000)));
        entry(3, "Total Time", "integer", num(static_cast<long long>(120000 + rnd() % 300000)));
        entry(3, "Track Number", "integer", num(t % 12 + 1));
        entry(3, "Year", "integer", num(static_cast<long long>(1960 + rnd() % 55)));
        entry(3, "Date Modified", "date", "2012-11-0" + num(t % 9 + 1) + "T12:34:56Z");
        entry(3, "Date Added", "date", "2013-01-1" + num(t % 9 + 1) + "T08:00:00Z");
        entry(3, "Bit Rate", "integer", "256");
        entry(3, "Sample Rate", "integer", "44100");
        entry(3, "Play Count", "integer", num(static_cast<long long>(rnd() % 100)));
        entry(3, rnd() % 2 ? "Purchased" : "Compilation", rnd() % 2 ? "true" : "false", "");
        char pid[17];
        std::snprintf(pid, sizeof pid, "%016llX", static_cast<unsigned long long>(rnd()));
        entry(3, "Persistent ID", "string", pid);
        entry(3, "Track Type", "string", "File");
        entry(3, "Location", "string", "file://localhost/Music/" + num(t / 12) + "/" + id + ".m4a");
        out += "\t\t</dict>\n";
    }
    out += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
    const long playlists = tracks / 1000 + 1;
    for (long p = 0; p < playlists; ++p) {
        out += "\t\t<dict>\n";
        entry(3, "Name", "string", "Playlist " + num(p));
        entry(3, "Playlist ID", "integer", num(50000 + p));
        entry(3, "All Items", "true", "");
        out += "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
        for (long i = 0; i < 200 && i < tracks; ++i) {
            out += "\t\t\t\t<dict>\n";
            entry(5, "Track ID", "integer", num(1000 + ((p * 37 + i * 13) % tracks) * 2));
            out += "\t\t\t\t</dict>\n";
        }
        out += "\t\t\t</array>\n\t\t</dict>\n";
    }
    out += "\t</array>\n</dict>\n</plist>\n";
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("wrote %s: %ld tracks, %.1f MB\n", file.c_str(), tracks, out.size() / 1e6);
    return 0;
}

// ---- compare ------------------------------------------------------------------------------

struct Result {
    double load = 0;     // seconds
    double save = 0;     // seconds
    double peakMB = 0;   // peak resident size the load added
    double replace = 0;  // seconds, ours only: atomic replacement of the saved bytes
    double savedMB = 0;
    bool ok = false;
};

long residentKB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakKB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

fs::path scratchFile(const fs::path& file, const char* suffix) {
    return file.parent_path() / (file.filename().string() + suffix);
}

bool writeAllTo(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Both saves write a file without fsync: ours streams the writer's buffer, libplist writes the
// text it made in memory.
Result measureOurs(const fs::path& file) {
    Result r;
    const long before = residentKB();
    const auto t0 = Clock::now();
    plist doc(file, converter, messages);
    const auto t1 = Clock::now();
    r.peakMB = (peakKB() - before) / 1024.0;
    if (doc.error) return r;
    const fs::path out = scratchFile(file, ".bench-ours");
    const auto t2 = Clock::now();
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return r;
    bool ok;
    {
        LineWriter w(fd);
        for (const std::string& h : doc.headerLines()) w.writeLine(h);
        doc.root->Write(w, 1);
        w.writeLine("</dict>");
        w.writeLine("</plist>");
        ok = w.flush();
    }
    ok = ::close(fd) == 0 && ok;
    const auto t3 = Clock::now();
    std::error_code ec;
    r.savedMB = static_cast<double>(fs::file_size(out, ec)) / 1e6;
    // The document's own Save: the same writing into a temporary file, fsync, rename over.
    doc.savePath = out;
    const auto t4 = Clock::now();
    doc.Save();
    const auto t5 = Clock::now();
    fs::remove(out, ec);
    r.load = seconds(t0, t1);
    r.save = seconds(t2, t3);
    r.replace = seconds(t4, t5);
    r.ok = ok && !doc.error;
    return r;
}

Result measureLibplist(const fs::path& file) {
    Result r;
    const long before = residentKB();
    const auto t0 = Clock::now();
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        in.seekg(0, std::ios::end);
        bytes.resize(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    plist_t node = nullptr;
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    const auto t1 = Clock::now();
    r.peakMB = (peakKB() - before) / 1024.0;
    if (!node) return r;
    std::string().swap(bytes);
    const fs::path out = scratchFile(file, ".bench-libplist");
    const auto t2 = Clock::now();
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && xml && writeAllTo(fd, xml, length);
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    const auto t3 = Clock::now();
    std::error_code ec;
    fs::remove(out, ec);
    r.load = seconds(t0, t1);
    r.save = seconds(t2, t3);
    r.savedMB = length / 1e6;
    r.ok = ok;
    plist_to_xml_free(xml);
    plist_free(node);
    return r;
}

Result inChild(Result (*measure)(const fs::path&), const fs::path& file) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    // A child of its own, so that its peak memory is this measurement's alone.
    const platform::ExitStatus status = platform::runInChild(
        [&] {
            const Result r = measure(file);
            return write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 1;
        },
        std::chrono::minutes(10));
    close(fds[1]);
    Result r;
    if (!status.succeeded() || read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = Result{};
    close(fds[0]);
    return r;
}

int compare(const fs::path& file) {
    std::error_code ec;
    const double mb = static_cast<double>(fs::file_size(file, ec)) / 1e6;
    if (ec) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    const Result ours = inChild(measureOurs, file);
    const Result lib = inChild(measureLibplist, file);
    if (!ours.ok || !lib.ok) {
        std::fprintf(stderr, "a side failed to load or save %s (ours %d, libplist %d)\n", file.c_str(), ours.ok,
                     lib.ok);
        return 1;
    }
    std::printf("file %.1f MB\n", mb);
    std::printf(
        "ours     load %7.1f MB/s  save %7.1f MB/s  peak %6.1f MB  (load %.3f s, save %.3f s, %.1f MB written)\n",
        mb / ours.load, mb / ours.save, ours.peakMB, ours.load, ours.save, ours.savedMB);
    std::printf(
        "libplist load %7.1f MB/s  save %7.1f MB/s  peak %6.1f MB  (load %.3f s, save %.3f s, %.1f MB written)\n",
        mb / lib.load, mb / lib.save, lib.peakMB, lib.load, lib.save, lib.savedMB);
    std::printf(
        "atomic replace: the document's Save (temporary file, fsync, rename) %.3f s, "
        "%.3f s more than the plain save\n",
        ours.replace, ours.replace - ours.save);
    std::printf("ratio load %.2f save %.2f memory %.2f\n", lib.load / ours.load, lib.save / ours.save,
                ours.peakMB / lib.peakMB);
    return 0;
}

int roundtrip(const fs::path& in, const fs::path& out) {
    plist doc(in, converter, messages);
    if (doc.error) {
        std::fprintf(stderr, "%s\n", doc.errorMessage.c_str());
        return 1;
    }
    doc.savePath = out;
    doc.Save();
    if (doc.error) {
        std::fprintf(stderr, "%s\n", doc.errorMessage.c_str());
        return 1;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: plist_bench generate FILE [TRACKS]\n"
                 "       plist_bench compare FILE\n"
                 "       plist_bench roundtrip IN OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string cmd = argv[1];
    if (cmd == "generate") {
        long tracks = 60000;
        if (argc > 3) {
            const std::string_view t = argv[3];
            if (std::from_chars(t.data(), t.data() + t.size(), tracks).ec != std::errc() || tracks < 0) return usage();
        }
        return generate(argv[2], tracks);
    }
    if (cmd == "compare" && argc == 3) return compare(argv[2]);
    if (cmd == "roundtrip" && argc == 4) return roundtrip(argv[2], argv[3]);
    return usage();
}
