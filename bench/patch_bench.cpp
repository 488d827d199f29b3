// Times the text-style step and the genre step (localisation off, then on) on a sample language
// folder whose "Localizable.strings" holds 5,000 strings, with a genre list of 200 lines.
// Runs twice: with the program's own converter (the library's codec, in this process) and, for
// reference, with libplist in one child process per conversion (how the program converted
// before). Prints the median of several runs and where the time goes; the last line,
// "patch ms T", is the program's figure. The sample
// lives under the temporary folder (TMPDIR): on a disk every atomic replacement waits for its
// flush, on tmpfs (TMPDIR=/dev/shm) only the work itself is timed.
#include "LibplistConverter.h"
#include "model/Bundle.h"
#include "patcher/GenrePatch.h"
#include "patcher/TextStyles.h"
#include "platform/Allocator.h"
#include "platform/AtomicFile.h"
#include "platform/Decimal.h"
#include "plistConverter.h"

#include <plist/plist.h>

#include "SampleBundle.h"

#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 15;

std::string number(std::size_t n) { return platform::decimal(static_cast<std::int64_t>(n)); }
std::string oneDecimal(double ms) { return platform::fixed(ms, 1); }

// The shipped list, then made-up genres up to 200 lines.
void writeGenreList(const fs::path& file) {
    std::ifstream in(VELARION_GENRE_LIST);
    std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t lines = static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n'));
    for (std::size_t n = 0; lines < 200; ++n, ++lines) {
        list += "\"Genre.Extra" + number(n) + "x\" = \"Extra " + number(n) + "\";\n";
    }
    std::ofstream(file, std::ios::binary) << list;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Counts the conversions and their time, so the report can split the genre step.
class TimedConverter : public platform::PlistConverter {
public:
    explicit TimedConverter(platform::PlistConverter& wrapped) : real(wrapped) {}
    platform::PlistConverter& real;
    double ms = 0;
    platform::Outcome<std::string> convert(std::string_view bytes, Form to) override {
        return timed([&] { return real.convert(bytes, to); });
    }

private:
    template <class F>
    std::invoke_result_t<F> timed(F f) {
        const auto start = Clock::now();
        auto result = f();
        ms += msSince(start);
        return result;
    }
};

// Both steps, kRuns times; prints the split and returns the median total (negative on failure).
double timeSteps(const fs::path& folder, const fs::path& genreList, platform::PlistConverter& real) {
    const fs::path strings = folder / model::kLocalizableFile;
    model::Choices choices;
    std::vector<std::string> faces;
    for (std::size_t i = 0; i < model::kStyles.size(); ++i) {
        faces.push_back("Face-" + number(i));
        choices.styles[i].nameRow = static_cast<int>(i);
        choices.styles[i].sizeText = "13";
    }
    std::vector<double> styles, off, on, total, conversions;
    for (int run = 0; run < kRuns; ++run) {
        TimedConverter converter(real);
        const auto t0 = Clock::now();
        const bool okStyles = patcher::rewriteTextStyles(folder, choices, faces).ok();
        const auto t1 = Clock::now();
        const bool okOff = patcher::patchGenres(strings, false, genreList, converter).ok();
        const auto t2 = Clock::now();
        const bool okOn = patcher::patchGenres(strings, true, genreList, converter).ok();
        const auto t3 = Clock::now();
        if (!okStyles || !okOff || !okOn) {
            std::fprintf(stderr, "a step failed\n");
            return -1;
        }
        styles.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        off.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        on.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        total.push_back(std::chrono::duration<double, std::milli>(t3 - t0).count());
        conversions.push_back(converter.ms);
    }
    std::printf("text styles ms %s\n", oneDecimal(median(styles)).c_str());
    std::printf("genres off ms %s (of which conversions %s)\n", oneDecimal(median(off)).c_str(),
                oneDecimal(median(conversions)).c_str());
    std::printf("genres on ms %s\n", oneDecimal(median(on)).c_str());
    return median(total);
}

}  // namespace

int main() {
    platform::reuseFreedMemory();  // as the program does at start
    const fs::path dir =
        fs::temp_directory_path() / ("velarion-patch-bench-" + number(static_cast<std::size_t>(::getpid())));
    fs::remove_all(dir);
    const fs::path genreList = dir / model::kGenreListFile;
    fs::create_directories(dir);
    writeGenreList(genreList);
    samplebundle::Options options;
    options.strings = 5000;
    options.folders = {"Japanese"};
    options.genreList = genreList;
    std::string error;
    if (!samplebundle::makeSampleBundle(dir, options, &error)) {
        std::fprintf(stderr, "sample bundle: %s\n", error.c_str());
        return 1;
    }
    const fs::path folder = samplebundle::languageFolder(dir, "Japanese");
    const fs::path strings = folder / model::kLocalizableFile;

    plistConverter own;
    platform::LibplistConverter forked;
    std::printf("Localizable.strings %s bytes, 5000 strings, genre list 200 lines, %d runs (medians)\n",
                number(fs::file_size(strings)).c_str(), kRuns);
    std::printf("-- libplist in child processes (the reference)\n");
    const double forkedMs = timeSteps(folder, genreList, forked);
    std::printf("-- the program's own converter\n");
    const double ownMs = timeSteps(folder, genreList, own);
    if (forkedMs < 0 || ownMs < 0) return 1;
    std::printf("patch ms with libplist in child processes %s\n", oneDecimal(forkedMs).c_str());
    {
        // The edits alone, on the XML form in memory.
        std::ifstream in(strings, std::ios::binary);
        const std::string binary((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const platform::Outcome<std::string> xml = own.convert(binary, platform::PlistConverter::Form::Xml);
        if (!xml) return 1;
        const std::string& text = *xml;
        std::ifstream listIn(genreList, std::ios::binary);
        const std::string list((std::istreambuf_iterator<char>(listIn)), std::istreambuf_iterator<char>());
        const auto entries = patcher::parseGenreList(list);
        std::vector<double> edits;
        for (int run = 0; run < kRuns; ++run) {
            const auto start = Clock::now();
            const std::string out = patcher::replaceGenres(text, entries);
            edits.push_back(msSince(start));
            if (out.size() < text.size() / 2) return 1;
        }
        std::printf("genre edits in memory ms %s (XML form %s bytes)\n", oneDecimal(median(edits)).c_str(),
                    number(text.size()).c_str());
    }
    fs::remove_all(dir);
    std::printf("patch ms %s\n", oneDecimal(ownMs).c_str());
    return 0;
}
