// The modal dialogs of the platform seam, as Qt widgets.
#pragma once

#include "platform/Platform.h"

#include <QDialog>
#include <QPointer>

class QFileDialog;
class QLabel;

namespace platform {

// Every message dialog is titled with the application's display name.
class QtMessageBoxes : public MessageBoxes {
public:
    void show(const Alert& alert) override;
    bool ask(const Question& question) override;
    ThreeWayAnswer askThreeWay(const ThreeWayQuestion& question) override;
};

// The folder chooser with its prompt in view. QFileDialog has no prompt field and a native file
// dialog ignores custom labels, so a non-native file dialog sits below a prompt label.
class FolderChooserDialog : public QDialog {
    Q_OBJECT
public:
    explicit FolderChooserDialog(QWidget* parent = nullptr);

    void setTexts(const FolderChooserTexts& texts);
    // Shows the dialog modally: the chosen folder, or nothing on cancel.
    std::optional<std::filesystem::path> choose();

    QLabel* promptLabel() const { return prompt_; }
    QFileDialog* fileDialog() const { return files_; }

private:
    QLabel* prompt_;
    QFileDialog* files_;
    std::string lookingFor_;
};

// One dialog, made on the first question and reused for every later one.
class QtFolderChooser : public FolderChooser {
public:
    ~QtFolderChooser() override;
    std::optional<std::filesystem::path> choose(const FolderChooserTexts& texts) override;

private:
    QPointer<FolderChooserDialog> dialog_;
};

}  // namespace platform
