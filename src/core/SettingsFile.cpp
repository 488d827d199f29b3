#include "core/SettingsFile.h"

#include "core/FontList.h"
#include "model/ReadCaps.h"
#include "platform/AtomicFile.h"
#include "plist/plistDocument.h"

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace settingsfile {

namespace {

// A stored row, or -1 when it is outside the menu's `count` rows.
int rowWithin(int row, std::size_t count) { return row >= 0 && static_cast<std::size_t>(row) < count ? row : -1; }

void loadRadioPairs(plistDict& root, model::Choices& c) {
    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i) {
        const model::RadioPair& pair = model::kRadioPairs[i];
        c.driving[i] = root.GetBoolean(pair.key, pair.defaultValue);
    }
}

// The stored names are read once per style, "allFont" first; with no rows they are not read at
// all, so the document gains no "name" entries.
void loadNames(plistDict& root, const fontlist::FontRows& rows,
               const std::array<std::string, model::kDefaultFaces.size()>& defaultNames,
               const std::function<void()>& eachRow, LoadedChoices& out) {
    if (rows.empty()) return;
    plistDict& fonts = root.child(model::kFontSettingsKey);
    std::vector<std::string> stored(model::kStyles.size());
    auto read = [&](std::size_t s) {
        const model::TextStyle& style = model::kStyles[s];
        stored[s] = fonts.child(style.key).GetString(model::kNameKey,
                                                     defaultNames[static_cast<std::size_t>(style.defaultFace)]);
    };
    read(model::kChangeAllStyle);
    for (const std::size_t s : model::kChangeAllOrder) read(s);

    const std::vector<int> found = rows.lastOfEach(stored, eachRow);
    const int all = found[model::kChangeAllStyle];
    for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
        // A style whose own name is not there keeps what change-all selected for it.
        const int row = found[s] >= 0 ? found[s] : all;
        out.choices.styles[s].nameRow = row;
        out.choices.styles[s].nameText = rows.nameAt(row);
        if (found[s] < 0) out.namesNotFound.push_back({model::kStyles[s].key, stored[s]});
    }
}

void loadRows(plistDict& root, model::Choices& c) {
    c.languageRow = rowWithin(root.GetInteger(model::kLanguageKey, 0), model::kLanguages.size());
    c.languageText = c.languageRow >= 0 ? model::kLanguages[static_cast<std::size_t>(c.languageRow)].menuText : "";
    for (const std::size_t s : model::kChangeAllOrder) {
        const model::TextStyle& style = model::kStyles[s];
        const int stored =
            root.child(model::kFontSettingsKey).child(style.key).GetInteger(model::kSizeKey, style.defaultSizeRow);
        model::StyleChoice& choice = c.styles[s];
        // A row its menu does not have counts as missing: the apply never writes an empty size.
        choice.sizeRow = rowWithin(stored, style.sizeRows().size());
        if (choice.sizeRow < 0) choice.sizeRow = style.defaultSizeRow;
        choice.sizeText = choice.sizeRow >= 0 ? style.sizeRows()[static_cast<std::size_t>(choice.sizeRow)] : "";
    }
}

}  // namespace

LoadedChoices loadChoices(plistDict& root, const fontlist::FontRows& rows,
                          const std::array<std::string, model::kDefaultFaces.size()>& defaultNames,
                          const std::function<void()>& eachRow) {
    LoadedChoices out;
    loadRadioPairs(root, out.choices);
    loadNames(root, rows, defaultNames, eachRow, out);
    loadRows(root, out.choices);
    return out;
}

void storeChoices(plistDict& root, const model::Choices& choices) {
    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i)
        root.SetBoolean(model::kRadioPairs[i].key, choices.driving[i]);
    plistDict& fonts = root.child(model::kFontSettingsKey);
    for (const std::size_t s : model::kMenuOrder)
        fonts.child(model::kStyles[s].key).SetString(model::kNameKey, choices.styles[s].nameText);
    root.SetInteger(model::kLanguageKey, choices.languageRow);
    for (const std::size_t s : model::kMenuOrder) {
        if (!model::kStyles[s].isChangeAll())
            fonts.child(model::kStyles[s].key).SetInteger(model::kSizeKey, choices.styles[s].sizeRow);
    }
}

int openingLanguageRow(plistDict& root) {
    if (!root.Exists(model::kLanguageKey)) return 0;
    return rowWithin(root.GetInteger(model::kLanguageKey, 0), model::kLanguages.size());
}

bool holdsSettingsShape(plistDict& root) {
    auto dictOrAbsent = [](plistDict& node, std::string_view key) {
        const auto kind = node.kindOf(key);
        return !kind || *kind == plistDict::ValueKind::Dict;
    };
    if (!dictOrAbsent(root, model::kFontSettingsKey)) return false;
    if (!root.Exists(model::kFontSettingsKey)) return true;
    plistDict& fonts = root.child(model::kFontSettingsKey);
    for (const model::TextStyle& style : model::kStyles) {
        if (!dictOrAbsent(fonts, style.key)) return false;
    }
    return true;
}

fs::path asideName(const fs::path& file) {
    std::error_code ec;
    fs::path aside = file;
    aside += ".unreadable";
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = file;
        aside += ".unreadable-" + std::to_string(n);
    }
    return aside;
}

SettingsStore::SettingsStore(platform::MessageBoxes& messages) : messages_(messages) {}

SettingsStore::~SettingsStore() = default;

std::unique_ptr<plist> SettingsStore::openDocument(const fs::path& file) const {
    return std::make_unique<plist>(file, messages_, model::readCap(model::ReadFile::Settings));
}

void SettingsStore::open(const fs::path& file) {
    prefs = openDocument(file);
    // Through a link the caller may follow, what counts is the file it names: one not made yet
    // is a first run, and the save makes it through the link.
    std::error_code ec;
    unreadable_ = prefs->error && fs::exists(fs::symlink_status(platform::replacementTarget(file, true), ec));
}

platform::Outcome<> SettingsStore::save(const model::Choices& choices) {
    using platform::FailureKind;
    const fs::path file = prefs->isBinary ? prefs->org : prefs->savePath;
    std::error_code ec;
    if (unreadable_ || !holdsSettingsShape(*prefs->root)) {
        // Through a link the file it names goes aside; the link stays for the new one.
        const fs::path real = platform::replacementTarget(file, true);
        const fs::path aside = asideName(real);
        fs::rename(real, aside, ec);
        if (ec) return platform::systemFailure(FailureKind::WriteFailed, aside, ec.value());
        prefs = openDocument(file);
        unreadable_ = false;
    }
    fs::create_directories(file.parent_path(), ec);
    prefs->error = false;
    storeChoices(*prefs->root, choices);
    if (prefs->error) return platform::failure(FailureKind::WriteFailed, file, prefs->errorMessage);
    prefs->Save(true);
    // The system's reason, said in the user's words, where there is one; the document's own
    // English text only where there is none.
    if (prefs->error && prefs->errorNumber != 0)
        return platform::systemFailure(FailureKind::WriteFailed, file, prefs->errorNumber);
    if (prefs->error) return platform::failure(FailureKind::WriteFailed, file, prefs->errorMessage);
    return {};
}

}  // namespace settingsfile
