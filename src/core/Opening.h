// How both front ends open the settings: the installed typefaces as the name menus list them, the
// choices of the settings file in a language, and iTunes as shipped. The window shows what this
// works out; the terminal applies it.
#pragma once

#include "core/FontList.h"
#include "core/SettingsFile.h"
#include "model/SettingsModel.h"
#include "platform/Platform.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace opening {

// The rows of every name menu, with the PostScript name iTunes is given for each, row for row.
struct Typefaces {
    fontlist::FontRows rows;
    std::vector<std::string> innerFontName;
};

// The installed faces in menu order; `eachFace` is called once per face (the window keeps
// painting there).
Typefaces installedTypefaces(platform::FontReport& fonts, const std::function<void()>& eachFace = {});

class Opening {
public:
    // `eachRow` is called once per typeface the opening looks at.
    Opening(settingsfile::SettingsStore& store, platform::FontReport& fonts, std::function<void()> eachRow = {});

    // Opens `file` in the store, reads the installed faces and works out the choices the file
    // holds, in its stored language. Missing entries are created in the document holding their
    // defaults, in the order that decides the saved file's key order.
    model::Choices open(const std::filesystem::path& file);

    // The choices with the language menu on `row`: the names the opening filled in (the file
    // did not store them) become that language's stand-ins; the document's key order stays as
    // the opening made it. The choices of the language shown last are given as they are.
    model::Choices inLanguage(int row);

    // `shown` with every style (change-all aside) at its default face and size, the stand-ins
    // being those of the language `shown` has.
    model::Choices withDefaultStyles(model::Choices shown) const;
    // iTunes as shipped: the first button of every pair, and the default styles.
    model::Choices asShipped(model::Choices shown) const;

    const Typefaces& typefaces() const { return typefaces_; }
    // The language row the file stored (openingLanguageRow); valid after open().
    int storedLanguageRow() const { return storedRow_; }

private:
    std::array<std::string, model::kDefaultFaces.size()> defaultFaces(int row) const;
    model::Choices load(const std::array<std::string, model::kDefaultFaces.size()>& defaults);

    settingsfile::SettingsStore& store_;
    platform::FontReport& fonts_;
    std::function<void()> eachRow_;
    Typefaces typefaces_;
    // Which styles had a name in the settings file before the opening filled in the rest.
    std::array<bool, model::kStyles.size()> nameStored_{};
    int storedRow_ = 0;
    model::Choices shown_;
};

}  // namespace opening
