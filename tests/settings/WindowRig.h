// The one rig of the settings window's tests: the real window over fakes of the platform, on a
// sample bundle with the program's own genre list and real conversions where a test asks.
#pragma once

#include "settings/MainWindow.h"

#include "plist/plistDocument.h"

#include "FakePlatform.h"
#include "SampleBundle.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QMenuBar>
#include <QtGlobal>

#include <memory>
#include <string>

namespace windowrig {

namespace fs = std::filesystem;

inline const std::vector<platform::FontFace> kFaces{
    {"Sample Sans", "SampleSans"}, {"Sample Sans Bold", "SampleSans-Bold"}, {"Other Face", "Other-Face"}};

struct RigOptions {
    std::vector<platform::FontFace> faces = kFaces;
    // No Mac faces among kFaces: the system's stand-ins for them are kFaces' own.
    bool standIns = true;
    // A sample bundle with a Japanese and an English folder, and conversions for real.
    bool bundle = true;
    std::vector<std::string> folders = {"Japanese", "English"};
};

// The real window over fakes of the platform, as the start-up makes it: with a menu bar.
struct Rig {
    FakePlatform f;
    std::unique_ptr<MainWindow> window;
    fs::path bundle;

    explicit Rig(RigOptions options = {}) {
        f.fonts.faces = std::move(options.faces);
        if (options.standIns)
            f.fonts.substitutes = {{{"Lucida Grande", false}, kFaces[0]},
                                   {{"Lucida Grande Bold", true}, kFaces[1]},
                                   {{"Helvetica Neue Bold", true}, kFaces[1]}};
        if (!options.bundle) return;
        f.convertForReal();
        fs::create_directories(f.folders.resourcesFolder);
        fs::copy_file(fs::path(VELARION_GENRE_LIST), f.folders.resourcesFolder / "genre.txt");
        samplebundle::Options sample;
        sample.strings = 300;
        sample.folders = options.folders;
        sample.genreList = f.folders.resourcesFolder / "genre.txt";
        std::string error;
        if (!samplebundle::makeSampleBundle(f.folders.applicationsFolder, sample, &error))
            qFatal("sample bundle: %s", error.c_str());
        bundle = f.folders.applicationsFolder / "iTunes.app";
    }
    // The window as built, made on first use.
    MainWindow& w() {
        if (!window) {
            window = std::make_unique<MainWindow>(f.platform);
            window->setMenuBar(new QMenuBar(window.get()));
            window->menuBar()->addMenu(QStringLiteral("Velarion"));
        }
        return *window;
    }
    // The window opened, with the bundle handed over as the start-up does.
    MainWindow& open() {
        w().Open();
        if (!bundle.empty()) window->bundleLocated(bundle);
        return *window;
    }
    fs::path settings() const { return f.folders.preferencesFolder / "Velarion.plist"; }
    QString settingsPath() const { return QString::fromStdString(settings().string()); }
    void writeSettings(const QByteArray& bytes) const {
        QFile file(settingsPath());
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the settings file");
        file.write(bytes);
    }
    QByteArray settingsBytes() const {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    fs::path japanese() const { return samplebundle::languageFolder(f.folders.applicationsFolder, "Japanese"); }
    const platform::Alert& onlyAlert() const {
        if (f.messages.shown.size() != 1) qFatal("expected one dialog, got %d", int(f.messages.shown.size()));
        return f.messages.shown.front();
    }
};

// A settings file with these entries, one element to a line as the program writes them.
inline QByteArray settingsText(const QByteArray& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           entries + "</dict>\n</plist>\n";
}

// The stored settings as text lines "key=value", for comparisons.
inline std::string stored(const fs::path& file, FakePlatform& f) {
    plist doc(file, f.platform.messages);
    plistDict& root = *doc.root;
    std::string out;
    for (const model::RadioPair& p : model::kRadioPairs)
        out += std::string(p.key) + "=" + (root.GetBoolean(p.key, false) ? "1" : "0") + "\n";
    out += "langageIndex=" + std::to_string(root.GetInteger("langageIndex", -9)) + "\n";
    for (const model::TextStyle& s : model::kStyles) {
        plistDict& style = root.child("fontSettings").child(s.key);
        out += std::string(s.key) + "=" + style.GetString("name", "?");
        if (!s.isChangeAll()) out += "/" + std::to_string(style.GetInteger("size", -9));
        out += "\n";
    }
    return out;
}

}  // namespace windowrig
