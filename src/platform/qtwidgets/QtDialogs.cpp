#include "platform/qtwidgets/QtDialogs.h"
#include "platform/qtcore/QtText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

QMessageBox::Icon qtIcon(AlertIcon icon) {
    switch (icon) {
    case AlertIcon::Note: return QMessageBox::Information;
    case AlertIcon::Caution: return QMessageBox::Warning;
    case AlertIcon::Stop: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Every message dialog is the program's; left empty, Qt titles it with the executable's name.
QString programTitle() { return QGuiApplication::applicationDisplayName(); }

// The widest a QMessageBox ever makes itself on a screen whose available area is `room` wide:
// its own limit, which it keeps even where its texts need more (they are then cut).
int messageBoxWidthLimit(int room) { return room <= 1024 ? room : std::min(room - 480, 1000); }

// QMessageBox wraps its texts at a width of its own, about half a line of Japanese: each text is
// given the width of its longest line, as far as the box's own limit leaves room beside its icon
// (wrapped beyond that, by the layout: the texts themselves are never broken by hand).
void fitLongestLines(QMessageBox& box) {
    const QScreen* screen = box.screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    std::vector<QLabel*> labels;
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
        if (!label || label->text().isEmpty()) continue;
        const QFontMetrics metrics(label->font());
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // A little room: text measured and text laid out differ by a pixel or two.
        label->setMinimumWidth(widest + metrics.averageCharWidth());
        labels.push_back(label);
    }
    // What the icon, the margins and the spacing take stays; the texts give up the rest. A tenth
    // of the screen stays for the window's frame, which is not known before it is shown.
    const int limit = std::min(messageBoxWidthLimit(room.width()), room.width() * 9 / 10);
    if (QLayout* layout = box.layout()) {
        layout->invalidate();
        const int over = layout->totalMinimumSize().width() - limit;
        if (over > 0) {
            for (QLabel* label : labels) label->setMinimumWidth(std::max(1, label->minimumWidth() - over));
        }
    }
}

}  // namespace

void QtMessageBoxes::show(const Alert& alert) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(programTitle());
    box.setIcon(qtIcon(alert.icon));
    box.setText(platform::qtText(alert.message));
    box.setInformativeText(platform::qtText(alert.explanation));
    QPushButton* button = box.addButton(platform::qtText(alert.button), QMessageBox::AcceptRole);
    box.setDefaultButton(button);
    box.setEscapeButton(button);
    fitLongestLines(box);
    box.exec();
}

bool QtMessageBoxes::ask(const Question& question) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(programTitle());
    box.setIcon(qtIcon(question.icon));
    box.setText(platform::qtText(question.message));
    box.setInformativeText(platform::qtText(question.explanation));
    QPushButton* yes = box.addButton(platform::qtText(question.yes), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(platform::qtText(question.no), QMessageBox::RejectRole);
    // Return alone must not undo anything: the safe answer is the default one.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    fitLongestLines(box);
    box.exec();
    return box.clickedButton() == yes;
}

ThreeWayAnswer QtMessageBoxes::askThreeWay(const ThreeWayQuestion& question) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(programTitle());
    box.setIcon(qtIcon(question.icon));
    box.setText(platform::qtText(question.message));
    box.setInformativeText(platform::qtText(question.explanation));
    QPushButton* first = box.addButton(platform::qtText(question.first), QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(platform::qtText(question.second), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(platform::qtText(question.cancel), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    fitLongestLines(box);
    box.exec();
    if (box.clickedButton() == first) return ThreeWayAnswer::First;
    if (box.clickedButton() == second) return ThreeWayAnswer::Second;
    return ThreeWayAnswer::Cancel;
}

FolderChooserDialog::FolderChooserDialog(QWidget* parent)
    : QDialog(parent), prompt_(new QLabel(this)), files_(new QFileDialog(this)) {
    setModal(true);
    prompt_->setObjectName("prompt");
    prompt_->setWordWrap(true);

    // Embedded as a plain widget; its own accept and reject end the outer dialog.
    files_->setWindowFlags(Qt::Widget);
    files_->setOption(QFileDialog::DontUseNativeDialog, true);
    files_->setOption(QFileDialog::ShowDirsOnly, true);
    files_->setFileMode(QFileDialog::Directory);
    files_->setAcceptMode(QFileDialog::AcceptOpen);
    files_->setDirectory(QDir::homePath());
    // Its captions come from Qt's own translations, loaded at start-up.
    files_->setViewMode(QFileDialog::Detail);
    connect(files_, &QFileDialog::accepted, this, &QDialog::accept);
    connect(files_, &QFileDialog::rejected, this, &QDialog::reject);
    // Return in the path field ends the dialog while the completion list is still up; left
    // alone it would float over the settings window and swallow the next click.
    connect(this, &QDialog::finished, this, [this] {
        for (QCompleter* completer : files_->findChildren<QCompleter*>()) {
            if (completer->popup()) completer->popup()->hide();
        }
    });
    // Dates and sizes are shown whole rather than cut to fit.
    if (auto* view = files_->findChild<QTreeView*>()) {
        view->header()->setStretchLastSection(false);
        view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < 4; ++column)
            view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(files_, 1);
    resize(760, 460);
}

void FolderChooserDialog::setTexts(const FolderChooserTexts& texts) {
    lookingFor_ = texts.lookingFor;
    setWindowTitle(platform::qtText(texts.title));
    prompt_->setText(platform::qtText(texts.prompt));
    files_->setLabelText(QFileDialog::Accept, platform::qtText(texts.actionCaption));
    files_->setDirectory(texts.startIn.empty() ? QDir::homePath() : QFile::decodeName(texts.startIn.c_str()));
}

std::optional<std::filesystem::path> FolderChooserDialog::choose() {
    // The embedded file dialog hides itself when it finishes; a new question shows it again.
    files_->setVisible(true);
    if (exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = files_->selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    std::filesystem::path folder(QFile::encodeName(chosen.front()).toStdString());
    // A bundle is a folder too, and the one looked for is what a user picks first.
    if (!lookingFor_.empty() && folder.filename() == lookingFor_ && folder.has_parent_path())
        return folder.parent_path();
    return folder;
}

QtFolderChooser::~QtFolderChooser() { delete dialog_.data(); }

std::optional<std::filesystem::path> QtFolderChooser::choose(const FolderChooserTexts& texts) {
    if (!dialog_) dialog_ = new FolderChooserDialog(QApplication::activeWindow());
    dialog_->setTexts(texts);
    return dialog_->choose();
}

}  // namespace platform
