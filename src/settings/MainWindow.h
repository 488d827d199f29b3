// The settings window: the radio pairs, the language menu and the font menus of every iTunes
// text style. A view: the selections of its controls are the settings, it keeps no copies of
// them, and its commands (settings/Commands) run without it and hand back the dialog it shows.
#pragma once

#include "model/SettingsModel.h"
#include "platform/Platform.h"
#include "settings/FontList.h"
#include "settings/SettingsFile.h"

#include <QMainWindow>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class FontNameModel;

namespace commands {
struct Context;
}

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

    // The base name of the iTunes language folder for a language menu text; empty for others.
    std::string getLprojName(const std::string& menuText) const;
    // `text` with the font and size of its first style matching `stylePattern` rewritten; the
    // font is InnerFontName[fontIndex]. Throws when the style or the index is not there.
    std::string replaceFont(const std::string& text, const std::string& stylePattern, int fontIndex,
                            const std::string& size) const;

    // The located "iTunes.app", handed over by the start-up once it is known.
    std::optional<std::filesystem::path> applFile;

    // The settings file; its document is `settings.prefs`.
    settingsfile::SettingsStore settings;
    // PostScript name of the typeface on each name-menu row, row for row.
    std::vector<std::string> InnerFontName;

    // ---- Controls, each named as its objectName ----
    QLabel* StaticText9 = nullptr;
    QLabel* StaticText10 = nullptr;
    QLabel* StaticText3 = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    QGroupBox* macItunesBtnGrp = nullptr;
    QGroupBox* pingBtnGrp = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QGroupBox* fontGroupBox = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QFrame* Separator1 = nullptr;
    QComboBox* LanguageMenu = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* PushButton1 = nullptr;

    QRadioButton* Latin1Tag = nullptr;
    QRadioButton* ShiftJisTag = nullptr;
    QRadioButton* itsDefaultButton = nullptr;
    QRadioButton* itsbutton = nullptr;
    QRadioButton* chgGnrDefaultButton = nullptr;
    QRadioButton* chgGnrbutton = nullptr;
    QRadioButton* itsLinkOn = nullptr;
    QRadioButton* itsLinkOff = nullptr;
    QRadioButton* genreOn = nullptr;
    QRadioButton* genreOff = nullptr;
    QRadioButton* backupOn = nullptr;
    QRadioButton* backupOff = nullptr;
    QRadioButton* playAtRipOff = nullptr;
    QRadioButton* playAtRipOn = nullptr;
    QRadioButton* addTrackNoOn = nullptr;
    QRadioButton* addTrackNoOff = nullptr;
    QRadioButton* newButtonTypeOn = nullptr;
    QRadioButton* newButtonTypeOff = nullptr;
    QRadioButton* pingBtnOn = nullptr;
    QRadioButton* pingBtnOff = nullptr;

    QLabel* StaticText12 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText17 = nullptr;
    QLabel* StaticText21 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText11 = nullptr;
    QLabel* StaticText13 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText14 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText8 = nullptr;
    QLabel* StaticText16 = nullptr;
    QLabel* StaticText15 = nullptr;

    QComboBox* allFontName = nullptr;
    QComboBox* SmallFontSize = nullptr;
    QComboBox* SmallFontName = nullptr;
    QComboBox* LargeFontSize = nullptr;
    QComboBox* LargeFontName = nullptr;
    QComboBox* SmallBoldFontSize = nullptr;
    QComboBox* SmallBoldFontName = nullptr;
    QComboBox* LargeBoldFontSize = nullptr;
    QComboBox* LargeBoldFontName = nullptr;
    QComboBox* lcdFontSize = nullptr;
    QComboBox* lcdFontName = nullptr;
    QComboBox* lcdFontLSize = nullptr;
    QComboBox* lcdFontLName = nullptr;
    QComboBox* lcdFontBSize = nullptr;
    QComboBox* lcdFontBName = nullptr;
    QComboBox* visualFontSize = nullptr;
    QComboBox* visualFontName = nullptr;
    QComboBox* albumFontSize = nullptr;
    QComboBox* albumFontName = nullptr;
    QComboBox* albumFontLSize = nullptr;
    QComboBox* albumFontLName = nullptr;
    QComboBox* coverWinFontSize = nullptr;
    QComboBox* coverWinFontName = nullptr;
    QComboBox* coverFullFontSize = nullptr;
    QComboBox* coverFullFontName = nullptr;
    QComboBox* artistFontSize = nullptr;
    QComboBox* artistFontName = nullptr;
    QComboBox* artistFontLSize = nullptr;
    QComboBox* artistFontLName = nullptr;

Q_SIGNALS:
    // The close button and the close box ask the program to end with this exit code. Nothing
    // is saved.
    void quitRequested(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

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

    // The push button Return presses: the focused one, else the apply button.
    QPushButton* returnTarget() const;
    // Draws that button as the default one, and no other.
    void markReturnTarget();

    void changeAll();
    void restoreDefaults();
    // The choices shown with the typefaces and sizes of the program's defaults.
    enum class Pairs { AsShown, AsShipped };
    model::Choices defaultChoices(Pairs pairs) const;
    void applyCommand();
    // Runs a command with the window held still: no second command, no close, the apply
    // button off; the window stays painted meanwhile.
    void runCommand(const std::function<void(commands::Context&)>& command);
    void yieldToEventLoop();

    platform::Platform& platform_;
    QWidget* content_ = nullptr;
    FontNameModel* fontNames_ = nullptr;
    fontlist::FontRows fontRows_;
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
};
