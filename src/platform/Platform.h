// The one seam between the program and the world outside its process. main() wires the real
// implementations (core/RealPlatform.h); tests wire fakes. Nothing here depends on Qt.
#pragma once

#include "platform/AuthorizedMarker.h"
#include "platform/ChildProcess.h"
#include "platform/Outcome.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A modal message dialog: icon, message, explanation, one button.
enum class AlertIcon { Note, Caution, Stop };

struct Alert {
    Alert() = default;
    // As `{icon, message}`, with the explanation and the button's caption after them when needed.
    Alert(AlertIcon alertIcon, std::string alertMessage, std::string alertExplanation = {},
          std::string alertButton = "OK")
        : icon(alertIcon),
          message(std::move(alertMessage)),
          explanation(std::move(alertExplanation)),
          button(std::move(alertButton)) {}

    AlertIcon icon = AlertIcon::Note;
    std::string message;
    std::string explanation;
    std::string button = "OK";
};

// A modal question with two buttons: the first one does what the message asks.
struct Question {
    AlertIcon icon = AlertIcon::Caution;
    std::string message;
    std::string explanation;
    std::string yes;
    std::string no;
};

// A modal question with three answers: two that act, and a third that does nothing, the default
// one.
struct ThreeWayQuestion {
    AlertIcon icon = AlertIcon::Caution;
    std::string message;
    std::string explanation;
    std::string first;
    std::string second;
    std::string cancel;
};
enum class ThreeWayAnswer { First, Second, Cancel };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the dialog modally; returns when the user has dismissed it.
    virtual void show(const Alert& alert) = 0;
    // True only when the user chose `yes`; Escape and the close box answer `no`. Where nothing
    // can ask, the answer is no, so nothing that needs a yes ever runs unasked.
    virtual bool ask(const Question&) { return false; }
    // The button the user chose; Return, Escape and the close box answer Cancel. Where nothing
    // can ask, the answer is Cancel.
    virtual ThreeWayAnswer askThreeWay(const ThreeWayQuestion&) { return ThreeWayAnswer::Cancel; }
};

// The folder chooser of the location step: title, prompt and action caption all shown.
struct FolderChooserTexts {
    std::string title;
    std::string prompt;
    std::string actionCaption;
    // The folder the chooser opens in; empty: the home folder.
    std::filesystem::path startIn;
    // The name of the item the folder is wanted for ("iTunes.app"): choosing that item itself
    // answers the folder that holds it. Empty: every folder is answered as chosen.
    std::string lookingFor;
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

// What a face is drawn by when text asks for it: its family and its style within the family.
struct FaceFamily {
    std::string family;
    std::string style;
};

// How a face shows a text: the family and style that draw it, whether it draws the text's letters
// as letters (a symbol face has none, or pictures in their place), and, for
// one that has not, a few characters it does have (UTF-8), to show what it draws.
struct FaceLook {
    FaceFamily family;
    bool drawsText = true;
    std::string sample;
};

class FontReport {
public:
    virtual ~FontReport() = default;
    // Every installed face, one element per face (duplicates kept), in no particular order.
    virtual std::vector<FontFace> installedFaces() = 0;
    // The installed face the system draws when `name` is asked for (bold where asked) in text
    // of `language` (a code such as "ja"; empty: no particular one), for a name that is not
    // installed; nothing when it has none.
    virtual std::optional<FontFace> substitute(const std::string& name, bool bold, const std::string& language) = 0;
    // Whether an installed face named `postScriptName` has the letters of `language` (a code such
    // as "ja"): its language set holds that code itself, not only a relative of it. Nothing when
    // no installed face has that name.
    virtual std::optional<bool> coversLanguage(const std::string& postScriptName, const std::string& language) = 0;
    // The family and style of an installed face named `postScriptName`; nothing when none is.
    virtual std::optional<FaceFamily> familyOf(const std::string& postScriptName) = 0;
    // How the installed face named `postScriptName` shows `text` (UTF-8; spaces need no letter),
    // in one question; nothing when no installed face has that name. It draws the text only when
    // its language set also holds one of `languages` (codes such as "en") itself: a symbol face
    // may claim the code points of a text and still draw pictures at them.
    virtual std::optional<FaceLook> lookOf(const std::string& postScriptName, const std::string& text,
                                           const std::vector<std::string>& languages) = 0;
};

// The conversion between the two forms of a property list (plutil -convert xml1 / binary1), on
// bytes in memory.
class PlistConverter {
public:
    enum class Form { Xml, Binary };

    virtual ~PlistConverter() = default;
    // The bytes of a property list (either form) in the form `to`; NotAPropertyList (with no
    // item) when they are none, or when `to` cannot hold what they hold.
    virtual Outcome<std::string> convert(std::string_view bytes, Form to) = 0;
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
    // The program's own helper that root runs to hand the language folder to the user
    // ("velarion-grant"): the one beside the program, installed root-owned with it.
    virtual std::filesystem::path grantHelper() = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    // The text it holds now; empty when it holds none.
    virtual std::string text() = 0;
};

// Starts a tool with administrator rights (the authorization service of the Mac; pkexec here).
// How the request for the rights was settled, each with its own story for the user.
enum class LaunchOutcome {
    Started,        // the tool runs with the rights
    Cancelled,      // the user dismissed the password request
    NotAuthorized,  // the service refused (a wrong password, or a rule that says no)
    NoAgent,        // nothing runs that could ask for the password
    CouldNotStart,  // the tool or the service could not be started at all
    TimedOut,       // nobody answered within the time limit; the request was ended
    Failed,         // the service failed otherwise (its words say how)
};

struct LaunchResult {
    LaunchOutcome outcome = LaunchOutcome::Failed;
    // The service's status (pkexec's exit status; 127 when it could not be started, 128 + the
    // signal when it was ended); 0 when started.
    int status = 0;
    // The service's own words on what happened (pkexec's standard error), or the system's
    // reason when nothing could be started; may be empty.
    std::string message;
    // Started: the tool, with its standard streams piped to us.
    ChildProcess child;
};

class ElevatedLauncher {
public:
    virtual ~ElevatedLauncher() = default;
    // Returns once the request is settled: the tool started, or one of the other outcomes.
    // `whileWaiting` is called every few tens of milliseconds meanwhile (the window stays
    // painted while the password is asked for).
    virtual LaunchResult launch(const std::string& tool, const std::vector<std::string>& args,
                                const std::function<void()>& whileWaiting = {}) = 0;
    // The process has the rights already (it runs as root): nothing needs asking for.
    virtual bool alreadyElevated() const = 0;
};

// A value of the iTunes preference domain: -bool or -int.
using PreferenceValue = std::variant<bool, int>;

// A key of the domain as it stands: absent, or present with a -bool or -int value, or present
// with a value of another kind (a text, a date...).
struct PreferenceReading {
    bool present = false;
    std::optional<PreferenceValue> value;
};

// One key of the domain with the value to write there.
struct PreferenceWrite {
    std::string key;
    PreferenceValue value;
};

// defaults write / read on the domain "com.apple.iTunes", and the backup of the domain that puts
// back what the user had before the first patch.
class PreferenceWriter {
public:
    virtual ~PreferenceWriter() = default;
    // The values, each under its key, in one replacement of the domain; every other key kept.
    virtual Outcome<> write(const std::vector<PreferenceWrite>& values) = 0;
    // The keys as they stand, in the order asked. Reads only: a missing or damaged file is
    // reported, never created or moved.
    virtual Outcome<std::vector<PreferenceReading>> read(const std::vector<std::string>& keys) = 0;
    // The domain as it is now (its keys, or their absence when there is none) kept as its
    // backup, unless one exists: the backup holds what the user had before the first patch.
    virtual Outcome<> keepBackup() = 0;
    // Each key as the backup holds it (a key the backup lacks removed) in one replacement of the
    // domain, every other key kept; without a backup, the keys removed. The backup stays, so a
    // second restore changes nothing and a later patch keeps it. How many keys changed.
    virtual Outcome<int> restoreBackup(const std::vector<std::string>& keys) = 0;
    // Whether write and keepBackup could write the domain and its backup now, proved without
    // writing either: a trial file made and removed beside each. The failure names what could
    // not be written.
    virtual Outcome<> canWrite() = 0;
};

// Every outside effect the program has, in one place, fixed at start-up: main() wires the real
// ones, tests the fakes. Not owning.
struct Platform {
    MessageBoxes& messages;
    FolderChooser& folderChooser;
    FontReport& fonts;
    PlistConverter& plistConverter;
    SpecialFolders& folders;
    Clipboard& clipboard;
    ElevatedLauncher& launcher;
    PreferenceWriter& preferences;
};

}  // namespace platform
