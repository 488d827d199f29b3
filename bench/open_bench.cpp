// Times the opening of the settings window: building it, the font list, both passes over the
// typefaces and filling the fifteen name menus, with N typefaces from a fake font report.
// Prints "opening ms T at N typefaces" for N = 500, 1000 and 2000 (the median of several runs).
#include "settings/MainWindow.h"

#include "FakePlatform.h"
#include "platform/Decimal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::decimal;

// N faces in random order, the three default typefaces among them so that the passes select.
std::vector<platform::FontFace> makeFaces(int n) {
    std::vector<platform::FontFace> faces{{"Lucida Grande", "LucidaGrande"},
                                          {"Lucida Grande Bold", "LucidaGrande-Bold"},
                                          {"Helvetica Neue Bold", "HelveticaNeue-Bold"}};
    const char* styles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    for (int i = static_cast<int>(faces.size()); i < n; ++i) {
        const std::string family = "Typeface " + decimal(i / 4);
        const std::string style = styles[i % 4];
        std::string ps = "Typeface" + decimal(i / 4) + "-" + style;
        ps.erase(std::remove(ps.begin(), ps.end(), ' '), ps.end());
        faces.push_back({family + " " + style, ps});
    }
    std::mt19937 random(42);
    std::shuffle(faces.begin(), faces.end(), random);
    return faces;
}

double openingMs(platform::Platform& platform) {
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<MainWindow>(platform);
    window->Open();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    window.reset();
    QCoreApplication::processEvents();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakePlatform fake;
    platform::Platform& platform = fake.platform;
    FakeFontReport& fonts = fake.fonts;

    fonts.faces = makeFaces(100);
    openingMs(platform);  // warm-up: fonts, styles and caches of the first window

    constexpr int kRuns = 9;
    for (int n : {500, 1000, 2000}) {
        fonts.faces = makeFaces(n);
        std::vector<double> times;
        for (int r = 0; r < kRuns; ++r) times.push_back(openingMs(platform));
        std::sort(times.begin(), times.end());
        const std::string line =
            "opening ms " + platform::fixed(times[kRuns / 2], 1) + " at " + decimal(n) + " typefaces\n";
        std::fputs(line.c_str(), stdout);
    }
    return 0;
}
