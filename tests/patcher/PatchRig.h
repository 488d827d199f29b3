// The rig of the whole-patch tests: a sample bundle, a home, a real preference file, the real
// converter, and the fake launcher, which runs the build's own root helper for real (with the
// test's rights).
#pragma once

#include "patcher/ApplyPatch.h"

#include "FakeLauncher.h"
#include "SampleBundle.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/PreferenceDomain.h"
#include "plistConverter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <unistd.h>
#include <map>

namespace patchrig {

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::TempDir;

// Every key of a binary preference file with its type and value as text ("bool YES", "int -1").
inline std::map<std::string, std::string> preferencesIn(const fs::path& file) {
    const std::string bytes = readFile(file);
    plist_t root = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    std::map<std::string, std::string> out;
    if (!root) return out;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, it, &key, &value);
        if (!key) break;
        if (plist_get_node_type(value) == PLIST_BOOLEAN) {
            uint8_t b = 0;
            plist_get_bool_val(value, &b);
            out[key] = b ? "bool YES" : "bool NO";
        } else if (plist_get_node_type(value) == PLIST_UINT) {
            uint64_t n = 0;
            plist_get_uint_val(value, &n);
            out[key] = "int " + std::to_string(static_cast<int64_t>(n));
        } else {
            out[key] = "other";
        }
        free(key);
    }
    free(it);
    plist_free(root);
    return out;
}

// Every choice a first run shows, with the sample's faces: rows 0 and 1.
inline model::Choices defaults() {
    model::Choices c;
    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i) c.driving[i] = model::kRadioPairs[i].defaultValue;
    c.languageRow = 0;
    c.languageText = "日本語";
    for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
        c.styles[s].nameRow = s % 2;
        c.styles[s].nameText = s % 2 ? "Sample Sans Bold" : "Sample Sans";
        if (!model::kStyles[s].isChangeAll()) {
            c.styles[s].sizeRow = model::kStyles[s].defaultSizeRow;
            c.styles[s].sizeText = model::kStyles[s].sizeRows()[c.styles[s].sizeRow];
        }
    }
    return c;
}

// Every pair with one button: the "tested" buttons of the preference table all selected, or none.
inline model::Choices withTested(bool selected) {
    model::Choices c = defaults();
    for (const patcher::PreferenceRow& row : patcher::kPreferenceRows)
        c.driving[row.button.pair] = row.button.drives == selected;
    return c;
}

struct Rig {
    TempDir dir;
    fs::path applications = dir / "Applications";
    fs::path home = dir / "home";
    fs::path prefsFolder = dir / "prefs";
    fs::path genreList = VELARION_GENRE_LIST;
    fs::path grantHelper = VELARION_GRANT_HELPER;
    FakeLauncher launcher;
    patcher::PreferenceDomain preferences{prefsFolder};
    plistConverter converter;
    std::vector<std::string> innerFontName{"SampleSans", "SampleSans-Bold"};
    int waits = 0;

    Rig() {
        fs::create_directories(home);
        fs::create_directories(prefsFolder);
        samplebundle::Options options;
        options.strings = 400;
        options.folders = {"Japanese", "English"};
        options.genreList = genreList;
        std::string error;
        EXPECT_TRUE(samplebundle::makeSampleBundle(applications, options, &error)) << error;
    }
    fs::path folder() const { return samplebundle::languageFolder(applications, "Japanese"); }
    fs::path strings() const { return folder() / "Localizable.strings"; }
    patcher::PatchServices services() {
        return {preferences,        launcher, converter, grantHelper, genreList, ::getuid(), launcher.alreadyElevated(),
                [this] { ++waits; }};
    }
    platform::Outcome<> apply(const model::Choices& c) {
        return patcher::ApplyPatch(strings(), c, innerFontName, services());
    }
    std::map<std::string, std::string> prefs() const { return preferencesIn(prefsFolder / "com.apple.iTunes.plist"); }
};

}  // namespace patchrig
