#include "settings/MainWindow.h"

#include "patcher/ApplyPatch.h"
#include "patcher/LanguageFolders.h"
#include "patcher/PatchPreview.h"
#include "patcher/RestoreAsShipped.h"
#include "patcher/TextStyles.h"
#include "settings/FontList.h"
#include "settings/PatchTexts.h"
#include "settings/SettingsFile.h"
#include "settings/WindowLayout.h"

#include <QAbstractListModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <system_error>

// The rows of all fifteen name menus: one list, shared, so a typeface is held once however
// many menus show it. Each menu keeps its own selected row.
class FontNameModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(names_.size())) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole) return names_[static_cast<std::size_t>(index.row())];
        return {};
    }
    void append(const QString& name) {
        const int row = static_cast<int>(names_.size());
        beginInsertRows(QModelIndex(), row, row);
        names_.push_back(name);
        endInsertRows();
    }
    const QString& nameAt(int row) const { return names_[static_cast<std::size_t>(row)]; }

private:
    std::vector<QString> names_;
};

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Sizes of the layout are Mac points, one logical pixel each: setPointSize would draw them a
// third larger than the controls. Every widget gets its own complete font, so a bold caption
// is never inherited by what its group box holds.
QFont controlFont(int pixels, bool bold) {
    QFont font(text(layout::kFontFamily));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QRect relativeTo(const layout::Geometry& at, const layout::Geometry& parent) {
    return QRect(at.left - parent.left, at.top - parent.top, at.width, at.height);
}

// Out-of-range rows leave the menu with no row selected rather than relying on the platform.
void selectRow(QComboBox* menu, int row) { menu->setCurrentIndex(row >= 0 && row < menu->count() ? row : -1); }

struct TabEntry {
    QWidget* parent;
    int tabIndex;
    QWidget* widget;
};

}  // namespace

MainWindow::MainWindow(platform::Platform& platform, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      platform_(platform) {
    setObjectName("MainWindow");
    setWindowTitle(text(layout::kWindowTitle));
    build();
    bindMembers();
    applyTabOrder();
    keepTabOnSelectedButtons();

    connect(allFontName, &QComboBox::currentIndexChanged, this, &MainWindow::changeAll);
    connect(PushButton1, &QPushButton::clicked, this, &MainWindow::restoreDefaults);
    connect(CancelButton, &QPushButton::clicked, this, [this] { Q_EMIT quitRequested(0); });
    // LanguageMenu has no handler: the language counts only when the apply command reads it.
    connect(ApplyButton, &QPushButton::clicked, this, &MainWindow::applyCommand);

    // Return and Enter press the apply button wherever the focus is, the close button included;
    // Escape is bound to nothing. A QDialog default button would close the window on Escape, so
    // the button only looks like the default one and the shortcut does the pressing.
    ApplyButton->setDefault(true);
    auto* apply = new QShortcut(this);
    apply->setKeys(
        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)});
    apply->setContext(Qt::WindowShortcut);
    connect(apply, &QShortcut::activated, this, [this] { ApplyButton->click(); });

    // Fixed: the window is exactly its content plus the menu bar above it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

MainWindow::~MainWindow() = default;

void MainWindow::build() {
    content_ = new QWidget(this);
    content_->setObjectName("content");
    content_->setFixedSize(layout::kWindowWidth, layout::kWindowHeight);
    setCentralWidget(content_);

    fontNames_ = new FontNameModel(this);

    QHash<QString, std::pair<QWidget*, layout::Geometry>> groups;
    std::vector<TabEntry> tabs;
    const layout::Geometry window{0, 0, layout::kWindowWidth, layout::kWindowHeight};

    for (const layout::TopControl& c : layout::kTopControls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case layout::Kind::Label: w = new QLabel(text(c.text), content_); break;
        case layout::Kind::GroupBox: {
            auto* box = new QGroupBox(text(c.text), content_);
            groups.insert(text(c.name), {box, c.at});
            w = box;
            break;
        }
        case layout::Kind::Separator: {
            auto* line = new QFrame(content_);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            line->setLineWidth(1);
            w = line;
            break;
        }
        case layout::Kind::PopupMenu: {
            auto* menu = new QComboBox(content_);
            for (const model::Language& row : model::kLanguages) menu->addItem(text(row.menuText));
            w = menu;
            break;
        }
        case layout::Kind::PushButton: {
            auto* button = new QPushButton(text(c.text), content_);
            button->setAutoDefault(false);
            w = button;
            break;
        }
        }
        w->setObjectName(text(c.name));
        w->setGeometry(relativeTo(c.at, window));
        w->setFont(controlFont(c.pixelSize, c.bold));
        if (!c.visible) w->setVisible(false);
        tabs.push_back({content_, c.tabIndex, w});
    }

    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i) {
        const model::RadioPair& pair = model::kRadioPairs[i];
        const auto [box, boxAt] = groups.value(text(pair.group));
        // Parented to its own group box: autoExclusive then makes each pair a group of its own.
        auto make = [&](const layout::RadioButtonSpec& wanted, bool bold, int tab) {
            auto* button = new QRadioButton(text(wanted.text), box);
            button->setObjectName(text(wanted.name));
            button->setGeometry(relativeTo(wanted.at, boxAt));
            button->setFont(controlFont(layout::kTextPixels, bold));
            tabs.push_back({box, tab, button});
            return button;
        };
        QRadioButton* first = make(layout::radioButton(pair.first), false, 0);
        QRadioButton* second = make(layout::radioButton(pair.second), true, 1);
        first->setChecked(true);  // one of each pair is always selected
        radioPairs_[i] = pair.secondDrives ? RadioPairControls{second, first} : RadioPairControls{first, second};
    }

    const auto [fontBox, fontBoxAt] = groups.value(text(layout::kFontGroup));
    auto menuAt = [&](const char* name, const layout::Geometry& at, int tab) {
        auto* menu = new QComboBox(fontBox);
        menu->setObjectName(text(name));
        menu->setGeometry(relativeTo(at, fontBoxAt));
        menu->setFont(controlFont(layout::kTextPixels, false));
        tabs.push_back({fontBox, tab, menu});
        return menu;
    };
    for (std::size_t i = 0; i < model::kStyles.size(); ++i) {
        const model::TextStyle& s = model::kStyles[i];
        const layout::StyleControls& at = layout::kStyleControls[i];
        auto* label = new QLabel(text(at.labelText), fontBox);
        label->setObjectName(text(at.labelName));
        label->setGeometry(relativeTo(at.label, fontBoxAt));
        label->setFont(controlFont(layout::kTextPixels, false));
        tabs.push_back({fontBox, at.labelTab, label});
        if (!s.isChangeAll()) {
            sizeMenus_[i] = menuAt(s.sizeMenu, at.size, at.sizeTab);
            for (const char* row : s.sizeRows()) sizeMenus_[i]->addItem(text(row));
        }
        QComboBox* names = menuAt(s.nameMenu, at.name, at.nameTab);
        // Measuring thousands of rows for a size hint is wasted on a control of fixed size.
        names->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // With a placeholder a menu that gets its first row stays without a selection (and
        // fires no change) instead of selecting row 0 by itself: only the opening selects.
        names->setPlaceholderText(QStringLiteral(" "));
        names->setModel(fontNames_);
        nameMenus_[i] = names;
    }
    auto* restore = new QPushButton(text(layout::kRestoreButtonText), fontBox);
    restore->setObjectName(text(layout::kRestoreButtonName));
    restore->setGeometry(relativeTo(layout::kRestoreButtonAt, fontBoxAt));
    restore->setFont(controlFont(layout::kTextPixels, false));
    restore->setAutoDefault(false);
    tabs.push_back({fontBox, layout::kRestoreButtonTab, restore});

    // Tab order: the window's controls by tab index, each container's own controls (again by
    // tab index) right after the container. Equal indexes keep the order of the tables.
    // Two levels only: the window and the group boxes in it.
    std::vector<QWidget*> chain;
    auto childrenOf = [&](QWidget* parent) {
        std::vector<TabEntry> kids;
        for (const TabEntry& t : tabs)
            if (t.parent == parent) kids.push_back(t);
        std::stable_sort(kids.begin(), kids.end(),
                         [](const TabEntry& a, const TabEntry& b) { return a.tabIndex < b.tabIndex; });
        return kids;
    };
    for (const TabEntry& top : childrenOf(content_)) {
        chain.push_back(top.widget);
        for (const TabEntry& inner : childrenOf(top.widget)) chain.push_back(inner.widget);
    }
    tabChain_ = std::move(chain);
}

void MainWindow::applyTabOrder() {
    QWidget* previous = nullptr;
    for (QWidget* w : tabChain_) {
        if (!(w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QRadioButton*>(w)) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

#define VELARION_BIND(member)                                                                        \
    member = content_->findChild<std::remove_pointer_t<decltype(member)>*>(QStringLiteral(#member)); \
    if (!member) std::abort()

void MainWindow::bindMembers() {
    VELARION_BIND(StaticText9);
    VELARION_BIND(StaticText10);
    VELARION_BIND(StaticText3);
    VELARION_BIND(GroupBox6);
    VELARION_BIND(GroupBox5);
    VELARION_BIND(GroupBox7);
    VELARION_BIND(GroupBox3);
    VELARION_BIND(GroupBox8);
    VELARION_BIND(GroupBox9);
    VELARION_BIND(macItunesBtnGrp);
    VELARION_BIND(pingBtnGrp);
    VELARION_BIND(GroupBox4);
    VELARION_BIND(fontGroupBox);
    VELARION_BIND(GroupBox2);
    VELARION_BIND(Separator1);
    VELARION_BIND(LanguageMenu);
    VELARION_BIND(ApplyButton);
    VELARION_BIND(CancelButton);
    VELARION_BIND(PushButton1);

    VELARION_BIND(Latin1Tag);
    VELARION_BIND(ShiftJisTag);
    VELARION_BIND(itsDefaultButton);
    VELARION_BIND(itsbutton);
    VELARION_BIND(chgGnrDefaultButton);
    VELARION_BIND(chgGnrbutton);
    VELARION_BIND(itsLinkOn);
    VELARION_BIND(itsLinkOff);
    VELARION_BIND(genreOn);
    VELARION_BIND(genreOff);
    VELARION_BIND(backupOn);
    VELARION_BIND(backupOff);
    VELARION_BIND(playAtRipOff);
    VELARION_BIND(playAtRipOn);
    VELARION_BIND(addTrackNoOn);
    VELARION_BIND(addTrackNoOff);
    VELARION_BIND(newButtonTypeOn);
    VELARION_BIND(newButtonTypeOff);
    VELARION_BIND(pingBtnOn);
    VELARION_BIND(pingBtnOff);

    VELARION_BIND(StaticText12);
    VELARION_BIND(StaticText1);
    VELARION_BIND(StaticText2);
    VELARION_BIND(StaticText17);
    VELARION_BIND(StaticText21);
    VELARION_BIND(StaticText4);
    VELARION_BIND(StaticText11);
    VELARION_BIND(StaticText13);
    VELARION_BIND(StaticText5);
    VELARION_BIND(StaticText6);
    VELARION_BIND(StaticText14);
    VELARION_BIND(StaticText7);
    VELARION_BIND(StaticText8);
    VELARION_BIND(StaticText16);
    VELARION_BIND(StaticText15);

    VELARION_BIND(allFontName);
    VELARION_BIND(SmallFontSize);
    VELARION_BIND(SmallFontName);
    VELARION_BIND(LargeFontSize);
    VELARION_BIND(LargeFontName);
    VELARION_BIND(SmallBoldFontSize);
    VELARION_BIND(SmallBoldFontName);
    VELARION_BIND(LargeBoldFontSize);
    VELARION_BIND(LargeBoldFontName);
    VELARION_BIND(lcdFontSize);
    VELARION_BIND(lcdFontName);
    VELARION_BIND(lcdFontLSize);
    VELARION_BIND(lcdFontLName);
    VELARION_BIND(lcdFontBSize);
    VELARION_BIND(lcdFontBName);
    VELARION_BIND(visualFontSize);
    VELARION_BIND(visualFontName);
    VELARION_BIND(albumFontSize);
    VELARION_BIND(albumFontName);
    VELARION_BIND(albumFontLSize);
    VELARION_BIND(albumFontLName);
    VELARION_BIND(coverWinFontSize);
    VELARION_BIND(coverWinFontName);
    VELARION_BIND(coverFullFontSize);
    VELARION_BIND(coverFullFontName);
    VELARION_BIND(artistFontSize);
    VELARION_BIND(artistFontName);
    VELARION_BIND(artistFontLSize);
    VELARION_BIND(artistFontLName);
}

#undef VELARION_BIND

void MainWindow::yieldToEventLoop() {
    // Keeps the window painted; user input waits until the opening is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::Open() {
    if (opened_) return;
    opened_ = true;

    // The designed height, whatever the window was built with; the hidden group stays below it.
    const QRect apply = ApplyButton->geometry();
    content_->setFixedHeight(apply.top() + apply.height() + 20);

    std::filesystem::path preferences;
    if (platform_.folders) preferences = platform_.folders->preferences();
    const std::filesystem::path settings = preferences / model::kSettingsFileName;
    prefs = std::make_unique<plist>(settings, *platform_.plistConverter, *platform_.messages);
    std::error_code ec;
    prefsUnreadable_ = prefs->error && std::filesystem::exists(settings, ec);
    plistDict& root = *prefs->root;

    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i) {
        const model::RadioPair& pair = model::kRadioPairs[i];
        // Selecting one button of a pair clears the other; an exclusive button cannot be
        // cleared directly.
        if (root.GetBoolean(pair.key, pair.defaultValue))
            radioPairs_[i].driving->setChecked(true);
        else
            radioPairs_[i].partner->setChecked(true);
    }

    std::vector<QString> fullNames;
    if (platform_.fonts) {
        for (platform::FontFace& face : fontlist::typefacesInMenuOrder(platform_.fonts->installedFaces())) {
            fullNames.push_back(QString::fromStdString(face.fullName));
            InnerFontName.push_back(std::move(face.postScriptName));
            yieldToEventLoop();
        }
    }

    // The stored names are read once per style rather than once per row: nothing changes them
    // in between, and the document gains each entry in the same order. With no typefaces they
    // are not read at all, so the document gains no "name" entries.
    if (!fullNames.empty()) {
        for (const QString& name : fullNames) fontNames_->append(name);
        findDefaultFaces();
        plistDict& fonts = root.child(model::kFontSettingsKey);
        auto storedName = [&](std::size_t s) {
            const model::TextStyle& style = model::kStyles[s];
            const QString fallback = defaultFaces_[static_cast<std::size_t>(style.defaultFace)];
            return QString::fromStdString(fonts.child(style.key).GetString(model::kNameKey, fallback.toStdString()));
        };
        const QString storedAll = storedName(model::kChangeAllStyle);
        for (std::size_t i = 0; i < fullNames.size(); ++i) {
            // Runs change-all, which moves the fourteen style menus to the same row.
            if (fontlist::sameFontName(storedAll, fullNames[i])) allFontName->setCurrentIndex(static_cast<int>(i));
            yieldToEventLoop();
        }

        std::array<QString, model::kStyles.size()> stored;
        for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
            if (s != model::kChangeAllStyle) stored[s] = storedName(s);
        }
        // The last matching row wins, as for allFontName above.
        for (std::size_t i = 0; i < fullNames.size(); ++i) {
            for (std::size_t s = 0; s < stored.size(); ++s) {
                if (s != model::kChangeAllStyle && fontlist::sameFontName(stored[s], fullNames[i]))
                    nameMenus_[s]->setCurrentIndex(static_cast<int>(i));
            }
            yieldToEventLoop();
        }
    }

    selectRow(LanguageMenu, root.GetInteger(model::kLanguageKey, 0));
    for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
        const model::TextStyle& style = model::kStyles[s];
        if (style.isChangeAll()) continue;
        selectRow(
            sizeMenus_[s],
            root.child(model::kFontSettingsKey).child(style.key).GetInteger(model::kSizeKey, style.defaultSizeRow));
    }
}

void MainWindow::findDefaultFaces() {
    for (std::size_t d = 0; d < model::kDefaultFaces.size(); ++d) {
        const model::DefaultFaceSpec& face = model::kDefaultFaces[d];
        QString name = text(face.name);
        if (getFontIndex(name) < 0 && platform_.fonts) {
            // Linux has none of the Mac's faces: the one the system draws in their place
            // stands for them, so a first run and restore-defaults select something.
            if (auto stand = platform_.fonts->substitute(face.name, face.bold)) {
                const QString standName = QString::fromStdString(stand->fullName);
                if (getFontIndex(standName) >= 0) name = standName;
            }
        }
        defaultFaces_[d] = name;
    }
}

int MainWindow::getFontIndex(const QString& name) {
    // Every name menu has the same rows; SmallFontName stands for all of them.
    return fontlist::firstRowNamed(
        SmallFontName->count(), [this](int i) { return SmallFontName->itemText(i); }, name);
}

model::Choices MainWindow::choices() const {
    model::Choices c;
    for (std::size_t i = 0; i < radioPairs_.size(); ++i) c.driving[i] = radioPairs_[i].driving->isChecked();
    c.languageRow = LanguageMenu->currentIndex();
    c.languageText = LanguageMenu->currentText().toStdString();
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

void MainWindow::changeAll() {
    const int row = allFontName->currentIndex();
    for (std::size_t s = 0; s < nameMenus_.size(); ++s) {
        if (s != model::kChangeAllStyle) nameMenus_[s]->setCurrentIndex(row);
    }
}

void MainWindow::restoreDefaults() {
    // The first row of a default name, even where the opening chose a later duplicate; -1 (not
    // installed, and no stand-in) leaves the menus without a selection.
    if (defaultFaces_[0].isEmpty()) findDefaultFaces();
    for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
        const model::TextStyle& style = model::kStyles[s];
        if (style.isChangeAll()) continue;
        nameMenus_[s]->setCurrentIndex(getFontIndex(defaultFaces_[static_cast<std::size_t>(style.defaultFace)]));
        selectRow(sizeMenus_[s], style.defaultSizeRow);
    }
}

void MainWindow::keepTabOnSelectedButtons() {
    // Tab visits a pair at its selected button only, as the Mac does; arrows and clicks still
    // reach the other one.
    for (const RadioPairControls& pair : radioPairs_) {
        for (QRadioButton* button : {pair.driving, pair.partner}) {
            auto follow = [button](bool checked) {
                button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
            };
            follow(button->isChecked());
            connect(button, &QRadioButton::toggled, button, follow);
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A patch half done must run to its end.
    if (applying_) {
        event->ignore();
        return;
    }
    Q_EMIT quitRequested(0);
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

std::string MainWindow::getLprojName(const std::string& menuText) const { return patcher::getLprojName(menuText); }

std::string MainWindow::replaceFont(const std::string& text, const std::string& stylePattern, int fontIndex,
                                    const std::string& size) const {
    return patcher::replaceFont(text, stylePattern, fontIndex, size, InnerFontName);
}

std::optional<patcher::PatchServices> MainWindow::patchServices() {
    if (!platform_.preferences || !platform_.scripts || !platform_.launcher || !platform_.plistConverter ||
        !platform_.folders)
        return std::nullopt;
    return patcher::PatchServices{*platform_.preferences,
                                  *platform_.scripts,
                                  *platform_.launcher,
                                  *platform_.plistConverter,
                                  platform_.folders->home(),
                                  platform_.folders->resources() / "genre.txt",
                                  ::getuid(),
                                  [this] { yieldToEventLoop(); }};
}

bool MainWindow::ApplyPatch(const std::filesystem::path& localizableStrings) {
    const std::optional<patcher::PatchServices> services = patchServices();
    if (!services) return false;
    return patcher::ApplyPatch(localizableStrings, choices(), InnerFontName, *services);
}

std::filesystem::path MainWindow::chosenLocalizableStrings() const {
    return *applFile / "Contents" / "Resources" / (getLprojName(LanguageMenu->currentText().toStdString()) + ".lproj") /
           "Localizable.strings";
}

namespace {

const char* const kPatchedMessage = "iTunes のパッチあてが終了しました。";
const char* const kFailedMessage = "iTunes 言語リソースのパッチあてに失敗しました。";
const char* const kPasswordExplanation = "パッチをあてるには管理者パスワードの入力が必要です。";
const char* const kNotFoundExplanation = "iTunes あるいは 言語リソースが見つかりません。";
const char* const kUnknownMessage = "不明なエラーです。";
const char* const kQuitITunesExplanation = "iTunes が実行中の場合は終了させてから作業してください。";
const char* const kNotSavedExplanation =
    "ただし、設定ファイルを保存できなかったため、次回の起動時には以前の設定が表示されます。";

}  // namespace

void MainWindow::applyCommand() {
    // Return held down, or a click that slipped in while the patch waits, starts nothing.
    if (applying_ || !platform_.messages) return;
    applying_ = true;
    ApplyButton->setEnabled(false);

    platform::Alert alert;
    alert.button = "OK";
    if (!applFile || !prefs) {
        alert = {platform::AlertIcon::Caution, kUnknownMessage, kQuitITunesExplanation, "OK"};
    } else {
        const std::filesystem::path strings = chosenLocalizableStrings();
        std::error_code ec;
        const model::Choices now = choices();
        if (!std::filesystem::exists(strings, ec)) {
            alert = {platform::AlertIcon::Stop, kFailedMessage, kNotFoundExplanation, "OK"};
        } else if (!ApplyPatch(strings)) {
            alert = {platform::AlertIcon::Stop, kFailedMessage, kPasswordExplanation, "OK"};
        } else {
            alert = {platform::AlertIcon::Note, kPatchedMessage, "", "OK"};
            if (!saveSettings(now)) alert = {platform::AlertIcon::Caution, kPatchedMessage, kNotSavedExplanation, "OK"};
        }
    }
    ApplyButton->setEnabled(true);
    applying_ = false;
    platform_.messages->show(alert);
}

bool MainWindow::saveSettings(const model::Choices& choices) {
    const bool saved =
        settingsfile::saveChoices(prefs, prefsUnreadable_, choices, [this](const std::filesystem::path& file) {
            return std::make_unique<plist>(file, *platform_.plistConverter, *platform_.messages);
        });
    if (saved) prefsUnreadable_ = false;
    return saved;
}

void MainWindow::previewCommand() {
    if (applying_ || !platform_.messages) return;
    if (!applFile || !platform_.preferences || !platform_.plistConverter || !platform_.folders) {
        platform_.messages->show({platform::AlertIcon::Caution, kUnknownMessage, kQuitITunesExplanation, "OK"});
        return;
    }
    const std::filesystem::path strings = chosenLocalizableStrings();
    std::error_code ec;
    if (!std::filesystem::exists(strings, ec)) {
        platform_.messages->show(patchtexts::previewNotFoundAlert());
        return;
    }
    // Copies are converted outside the bundle: the preview writes nothing of iTunes'.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path(ec);
    const patcher::PreviewServices services{*platform_.preferences, *platform_.plistConverter,
                                            platform_.folders->resources() / "genre.txt", scratch};
    platform_.messages->show(
        patchtexts::previewAlert(patcher::PreviewPatch(strings, choices(), InnerFontName, services)));
}

void MainWindow::restoreCommand() {
    if (applying_ || !platform_.messages) return;
    const std::optional<patcher::PatchServices> services = patchServices();
    if (!applFile || !prefs || !services) {
        platform_.messages->show({platform::AlertIcon::Caution, kUnknownMessage, kQuitITunesExplanation, "OK"});
        return;
    }
    const std::filesystem::path strings = chosenLocalizableStrings();
    std::error_code ec;
    if (!std::filesystem::exists(strings, ec)) {
        platform_.messages->show(patchtexts::restoreNotFoundAlert());
        return;
    }
    if (!platform_.messages->ask(patchtexts::restoreQuestion())) return;

    applying_ = true;
    ApplyButton->setEnabled(false);
    const patcher::RestoreReport report = patcher::RestoreAsShipped(strings, *services);
    platform::Alert alert = patchtexts::restoreAlert(report);
    if (report.complete()) {
        showDefaults();
        if (!saveSettings(choices())) {
            alert.icon = platform::AlertIcon::Caution;
            alert.explanation += "\n" + std::string(kNotSavedExplanation);
        }
    }
    ApplyButton->setEnabled(true);
    applying_ = false;
    platform_.messages->show(alert);
}

void MainWindow::showDefaults() {
    // The language stays: it names the folder that was just put back.
    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i) {
        if (model::kRadioPairs[i].defaultValue)
            radioPairs_[i].driving->setChecked(true);
        else
            radioPairs_[i].partner->setChecked(true);
    }
    restoreDefaults();
}
