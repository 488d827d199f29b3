// The settings window: the radio pairs, the language menu and the font menus of every iTunes
// text style. A view: the selections of its controls are the settings, it keeps no copies of
// them, and its commands (core/Commands) run without it and hand back the dialog it shows.
#pragma once

#include "core/Opening.h"
#include "core/SettingsFile.h"
#include "model/SettingsModel.h"
#include "platform/Platform.h"

#include <QMainWindow>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class FontNameModel;
class RowFaces;

namespace commands {
struct Context;
}

// Every control of the settings window, by type and name: the name is its objectName, its
// accessor on MainWindow and its member there.
#define VELARION_MAINWINDOW_CONTROLS(X)  \
    X(QLabel, StaticText9)               \
    X(QLabel, StaticText10)              \
    X(QLabel, StaticText3)               \
    X(QGroupBox, GroupBox6)              \
    X(QGroupBox, GroupBox5)              \
    X(QGroupBox, GroupBox7)              \
    X(QGroupBox, GroupBox3)              \
    X(QGroupBox, GroupBox8)              \
    X(QGroupBox, GroupBox9)              \
    X(QGroupBox, macItunesBtnGrp)        \
    X(QGroupBox, pingBtnGrp)             \
    X(QGroupBox, GroupBox4)              \
    X(QGroupBox, fontGroupBox)           \
    X(QGroupBox, GroupBox2)              \
    X(QFrame, Separator1)                \
    X(QComboBox, LanguageMenu)           \
    X(QPushButton, ApplyButton)          \
    X(QPushButton, CancelButton)         \
    X(QPushButton, PushButton1)          \
    X(QRadioButton, Latin1Tag)           \
    X(QRadioButton, ShiftJisTag)         \
    X(QRadioButton, itsDefaultButton)    \
    X(QRadioButton, itsbutton)           \
    X(QRadioButton, chgGnrDefaultButton) \
    X(QRadioButton, chgGnrbutton)        \
    X(QRadioButton, itsLinkOn)           \
    X(QRadioButton, itsLinkOff)          \
    X(QRadioButton, genreOn)             \
    X(QRadioButton, genreOff)            \
    X(QRadioButton, backupOn)            \
    X(QRadioButton, backupOff)           \
    X(QRadioButton, playAtRipOff)        \
    X(QRadioButton, playAtRipOn)         \
    X(QRadioButton, addTrackNoOn)        \
    X(QRadioButton, addTrackNoOff)       \
    X(QRadioButton, newButtonTypeOn)     \
    X(QRadioButton, newButtonTypeOff)    \
    X(QRadioButton, pingBtnOn)           \
    X(QRadioButton, pingBtnOff)          \
    X(QLabel, StaticText12)              \
    X(QLabel, StaticText1)               \
    X(QLabel, StaticText2)               \
    X(QLabel, StaticText17)              \
    X(QLabel, StaticText21)              \
    X(QLabel, StaticText4)               \
    X(QLabel, StaticText11)              \
    X(QLabel, StaticText13)              \
    X(QLabel, StaticText5)               \
    X(QLabel, StaticText6)               \
    X(QLabel, StaticText14)              \
    X(QLabel, StaticText7)               \
    X(QLabel, StaticText8)               \
    X(QLabel, StaticText16)              \
    X(QLabel, StaticText15)              \
    X(QComboBox, allFontName)            \
    X(QComboBox, SmallFontSize)          \
    X(QComboBox, SmallFontName)          \
    X(QComboBox, LargeFontSize)          \
    X(QComboBox, LargeFontName)          \
    X(QComboBox, SmallBoldFontSize)      \
    X(QComboBox, SmallBoldFontName)      \
    X(QComboBox, LargeBoldFontSize)      \
    X(QComboBox, LargeBoldFontName)      \
    X(QComboBox, lcdFontSize)            \
    X(QComboBox, lcdFontName)            \
    X(QComboBox, lcdFontLSize)           \
    X(QComboBox, lcdFontLName)           \
    X(QComboBox, lcdFontBSize)           \
    X(QComboBox, lcdFontBName)           \
    X(QComboBox, visualFontSize)         \
    X(QComboBox, visualFontName)         \
    X(QComboBox, albumFontSize)          \
    X(QComboBox, albumFontName)          \
    X(QComboBox, albumFontLSize)         \
    X(QComboBox, albumFontLName)         \
    X(QComboBox, coverWinFontSize)       \
    X(QComboBox, coverWinFontName)       \
    X(QComboBox, coverFullFontSize)      \
    X(QComboBox, coverFullFontName)      \
    X(QComboBox, artistFontSize)         \
    X(QComboBox, artistFontName)         \
    X(QComboBox, artistFontLSize)        \
    X(QComboBox, artistFontLName)

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds every control; the settings come in with Open(). The menu bar is the start-up's
    // to attach (setMenuBar): the window knows nothing of what it holds.
    explicit MainWindow(platform::Platform& platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The opening: reads the settings file and the installed typefaces into the controls. Runs
    // once; a second call does nothing.
    void Open();

    // Once the window is up: a settings file that could not be read is named in a caution,
    // with what the next save will do with it. Says it once; writes nothing.
    void cautionUnreadableSettings();

    // The first name-menu row that is `name` (ignoring letter case), or -1.
    int getFontIndex(const QString& name);

    // The state of every control that the save and the patch read, taken at once.
    model::Choices choices() const;
    // Puts `choices` into the controls: the pairs, the language and every menu.
    void showChoices(const model::Choices& choices);

    // The patch of the iTunes language folder that holds `localizableStrings`, with the choices
    // the controls show now. True when every part of it ran.
    bool ApplyPatch(const std::filesystem::path& localizableStrings);
    // Shows what the apply would change with the choices shown now; writes nothing and asks no
    // password.
    void previewCommand();
    // After a confirmation, puts the language folder's backups back and the nine iTunes
    // preferences as they were and, when all of that worked, shows and saves iTunes as shipped:
    // the button iTunes marks as its default in each pair, and the default typefaces.
    void restoreCommand();
    // The close button, the close box and the quit command: with choices that were neither
    // applied nor restored, asks first whether to apply them, close without them, or stay.
    void closeCommand();

    // The base name of the iTunes language folder for a language menu text; empty for others.
    std::string getLprojName(const std::string& menuText) const;
    // `text` with the font and size of its first style matching `stylePattern` rewritten; the
    // font is InnerFontName[fontIndex]. Throws when the style or the index is not there.
    std::string replaceFont(const std::string& text, const std::string& stylePattern, int fontIndex,
                            const std::string& size) const;

    // The located "iTunes.app", handed over by the start-up once it is known.
    std::optional<std::filesystem::path> applFile;
    // Takes the located bundle after Open: language rows whose folder holds no
    // "Localizable.strings" are disabled, and a row shown that is one of them gives way to the
    // first present row, with the stand-ins for the Mac's faces asked again in its language.
    void bundleLocated(const std::filesystem::path& bundle);

    // The settings file; its document is `settings.prefs`.
    settingsfile::SettingsStore settings;
    // PostScript name of the typeface on each name-menu row, row for row.
    std::vector<std::string> InnerFontName;

    // ---- Controls: one accessor per control, named as the control ----
#define VELARION_CONTROL_ACCESSOR(Type, name) \
    Type* name() const { return controls_.name; }
    VELARION_MAINWINDOW_CONTROLS(VELARION_CONTROL_ACCESSOR)
#undef VELARION_CONTROL_ACCESSOR

Q_SIGNALS:
    // The close command asks the program to end with this exit code. Nothing is saved but what
    // an apply the user asked for saves.
    void quitRequested(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The widgets from the layout tables (MainWindowBuild.cpp): one function per table.
    struct TabEntry;
    void build();
    void buildTopControls(std::vector<TabEntry>& tabs);
    void buildRadioPairs(std::vector<TabEntry>& tabs);
    void buildStyleMenus(std::vector<TabEntry>& tabs);
    void buildRestoreButton(std::vector<TabEntry>& tabs);
    void buildTabChain(const std::vector<TabEntry>& tabs);
    void bindMembers();
    void applyTabOrder();
    void keepTabOnSelectedButtons();
    // The form at its designed size where the screen has room for it; otherwise the window takes
    // what the screen's available area leaves and the form scrolls inside it.
    void fitToScreen();

    // The push button Return presses: the focused one, else the apply button.
    QPushButton* returnTarget() const;
    // Draws that button as the default one, and no other.
    void markReturnTarget();

    void changeAll();
    void restoreDefaults();
    // Shows language `row` as if the opening had read it: the names not stored take the
    // stand-ins of its language.
    void reopenInLanguage(int row);
    // True when the patch ran and the settings were saved.
    bool applyCommand();
    // Runs a command with the window held still: no second command, no close, the apply
    // button off; the window stays painted meanwhile.
    void runCommand(const std::function<void(commands::Context&)>& command);
    void yieldToEventLoop();

    platform::Platform& platform_;
    struct Controls {
#define VELARION_CONTROL_MEMBER(Type, name) Type* name = nullptr;
        VELARION_MAINWINDOW_CONTROLS(VELARION_CONTROL_MEMBER)
#undef VELARION_CONTROL_MEMBER
    };
    Controls controls_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    FontNameModel* fontNames_ = nullptr;
    // The faces the name menus' open lists draw their rows in, looked up as rows are painted.
    std::unique_ptr<RowFaces> rowFaces_;
    // The typeface rows and the choices in a language, worked out as the terminal works them out.
    opening::Opening opening_;
    struct RadioPairControls {
        QRadioButton* driving;
        QRadioButton* partner;
    };
    // In the order of the settings model's tables; the change-all style has no size menu.
    std::array<RadioPairControls, model::kRadioPairs.size()> radioPairs_{};
    std::array<QComboBox*, model::kStyles.size()> nameMenus_{};
    std::array<QComboBox*, model::kStyles.size()> sizeMenus_{};
    std::vector<QWidget*> tabChain_;  // every control, in tab order
    QMetaObject::Connection focusWatch_;
    std::filesystem::path settingsFile_;
    bool opened_ = false;
    bool cautioned_ = false;
    bool busy_ = false;
    bool centred_ = false;
    bool closing_ = false;
    // What the window showed at the opening or after the last apply or restore that succeeded:
    // the choices that closing would not lose.
    model::Choices settled_;
};
