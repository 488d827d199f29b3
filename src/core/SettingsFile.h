// The program's own settings file, "Velarion.plist" in the Preferences folder: the choices read
// from it at the opening, written into it by the apply, and how it is saved. Plain C++ over the
// property-list library.
#pragma once

#include "model/SettingsModel.h"
#include "platform/Outcome.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class plist;
class plistDict;

namespace platform {
class MessageBoxes;
}  // namespace platform

namespace fontlist {
class FontRows;
}  // namespace fontlist

namespace settingsfile {

// A stored typeface name that no row of the name menus has.
struct NameNotFound {
    const char* style;  // the style key
    std::string name;
};

struct LoadedChoices {
    model::Choices choices;
    std::vector<NameNotFound> namesNotFound;
};

// The choices the document holds, as the opening shows them in menus whose rows are `rows`. A
// missing entry is created holding its default, as the typed reads do (the opening never saves):
// the ten pairs, then (only when there are rows) the name of "allFont" and of every other style,
// the language row, and the size row of every style. The change-all name selects its row in
// every style menu first; a style's own name then selects its last matching row. A size row
// outside its menu selects the style's default row; a language row outside the menu, none. `defaultNames` are the names
// missing names default to, by model::DefaultFace. `eachRow` is called once per typeface row looked at.
LoadedChoices loadChoices(plistDict& root, const fontlist::FontRows& rows,
                          const std::array<std::string, model::kDefaultFaces.size()>& defaultNames,
                          const std::function<void()>& eachRow = {});

// Every choice into the document's root, in the order the file keeps them: the ten radio pairs,
// the name of every style, the language row, the size row of every style but "allFont".
void storeChoices(plistDict& root, const model::Choices& choices);

// The language row the opening shows: the stored "langageIndex", 0 when there is none, -1 when
// it is no row of the menu. Reads without adding the key, so it may come before loadChoices.
int openingLanguageRow(plistDict& root);

// Whether the document can take the choices where the opening will find them again: its root
// holds no "fontSettings" and no style entry under a type other than a dictionary.
bool holdsSettingsShape(plistDict& root);

// Where a file that could not be read is kept: "<name>.unreadable", numbered when taken.
std::filesystem::path asideName(const std::filesystem::path& file);

// The settings document of the window, from its opening to every save.
class SettingsStore {
public:
    explicit SettingsStore(platform::MessageBoxes& messages);
    ~SettingsStore();

    // Opens `file` (never writing it). A file that is there but could not be read as settings
    // is remembered, so the save keeps it aside rather than write over it.
    void open(const std::filesystem::path& file);
    bool isOpen() const { return prefs != nullptr; }
    // The file was there but could not be read as settings.
    bool unreadable() const { return unreadable_; }

    // Stores the choices and saves. A file that could not be read as settings, or whose entries
    // stand where the settings belong, is not written over: it is moved aside under a name of
    // its own and a fresh document with the default header lines takes its place. The folder is
    // made when it is missing.
    platform::Outcome<> save(const model::Choices& choices);

    // The document itself.
    std::unique_ptr<plist> prefs;

private:
    std::unique_ptr<plist> openDocument(const std::filesystem::path& file) const;

    platform::MessageBoxes& messages_;
    bool unreadable_ = false;
};

}  // namespace settingsfile
