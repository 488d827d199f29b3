// The About window: the logo, the version text and OK.
#pragma once

#include <QDialog>

#include <filesystem>

class QPixmap;

class SheetWindow : public QDialog {
    Q_OBJECT
public:
    // The open About window, created (over `parent`) when none exists. `resources` is the
    // program's resources folder, where the logo "Velarion11.png" lives.
    static SheetWindow* instance(QWidget* parent, const std::filesystem::path& resources);
    // Shows the About window modally (brings an open one to the front).
    static void showAbout(QWidget* parent, const std::filesystem::path& resources);

    // The logo, loaded once and kept; nullptr while the file is missing (tried again next time).
    static const QPixmap* Velarion11(const std::filesystem::path& resources);

protected:
    // Only OK and the close box close it: Escape does not.
    void keyPressEvent(QKeyEvent* event) override;

private:
    SheetWindow(QWidget* parent, const std::filesystem::path& resources);
};
