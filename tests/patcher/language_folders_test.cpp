// Menu texts to language folder names: exact texts only.
#include "patcher/LanguageFolders.h"

#include <gtest/gtest.h>

TEST(GetLprojName, MenuTextsAndNearMisses) {
    struct Case {
        const char* text;
        const char* folder;
    };
    // Each exact menu text maps to one folder name. A full-width parenthesis, a trailing space,
    // the English name, a text without its qualifier, or the empty text all give the empty string.
    const Case cases[] = {
        {"日本語", "Japanese"},
        {"韓国語", "ko"},
        {"中国語(簡体字)", "zh_CN"},
        {"中国語(繁体字)", "zh_TW"},
        {"ポルトガル語(ポルトガル)", "pt_PT"},
        {"ノルウェー語(ブークモール)", "no"},
        {"ノルウェー語（ブークモール）", ""},  // full-width parentheses
        {"", ""},
        {"日本語 ", ""},
        {"Japanese", ""},
        {"中国語", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(patcher::getLprojName(c.text), c.folder) << c.text;
    }
}
