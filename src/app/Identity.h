// What the desktop knows the program by: the name in its titles, its icon and its desktop entry.
#pragma once

#include <QIcon>

#include <filesystem>

class QApplication;

// The icon of the program's desktop entry: every size in the hicolor folders beside the
// resources folder (<prefix>/share/icons/hicolor/<size>/apps/<id>.png, laid out alike when
// installed and in the build tree); the icon theme's own when none is there.
QIcon applicationIcon(const std::filesystem::path& resources);

// Titles every window without a title of its own "Velarion 11" (Qt would use the executable's
// name), and ties the windows to the desktop entry: the class of WM_CLASS is the entry's
// StartupWMClass, the Wayland app id the entry's name.
void presentApplication();

// Gives every window the program's icon, the windows open by then included, at the event loop's
// next turn. Reading it takes Qt's image plug-ins and three pictures, a tenth of the time the
// settings window takes to come up: asked for once that window is shown, it follows the window
// instead of holding it back.
void iconAtNextTurn(QApplication& app, const std::filesystem::path& resources);
