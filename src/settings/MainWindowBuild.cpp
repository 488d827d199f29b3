// The settings window's widgets, made from the layout tables: the window's own controls, the
// radio pairs, the text styles' labels and menus, and the tab chain through all of them.
#include "core/StyleTexts.h"
#include "model/ControlTexts.h"
#include "platform/qtcore/QtText.h"
#include "settings/FaceNameMenu.h"
#include "settings/FontNameModel.h"
#include "settings/LazyListMenu.h"
#include "settings/MainWindow.h"
#include "settings/WindowLayout.h"
#include "settings/WindowTexts.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

struct MainWindow::TabEntry {
    QWidget* parent;
    int tabIndex;
    QWidget* widget;
};

namespace {

// Sizes of the layout are Mac points, one logical pixel each: setPointSize would draw them a
// third larger than the controls. Every widget gets its own complete font, so a bold caption
// is never inherited by what its group box holds.
QFont controlFont(int pixels, bool bold) {
    QFont font(platform::qtText(layout::kFontFamily));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QRect relativeTo(const layout::Geometry& at, const layout::Geometry& parent) {
    return QRect(at.left - parent.left, at.top - parent.top, at.width, at.height);
}

// A group box of the layout and where it sits, for the controls placed inside it.
struct Group {
    QWidget* box = nullptr;
    layout::Geometry at{};
};

Group groupNamed(QWidget* content, const char* name) {
    for (const layout::TopControl& c : layout::kTopControls) {
        if (std::string_view(c.name) == name) return {content->findChild<QWidget*>(platform::qtText(name)), c.at};
    }
    std::abort();  // the tables name only groups they hold (tested)
}

QWidget* makeTopControl(const layout::TopControl& c, QWidget* parent) {
    switch (c.kind) {
    case layout::Kind::Label: return new QLabel(platform::qtText(model::controlText(c.name)), parent);
    case layout::Kind::GroupBox: return new QGroupBox(platform::qtText(model::controlText(c.name)), parent);
    case layout::Kind::Separator: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setLineWidth(1);
        return line;
    }
    case layout::Kind::PopupMenu: {
        auto* menu = new LazyListMenu(parent);
        for (const model::Language& row : model::kLanguages) menu->addItem(platform::qtText(row.menuText));
        return menu;
    }
    case layout::Kind::PushButton: {
        auto* button = new QPushButton(platform::qtText(model::controlText(c.name)), parent);
        button->setAutoDefault(false);
        return button;
    }
    }
    std::abort();
}

// The names of the members VELARION_MAINWINDOW_CONTROLS declares.
#define VELARION_CONTROL_NAME(Type, name) std::string_view(#name),
constexpr auto kMemberNames = std::to_array<std::string_view>({VELARION_MAINWINDOW_CONTROLS(VELARION_CONTROL_NAME)});
#undef VELARION_CONTROL_NAME

constexpr bool hasMember(std::string_view name) {
    std::size_t times = 0;
    for (const std::string_view member : kMemberNames) times += member == name ? 1 : 0;
    return times == 1;
}

// The tables make exactly the controls the window has members for: a row added to a table asks
// for the members of its controls in VELARION_MAINWINDOW_CONTROLS.
static_assert(
    [] {
        std::size_t made = 0;
        auto make = [&made](std::string_view name) {
            ++made;
            return hasMember(name);
        };
        for (const layout::TopControl& c : layout::kTopControls)
            if (!make(c.name)) return false;
        for (const model::RadioPair& p : model::kRadioPairs)
            if (!make(p.first) || !make(p.second)) return false;
        for (const model::TextStyle& s : model::kStyles) {
            if (!make(s.labelName) || !make(s.nameMenu)) return false;
            if (s.sizeMenu && !make(s.sizeMenu)) return false;
        }
        return make(layout::kRestoreButtonName) && made == kMemberNames.size();
    }(),
    "VELARION_MAINWINDOW_CONTROLS (MainWindow.h) names every control the tables make, once, and no other");

template <class Widget>
Widget* findControl(QWidget* content, const char* name) {
    auto* found = content->findChild<Widget*>(platform::qtText(name));
    if (!found) std::abort();  // every control of the list is made by the tables (tested)
    return found;
}

}  // namespace

void MainWindow::build() {
    installMenuAccessibility();
    content_ = new QWidget(this);
    content_->setObjectName("content");
    content_->setFixedSize(layout::kWindowWidth, layout::kWindowHeight);
    // Scrolls only where the screen is smaller than the form (fitToScreen); elsewhere it is
    // exactly the form's size and shows no bars.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("scroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    // No stop of its own in the tab order: Tab goes from control to control as laid out, and
    // the area scrolls to the one that takes the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(content_);
    scroll_->setFixedSize(content_->size());
    setCentralWidget(scroll_);
    fontNames_ = new FontNameModel(this);
    rowFaces_ = std::make_unique<RowFaces>(platform_.fonts, InnerFontName);

    std::vector<TabEntry> tabs;
    buildTopControls(tabs);
    buildRadioPairs(tabs);
    buildStyleMenus(tabs);
    buildRestoreButton(tabs);
    buildTabChain(tabs);
}

void MainWindow::buildTopControls(std::vector<TabEntry>& tabs) {
    const layout::Geometry window{0, 0, layout::kWindowWidth, layout::kWindowHeight};
    for (const layout::TopControl& c : layout::kTopControls) {
        QWidget* w = makeTopControl(c, content_);
        w->setObjectName(platform::qtText(c.name));
        w->setGeometry(relativeTo(c.at, window));
        w->setFont(controlFont(c.pixelSize, c.bold));
        if (!c.visible) w->setVisible(false);
        tabs.push_back({content_, c.tabIndex, w});
    }
    // The language menu is named by the label before it.
    auto* language = content_->findChild<QComboBox*>(QStringLiteral("LanguageMenu"));
    auto* languageLabel = content_->findChild<QLabel*>(QStringLiteral("StaticText3"));
    if (language && languageLabel) {
        language->setAccessibleName(languageLabel->text());
        languageLabel->setBuddy(language);
    }
}

void MainWindow::buildRadioPairs(std::vector<TabEntry>& tabs) {
    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i) {
        const model::RadioPair& pair = model::kRadioPairs[i];
        const Group group = groupNamed(content_, pair.group);
        // Parented to its own group box: autoExclusive then makes each pair a group of its own.
        auto make = [&](const char* name, const char* says, bool bold, int tab) {
            auto* button = new QRadioButton(platform::qtText(says), group.box);
            button->setObjectName(platform::qtText(name));
            button->setGeometry(relativeTo(layout::radioButtonAt(name), group.at));
            button->setFont(controlFont(layout::kTextPixels, bold));
            tabs.push_back({group.box, tab, button});
            return button;
        };
        QRadioButton* first = make(pair.first, pair.firstText, false, 0);
        QRadioButton* second = make(pair.second, pair.secondText, true, 1);
        first->setChecked(true);  // one of each pair is always selected
        radioPairs_[i] = pair.secondDrives ? RadioPairControls{second, first} : RadioPairControls{first, second};
    }
}

void MainWindow::buildStyleMenus(std::vector<TabEntry>& tabs) {
    const Group fonts = groupNamed(content_, layout::kFontGroup);
    auto place = [&](QWidget* w, const char* name, const layout::Geometry& at, int tab) {
        w->setObjectName(platform::qtText(name));
        w->setGeometry(relativeTo(at, fonts.at));
        w->setFont(controlFont(layout::kTextPixels, false));
        tabs.push_back({fonts.box, tab, w});
    };
    for (std::size_t i = 0; i < model::kStyles.size(); ++i) {
        const model::TextStyle& s = model::kStyles[i];
        const layout::StylePlace& at = layout::kStylePlaces[i];
        auto* label = new QLabel(platform::qtText(s.label), fonts.box);
        label->setToolTip(platform::qtText(dialogtexts::styleToolTip(s.key)));
        place(label, s.labelName, at.label, at.labelTab);
        if (!s.isChangeAll()) {
            sizeMenus_[i] = new LazyListMenu(fonts.box);
            place(sizeMenus_[i], s.sizeMenu, at.size, at.sizeTab);
            for (const char* row : s.sizeRows()) sizeMenus_[i]->addItem(platform::qtText(row));
        }
        auto* names = new FaceNameMenu(*rowFaces_, fonts.box);
        place(names, s.nameMenu, at.name, at.nameTab);
        // A screen reader names each menu by the label it stands under, not by its value alone.
        names->setAccessibleName(platform::qtText(dialogtexts::nameMenuName(s.label)));
        if (sizeMenus_[i]) sizeMenus_[i]->setAccessibleName(platform::qtText(dialogtexts::sizeMenuName(s.label)));
        label->setBuddy(names);
        // With a placeholder a menu that gets its first row stays without a selection (and
        // fires no change) instead of selecting row 0 by itself: only the opening selects.
        names->setPlaceholderText(QStringLiteral(" "));
        names->setModel(fontNames_);
        nameMenus_[i] = names;
    }
}

void MainWindow::buildRestoreButton(std::vector<TabEntry>& tabs) {
    const Group fonts = groupNamed(content_, layout::kFontGroup);
    auto* restore = new QPushButton(platform::qtText(model::controlText(layout::kRestoreButtonName)), fonts.box);
    restore->setObjectName(platform::qtText(layout::kRestoreButtonName));
    restore->setGeometry(relativeTo(layout::kRestoreButtonAt, fonts.at));
    restore->setFont(controlFont(layout::kTextPixels, false));
    restore->setAutoDefault(false);
    tabs.push_back({fonts.box, layout::kRestoreButtonTab, restore});
}

void MainWindow::buildTabChain(const std::vector<TabEntry>& tabs) {
    // The window's controls by tab index, each container's own controls (again by tab index)
    // right after the container. Equal indexes keep the order of the tables. Two levels only:
    // the window and the group boxes in it.
    auto childrenOf = [&](QWidget* parent) {
        std::vector<TabEntry> kids;
        for (const TabEntry& t : tabs)
            if (t.parent == parent) kids.push_back(t);
        std::stable_sort(kids.begin(), kids.end(),
                         [](const TabEntry& a, const TabEntry& b) { return a.tabIndex < b.tabIndex; });
        return kids;
    };
    tabChain_.clear();
    for (const TabEntry& top : childrenOf(content_)) {
        tabChain_.push_back(top.widget);
        for (const TabEntry& inner : childrenOf(top.widget)) tabChain_.push_back(inner.widget);
    }
}

void MainWindow::bindMembers() {
    // Each member gets the control of its own name, which the tables must have made.
#define VELARION_BIND_CONTROL(Type, name) controls_.name = findControl<Type>(content_, #name);
    VELARION_MAINWINDOW_CONTROLS(VELARION_BIND_CONTROL)
#undef VELARION_BIND_CONTROL
}

void MainWindow::applyTabOrder() {
    QWidget* previous = nullptr;
    for (QWidget* w : tabChain_) {
        if (!(w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QRadioButton*>(w)) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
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
