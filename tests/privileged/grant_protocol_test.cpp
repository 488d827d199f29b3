// What the helper and the permission step agree on: the user the helper hands things to, and
// result lines that read back as they were written, whatever the system's words hold.
#include "privileged/GrantProtocol.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(GrantProtocol, TheUserComesFromPkexecAndOnlyFromIt) {
    EXPECT_EQ(grant::handoverUser("1000", 0), 1000u);
    EXPECT_EQ(grant::handoverUser("0", 0), 0u);
    // Not started by pkexec: without PKEXEC_UID, or by a user who set it themselves.
    EXPECT_FALSE(grant::handoverUser(nullptr, 0).has_value());
    EXPECT_FALSE(grant::handoverUser(nullptr, 501).has_value());
    EXPECT_FALSE(grant::handoverUser("501", 501).has_value());
    EXPECT_FALSE(grant::handoverUser("0", 501).has_value());
    EXPECT_EQ(grant::handoverUser("4294967294", 0), 4294967294u);
    // Not a plain decimal user id: nobody gets anything. (uid_t)-1 would mean "leave the owner".
    for (const char* text :
         {"", "-1", "+1", " 1", "1 ", "1x", "0x10", "4294967295", "4294967296", "１", "01002", "00", "0004242"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(grant::handoverUser(text, 0).has_value());
    }
}

TEST(GrantProtocol, ResultLinesReadBackAsWritten) {
    EXPECT_EQ(grant::resultLine("folder", 0), "folder ok\n");
    EXPECT_EQ(grant::resultLine("TextStyles.plist", ELOOP),
              "TextStyles.plist ELOOP 40 Too many levels of symbolic links\n");

    for (const int error : {0, EPERM, ENOENT, ELOOP, EMLINK, EROFS, EIO}) {
        SCOPED_TRACE(error);
        std::string line = grant::resultLine("Localizable.strings", error);
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        const auto result = grant::parseResultLine(line);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->item, "Localizable.strings");
        EXPECT_EQ(result->error, error);
        EXPECT_EQ(result->words, error == 0 ? "" : std::strerror(error));
    }
}

TEST(GrantProtocol, AnythingElseIsNoResultLine) {
    for (const char* line :
         {"", "velarion-authorized", "folder", " ok", "folder okay", "folder EPERM", "folder EPERM x",
          "folder EPERM 0 Success", "folder EPERM -1 words", "folder EPERM 1x words", "folder nope 1 w"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(grant::parseResultLine(line).has_value());
    }
}

// The line that says which folder's results follow: read back as written, and no result line.
TEST(GrantProtocol, FolderLinesReadBackAndAreNoResults) {
    for (const std::size_t index : {std::size_t{0}, std::size_t{16}}) {
        std::string line = grant::folderLine(index);
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        EXPECT_EQ(grant::parseFolderLine(line), index);
        EXPECT_FALSE(grant::parseResultLine(line).has_value()) << line;
    }
    for (const char* line : {"velarion-folder", "velarion-folder ", "velarion-folder x", "velarion-folder 1 ok",
                             "velarion-folders 1", "folder ok", "velarion-folder -1"}) {
        EXPECT_FALSE(grant::parseFolderLine(line).has_value()) << line;
    }
}
