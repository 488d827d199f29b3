// Where the settings window's controls sit: every control with its place, tab index and font.
// What the controls say and mean (texts, keys, defaults, rows) is the settings model's; the
// checks below tie every place to a control of the model and back.
#pragma once

#include "model/ControlTexts.h"
#include "model/SettingsModel.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace layout {

// Window coordinates of the content area (below the menu bar), in logical pixels.
struct Geometry {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int kWindowWidth = 972;
inline constexpr int kWindowHeight = 657;
inline constexpr int kTextPixels = 12;
inline constexpr int kBottomButtonPixels = 13;  // ApplyButton and CancelButton
inline constexpr const char* kFontFamily = "MS UI Gothic";

enum class Kind { Label, GroupBox, Separator, PopupMenu, PushButton };

// A control whose parent is the window itself.
struct TopControl {
    const char* name;
    Kind kind;
    Geometry at;
    int tabIndex;
    bool bold;
    bool visible;
    int pixelSize;

    constexpr bool saysSomething() const { return kind != Kind::Separator && kind != Kind::PopupMenu; }
};

inline constexpr auto kTopControls = std::to_array<TopControl>({
    {"StaticText9", Kind::Label, {11, 9, 100, 20}, 0, true, true, kTextPixels},
    {"GroupBox6", Kind::GroupBox, {20, 30, 303, 63}, 1, true, true, kTextPixels},
    {"GroupBox5", Kind::GroupBox, {335, 30, 303, 63}, 2, true, true, kTextPixels},
    {"GroupBox7", Kind::GroupBox, {20, 99, 303, 63}, 3, true, true, kTextPixels},
    {"GroupBox3", Kind::GroupBox, {335, 99, 303, 63}, 4, true, true, kTextPixels},
    {"GroupBox8", Kind::GroupBox, {20, 169, 303, 63}, 5, true, true, kTextPixels},
    {"GroupBox9", Kind::GroupBox, {335, 169, 303, 63}, 6, true, true, kTextPixels},
    {"macItunesBtnGrp", Kind::GroupBox, {649, 30, 303, 63}, 7, true, true, kTextPixels},
    {"pingBtnGrp", Kind::GroupBox, {650, 99, 303, 63}, 16, true, true, kTextPixels},
    {"Separator1", Kind::Separator, {11, 244, 950, 1}, 15, false, true, kTextPixels},
    {"StaticText10", Kind::Label, {12, 256, 137, 20}, 7, true, true, kTextPixels},
    {"StaticText3", Kind::Label, {176, 256, 148, 20}, 8, false, true, kTextPixels},
    {"LanguageMenu", Kind::PopupMenu, {336, 256, 184, 22}, 9, false, true, kTextPixels},
    {"GroupBox4", Kind::GroupBox, {21, 281, 358, 63}, 10, true, true, kTextPixels},
    {"fontGroupBox", Kind::GroupBox, {21, 350, 932, 255}, 12, true, true, kTextPixels},
    {"ApplyButton", Kind::PushButton, {845, 617, 108, 20}, 13, false, true, kBottomButtonPixels},
    {"CancelButton", Kind::PushButton, {725, 617, 108, 20}, 14, false, true, kBottomButtonPixels},
    // Lies below the window's bottom edge and stays hidden; it is still loaded and saved.
    {"GroupBox2", Kind::GroupBox, {176, 768, 358, 71}, 1, true, false, kTextPixels},
});

// Every control that shows a text has one in the model.
static_assert(
    [] {
        for (const TopControl& c : kTopControls)
            if (c.saysSomething() != (model::controlText(c.name) != nullptr)) return false;
        return true;
    }(),
    "what each control of the window says is in model/ControlTexts.h");

// Every radio pair's group box is a control of the window.
static_assert(
    [] {
        for (const model::RadioPair& p : model::kRadioPairs) {
            bool placed = false;
            for (const TopControl& c : kTopControls)
                placed = placed || (c.kind == Kind::GroupBox && p.group == std::string_view(c.name));
            if (!placed) return false;
        }
        return true;
    }(),
    "every radio pair's group box has its place in kTopControls");

struct RadioButtonPlace {
    const char* name;
    Geometry at;  // window coordinates
};

// Every radio button, looked up by name; which pair each belongs to and what it says is the
// settings model's.
inline constexpr auto kRadioButtons = std::to_array<RadioButtonPlace>({
    {"Latin1Tag", {186, 790, 339, 20}},
    {"ShiftJisTag", {186, 811, 339, 20}},
    {"itsDefaultButton", {345, 118, 284, 20}},
    {"itsbutton", {345, 137, 284, 20}},
    {"chgGnrDefaultButton", {31, 299, 293, 20}},
    {"chgGnrbutton", {31, 318, 339, 20}},
    {"itsLinkOn", {30, 49, 284, 20}},
    {"itsLinkOff", {30, 68, 284, 20}},
    {"genreOn", {345, 49, 284, 20}},
    {"genreOff", {345, 68, 284, 20}},
    {"backupOn", {30, 118, 284, 20}},
    {"backupOff", {30, 137, 284, 20}},
    {"playAtRipOff", {30, 187, 284, 20}},
    {"playAtRipOn", {30, 206, 284, 20}},
    {"addTrackNoOn", {345, 187, 284, 20}},
    {"addTrackNoOff", {345, 206, 284, 20}},
    {"newButtonTypeOn", {659, 49, 284, 20}},
    {"newButtonTypeOff", {659, 68, 284, 20}},
    {"pingBtnOn", {660, 118, 284, 20}},
    {"pingBtnOff", {660, 137, 284, 20}},
});

constexpr const Geometry& radioButtonAt(std::string_view name) {
    std::size_t i = 0;
    while (i + 1 < kRadioButtons.size() && name != kRadioButtons[i].name) ++i;
    return kRadioButtons[i].at;
}

// Every button of every pair has its place, and every place is a button of a pair.
static_assert(
    [] {
        std::size_t placed = 0;
        for (const model::RadioPair& p : model::kRadioPairs) {
            for (const std::string_view button : {p.first, p.second}) {
                for (const RadioButtonPlace& b : kRadioButtons) placed += button == b.name ? 1 : 0;
            }
        }
        return placed == kRadioButtons.size() && placed == 2 * model::kRadioPairs.size();
    }(),
    "kRadioButtons places every button of model::kRadioPairs once, and no other");

// Where a text style's label and menus sit inside fontGroupBox (window coordinates), row for row
// with the settings model's styles.
struct StylePlace {
    const char* key;
    Geometry label;
    Geometry size;  // empty for "allFont"
    Geometry name;
    int labelTab;
    int sizeTab;
    int nameTab;
};

namespace detail {
constexpr int kMenuHeight = 18;
constexpr int kSizeWidth = 65;
constexpr int kNameWidth = 217;
constexpr int kNameOffset = 76;
// A label 19 points above a size menu, with the name menu 76 points right of the size menu.
constexpr StylePlace style(const char* key, int left, int labelTop, int labelWidth, int menuTop, int labelTab,
                           int sizeTab, int nameTab) {
    return StylePlace{key,
                      {left, labelTop, labelWidth, kMenuHeight},
                      {left, menuTop, kSizeWidth, kMenuHeight},
                      {left + kNameOffset, menuTop, kNameWidth, kMenuHeight},
                      labelTab,
                      sizeTab,
                      nameTab};
}
}  // namespace detail

inline constexpr auto kStylePlaces = std::to_array<StylePlace>({
    detail::style("SmallFont", 31, 394, 162, 413, 2, 3, 4),
    detail::style("LargeFont", 31, 435, 170, 454, 5, 6, 7),
    detail::style("SmallBoldFont", 31, 477, 210, 496, 44, 43, 42),
    detail::style("LargeBoldFont", 31, 518, 229, 537, 41, 40, 39),
    detail::style("lcdFont", 643, 475, 217, 494, 8, 9, 10),
    detail::style("lcdFontL", 643, 516, 217, 535, 11, 12, 13),
    detail::style("lcdFontB", 643, 557, 217, 576, 14, 15, 16),
    detail::style("visualFont", 31, 559, 170, 578, 23, 24, 25),
    detail::style("albumFont", 337, 394, 210, 413, 17, 18, 19),
    detail::style("albumFontL", 337, 435, 210, 454, 20, 21, 22),
    detail::style("coverWinFont", 643, 394, 273, 413, 26, 27, 28),
    detail::style("coverFullFont", 643, 435, 273, 454, 29, 30, 31),
    // The change-all menu: a label and a name menu on one line, no size menu.
    {"allFont", {31, 370, 74, 18}, {0, 0, 0, 0}, {107, 370, 217, 18}, 0, -1, 1},
    detail::style("artistFont", 337, 475, 210, 494, 38, 37, 36),
    detail::style("artistFontL", 337, 516, 210, 535, 35, 34, 33),
});

static_assert(
    kStylePlaces.size() == model::kStyles.size() &&
        [] {
            for (std::size_t i = 0; i < kStylePlaces.size(); ++i) {
                if (std::string_view(kStylePlaces[i].key) != model::kStyles[i].key) return false;
            }
            return true;
        }(),
    "kStylePlaces follows model::kStyles row for row");

static_assert(
    [] {
        for (std::size_t i = 1; i < model::kReadingOrder.size(); ++i) {
            const Geometry& a = kStylePlaces[model::kReadingOrder[i - 1]].label;
            const Geometry& b = kStylePlaces[model::kReadingOrder[i]].label;
            if (a.left > b.left || (a.left == b.left && a.top >= b.top)) return false;
        }
        return true;
    }(),
    "model::kReadingOrder reads the labels by columns, each from top to bottom");

// The restore-defaults button inside fontGroupBox; what it says is the model's.
inline constexpr const char* kRestoreButtonName = "PushButton1";
inline constexpr Geometry kRestoreButtonAt{807, 373, 129, 18};
inline constexpr int kRestoreButtonTab = 32;
static_assert(model::controlText(kRestoreButtonName) != nullptr, "the restore button says what the model says");

inline constexpr const char* kFontGroup = "fontGroupBox";

// Inside fontGroupBox every control has a tab index of its own: the labels, the menus that have
// one and the restore button.
static_assert(
    [] {
        std::array<int, 3 * kStylePlaces.size() + 1> tabs{};
        std::size_t n = 0;
        for (std::size_t i = 0; i < kStylePlaces.size(); ++i) {
            tabs[n++] = kStylePlaces[i].labelTab;
            tabs[n++] = kStylePlaces[i].nameTab;
            if (!model::kStyles[i].isChangeAll()) tabs[n++] = kStylePlaces[i].sizeTab;
        }
        tabs[n++] = kRestoreButtonTab;
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                if (tabs[a] == tabs[b]) return false;
        return true;
    }(),
    "every control inside fontGroupBox has a tab index of its own");

}  // namespace layout
