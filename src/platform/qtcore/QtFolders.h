// The special folders of the platform seam and Qt's own settings and translations, through Qt
// Core alone: the terminal's commands use them without any GUI.
#pragma once

#include "platform/Platform.h"

class QCoreApplication;

namespace platform {

// The program speaks Japanese: Qt's own dialogs and context menus too (qtbase_ja), with Japanese
// dates and numbers in them. False when Qt's translations are not installed.
bool installJapaneseTranslations(QCoreApplication& app);

// Qt's file dialog keeps its history and last folder in ~/.config/QtProject.conf as it closes; the
// program keeps the one folder it needs itself, so Qt's user settings are sent where nothing can
// be written. Before the first QSettings is made.
void keepNoQtSettings();

// Linux stand-ins for the Mac's special folders.
class QtSpecialFolders : public SpecialFolders {
public:
    // `resources` empty: the folder beside the executable's, <exe dir>/../share/velarion, which
    // is where an installed program and the build tree both keep it. `grantHelper` empty
    // likewise: <exe dir>/../libexec/velarion/velarion-grant.
    explicit QtSpecialFolders(std::filesystem::path resources = {}, std::filesystem::path grantHelper = {});

    // ~/Applications, where Linux users keep application bundles. Qt's ApplicationsLocation
    // holds desktop entries and is no place for iTunes.app.
    std::filesystem::path applications() override;
    // The XDG config folder ($XDG_CONFIG_HOME when absolute, else ~/.config), created when
    // missing.
    std::filesystem::path preferences() override;
    // The account's home (platform/AccountHome.h), never "/". These three are empty when the
    // account has no home at all.
    std::filesystem::path home() override;
    std::filesystem::path resources() override;
    std::filesystem::path grantHelper() override;

private:
    std::filesystem::path resources_;
    std::filesystem::path grantHelper_;
};

}  // namespace platform
