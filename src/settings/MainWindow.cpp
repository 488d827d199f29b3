#include "settings/MainWindow.h"
#include "platform/qtcore/QtText.h"

#include "core/Commands.h"
#include "core/SettingsTexts.h"
#include "model/Bundle.h"
#include "model/ControlTexts.h"
#include "patcher/ApplyPatch.h"
#include "patcher/LanguageFolders.h"
#include "patcher/PatchServices.h"
#include "patcher/TextStyles.h"
#include "platform/AtomicFile.h"
#include "plist/plistDocument.h"
#include "settings/FaceNameMenu.h"
#include "settings/FontNameModel.h"
#include "settings/PreviewWindow.h"
#include "settings/WindowTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyle>

#include <algorithm>
#include <system_error>

namespace {

// Out-of-range rows leave the menu with no row selected rather than relying on the platform.
void selectRow(QComboBox* menu, int row) { menu->setCurrentIndex(row >= 0 && row < menu->count() ? row : -1); }

}  // namespace

MainWindow::MainWindow(platform::Platform& platform, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settings(platform.messages),
      platform_(platform),
      opening_(settings, platform.fonts, [this] { yieldToEventLoop(); }) {
    setObjectName("MainWindow");
    setWindowTitle(platform::qtText(model::kWindowTitle));
    build();
    bindMembers();
    applyTabOrder();
    keepTabOnSelectedButtons();

    // Every choice in change-all goes to every style, the face it shows already too: a changed
    // row alone would miss that one.
    connect(allFontName(), &QComboBox::currentIndexChanged, this, &MainWindow::changeAll);
    connect(allFontName(), &QComboBox::activated, this, &MainWindow::changeAll);
    connect(PushButton1(), &QPushButton::clicked, this, &MainWindow::restoreDefaults);
    connect(CancelButton(), &QPushButton::clicked, this, &MainWindow::closeCommand);
    // LanguageMenu has no handler: the language counts only when the apply command reads it.
    connect(ApplyButton(), &QPushButton::clicked, this, &MainWindow::applyCommand);

    // Return and Enter press the push button that has the focus, and the apply button wherever
    // else the focus is (keyPressEvent); Escape is bound to nothing. The button they would press
    // is drawn as the default one, so it is always plain which it is. (A QDialog's default button
    // would close the window on Escape.)
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &MainWindow::markReturnTarget);
    markReturnTarget();

    // Fixed: the window is exactly its content plus the menu bar above it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

MainWindow::~MainWindow() {
    // Closing as a QWidget moves the focus, after this class is gone.
    disconnect(focusWatch_);
}

void MainWindow::yieldToEventLoop() {
    // Keeps the window painted; user input waits until the opening is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::Open() {
    if (opened_) return;
    opened_ = true;

    // The designed height, whatever the window was built with; the hidden group stays below it.
    const QRect apply = ApplyButton()->geometry();
    content_->setFixedHeight(apply.top() + apply.height() + 20);
    fitToScreen();

    settingsFile_ = platform_.folders.preferences() / model::kSettingsFileName;
    const model::Choices opened = opening_.open(settingsFile_);
    InnerFontName = opening_.typefaces().innerFontName;
    std::vector<QString> rows;
    rows.reserve(InnerFontName.size());
    for (const std::string& name : opening_.typefaces().rows.names()) rows.push_back(platform::qtText(name));
    fontNames_->setNames(std::move(rows));
    showChoices(opened);
    settled_ = choices();
}

void MainWindow::bundleLocated(const std::filesystem::path& bundle) {
    applFile = bundle;
    auto* rows = qobject_cast<QStandardItemModel*>(LanguageMenu()->model());
    int firstPresent = -1;
    for (std::size_t i = 0; i < model::kLanguages.size(); ++i) {
        const bool present = model::holdsLanguage(bundle, model::kLanguages[i].folder);
        QStandardItem* row = rows->item(static_cast<int>(i));
        row->setEnabled(present);
        // Said by the row itself, to the mouse and to a screen reader alike: greyed out alone
        // it does not say why.
        const QString why = present ? QString()
                                    : platform::qtText(dialogtexts::languageNotInBundle(
                                          std::string(model::kLanguages[i].folder) + model::kLanguageFolderSuffix));
        row->setToolTip(why);
        row->setAccessibleDescription(why);
        if (present && firstPresent < 0) firstPresent = static_cast<int>(i);
    }
    const int shown = LanguageMenu()->currentIndex();
    // With no folder at all every row stays as it is; the apply then says what is missing.
    if (firstPresent < 0 || (shown >= 0 && rows->item(shown)->isEnabled())) return;
    reopenInLanguage(firstPresent);
}

void MainWindow::reopenInLanguage(int row) {
    showChoices(opening_.inLanguage(row));
    settled_ = choices();
}

int MainWindow::getFontIndex(const QString& name) { return opening_.typefaces().rows.first(name.toStdString()); }

model::Choices MainWindow::choices() const {
    model::Choices c;
    for (std::size_t i = 0; i < radioPairs_.size(); ++i) c.driving[i] = radioPairs_[i].driving->isChecked();
    c.languageRow = LanguageMenu()->currentIndex();
    c.languageText = LanguageMenu()->currentText().toStdString();
    for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
        model::StyleChoice& style = c.styles[s];
        style.nameRow = nameMenus_[s]->currentIndex();
        style.nameText = nameMenus_[s]->currentText().toStdString();
        if (const QComboBox* size = sizeMenus_[s]) {
            style.sizeRow = size->currentIndex();
            style.sizeText = size->currentText().toStdString();
        }
    }
    return c;
}

void MainWindow::showChoices(const model::Choices& c) {
    for (std::size_t i = 0; i < radioPairs_.size(); ++i) {
        // Selecting one button of a pair clears the other; an exclusive button cannot be
        // cleared directly.
        (c.driving[i] ? radioPairs_[i].driving : radioPairs_[i].partner)->setChecked(true);
    }
    selectRow(LanguageMenu(), c.languageRow);
    // Change-all first: it moves every style menu, and each style's own row then wins.
    selectRow(nameMenus_[model::kChangeAllStyle], c.styles[model::kChangeAllStyle].nameRow);
    for (const std::size_t s : model::kChangeAllOrder) {
        selectRow(nameMenus_[s], c.styles[s].nameRow);
        selectRow(sizeMenus_[s], c.styles[s].sizeRow);
    }
}

void MainWindow::changeAll() {
    const int row = allFontName()->currentIndex();
    for (const std::size_t s : model::kChangeAllOrder) nameMenus_[s]->setCurrentIndex(row);
}

void MainWindow::restoreDefaults() {
    // Only the style menus: change-all keeps its row, the pairs and the language stay.
    const model::Choices c = opening_.withDefaultStyles(choices());
    for (const std::size_t s : model::kChangeAllOrder) {
        nameMenus_[s]->setCurrentIndex(c.styles[s].nameRow);
        selectRow(sizeMenus_[s], c.styles[s].sizeRow);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A patch half done must run to its end; and the user may choose to stay.
    if (!closing_) closeCommand();
    if (closing_)
        event->accept();
    else
        event->ignore();
}

void MainWindow::closeCommand() {
    if (busy_ || closing_) return;
    // Nothing opened, nothing to lose.
    if (opened_ && choices() != settled_) {
        switch (platform_.messages.askThreeWay(dialogtexts::closeWithChanges())) {
        case platform::ThreeWayAnswer::Cancel: return;
        case platform::ThreeWayAnswer::Second: break;
        case platform::ThreeWayAnswer::First:
            // A failed or cancelled apply keeps the window open, with its choices.
            if (!applyCommand()) return;
            break;
        }
    }
    closing_ = true;
    Q_EMIT quitRequested(0);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Only keys the focused control left unused come here: an open list keeps its own Return,
    // which takes the row, and a focused push button presses itself. Not a shortcut: a
    // window-wide one would fire while a list is open too.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        returnTarget()->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centred_) return;
    centred_ = true;
    fitToScreen();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(room.center());
        // Never off the screen: what is too large for it starts at its top left corner.
        frame.moveTopLeft(QPoint(std::max(frame.left(), room.left()), std::max(frame.top(), room.top())));
        move(frame.topLeft());
    }
}

void MainWindow::fitToScreen() {
    QSize view = content_->size();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize frame = frameGeometry().size() - geometry().size();
        const int bar = menuWidget() ? menuWidget()->sizeHint().height() : 0;
        const QSize room = screen->availableGeometry().size() - frame - QSize(0, bar);
        // A bar that scrolls one way takes room the other way.
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
        if (view.height() > room.height()) view.rwidth() += scrollBar;
        if (view.width() > room.width()) view.rheight() += scrollBar;
        view = view.boundedTo(room);
    }
    scroll_->setFixedSize(view);
    // The window follows now, not at the next layout pass, so placing it sees its real size.
    layout()->activate();
}

std::string MainWindow::getLprojName(const std::string& menuText) const { return patcher::getLprojName(menuText); }

std::string MainWindow::replaceFont(const std::string& text, const std::string& stylePattern, int fontIndex,
                                    const std::string& size) const {
    return patcher::replaceFont(text, stylePattern, fontIndex, size, InnerFontName);
}

bool MainWindow::ApplyPatch(const std::filesystem::path& localizableStrings) {
    return patcher::ApplyPatch(localizableStrings, choices(), InnerFontName,
                               patcher::patchServices(platform_, [this] { yieldToEventLoop(); }))
        .ok();
}

void MainWindow::runCommand(const std::function<void(commands::Context&)>& command) {
    // Return held down, or a click that slipped in while a command waits, starts nothing.
    if (busy_) return;
    busy_ = true;
    // Disabling the focused apply button hands the focus on to "閉じる", where the next Return
    // would quit: it comes back afterwards.
    const QPointer<QWidget> focused = focusWidget();
    ApplyButton()->setEnabled(false);
    commands::Context context{platform_, settings, [this] { yieldToEventLoop(); }};
    command(context);
    ApplyButton()->setEnabled(true);
    if (focused) focused->setFocus();
    busy_ = false;
}

QPushButton* MainWindow::returnTarget() const {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    return focused && focused->isEnabled() && focused->isVisible() ? focused : ApplyButton();
}

void MainWindow::markReturnTarget() {
    QPushButton* target = returnTarget();
    for (QPushButton* button : {ApplyButton(), CancelButton(), PushButton1()}) button->setDefault(button == target);
}

void MainWindow::cautionUnreadableSettings() {
    if (cautioned_) return;
    cautioned_ = true;
    if (!settings.isOpen() || !settings.unreadable()) return;
    platform_.messages.show(dialogtexts::unreadableSettings(
        settingsFile_, settingsfile::asideName(platform::replacementTarget(settingsFile_, true))));
}

bool MainWindow::applyCommand() {
    std::optional<commands::ApplyResult> result;
    runCommand([&](commands::Context& context) {
        const model::Choices applied = choices();
        result = commands::apply(context, {applFile, applied, InnerFontName});
        if (result->applied) settled_ = applied;
    });
    if (result && result->alert) platform_.messages.show(*result->alert);
    return result && result->applied;
}

void MainWindow::previewCommand() {
    commands::PreviewResult result;
    runCommand([&](commands::Context& context) {
        result = commands::preview(context, {applFile, choices(), InnerFontName});
    });
    if (result.alert) platform_.messages.show(*result.alert);
    if (!result.preview) return;
    // One preview at a time, of the choices shown when it was asked for.
    delete findChild<PreviewWindow*>(QStringLiteral("previewWindow"), Qt::FindDirectChildrenOnly);
    auto* window = new PreviewWindow(*result.preview, choices(), {InnerFontName, opening_.typefaces().rows.names()},
                                     platform_.fonts, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Modal as the dialogs are, and focused so that Return closes it: nothing else asks for the
    // focus where no window manager runs.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->activateWindow();
}

void MainWindow::restoreCommand() {
    std::optional<platform::Alert> alert;
    runCommand([&](commands::Context& context) {
        const model::Choices afterwards = opening_.asShipped(choices());
        const commands::RestoreResult result =
            commands::restore(context, {applFile, choices(), InnerFontName}, afterwards);
        if (result.complete) showChoices(afterwards);
        if (result.complete && result.saved) settled_ = choices();
        alert = result.alert;
    });
    if (alert) platform_.messages.show(*alert);
}
