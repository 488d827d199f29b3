// The real window on a sample bundle with the program's own genre list, the faces of the tests
// and the real converter; everything else of the platform faked.
#pragma once

#include "settings/MainWindow.h"

#include "plist/plistDocument.h"

#include "FakePlatform.h"
#include "SampleBundle.h"
#include "support/TestFiles.h"

#include <QtGlobal>

#include <memory>
#include <string>

namespace windowrig {

namespace fs = std::filesystem;

inline const std::vector<platform::FontFace> kFaces{
    {"Sample Sans", "SampleSans"}, {"Sample Sans Bold", "SampleSans-Bold"}, {"Other Face", "Other-Face"}};

struct Rig {
    FakePlatform f;
    std::unique_ptr<MainWindow> window;
    fs::path bundle;

    explicit Rig(bool withBundle = true) {
        f.fonts.faces = kFaces;
        // No Mac faces here: the system's stand-ins are the defaults.
        f.fonts.substitutes = {{{"Lucida Grande", false}, kFaces[0]},
                               {{"Lucida Grande Bold", true}, kFaces[1]},
                               {{"Helvetica Neue Bold", true}, kFaces[1]}};
        f.convertForReal();
        fs::create_directories(f.folders.resourcesFolder);
        fs::copy_file(fs::path(VELARION_GENRE_LIST), f.folders.resourcesFolder / "genre.txt");
        if (withBundle) {
            samplebundle::Options options;
            options.strings = 300;
            options.folders = {"Japanese", "English"};
            options.genreList = f.folders.resourcesFolder / "genre.txt";
            std::string error;
            if (!samplebundle::makeSampleBundle(f.folders.applicationsFolder, options, &error))
                qFatal("sample bundle: %s", error.c_str());
            bundle = f.folders.applicationsFolder / "iTunes.app";
        }
    }
    fs::path settings() const { return f.folders.preferencesFolder / "Velarion.plist"; }
    fs::path japanese() const { return samplebundle::languageFolder(f.folders.applicationsFolder, "Japanese"); }
    MainWindow& open() {
        window = std::make_unique<MainWindow>(f.platform);
        window->Open();
        if (!bundle.empty()) window->applFile = bundle;
        return *window;
    }
    const platform::Alert& onlyAlert() const {
        if (f.messages.shown.size() != 1) qFatal("expected one dialog, got %d", int(f.messages.shown.size()));
        return f.messages.shown.front();
    }
};

// The stored settings as text lines "key=value", for comparisons.
inline std::string stored(const fs::path& file, FakePlatform& f) {
    plist doc(file, f.platform.plistConverter, f.platform.messages);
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
