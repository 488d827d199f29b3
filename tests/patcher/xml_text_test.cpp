// Text in iTunes' XML: escaped for writing, unescaped for showing.
#include "patcher/XmlText.h"

#include <gtest/gtest.h>

TEST(XmlText, UnescapedAsTheUserReadsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Christian &amp; Gospel", "Christian & Gospel"},
        {"&lt;b&gt; &quot;q&quot; &apos;a&apos;", "<b> \"q\" 'a'"},
        {"&#38;&#x26;&#X3042;", "&&あ"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        // What names no character stays as written.
        {"&nbsp; &#0; &#xD800; &#x110000; &#12a; & alone &;", "&nbsp; &#0; &#xD800; &#x110000; &#12a; & alone &;"},
        {"&amp;lt;", "&lt;"},
    };
    for (const auto& [escaped, text] : cases) EXPECT_EQ(patcher::unescapeXml(escaped), text) << escaped;
    EXPECT_EQ(patcher::escapeXml("A & <B>"), "A &amp; &lt;B&gt;");
    EXPECT_EQ(patcher::unescapeXml(patcher::escapeXml("x&y<z>")), "x&y<z>");
}
