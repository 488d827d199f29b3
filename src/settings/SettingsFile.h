// The program's own settings file, "Velarion.plist" in the Preferences folder: what the apply
// command writes into it and how it is saved. Plain C++ over the property-list library.
#pragma once

#include "model/SettingsModel.h"

#include <filesystem>
#include <functional>
#include <memory>

class plist;
class plistDict;

namespace settingsfile {

// Every choice into the document's root, in the order the file keeps them: the ten radio pairs,
// the name of every style, the language row, the size row of every style but "allFont".
void storeChoices(plistDict& root, const model::Choices& choices);

// Whether the document can take the choices where the opening will find them again: its root
// holds no "fontSettings" and no style entry under a type other than a dictionary.
bool holdsSettingsShape(plistDict& root);

// Stores the choices and saves. A file that was there but could not be read as settings
// (`unreadable`), or whose entries stand where the settings belong, is not written over: it is
// moved aside under a name of its own and a fresh file with the default header lines takes its
// place; `doc` is then that fresh document, opened by `open`. The folder is made when it is
// missing. False when the settings could not be saved.
using Opener = std::function<std::unique_ptr<plist>(const std::filesystem::path&)>;
bool saveChoices(std::unique_ptr<plist>& doc, bool unreadable, const model::Choices& choices, const Opener& open);

// Where a file that could not be read is kept: "<name>.unreadable", numbered when taken.
std::filesystem::path asideName(const std::filesystem::path& file);

}  // namespace settingsfile
