// The one seam between the program and the world outside its process. main() wires the real
// implementations (RealPlatform.h); tests wire fakes. Nothing here depends on Qt.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A modal message dialog: icon, message, explanation, one button.
enum class AlertIcon { Note, Caution, Stop };

struct Alert {
    AlertIcon icon = AlertIcon::Note;
    std::string message;
    std::string explanation;
    std::string button = "OK";
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the dialog modally; returns when the user has dismissed it.
    virtual void show(const Alert& alert) = 0;
};

// The folder chooser of the location step: title, prompt and action caption all shown.
struct FolderChooserTexts {
    std::string title;
    std::string prompt;
    std::string actionCaption;
};

class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // Modal. The chosen folder, or nothing when the user cancelled.
    virtual std::optional<std::filesystem::path> choose(const FolderChooserTexts& texts) = 0;
};

// One installed face: what the menus show and what iTunes is given.
struct FontFace {
    std::string fullName;
    std::string postScriptName;
};

class FontReport {
public:
    virtual ~FontReport() = default;
    // Every installed face, one element per face (duplicates kept), in no particular order.
    virtual std::vector<FontFace> installedFaces() = 0;
    // The installed face the system draws when `name` is asked for (bold where asked), for a
    // name that is not installed; nothing when it has none.
    virtual std::optional<FontFace> substitute(const std::string& name, bool bold) = 0;
};

// Two in-place conversions of a property-list file given by its path (plutil -convert).
class PlistConverter {
public:
    virtual ~PlistConverter() = default;
    // Each returns false, and leaves the file as it was, when the conversion failed.
    virtual bool toXml(const std::filesystem::path& file) = 0;
    virtual bool toBinary(const std::filesystem::path& file) = 0;
};

class SpecialFolders {
public:
    virtual ~SpecialFolders() = default;
    virtual std::filesystem::path applications() = 0;
    // Created when missing, as it always exists on the Mac.
    virtual std::filesystem::path preferences() = 0;
    virtual std::filesystem::path home() = 0;
    // The program's resources folder (genre.txt, the logo).
    virtual std::filesystem::path resources() = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
};

// Every outside effect the program has, in one place. Not owning.
struct Platform {
    MessageBoxes* messages = nullptr;
    FolderChooser* folderChooser = nullptr;
    FontReport* fonts = nullptr;
    PlistConverter* plistConverter = nullptr;
    SpecialFolders* folders = nullptr;
    Clipboard* clipboard = nullptr;
};

}  // namespace platform
