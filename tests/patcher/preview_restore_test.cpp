// The preview of the patch and the restore as shipped, on the sample bundle of the whole-patch
// tests: the preview writes nothing and foretells exactly what the apply then writes; the
// restore brings back the shipped files and removes the nine keys, and nothing else.
#include "PatchRig.h"
#include "PatcherFiles.h"
#include "support/Outcomes.h"

#include "patcher/GenrePatch.h"
#include "patcher/PatchPreview.h"
#include "patcher/RestoreAsShipped.h"
#include "patcher/TextStyles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace patchrig;
using patcher::PartOutcome;
using testutil::outcomeText;

// A restored part as a short text: what was done, or the failure.
std::string partText(const platform::Outcome<PartOutcome>& part) {
    if (!part) return outcomeText(part);
    switch (*part) {
    case PartOutcome::NotRun: return "NotRun";
    case PartOutcome::Restored: return "Restored";
    case PartOutcome::NoBackup: return "NoBackup";
    }
    return "?";
}

namespace {

// Every choice away from the defaults: other buttons, other faces, other sizes, genre names
// patched.
model::Choices everythingChanged() {
    model::Choices c = withTested(false);
    for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
        model::StyleChoice& style = c.styles[s];
        style.nameRow = 1 - static_cast<int>(s % 2);
        if (model::kStyles[s].isChangeAll()) continue;
        style.sizeRow = 2;
        style.sizeText = model::kStyles[s].sizeRows()[2];
    }
    return c;
}

model::Choices localized(model::Choices c) {
    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i) {
        if (std::string_view(model::kRadioPairs[i].key) == "DisableGenreLocalize") c.driving[i] = false;
    }
    return c;
}

struct PreviewRig : Rig {
    patcher::PatchPreview preview(const model::Choices& c) {
        const patcher::PreviewServices services{preferences, converter, genreList, {}};
        return patcher::PreviewPatch(strings(), c, innerFontName, services);
    }
    patcher::RestoreReport restore() { return patcher::RestoreAsShipped(strings(), services()); }
    // Each genre entry's name in the strings file as it is now.
    std::vector<std::optional<std::string>> genreNamesNow() {
        const auto xml = patcher::xmlForm(readFile(strings()), strings(), converter);
        EXPECT_TRUE(xml.ok());
        return patcher::genreNames(xml ? *xml : std::string(), patcher::parseGenreList(readFile(genreList)));
    }
};

std::string shown(const std::optional<platform::PreferenceReading>& r) {
    if (!r) return "unreadable";
    if (!r->present) return "unset";
    if (!r->value) return "other";
    if (const bool* b = std::get_if<bool>(&*r->value)) return *b ? "bool YES" : "bool NO";
    return "int " + std::to_string(std::get<int>(*r->value));
}

std::string shown(const platform::PreferenceValue& v) { return shown(platform::PreferenceReading{true, v}); }

// What the preview says the apply leaves, against the files the apply left.
void expectPreviewMatchesFiles(const patcher::PatchPreview& p, PreviewRig& rig) {
    const auto prefs = rig.prefs();
    ASSERT_EQ(p.preferences.size(), 9u);
    for (const patcher::PreferencePreview& pref : p.preferences)
        EXPECT_EQ(shown(pref.after), prefs.at(pref.key)) << pref.key;

    const std::string styles = readFile(rig.folder() / "TextStyles.plist");
    ASSERT_EQ(p.styles.size(), patcher::kStyleRows.size());
    for (std::size_t i = 0; i < p.styles.size(); ++i) {
        const auto inFile = patcher::styleEntries(styles, patcher::kStyleRows[i].pattern);
        ASSERT_TRUE(inFile && p.styles[i].after) << p.styles[i].style;
        EXPECT_EQ(p.styles[i].after->font, inFile->font) << p.styles[i].style;
        EXPECT_EQ(p.styles[i].after->size, inFile->size) << p.styles[i].style;
    }

    const auto names = rig.genreNamesNow();
    ASSERT_EQ(p.genres.size(), names.size());
    ASSERT_FALSE(names.empty());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(p.genres[i].after, names[i]) << p.genres[i].key;
    EXPECT_EQ(p.genresPatchedAfter, fs::exists(rig.folder() / "backup_Localizable1101.strings"));
}

}  // namespace

TEST(TextStyleEntries, FontAndSizeOfTheFirstMatchingStyle) {
    const std::string text =
        "<dict>\n\t\t<key>name</key>\n\t\t<string>LCDTextLarge</string>\n\t\t<key>font</key>\n\t\t<string>Big</"
        "string>\n"
        "\t\t<key>size</key>\n\t\t<integer>18</integer>\n\t</dict>\n"
        "<dict>\n\t\t<key>name</key>\n\t\t<string>LCDText</string>\n\t\t<key>font</key>\n\t\t<string>Small</string>\n"
        "\t\t<key>size</key>\n\t\t<integer>11</integer>\n\t</dict>\n"
        "<dict>\n\t\t<key>name</key>\n\t\t<string>Album List "
        "1</string>\n\t\t<key>size</key>\n\t\t<integer>9</integer>\n\t</dict>\n";
    const auto lcd = patcher::styleEntries(text, "LCDText");
    ASSERT_TRUE(lcd);
    EXPECT_EQ(lcd->font, "Small");
    EXPECT_EQ(lcd->size, "11");
    const auto album = patcher::styleEntries(text, "Album List 1");
    ASSERT_TRUE(album);
    EXPECT_EQ(album->font, "");
    EXPECT_EQ(album->size, "9");
    EXPECT_FALSE(patcher::styleEntries(text, "Track title display"));
    EXPECT_EQ(patcher::styleName(patcher::kStyleRows[0]), "List Contents (Small)");
}

TEST(PreviewPatch, WritesNothingAnywhere) {
    PreviewRig rig;
    // A folder that has been patched once, and a preference file with a key of the user's own.
    ASSERT_TRUE(rig.preferences.write({{"user-setting", 7}}));
    ASSERT_TRUE(rig.apply(defaults()));
    const std::size_t launches = rig.launcher.calls.size();
    const std::vector<fs::path> watched{rig.applications, rig.prefsFolder, rig.home};
    const auto before = testutil::treeState(watched);

    for (const model::Choices& c : {everythingChanged(), localized(everythingChanged()), defaults()}) {
        const patcher::PatchPreview p = rig.preview(c);
        EXPECT_EQ(outcomeText(p.stylesStep), "ok");
        EXPECT_EQ(outcomeText(p.genresStep), "ok");
    }
    EXPECT_EQ(testutil::treeState(watched), before);
    EXPECT_EQ(rig.launcher.calls.size(), launches);  // no password asked
}

TEST(PreviewPatch, ListsExactlyWhatTheFollowingApplyChanges) {
    PreviewRig rig;
    ASSERT_TRUE(rig.preferences.write({{"full-window", 5}}));
    const std::string shippedStyles = readFile(rig.folder() / "TextStyles.plist");
    const auto shippedNames = rig.genreNamesNow();

    // First apply from the shipped state: names patched.
    const patcher::PatchPreview first = rig.preview(everythingChanged());
    EXPECT_EQ(shown(first.preferences[7].now), "int 5");
    EXPECT_EQ(first.preferences[7].key, "full-window");
    EXPECT_EQ(shown(first.preferences[0].now), "unset");
    for (std::size_t i = 0; i < first.styles.size(); ++i) {
        const auto shipped = patcher::styleEntries(shippedStyles, patcher::kStyleRows[i].pattern);
        ASSERT_TRUE(first.styles[i].now && shipped);
        EXPECT_EQ(first.styles[i].now->font, shipped->font);
        EXPECT_EQ(first.styles[i].now->size, shipped->size);
    }
    EXPECT_FALSE(first.genresPatchedNow);
    EXPECT_TRUE(first.genresPatchedAfter);
    ASSERT_EQ(first.genres.size(), shippedNames.size());
    for (std::size_t i = 0; i < shippedNames.size(); ++i) EXPECT_EQ(first.genres[i].now, shippedNames[i]);
    ASSERT_TRUE(rig.apply(everythingChanged()));
    expectPreviewMatchesFiles(first, rig);
    // Something really changes, or the comparison above proves little.
    EXPECT_NE(first.styles[0].now->font, first.styles[0].after->font);
    EXPECT_TRUE(std::any_of(first.genres.begin(), first.genres.end(),
                            [](const patcher::GenrePreview& g) { return g.now != g.after; }));

    // Then localisation back on: the names as shipped again.
    const patcher::PatchPreview second = rig.preview(localized(defaults()));
    EXPECT_TRUE(second.genresPatchedNow);
    EXPECT_FALSE(second.genresPatchedAfter);
    EXPECT_EQ(shown(second.preferences[7].now), "int -1");
    for (std::size_t i = 0; i < shippedNames.size(); ++i) EXPECT_EQ(second.genres[i].after, shippedNames[i]);
    ASSERT_TRUE(rig.apply(localized(defaults())));
    expectPreviewMatchesFiles(second, rig);
}

TEST(PreviewPatch, SaysWhichStepWouldFail) {
    PreviewRig rig;
    model::Choices c = defaults();
    c.styles[model::styleIndex("lcdFont")].nameRow = 5;  // no typeface there
    rig.genreList = rig.dir / "no-genre.txt";
    const patcher::PatchPreview p = rig.preview(c);
    EXPECT_EQ(outcomeText(p.stylesStep), "NoSelection LCDText");
    for (const patcher::StylePreview& s : p.styles) {
        EXPECT_TRUE(s.now) << s.style;
        EXPECT_FALSE(s.after) << s.style;
    }
    EXPECT_EQ(outcomeText(p.genresStep), "NotFound no-genre.txt");
    EXPECT_FALSE(p.genresPatchedAfter);
    EXPECT_TRUE(p.genres.empty());
    // A preference file that cannot be read: each value unknown, the rest still shown.
    fs::create_directories(rig.prefsFolder / "com.apple.iTunes.plist");
    const patcher::PatchPreview q = rig.preview(defaults());
    EXPECT_FALSE(q.preferences[0].now);
    EXPECT_EQ(outcomeText(q.stylesStep), "ok");
}

TEST(PreviewPatch, AnOversizedFileIsTooLargeNotRead) {
    // A sparse terabyte takes no room but would be reserved whole by a read that trusts its size.
    PreviewRig rig;
    for (const char* name : {"TextStyles.plist", "Localizable.strings"}) {
        SCOPED_TRACE(name);
        const fs::path file = rig.folder() / name;
        const std::string kept = readFile(file);
        fs::resize_file(file, std::uintmax_t{1} << 40);
        const patcher::PatchPreview p = rig.preview(defaults());
        const platform::Outcome<>& step = std::string(name) == "TextStyles.plist" ? p.stylesStep : p.genresStep;
        EXPECT_EQ(outcomeText(step), std::string("TooLarge ") + name);
        const platform::Outcome<> applied = rig.apply(defaults());
        EXPECT_EQ(outcomeText(applied), std::string("TooLarge ") + name);
        EXPECT_EQ(fs::file_size(file), std::uintmax_t{1} << 40);
        EXPECT_FALSE(fs::exists(rig.prefsFolder / "com.apple.iTunes.plist"));
        testutil::writeFile(file, kept);
    }
}

TEST(RestoreAsShipped, AfterAnApplyEverythingIsAsShippedAndOtherKeysStay) {
    PreviewRig rig;
    ASSERT_TRUE(rig.preferences.write({{"user-setting", 7}}));
    const std::string styles = readFile(rig.folder() / "TextStyles.plist");
    const std::string strings = readFile(rig.strings());
    ASSERT_TRUE(rig.apply(everythingChanged()));
    ASSERT_TRUE(rig.apply(everythingChanged()));  // twice: the backups are the first ones
    ASSERT_NE(readFile(rig.strings()), strings);

    const patcher::RestoreReport report = rig.restore();
    EXPECT_EQ(outcomeText(report.permission), "ok");
    EXPECT_EQ(partText(report.textStyles), "Restored");
    EXPECT_EQ(partText(report.genres), "Restored");
    EXPECT_EQ(partText(report.preferences), "Restored");
    EXPECT_TRUE(report.complete());
    EXPECT_EQ(readFile(rig.folder() / "TextStyles.plist"), styles);
    EXPECT_EQ(readFile(rig.strings()), strings);
    EXPECT_FALSE(fs::exists(fs::symlink_status(rig.folder() / "backup_TextStyles1101.plist")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(rig.folder() / "backup_Localizable1101.strings")));
    EXPECT_EQ(rig.prefs(), (std::map<std::string, std::string>{{"user-setting", "int 7"}}));
    // The password was asked once for the restore, as for each apply.
    EXPECT_EQ(rig.launcher.calls.size(), 3u);
    EXPECT_TRUE(fs::is_empty(rig.home));
}

TEST(RestoreAsShipped, NoBackupsChangesNoResourceAndAsksNothing) {
    PreviewRig rig;
    ASSERT_TRUE(rig.preferences.write({{"full-window", 0}}));
    ASSERT_TRUE(rig.preferences.write({{"user-setting", 7}}));
    const auto before = testutil::treeState({rig.applications});
    const patcher::RestoreReport report = rig.restore();
    EXPECT_EQ(outcomeText(report.permission), "ok");
    EXPECT_EQ(partText(report.textStyles), "NoBackup");
    EXPECT_EQ(partText(report.genres), "NoBackup");
    EXPECT_EQ(partText(report.preferences), "Restored");
    EXPECT_TRUE(report.complete());
    EXPECT_EQ(testutil::treeState({rig.applications}), before);
    EXPECT_TRUE(rig.launcher.calls.empty());
    EXPECT_EQ(rig.prefs(), (std::map<std::string, std::string>{{"user-setting", "int 7"}}));
}

TEST(RestoreAsShipped, CancelledOrRefusedPasswordChangesNothingAtAll) {
    for (const FakeLauncher::Answer& answer : {FakeLauncher::cancel(), FakeLauncher::notAuthorized()}) {
        PreviewRig rig;
        ASSERT_TRUE(rig.apply(everythingChanged()));
        rig.launcher.otherwise = answer;
        const auto before = testutil::treeState({rig.applications, rig.prefsFolder});
        const patcher::RestoreReport report = rig.restore();
        EXPECT_NE(outcomeText(report.permission), "ok");
        EXPECT_EQ(partText(report.textStyles), "NotRun");
        EXPECT_EQ(partText(report.preferences), "NotRun");
        EXPECT_FALSE(report.complete());
        EXPECT_EQ(testutil::treeState({rig.applications, rig.prefsFolder}), before);
        EXPECT_TRUE(fs::is_empty(rig.home));
    }
}

TEST(RestoreAsShipped, APartThatFailsLeavesItsFileAsItWasAndSaysWhich) {
    PreviewRig rig;
    const std::string strings = readFile(rig.strings());
    ASSERT_TRUE(rig.apply(everythingChanged()));
    // A folder with something in it where the text-style backup was: no rename can put a folder
    // over the file.
    const fs::path styles = rig.folder() / "TextStyles.plist";
    const fs::path stylesBackup = rig.folder() / "backup_TextStyles1101.plist";
    const std::string patchedStyles = readFile(styles);
    fs::remove(stylesBackup);
    fs::create_directories(stylesBackup / "inside");
    // And a preference file that cannot be read: the keys cannot be removed.
    fs::remove(rig.prefsFolder / "com.apple.iTunes.plist");
    fs::create_directories(rig.prefsFolder / "com.apple.iTunes.plist");

    const patcher::RestoreReport report = rig.restore();
    EXPECT_EQ(outcomeText(report.permission), "ok");
    EXPECT_EQ(partText(report.textStyles), "WriteFailed TextStyles.plist");
    EXPECT_EQ(partText(report.genres), "Restored");
    EXPECT_EQ(partText(report.preferences), "NotARegularItem com.apple.iTunes.plist");
    EXPECT_FALSE(report.complete());
    EXPECT_TRUE(fs::is_directory(stylesBackup / "inside"));
    EXPECT_EQ(readFile(styles), patchedStyles);
    EXPECT_EQ(readFile(rig.strings()), strings);
}

TEST(RestoreAsShipped, AFolderWhereAResourceFileBelongsIsRefusedBeforeAnythingChanges) {
    // The helper hands over regular files only; with one of them a folder, nothing is put back.
    PreviewRig rig;
    ASSERT_TRUE(rig.apply(everythingChanged()));
    const fs::path styles = rig.folder() / "TextStyles.plist";
    fs::remove(styles);
    fs::create_directories(styles / "inside");
    const auto before = testutil::treeState({rig.applications, rig.prefsFolder});

    const patcher::RestoreReport report = rig.restore();
    EXPECT_EQ(outcomeText(report.permission), "HelperFailed TextStyles.plist");
    EXPECT_EQ(partText(report.textStyles), "NotRun");
    EXPECT_EQ(partText(report.genres), "NotRun");
    EXPECT_EQ(partText(report.preferences), "NotRun");
    EXPECT_EQ(testutil::treeState({rig.applications, rig.prefsFolder}), before);
}

namespace {

// Converts for real, but only once the caller has been called back while it waits three times: a
// plan worked out on the caller's own thread never gets there, and gives up after ten seconds.
class ConverterWaitingForTheCaller : public platform::PlistConverter {
public:
    explicit ConverterWaitingForTheCaller(platform::PlistConverter& real) : real_(real) {}
    std::atomic<int> callbacks{0};
    int callbacksSeen = -1;  // at the first conversion
    platform::Outcome<std::string> convert(std::string_view bytes, Form to) override {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (callbacks < 3 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (callbacksSeen < 0) callbacksSeen = callbacks;
        return real_.convert(bytes, to);
    }

private:
    platform::PlistConverter& real_;
};

}  // namespace

// The plan (and the whole preview) is worked out while the caller keeps being called back, so a
// window stays painted however long the files take.
TEST(PatchPlan, TheCallerIsCalledBackWhileThePlanIsWorkedOut) {
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview" : "apply");
        PreviewRig rig;
        ConverterWaitingForTheCaller slow(rig.converter);
        const std::function<void()> callback = [&] { ++slow.callbacks; };
        if (preview) {
            const patcher::PreviewServices services{rig.preferences, slow, rig.genreList, callback};
            const patcher::PatchPreview p =
                patcher::PreviewPatch(rig.strings(), defaults(), rig.innerFontName, services);
            EXPECT_TRUE(p.genresStep.ok());
            EXPECT_FALSE(p.genres.empty());
        } else {
            const patcher::PatchServices services = rig.services();
            const patcher::PatchServices slowServices{
                services.preferences, services.launcher, slow,    services.grantHelper, services.genreList,
                services.user,        services.asRoot,   callback};
            EXPECT_TRUE(patcher::ApplyPatch(rig.strings(), defaults(), rig.innerFontName, slowServices).ok());
        }
        EXPECT_GE(slow.callbacksSeen, 3);
    }
}
