#include "platform/FontconfigReport.h"

#include "FontGlyphs.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

using platform::FontFace;

std::size_t countPostScript(const std::vector<FontFace>& faces, const std::string& name) {
    return static_cast<std::size_t>(
        std::count_if(faces.begin(), faces.end(), [&](const FontFace& f) { return f.postScriptName == name; }));
}

const FontFace* findPostScript(const std::vector<FontFace>& faces, const std::string& name) {
    auto it = std::find_if(faces.begin(), faces.end(), [&](const FontFace& f) { return f.postScriptName == name; });
    return it == faces.end() ? nullptr : &*it;
}

const std::vector<std::string> kWindowLanguages{"ja", "en"};

// The file of the installed face with this PostScript name; empty when none is installed.
std::string fileOf(const std::string& postScriptName) {
    FcPattern* query = FcPatternCreate();
    FcPatternAddString(query, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName.c_str()));
    FcObjectSet* fileOnly = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* found = FcFontList(nullptr, query, fileOnly);
    std::string file;
    FcChar8* at = nullptr;
    if (found && found->nfont > 0 && FcPatternGetString(found->fonts[0], FC_FILE, 0, &at) == FcResultMatch)
        file = reinterpret_cast<const char*>(at);
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(fileOnly);
    FcPatternDestroy(query);
    return file;
}

TEST(FontconfigReport, ListsTheInstalledFacesWithTheirNames) {
    const std::vector<FontFace> faces = platform::FontconfigReport().installedFaces();
    ASSERT_FALSE(faces.empty());
    for (const FontFace& f : faces) {
        EXPECT_FALSE(f.fullName.empty()) << f.postScriptName;
        EXPECT_FALSE(f.postScriptName.empty()) << f.fullName;
    }
    // The fonts the project installs (scripts/packages.txt).
    const FontFace* sans = findPostScript(faces, "DejaVuSans");
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(sans->fullName, "DejaVu Sans");
    const FontFace* bold = findPostScript(faces, "DejaVuSans-Bold");
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->fullName, "DejaVu Sans Bold");
    // IPA's faces carry an English and a Japanese full name: the English one is listed.
    const FontFace* ipa = findPostScript(faces, "IPAGothic");
    ASSERT_NE(ipa, nullptr);
    EXPECT_EQ(ipa->fullName, "IPAGothic");
}

// The same face in two files is two faces, not one merged entry.
TEST(FontconfigReport, KeepsAFaceInstalledTwice) {
    namespace fs = std::filesystem;
    const std::vector<FontFace> system = platform::FontconfigReport().installedFaces();
    const FontFace* sans = findPostScript(system, "DejaVuSans");
    ASSERT_NE(sans, nullptr);

    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(":postscriptname=DejaVuSans"));
    FcObjectSet* fileOnly = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* found = FcFontList(nullptr, query, fileOnly);
    ASSERT_TRUE(found && found->nfont > 0);
    FcChar8* file = nullptr;
    ASSERT_EQ(FcPatternGetString(found->fonts[0], FC_FILE, 0, &file), FcResultMatch);
    const fs::path source = reinterpret_cast<const char*>(file);
    FcFontSetDestroy(found);
    FcObjectSetDestroy(fileOnly);
    FcPatternDestroy(query);

    const fs::path dir = fs::temp_directory_path() / ("velarion-fc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(source, dir / "one.ttf", fs::copy_options::overwrite_existing);
    fs::copy_file(source, dir / "two.ttf", fs::copy_options::overwrite_existing);

    // A configuration holding only the two copies, made current for the report.
    FcConfig* previous = FcConfigReference(nullptr);
    FcConfig* own = FcConfigCreate();
    ASSERT_TRUE(FcConfigAppFontAddDir(own, reinterpret_cast<const FcChar8*>(dir.c_str())));
    ASSERT_TRUE(FcConfigSetCurrent(own));
    const std::vector<FontFace> faces = platform::FontconfigReport().installedFaces();
    FcConfigSetCurrent(previous);
    FcConfigDestroy(previous);  // the reference taken above
    FcConfigDestroy(own);
    fs::remove_all(dir);

    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(countPostScript(faces, "DejaVuSans"), 2u);
    EXPECT_EQ(faces[0].fullName, "DejaVu Sans");
    EXPECT_EQ(faces[1].fullName, "DejaVu Sans");
}

// fontconfig's stand-ins for the Mac's default faces, asked for in Japanese text, draw Japanese:
// the project installs a Japanese font (scripts/packages.txt), and without the language the
// Latin default would be given.
TEST(FontconfigReport, StandInsForJapaneseTextHaveJapaneseLetters) {
    platform::FontconfigReport report;
    const std::pair<const char*, bool> macFaces[] = {{"Lucida Grande", false},
                                                     {"Lucida Grande Bold", true},
                                                     {"Helvetica Neue Bold", true},
                                                     {"HiraKakuProN-W3", false}};
    for (const auto& [name, bold] : macFaces) {
        const std::optional<FontFace> stand = report.substitute(name, bold, "ja");
        ASSERT_TRUE(stand) << name;
        EXPECT_FALSE(stand->fullName.empty()) << name;
        EXPECT_TRUE(testutil::faceHasGlyph(stand->postScriptName, testutil::kHiraganaA))
            << name << " -> " << stand->postScriptName;
    }
}

struct NameCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> fullNames;  // name, language
    const char* family;
    const char* style;
    const char* expected;
};

TEST(FontconfigReport, ChoosesTheEnglishFullNameElseTheFirst) {
    const std::vector<NameCase> cases{
        {"English second", {{"IPA Pゴシック", "ja"}, {"IPAPGothic", "en"}}, nullptr, nullptr, "IPAPGothic"},
        {"regional English", {{"Nom", "fr"}, {"Name", "en-us"}}, nullptr, nullptr, "Name"},
        {"no English", {{"Nom", "fr"}, {"Name", "de"}}, nullptr, nullptr, "Nom"},
        {"no language", {{"Only", nullptr}}, nullptr, nullptr, "Only"},
        {"no full name", {}, "Fixed", "Bold", "Fixed Bold"},
    };
    for (const NameCase& c : cases) {
        FcPattern* p = FcPatternCreate();
        for (const auto& [name, lang] : c.fullNames) {
            FcPatternAddString(p, FC_FULLNAME, reinterpret_cast<const FcChar8*>(name));
            if (lang) FcPatternAddString(p, FC_FULLNAMELANG, reinterpret_cast<const FcChar8*>(lang));
        }
        if (c.family) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(c.family));
        if (c.style) FcPatternAddString(p, FC_STYLE, reinterpret_cast<const FcChar8*>(c.style));
        EXPECT_EQ(platform::preferredFullName(p), c.expected) << c.what;
        FcPatternDestroy(p);
    }
}

// Only a face whose language set holds the code itself covers the language.
TEST(FontconfigReport, TellsWhetherAFaceHasTheLettersOfALanguage) {
    platform::FontconfigReport report;
    struct Case {
        const char* face;
        const char* language;
        std::optional<bool> covers;
    };
    const Case cases[] = {
        {"IPAGothic", "ja", true},       {"DejaVuSans", "ja", false},          {"DejaVuSans", "en", true},
        {"DejaVuSans-Bold", "ru", true}, {"No-Such-Face", "en", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report.coversLanguage(c.face, c.language), c.covers) << c.face << " " << c.language;
}

TEST(FontconfigReport, NamesTheFamilyAndStyleAFaceIsDrawnBy) {
    platform::FontconfigReport report;
    const std::optional<platform::FaceFamily> bold = report.familyOf("DejaVuSans-Bold");
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->family, "DejaVu Sans");
    EXPECT_EQ(bold->style, "Bold");
    EXPECT_FALSE(report.familyOf("No-Such-Face"));
}

TEST(FontconfigReport, TellsWhetherAFaceDrawsATextAndSamplesOneThatDoesNot) {
    platform::FontconfigReport report;
    struct Case {
        const char* face;
        const char* text;
        bool draws;
    };
    const Case cases[] = {
        {"DejaVuSans", "DejaVu Sans", true},
        {"IPAGothic", "IPAゴシック", true},
        {"DejaVuSans", "DejaVu あ", false},
        {"DejaVuSans", "\xff\xfe", false},  // not UTF-8
        {"DejaVuSans", "", true},
    };
    for (const Case& c : cases) {
        const std::optional<platform::FaceLook> letters = report.lookOf(c.face, c.text, kWindowLanguages);
        ASSERT_TRUE(letters) << c.face;
        EXPECT_EQ(letters->drawsText, c.draws) << c.face << " " << c.text;
        if (c.draws) {
            EXPECT_EQ(letters->sample, "") << c.face;
            continue;
        }
        // The sample is the face's own letters, so it shows what the face draws.
        ASSERT_FALSE(letters->sample.empty());
        int characters = 0;
        const auto* at = reinterpret_cast<const FcChar8*>(letters->sample.data());
        for (int left = static_cast<int>(letters->sample.size()); left > 0;) {
            FcChar32 c32 = 0;
            const int used = FcUtf8ToUcs4(at, &c32, left);
            ASSERT_GT(used, 0);
            EXPECT_TRUE(testutil::faceHasGlyph(c.face, c32)) << std::hex << c32;
            at += used;
            left -= used;
            ++characters;
        }
        EXPECT_LE(characters, 5);
    }
    EXPECT_FALSE(report.lookOf("No-Such-Face", "x", kWindowLanguages));
    // The same question names the family and style that draw the face.
    const std::optional<platform::FaceLook> bold =
        report.lookOf("DejaVuSans-Bold", "DejaVu Sans Bold", kWindowLanguages);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->family.family, "DejaVu Sans");
    EXPECT_EQ(bold->family.style, "Bold");
}

TEST(FontconfigReport, SamplesSymbolsBeforeLatinAndPunctuation) {
    struct Case {
        std::vector<FcChar32> letters;
        std::size_t count;
        std::string sample;
    };
    const Case cases[] = {
        // Symbols and pictures beyond Latin-1 first; spaces, Latin, general punctuation (the
        // bullet) and private-use codes are no sample while such symbols exist.
        {{' ', '!', 'A', 0x2022, 0x2713, 0xE000, 0x1F600, 0x2714}, 5, "✓✔😀"},
        {{0x2713, 0x2714, 0x2715}, 2, "✓✔"},
        // A face of only Latin and private-use letters shows its printable ones.
        {{' ', 'A', 'B', 0xA0, 0xF041}, 5, "AB\xef\x81\x81"},
        {{' ', 0x200B}, 5, ""},
        {{}, 5, ""},
    };
    for (const Case& c : cases) {
        FcCharSet* set = FcCharSetCreate();
        for (FcChar32 letter : c.letters) FcCharSetAddChar(set, letter);
        EXPECT_EQ(platform::sampleLetters(set, c.count), c.sample) << c.sample;
        FcCharSetDestroy(set);
    }
}

}  // namespace

// A face whose character set holds the letters of its name but whose language set holds neither
// Japanese nor English (as a dingbat face's does) draws no text of its own: its name is shown in
// the window's font, with a sample of what it draws. Made here from a copy of a Latin face whose
// languages fontconfig is told, as it scans it, are only those of symbols.
TEST(FontconfigReport, AFaceWithoutTheWindowsLanguagesDrawsNoText) {
    namespace fs = std::filesystem;
    const std::string source = fileOf("DejaVuSans");
    ASSERT_FALSE(source.empty());
    const fs::path dir = fs::temp_directory_path() / ("velarion-fc-lang-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(source, dir / "pictures.ttf", fs::copy_options::overwrite_existing);
    const std::string config = "<?xml version=\"1.0\"?><fontconfig><dir>" + dir.string() +
                               "</dir><match target=\"scan\"><edit name=\"lang\" mode=\"assign\">"
                               "<langset><string>und-zsye</string></langset></edit></match></fontconfig>";

    FcConfig* previous = FcConfigReference(nullptr);
    FcConfig* own = FcConfigCreate();
    ASSERT_TRUE(FcConfigParseAndLoadFromMemory(own, reinterpret_cast<const FcChar8*>(config.c_str()), FcTrue));
    ASSERT_TRUE(FcConfigBuildFonts(own));
    ASSERT_TRUE(FcConfigSetCurrent(own));
    platform::FontconfigReport report;
    const std::optional<platform::FaceLook> pictures = report.lookOf("DejaVuSans", "DejaVu Sans", kWindowLanguages);
    const std::optional<platform::FaceLook> asLatin = report.lookOf("DejaVuSans", "DejaVu Sans", {"und-zsye"});
    FcConfigSetCurrent(previous);
    FcConfigDestroy(previous);  // the reference taken above
    FcConfigDestroy(own);
    fs::remove_all(dir);

    ASSERT_TRUE(pictures);
    EXPECT_FALSE(pictures->drawsText);
    EXPECT_FALSE(pictures->sample.empty());
    // The same face asked for a language it has: the letters decide, and it has them.
    ASSERT_TRUE(asLatin);
    EXPECT_TRUE(asLatin->drawsText);
    // The installed face itself has English: it draws its name.
    const std::optional<platform::FaceLook> installed =
        platform::FontconfigReport().lookOf("DejaVuSans", "DejaVu Sans", kWindowLanguages);
    ASSERT_TRUE(installed);
    EXPECT_TRUE(installed->drawsText);
}
