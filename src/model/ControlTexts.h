// What the settings window says: its title, and the text of every control by the control's
// name. The radio pairs' captions and button texts and the styles' labels are in their rows
// (SettingsModel.h); the rest is here. Where the controls sit is the window's own.
#pragma once

#include "model/SettingsModel.h"

#include <array>
#include <string_view>

namespace model {

inline constexpr const char* kWindowTitle = "Velarion 11";

struct ControlText {
    const char* control;
    const char* text;
};

// The controls that are neither a radio pair nor a style's label.
inline constexpr auto kControlTexts = std::to_array<ControlText>({
    {"StaticText9", "共通設定"},
    {"StaticText10", "言語環境ごとの設定"},
    {"StaticText3", "パッチを当てる言語環境："},
    {"fontGroupBox", "表示フォントの変更"},
    {"PushButton1", "デフォルトに戻す"},
    {"ApplyButton", "適用"},
    {"CancelButton", "閉じる"},
});

// What the control of that name says; nullptr for one that says nothing of its own (a menu, the
// separator) or is not there.
constexpr const char* controlText(std::string_view control) {
    for (const ControlText& c : kControlTexts)
        if (control == c.control) return c.text;
    for (const RadioPair& p : kRadioPairs) {
        if (control == p.group) return p.caption;
        if (control == p.first) return p.firstText;
        if (control == p.second) return p.secondText;
    }
    for (const TextStyle& s : kStyles)
        if (control == s.labelName) return s.label;
    return nullptr;
}

}  // namespace model
