// Times the opening of the settings window: building it, the font list, both passes over the
// typefaces and filling the fifteen name menus, with N typefaces from a fake font report.
// Prints "opening ms T at N typefaces" for N = 500, 1000 and 2000 (the median of several runs).
// Then the first opening of a name menu's list at 2,000 typefaces, until its rows are painted,
// each in its face: "first name list ms T in a new process, M median, at 2000 typefaces".
#include "settings/MainWindow.h"

#include "FakePlatform.h"
#include "platform/Decimal.h"
#include "platform/FontconfigReport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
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

// The fake report's faces, each drawn by one of the faces installed here in turn: the lists' rows
// are looked up through fontconfig and made by Qt as on a machine that has them all.
class InstalledLookalikes : public platform::FontReport {
public:
    explicit InstalledLookalikes(FakeFontReport& listed) : listed_(listed) {
        for (const platform::FontFace& face : real_.installedFaces())
            if (!face.postScriptName.empty()) installed_.push_back(face.postScriptName);
    }
    void drawEachBy() {
        drawnBy_.clear();
        for (std::size_t i = 0; i < listed_.faces.size() && !installed_.empty(); ++i)
            drawnBy_[listed_.faces[i].postScriptName] = installed_[i % installed_.size()];
    }
    std::vector<platform::FontFace> installedFaces() override { return listed_.installedFaces(); }
    std::optional<platform::FontFace> substitute(const std::string& name, bool bold,
                                                 const std::string& language) override {
        return listed_.substitute(name, bold, language);
    }
    std::optional<bool> coversLanguage(const std::string& postScriptName, const std::string& language) override {
        return real_.coversLanguage(drawnBy(postScriptName), language);
    }
    std::optional<platform::FaceFamily> familyOf(const std::string& postScriptName) override {
        return real_.familyOf(drawnBy(postScriptName));
    }
    std::optional<platform::FaceLook> lookOf(const std::string& postScriptName, const std::string& text,
                                             const std::vector<std::string>& languages) override {
        return real_.lookOf(drawnBy(postScriptName), text, languages);
    }

private:
    std::string drawnBy(const std::string& postScriptName) const {
        const auto found = drawnBy_.find(postScriptName);
        return found == drawnBy_.end() ? postScriptName : found->second;
    }
    FakeFontReport& listed_;
    platform::FontconfigReport real_;
    std::vector<std::string> installed_;
    std::map<std::string, std::string> drawnBy_;
};

// Sees the first paint of the list.
class PaintSeen : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen = true;
        return false;
    }
};

// showPopup until the list's rows are painted, the first time in a window opened afresh.
double firstListMs(platform::Platform& platform) {
    auto window = std::make_unique<MainWindow>(platform);
    window->Open();
    window->show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QComboBox* menu = window->SmallFontName();
    PaintSeen paint;
    menu->view()->viewport()->installEventFilter(&paint);
    QElapsedTimer timer;
    timer.start();
    menu->showPopup();
    // The filter sees the paint event before it is handled, within this call.
    while (!paint.seen) QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    menu->hidePopup();
    window.reset();
    QCoreApplication::processEvents();
    return ms;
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
    FakeFontReport& fonts = fake.fonts;
    InstalledLookalikes lookalikes(fonts);
    platform::Platform platform{fake.messages, fake.chooser,   lookalikes,    fake.converter,
                                fake.folders,  fake.clipboard, fake.launcher, fake.preferences};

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

    fonts.faces = makeFaces(2000);
    lookalikes.drawEachBy();
    // Qt keeps the faces it made for the process: only the first run makes every one of them.
    std::vector<double> times;
    for (int r = 0; r < kRuns; ++r) times.push_back(firstListMs(platform));
    const double first = times.front();
    std::sort(times.begin(), times.end());
    const std::string line = "first name list ms " + platform::fixed(first, 1) + " in a new process, " +
                             platform::fixed(times[kRuns / 2], 1) + " median, at 2000 typefaces\n";
    std::fputs(line.c_str(), stdout);
    return 0;
}
