#include "core/PreviewTexts.h"

#include "core/FailureTexts.h"
#include "core/StyleTexts.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/XmlText.h"
#include "platform/Decimal.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace dialogtexts {
namespace {

constexpr const char* kArrow = " → ";

std::string valueText(const platform::PreferenceValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "YES" : "NO";
    return platform::decimal(std::get<int>(value));
}

// A face by the name the menus show; one that is not installed as iTunes has it, and nothing.
std::optional<std::string> shownFace(const std::string& stored, const FaceNames& faces) {
    const auto at = std::find(faces.postScript.begin(), faces.postScript.end(), stored);
    const auto row = static_cast<std::size_t>(at - faces.postScript.begin());
    if (at != faces.postScript.end() && row < faces.shown.size()) return faces.shown[row];
    return std::nullopt;
}

std::string entriesText(const std::optional<patcher::StyleEntries>& entries, const char* missing,
                        const FaceNames& faces) {
    if (!entries) return missing;
    const std::string stored = patcher::unescapeXml(entries->font);
    const std::optional<std::string> shown = stored.empty() ? std::nullopt : shownFace(stored, faces);
    return (stored.empty() ? "（フォントなし）" : shown.value_or(stored)) + " " +
           (entries->size.empty() ? "（サイズなし）" : entries->size + "pt") +
           (stored.empty() || shown ? "" : "（インストールされていません）");
}

bool sameEntries(const std::optional<patcher::StyleEntries>& a, const std::optional<patcher::StyleEntries>& b) {
    return a && b && a->font == b->font && a->size == b->size;
}

// Where a style's label stands in the window's reading order.
std::size_t readingPlace(const std::string& styleKey) {
    const std::size_t style = model::styleIndex(styleKey);
    const auto at = std::find(model::kReadingOrder.begin(), model::kReadingOrder.end(), style);
    return static_cast<std::size_t>(at - model::kReadingOrder.begin());
}

// A genre name as the user reads it: "Christian & Gospel", not its XML form.
std::string shown(const std::optional<std::string>& name) {
    return name ? "「" + patcher::unescapeXml(*name) + "」" : std::string("（なし）");
}

// The preferences the buttons of pair `pair` write, with the values they stand for.
std::vector<std::size_t> rowsOf(std::size_t pair) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < patcher::kPreferenceRows.size(); ++i)
        if (patcher::kPreferenceRows[i].button.pair == pair) rows.push_back(i);
    return rows;
}

// The button whose values the domain holds now; nothing set is iTunes' own default, and values
// that match neither button are shown as they are.
std::string pairNow(std::size_t pair, const std::vector<std::size_t>& rows, const patcher::PatchPreview& preview) {
    bool anyPresent = false;
    for (std::size_t i : rows) {
        if (i >= preview.preferences.size() || !preview.preferences[i].now) return "（読み取れません）";
        anyPresent |= preview.preferences[i].now->present;
    }
    if (!anyPresent) return "未設定（iTunes の出荷時の動作）";
    // The first button of the pair, then the second.
    const bool secondDrives = model::kRadioPairs[pair].secondDrives;
    for (const model::RadioButton button : {model::RadioButton(pair, !secondDrives), {pair, secondDrives}}) {
        bool matches = true;
        for (std::size_t i : rows) {
            const patcher::PreferenceRow& row = patcher::kPreferenceRows[i];
            const platform::PreferenceValue expected = button == row.button ? row.whenSelected : row.otherwise;
            matches &= preview.preferences[i].now->value == expected;
        }
        if (matches) return button.text();
    }
    // The values as they stand, in the order the preferences are written; their keys are iTunes'
    // own and would tell a user nothing the caption does not.
    std::string values;
    for (std::size_t i : rows) {
        const platform::PreferenceReading& now = *preview.preferences[i].now;
        const std::string value = !now.present ? "未設定" : now.value ? valueText(*now.value) : "別の種類の値";
        values += (values.empty() ? "" : "、") + value;
    }
    return "どちらのボタンにも当たらない値（" + values + "）";
}

}  // namespace

std::vector<std::string> previewPlace(const patcher::PatchPreview& preview, const std::string& language) {
    // The folder is <bundle>/Contents/Resources/<language>.lproj.
    const std::filesystem::path bundle = preview.folder.parent_path().parent_path().parent_path();
    return {"iTunes：" + bundle.string(), "言語環境：" + language + "（" + preview.folder.filename().string() + "）"};
}

std::string previewExplanation(const patcher::PatchPreview& preview) {
    std::string text = "まだ何も変更していません。";
    // The first step that would fail stops the whole apply before anything is written.
    const std::pair<const platform::Outcome<>*, const char*> steps[] = {
        {&preview.stylesStep, "この設定では表示フォントを書き換えられないため"},
        {&preview.genresStep, "ジャンル名を書き換えられないため"},
    };
    for (const auto& [step, why] : steps) {
        if (*step) continue;
        text +=
            "\n" + std::string(why) + "、適用しても何も書き換えられません。\n" + failureExplanation(step->failure());
        break;
    }
    return text;
}

std::vector<PreferenceLine> preferenceLines(const patcher::PatchPreview& preview, const model::Choices& choices) {
    std::vector<PreferenceLine> lines;
    for (std::size_t pair = 0; pair < model::kRadioPairs.size(); ++pair) {
        const std::vector<std::size_t> rows = rowsOf(pair);
        if (rows.empty()) continue;
        PreferenceLine& line =
            lines.emplace_back(PreferenceLine{model::kRadioPairs[pair].caption, pairNow(pair, rows, preview),
                                              model::kRadioPairs[pair].textOf(choices.driving[pair])});
        line.changes = line.now != line.after;
    }
    return lines;
}

std::vector<StyleLine> styleLines(const patcher::PatchPreview& preview, const FaceNames& faces) {
    std::vector<StyleLine> lines;
    for (std::size_t i = 0; i < preview.styles.size(); ++i) {
        const patcher::StylePreview& s = preview.styles[i];
        lines.push_back({styleLabel(s.styleKey), entriesText(s.now, "（見つかりません）", faces),
                         entriesText(s.after, "（書き換えられません）", faces), !sameEntries(s.now, s.after), i});
    }
    std::stable_sort(lines.begin(), lines.end(), [&](const StyleLine& a, const StyleLine& b) {
        return readingPlace(preview.styles[a.style].styleKey) < readingPlace(preview.styles[b.style].styleKey);
    });
    return lines;
}

std::vector<std::string> genreLines(const patcher::PatchPreview& preview) {
    // In the words of the genre step's buttons: iTunes' own names, or the genre list's.
    const auto state = [](bool patched) {
        return (patched ? patcher::kLocalizeGenresButton.other() : patcher::kLocalizeGenresButton).text();
    };
    std::vector<std::string> lines{std::string("現在：") + state(preview.genresPatchedNow),
                                   std::string("適用後：") + state(preview.genresPatchedAfter)};
    for (const patcher::GenrePreview& g : preview.genres)
        if (g.now != g.after) lines.push_back("ジャンル名" + shown(g.now) + kArrow + shown(g.after));
    if (lines.size() == 2) lines.emplace_back("名前が変わるジャンルはありません。");
    return lines;
}

platform::Alert previewNotFoundAlert(const std::filesystem::path& folder) {
    return {platform::AlertIcon::Stop, "適用のプレビューを表示できません。", notFoundExplanation(folder), "OK"};
}

}  // namespace dialogtexts
