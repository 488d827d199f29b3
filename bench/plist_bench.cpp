// Our property-list document and codec against libplist on the same file.
//
//   plist_bench generate FILE [TRACKS]   a music-library-shaped XML property list (60000 tracks)
//   plist_bench binary IN OUT            IN in the binary form, by the program's converter
//   plist_bench compare [FILE]           load and save the XML form with both; the last line is
//                                        "ratio load L save S memory M"; without FILE, on a
//                                        library of 60000 tracks made for the run
//   plist_bench compare-binary FILE      load and save the binary form with both (our codec;
//                                        libplist's plist_from_bin / plist_to_bin)
//   plist_bench roundtrip [IN OUT]       load IN with the document and save it to OUT (a binary
//                                        IN straight into the tree and back), beside CPython's
//                                        plistlib loading IN and dumping it in binary to a file of
//                                        its own, removed afterwards: OUT is ours. Without IN and
//                                        OUT, on the binary form of a library of 60000 tracks made
//                                        for the run. The last line is "ratio roundtrip R" (ours /
//                                        plistlib)
//   plist_bench budget                   binary files whose shared objects unfold: each read in
//                                        a child of its own, with its outcome, time and peak size
//   plist_bench keys [COUNT]             COUNT keys (160000) that all shared one hash before the
//                                        hash was keyed, against as many with nothing in common,
//                                        read by each reader; the last line is "keys ratio R",
//                                        the slowest reader's colliding / distinct
//
// The speed targets are printed with the figures, each "pass" or "FAIL": the binary load at
// least 200 MB/s and its save no slower than its load (roundtrip), the XML load at least 10 times
// libplist's (compare).
//
// Every figure is the median of five runs, with the fastest and the slowest. Each run of a side
// is a child process of its own, so that its peak resident size is its own. The compared saves
// write a file without fsync; the document's own atomic Save (temporary file, fsync, rename) is
// timed on a line of its own.
#include "BinaryPlistBuilder.h"
#include "CollidingKeys.h"
#include "TextStream.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/Decimal.h"
#include "platform/Platform.h"
#include "plistCodec.h"
#include "plistConverter.h"
#include "plistDocument.h"

#include <plist/plist.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Nowhere to show the document's failures (debug stays off).
class NoMessages : public platform::MessageBoxes {
public:
    void show(const platform::Alert&) override {}
};
NoMessages messages;
constexpr int kRuns = 5;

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
    plist doc(file, messages);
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

// A new file of the bytes, without fsync.
bool writeWhole(const fs::path& out, const char* data, std::size_t size) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = writeAllTo(fd, data, size);
    return ::close(fd) == 0 && ok;
}

// The binary form alone: our codec and libplist, each reading the file's bytes into its tree
// and writing the binary form of that tree to a file.
Result measureOursBinary(const fs::path& file) {
    Result r;
    const long before = residentKB();
    const auto t0 = Clock::now();
    plistDict holder;
    {
        const platform::Outcome<std::string> bytes = platform::readFile(file, std::string::npos);
        if (!bytes || !plistcodec::readBinary(*bytes, holder)) return r;
    }
    const auto t1 = Clock::now();
    r.peakMB = (peakKB() - before) / 1024.0;
    const fs::path out = scratchFile(file, ".bench-ours");
    const auto t2 = Clock::now();
    std::string binary;
    const bool ok = plistcodec::writeBinary(holder, binary) && writeWhole(out, binary.data(), binary.size());
    const auto t3 = Clock::now();
    std::error_code ec;
    fs::remove(out, ec);
    r.load = seconds(t0, t1);
    r.save = seconds(t2, t3);
    r.savedMB = static_cast<double>(binary.size()) / 1e6;
    r.ok = ok;
    return r;
}

// libplist reading the file's bytes (XML or binary) and writing the same form of its tree.
Result measureLibplistAs(const fs::path& file, bool binary) {
    Result r;
    const long before = residentKB();
    const auto t0 = Clock::now();
    platform::Outcome<std::string> read = platform::readFile(file, std::string::npos);
    if (!read) return r;
    std::string bytes = std::move(*read);
    plist_t node = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    else
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    const auto t1 = Clock::now();
    r.peakMB = (peakKB() - before) / 1024.0;
    if (!node) return r;
    std::string().swap(bytes);
    const fs::path out = scratchFile(file, ".bench-libplist");
    const auto t2 = Clock::now();
    char* written = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(node, &written, &length);
    else
        plist_to_xml(node, &written, &length);
    const bool ok = written && writeWhole(out, written, length);
    const auto t3 = Clock::now();
    std::error_code ec;
    fs::remove(out, ec);
    r.load = seconds(t0, t1);
    r.save = seconds(t2, t3);
    r.savedMB = length / 1e6;
    r.ok = ok;
    if (binary)
        plist_to_bin_free(written);
    else
        plist_to_xml_free(written);
    plist_free(node);
    return r;
}
Result measureLibplist(const fs::path& file) { return measureLibplistAs(file, false); }
Result measureLibplistBinary(const fs::path& file) { return measureLibplistAs(file, true); }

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

// The median of the runs, with the fastest and the slowest.
struct Spread {
    double median = 0, fastest = 0, slowest = 0;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return Spread{v[v.size() / 2], v.front(), v.back()};
}
std::string shown(const Spread& s, const char* unit = "s") {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.3f %s (%.3f-%.3f)", s.median, unit, s.fastest, s.slowest);
    return buf;
}

// kRuns runs of each side, taking turns; the last line is "ratio load L save S memory M" on the
// medians.
int compareSides(const fs::path& file, Result (*ours)(const fs::path&), Result (*theirs)(const fs::path&)) {
    std::error_code ec;
    const double mb = static_cast<double>(fs::file_size(file, ec)) / 1e6;
    if (ec) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    std::vector<Result> runs[2];
    for (int run = 0; run < kRuns; ++run) {
        for (int side = 0; side < 2; ++side) {
            const Result r = inChild(side == 0 ? ours : theirs, file);
            if (!r.ok) {
                std::fprintf(stderr, "%s failed to load or save %s\n", side == 0 ? "ours" : "libplist", file.c_str());
                return 1;
            }
            runs[side].push_back(r);
        }
    }
    std::printf("file %.1f MB, %d runs per side: medians (fastest-slowest)\n", mb, kRuns);
    Spread load[2], save[2], peak[2];
    for (int side = 0; side < 2; ++side) {
        std::vector<double> l, sv, p, rep;
        for (const Result& r : runs[side]) {
            l.push_back(r.load);
            sv.push_back(r.save);
            p.push_back(r.peakMB);
            rep.push_back(r.replace);
        }
        load[side] = spread(l);
        save[side] = spread(sv);
        peak[side] = spread(p);
        std::printf("%-8s load %s  save %s  peak %s  (load %.1f MB/s, %.1f MB written)\n",
                    side == 0 ? "ours" : "libplist", shown(load[side]).c_str(), shown(save[side]).c_str(),
                    shown(peak[side], "MB").c_str(), mb / load[side].median, runs[side][0].savedMB);
        if (side == 0 && runs[0][0].replace > 0) {
            std::printf("atomic replace: the document's Save (temporary file, fsync, rename) %s\n",
                        shown(spread(rep)).c_str());
        }
    }
    const double loadRatio = load[1].median / load[0].median;
    std::printf("target: load at least 10 times libplist's: %.2f, %s\n", loadRatio, loadRatio >= 10 ? "pass" : "FAIL");
    std::printf("ratio load %.2f save %.2f memory %.2f\n", loadRatio, save[1].median / save[0].median,
                peak[0].median / peak[1].median);
    return 0;
}

// The document on IN, saved to OUT, against CPython's plistlib loading IN and dumping it to OUT
// in the binary form, side by side, kRuns times each, taking turns. Both write a durable file:
// the document's Save replaces OUT atomically (fsync, rename), plistlib's side fsyncs it.
struct Trip {
    double load = 0, save = 0;
    double peakMB = 0;  // ours: the peak resident size the load added
    bool ok = false;
};
fs::path tripIn, tripOut;

Trip roundtripOnce() {
    Trip t;
    const long before = residentKB();
    const auto t0 = Clock::now();
    plist doc(tripIn, messages);
    const auto t1 = Clock::now();
    t.peakMB = (peakKB() - before) / 1024.0;
    if (doc.error) {
        std::fprintf(stderr, "%s\n", doc.errorMessage.c_str());
        return t;
    }
    // A binary document saves into its own file (org).
    (doc.isBinary ? doc.org : doc.savePath) = tripOut;
    doc.Save(true);
    const auto t2 = Clock::now();
    t.load = seconds(t0, t1);
    t.save = seconds(t1, t2);
    t.ok = !doc.error;
    if (doc.error) std::fprintf(stderr, "%s\n", doc.errorMessage.c_str());
    return t;
}

bool oursOnce(Trip& t) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const platform::ExitStatus status = platform::runInChild(
        [&] {
            const Trip mine = roundtripOnce();
            return write(fds[1], &mine, sizeof mine) == static_cast<ssize_t>(sizeof mine) && mine.ok ? 0 : 1;
        },
        std::chrono::minutes(10));
    close(fds[1]);
    const bool got = read(fds[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
    close(fds[0]);
    return status.succeeded() && got;
}

const char* const kPlistlibTrip = R"PY(
import os, plistlib, sys, time
src, out = sys.argv[1], sys.argv[2]
t0 = time.perf_counter()
with open(src, 'rb') as f:
    value = plistlib.load(f)
t1 = time.perf_counter()
with open(out, 'wb') as f:
    plistlib.dump(value, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
    f.flush()
    os.fsync(f.fileno())
t2 = time.perf_counter()
print(t1 - t0, t2 - t1)
)PY";

bool plistlibOnce(Trip& t) {
    platform::RunOptions options;
    options.timeLimit = std::chrono::minutes(10);
    // A file of plistlib's own beside OUT: OUT holds what the document wrote.
    const fs::path own = scratchFile(tripOut, ".plistlib");
    const platform::RunResult r =
        platform::runProcess("python3", {"-c", kPlistlibTrip, tripIn.string(), own.string()}, options);
    std::error_code ec;
    fs::remove(own, ec);
    if (!r.status.succeeded()) {
        std::fprintf(stderr, "plistlib: %s\n", r.errors.c_str());
        return false;
    }
    const char* p = r.output.data();
    const char* end = p + r.output.size();
    const auto first = std::from_chars(p, end, t.load);
    if (first.ec != std::errc() || first.ptr == end) return false;
    return std::from_chars(first.ptr + 1, end, t.save).ec == std::errc();
}

// The object count a binary file's trailer gives; 0 for any other file.
std::uint64_t binaryObjects(const fs::path& file) {
    const platform::Outcome<std::string> read = platform::readFile(file, std::string::npos);
    if (!read) return 0;
    const std::string& bytes = *read;
    if (!plistcodec::isBinary(bytes) || bytes.size() < 40) return 0;
    std::uint64_t n = 0;
    for (std::size_t i = bytes.size() - 24; i < bytes.size() - 16; ++i)
        n = (n << 8) | static_cast<unsigned char>(bytes[i]);
    return n;
}

int roundtrip(const fs::path& in, const fs::path& out) {
    tripIn = in;
    tripOut = out;
    std::error_code ec;
    const double mb = static_cast<double>(fs::file_size(in, ec)) / 1e6;
    if (ec) {
        std::fprintf(stderr, "cannot read %s\n", in.c_str());
        return 1;
    }
    const std::uint64_t objects = binaryObjects(in);
    std::vector<double> load[2], save[2], total[2], peak;
    for (int run = 0; run < kRuns; ++run) {
        for (int side = 0; side < 2; ++side) {
            Trip t;
            if (!(side == 0 ? oursOnce(t) : plistlibOnce(t))) {
                std::fprintf(stderr, "%s failed on %s\n", side == 0 ? "ours" : "plistlib", in.c_str());
                return 1;
            }
            load[side].push_back(t.load);
            save[side].push_back(t.save);
            total[side].push_back(t.load + t.save);
            if (side == 0) peak.push_back(t.peakMB);
        }
    }
    std::printf("roundtrip %s (%.1f MB, %llu objects) -> %s, %d runs per side: medians (fastest-slowest)\n", in.c_str(),
                mb, static_cast<unsigned long long>(objects), out.c_str(), kRuns);
    Spread totals[2];
    for (int side = 0; side < 2; ++side) {
        const Spread l = spread(load[side]);
        totals[side] = spread(total[side]);
        std::printf("%-8s load %s  save %s  total %s  (load %.1f MB/s", side == 0 ? "ours" : "plistlib",
                    shown(l).c_str(), shown(spread(save[side])).c_str(), shown(totals[side]).c_str(), mb / l.median);
        if (objects > 0) std::printf(", %.0f objects/s", static_cast<double>(objects) / l.median);
        std::printf(")\n");
    }
    const double loadRate = mb / spread(load[0]).median;
    const double saveSeconds = spread(save[0]).median;
    const double loadSeconds = spread(load[0]).median;
    const Spread peakMB = spread(peak);
    std::printf("ours: peak %s for the load, %.1f times the file\n", shown(peakMB, "MB").c_str(),
                peakMB.median * 1.048576 / mb);
    if (objects > 0) {
        std::printf("target: binary load at least 200 MB/s: %.1f MB/s, %s\n", loadRate,
                    loadRate >= 200 ? "pass" : "FAIL");
        std::printf("target: save no slower than the load: %.3f s / %.3f s, %s\n", saveSeconds, loadSeconds,
                    saveSeconds <= loadSeconds ? "pass" : "FAIL");
    }
    std::printf("ratio roundtrip %.2f (ours / plistlib)\n", totals[0].median / totals[1].median);
    return 0;
}

// A folder for one run's files, removed with it.
struct RunFolder {
    fs::path path = fs::temp_directory_path() / ("plist_bench-" + num(::getpid()));
    RunFolder() { fs::create_directories(path); }
    ~RunFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
};

int toBinaryForm(const fs::path& in, const fs::path& out);

// The default inputs: the library of 60000 tracks, in XML or in the binary form.
int compareOnDefault() {
    const RunFolder run;
    const fs::path xml = run.path / "library.plist";
    if (generate(xml, 60000) != 0) return 1;
    return compareSides(xml, measureOurs, measureLibplist);
}

int roundtripOnDefault() {
    const RunFolder run;
    const fs::path xml = run.path / "library.plist";
    const fs::path binary = run.path / "library-binary.plist";
    if (generate(xml, 60000) != 0 || toBinaryForm(xml, binary) != 0) return 1;
    std::error_code ec;
    fs::remove(xml, ec);
    return roundtrip(binary, run.path / "out.plist");
}

int toBinaryForm(const fs::path& in, const fs::path& out) {
    plistConverter real;
    platform::Outcome<std::string> binary = platform::readFile(in, std::string::npos);
    if (binary) binary = real.convert(*binary, platform::PlistConverter::Form::Binary);
    const platform::Outcome<> written = binary ? platform::replaceFile(out, *binary) : platform::Outcome<>(binary);
    if (!written) {
        std::fprintf(stderr, "cannot convert %s: %s\n", in.c_str(), written.failure().reason.c_str());
        return 1;
    }
    std::printf("wrote %s: %.1f MB\n", out.c_str(), static_cast<double>(fs::file_size(out)) / 1e6);
    return 0;
}

// ---- budget ----------------------------------------------------------------------------------

using testutil::arrayOf;
using testutil::bigEndian;
using testutil::bplist;

// Arrays, each holding the next as many times as its width says, around one string of `text`
// bytes.
std::string shared(const std::vector<std::uint64_t>& widths, std::size_t text) {
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < widths.size(); ++i)
        objects.push_back(arrayOf(widths[i]) + std::string(widths[i], static_cast<char>(i + 1)));
    objects.push_back("\x5F\x13" + bigEndian(text, 8) + std::string(text, 'x'));
    return bplist(objects, {.offsetSize = 4});
}

// A dictionary of count entries whose keys are all one string and whose values are all another,
// referred to in four bytes each: a strings file of 66 MB for 8.3 million.
std::string oneKeyDictionary(std::uint64_t count) {
    std::string dict = std::string("\xDF\x13", 2) + bigEndian(count, 8);
    dict.reserve(dict.size() + 8 * count);
    for (std::uint64_t i = 0; i < count; ++i) dict += bigEndian(1, 4);
    for (std::uint64_t i = 0; i < count; ++i) dict += bigEndian(2, 4);
    return bplist({dict, "\x51k", "\x51v"}, {.offsetSize = 4, .refSize = 4});
}

// An XML list of count empty arrays, as the document reads it (a root dictionary) or as a whole
// list for the conversions.
std::string emptyArrays(std::uint64_t count, bool document) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    out += document ? "<dict>\n\t<key>a</key>\n\t<array>\n" : "<array>\n";
    out.reserve(out.size() + count * 10 + 64);
    for (std::uint64_t i = 0; i < count; ++i) out += "\t\t<array/>\n";
    out += document ? "\t</array>\n</dict>\n</plist>\n" : "</array>\n</plist>\n";
    return out;
}

int budget() {
    enum class Reader { Binary, Xml, Document };
    // Each file is made in the child that reads it, so that its peak is that read's alone.
    struct Case {
        const char* what;
        std::function<std::string()> file;
        Reader reader;
    };
    const Case cases[] = {
        {"one 1 MiB string shared 40 times", [] { return shared({40}, std::size_t{1} << 20); }, Reader::Binary},
        {"one array of 100 shared 3000 times",
         [] {
             return shared({3000, 100}, 1);
         },
         Reader::Binary},
        {"containers unfolding to 14^12 entries", [] { return shared(std::vector<std::uint64_t>(12, 14), 1); },
         Reader::Binary},
        {"8 million entries sharing one value", [] { return shared({8'000'000}, 1); }, Reader::Binary},
        {"2 million entries sharing one value", [] { return shared({2'000'000}, 1); }, Reader::Binary},
        // One entry once the repeated key is kept once, as every reader keeps it.
        {"8.3 million entries of one key and value", [] { return oneKeyDictionary(8'300'000); }, Reader::Binary},
        {"8 million empty arrays, conversion", [] { return emptyArrays(8'000'000, false); }, Reader::Xml},
        {"8 million empty arrays, document", [] { return emptyArrays(8'000'000, true); }, Reader::Document},
    };
    std::printf(
        "budget: 8 x the file + 64 MiB for the whole read; each read in a child of its own. Held: the budget's "
        "own account of the read; peak: the resident size the read added, with the file it read\n");
    for (const Case& c : cases) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const RunFolder run;
        const fs::path file = run.path / "budget.plist";
        const platform::ExitStatus status = platform::runInChild(
            [&] {
                std::string bytes = c.file();
                const double fileBytes = static_cast<double>(bytes.size());
                if (c.reader == Reader::Document) {
                    if (!platform::replaceFile(file, bytes)) return 1;
                    std::string().swap(bytes);
                }
                const long before = residentKB();
                const auto start = Clock::now();
                bool ok = false;
                plistcodec::ReadStats held;
                if (c.reader == Reader::Document) {
                    const plist doc(file, messages);
                    ok = !doc.error;
                } else {
                    plistDict holder;
                    ok = c.reader == Reader::Binary ? plistcodec::readBinary(bytes, holder, nullptr, &held)
                                                    : plistcodec::readXml(bytes, holder, nullptr, &held);
                }
                const double took = seconds(start, Clock::now());
                // The peak the read added, and the file it read when it was in memory before.
                const double peak = static_cast<double>(peakKB() - before) / 1024.0 +
                                    (c.reader == Reader::Document ? 0 : fileBytes / (1 << 20));
                const double row[5] = {ok ? 1.0 : 0.0, took, peak, static_cast<double>(held.spent) / (1 << 20),
                                       fileBytes};
                return write(fds[1], row, sizeof row) == static_cast<ssize_t>(sizeof row) ? 0 : 1;
            },
            std::chrono::minutes(2));
        close(fds[1]);
        double row[5] = {};
        const bool got = read(fds[0], row, sizeof row) == static_cast<ssize_t>(sizeof row);
        close(fds[0]);
        if (!status.succeeded() || !got) return 1;
        const double budgetMB = (8.0 * row[4] + (64 << 20)) / (1 << 20);
        char held[32] = "-";
        if (c.reader != Reader::Document) std::snprintf(held, sizeof held, "%.0f MB", row[3]);
        std::printf("%-42s %9.1f KB file: %-7s in %.3f s, held %s of %.0f MB, peak %.0f MB\n", c.what, row[4] / 1e3,
                    row[0] != 0 ? "read" : "refused", row[1], held, budgetMB, row[2]);
    }
    return 0;
}

// ---- keys -----------------------------------------------------------------------------------

// A settings-shaped XML file: one string entry under each key.
std::string keysFile(const std::vector<std::string>& keys) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const std::string& k : keys) out.append("\t<key>").append(k).append("</key>\n\t<string>v</string>\n");
    return out + "</dict>\n</plist>\n";
}

// The median of kRuns runs of read, in seconds; negative when a run failed.
template <class Read>
double medianOf(Read read) {
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = Clock::now();
        if (!read()) return -1;
        runs.push_back(seconds(t0, Clock::now()));
    }
    return spread(runs).median;
}

int keys(std::size_t count) {
    const auto t0 = Clock::now();
    const std::vector<std::string> sets[2] = {testutil::collidingKeys(count), testutil::distinctKeys(count)};
    std::uint64_t shared = testutil::unkeyedFoldHash(sets[0].front());
    bool allOne = true;
    for (const std::string& k : sets[0]) allOne = allOne && testutil::unkeyedFoldHash(k) == shared;
    std::printf("%zu keys of 32 bytes, made in %.1f s; under the unkeyed hash they all share one: %s\n", count,
                seconds(t0, Clock::now()), allOne ? "yes" : "no");

    const fs::path dir = fs::temp_directory_path() / ("plist_bench-keys-" + num(::getpid()));
    fs::create_directories(dir);
    fs::path xml[2], binary[2];
    std::string xmlBytes[2];
    for (int i = 0; i < 2; ++i) {
        xmlBytes[i] = keysFile(sets[i]);
        xml[i] = dir / (i == 0 ? "colliding.plist" : "distinct.plist");
        binary[i] = dir / (i == 0 ? "colliding-binary.plist" : "distinct-binary.plist");
        const platform::Outcome<std::string> converted =
            plistConverter().convert(xmlBytes[i], platform::PlistConverter::Form::Binary);
        if (!converted || !platform::replaceFile(xml[i], xmlBytes[i]) ||
            !platform::replaceFile(binary[i], *converted)) {
            std::fprintf(stderr, "cannot write the files under %s\n", dir.c_str());
            return 1;
        }
    }
    // Each read ends with a look-up, so that a reader that indexes the keys only when first asked
    // pays for that too.
    const std::string& probe = sets[1].front();
    const auto document = [&probe](const fs::path& file) {
        return [&file, &probe] {
            plist doc(file, messages);
            doc.root->Exists(probe);
            return !doc.error;
        };
    };
    const auto codec = [&probe](const std::string& bytes) {
        return [&bytes, &probe] {
            plistDict holder;
            if (!plistcodec::readEither(bytes, holder) || holder.childCount() != 1) return false;
            holder.childAt(0).Exists(probe);
            return true;
        };
    };
    const platform::Outcome<std::string> binaryBytes[2] = {platform::readFile(binary[0], std::string::npos),
                                                           platform::readFile(binary[1], std::string::npos)};
    if (!binaryBytes[0] || !binaryBytes[1]) return 1;
    struct Row {
        const char* reader;
        double took[2];
    };
    const Row rows[] = {
        {"document, XML (settings file)", {medianOf(document(xml[0])), medianOf(document(xml[1]))}},
        {"document, binary", {medianOf(document(binary[0])), medianOf(document(binary[1]))}},
        {"codec, XML (conversions)", {medianOf(codec(xmlBytes[0])), medianOf(codec(xmlBytes[1]))}},
        {"codec, binary (preference domain)", {medianOf(codec(*binaryBytes[0])), medianOf(codec(*binaryBytes[1]))}},
    };
    std::error_code ec;
    fs::remove_all(dir, ec);
    double worst = 0;
    std::printf("medians of %d runs: colliding / distinct keys\n", kRuns);
    for (const Row& r : rows) {
        if (r.took[0] < 0 || r.took[1] < 0) {
            std::fprintf(stderr, "%s failed to read the keys\n", r.reader);
            return 1;
        }
        const double ratio = r.took[0] / r.took[1];
        worst = std::max(worst, ratio);
        std::printf("%-36s %.3f s / %.3f s = %.2f (%s)\n", r.reader, r.took[0], r.took[1], ratio,
                    ratio <= 2 ? "within 2" : "over 2");
    }
    std::printf("keys ratio %.2f\n", worst);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: plist_bench generate FILE [TRACKS]\n"
                 "       plist_bench binary IN OUT\n"
                 "       plist_bench compare [FILE]\n"
                 "       plist_bench compare-binary FILE\n"
                 "       plist_bench roundtrip [IN OUT]\n"
                 "       plist_bench budget\n"
                 "       plist_bench keys [COUNT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "budget") return budget();
    if (argc == 2 && std::string_view(argv[1]) == "compare") return compareOnDefault();
    if (argc == 2 && std::string_view(argv[1]) == "roundtrip") return roundtripOnDefault();
    if (argc >= 2 && argc <= 3 && std::string_view(argv[1]) == "keys") {
        std::size_t count = 160000;
        const std::string_view c = argc == 3 ? argv[2] : "160000";
        if (std::from_chars(c.data(), c.data() + c.size(), count).ec != std::errc() || count == 0) return usage();
        return keys(count);
    }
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
    if (cmd == "binary" && argc == 4) return toBinaryForm(argv[2], argv[3]);
    if (cmd == "compare" && argc == 3) return compareSides(argv[2], measureOurs, measureLibplist);
    if (cmd == "compare-binary" && argc == 3) return compareSides(argv[2], measureOursBinary, measureLibplistBinary);
    if (cmd == "roundtrip" && argc == 4) return roundtrip(argv[2], argv[3]);
    return usage();
}
