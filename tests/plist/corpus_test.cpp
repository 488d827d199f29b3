// Property lists nobody here wrote (libplist's test data and inputs that once crashed its
// parsers): each is copied into a temporary folder, loaded and saved there. No crash, hang or
// sanitizer report; what the reader understands reads back into the same entries; a file whose
// read failed (no root line, nested too deep, a binary file the codec refuses) is never written:
// it is left exactly as it was.
#include "CaseFold.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testutil::readFile;

namespace {

const fs::path kCorpus = VELARION_CORPUS_DIR;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(kCorpus, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().filename() != "README.md") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Texts the round trip is known not to keep: keys that begin with "<", hold "><" or a line
// break, values with line breaks or the character sequences "&lt;" / "&gt;" themselves, and
// scalar entries without value text (written back as empty text).
bool roundTripExempt(const plistDict& root) {
    std::vector<const plistDict*> todo{&root};
    const auto hasAny = [](const std::string& s, std::initializer_list<const char*> needles) {
        std::string lower = s;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const char* n : needles)
            if (lower.find(n) != std::string::npos) return true;
        return false;
    };
    while (!todo.empty()) {
        const plistDict* n = todo.back();
        todo.pop_back();
        for (int i = 0; i < n->types.count(); ++i) {
            const std::string key(n->types.key(i));
            if ((!key.empty() && key[0] == '<') || hasAny(key, {"><", "\r", "\n"})) return true;
            const auto v = n->values.lookup(key);
            if (v && hasAny(std::string(*v), {"\r", "\n", "&lt;", "&gt;"})) return true;
            const std::string type(*n->types.lookup(key));
            if (!v && !casefold::equalsFold(type, "dict") && !casefold::equalsFold(type, "array")) return true;
        }
        // Array keys other than 0, 1, 2... (lines that took an index without an entry) are
        // renumbered; children without an entry of their own, or several under one key, are
        // written as the writer finds them.
        if (n->isArray) {
            for (int i = 0; i < n->types.count(); ++i)
                if (n->types.key(i) != std::to_string(i)) return true;
        }
        int containers = 0;
        for (int i = 0; i < n->types.count(); ++i) {
            const std::string type(*n->types.lookup(n->types.key(i)));
            const bool dict = casefold::equalsFold(type, "dict");
            if (!dict && !casefold::equalsFold(type, "array")) continue;
            ++containers;
            const std::int64_t c = n->firstChildNamed(n->types.key(i));
            if (c < 0 || n->nextChildNamed(static_cast<std::size_t>(c)) >= 0 ||
                n->childAt(static_cast<std::size_t>(c)).isArray == dict)
                return true;
        }
        if (static_cast<std::size_t>(containers) != n->childCount()) return true;
        for (std::size_t c = 0; c < n->childCount(); ++c) todo.push_back(&n->childAt(c));
    }
    return false;
}

}  // namespace

TEST(Corpus, LoadAndSaveEveryFile) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus folder not found: " << kCorpus;
    const auto files = corpusFiles();
    ASSERT_FALSE(files.empty()) << "no files under " << kCorpus;
    int understood = 0, exempted = 0, unread = 0, unconvertible = 0, unwritable = 0;
    for (const fs::path& original : files) {
        SCOPED_TRACE(original.string());
        testutil::TempDir dir;
        const fs::path copy = dir / original.filename().string();
        fs::copy_file(original, copy);
        const std::string bytes = readFile(copy);

        std::string dump;
        std::string firstSave;
        bool exempt = false;
        {
            plist doc(copy, testutil::messages());
            const std::string message = doc.errorMessage;
            dump = testutil::dumpTree(*doc.root);
            exempt = roundTripExempt(*doc.root);
            doc.Save(true);
            EXPECT_FALSE(fs::exists(dir / (copy.filename().string() + " temp")));
            if (message == "Not a plist file" && doc.isBinary) {
                ++unconvertible;
                EXPECT_TRUE(readFile(copy) == bytes) << "an unconvertible binary file was changed";
                continue;
            }
            if (message == "Not a plist file") {
                // Not read as a property list (no root line, nested too deep): Save writes
                // nothing over it.
                EXPECT_EQ(doc.errorMessage, "Could not save " + copy.string() + ": it could not be read");
                EXPECT_TRUE(readFile(copy) == bytes) << "a file whose read failed was changed";
                ++unread;
                continue;
            }
            if (doc.errorMessage.starts_with("Could not save " + copy.string() + ": ") &&
                doc.errorMessage.ends_with(" holds a character XML cannot hold")) {
                // Read, but no XML file can hold it: nothing written over it.
                ++unwritable;
                EXPECT_TRUE(readFile(copy) == bytes) << "a file XML cannot hold was changed";
                continue;
            }
            EXPECT_FALSE(doc.error) << doc.errorMessage;
            ++understood;
            if (exempt) ++exempted;
            firstSave = readFile(copy);
        }
        // Read back what was saved: the same entries, and a second save like the first.
        plist again(copy, testutil::messages());
        EXPECT_FALSE(again.error) << again.errorMessage;
        if (!exempt) {
            EXPECT_TRUE(testutil::dumpTree(*again.root) == dump) << "entries differ after the save";
        }
        again.Save(true);
        const std::string secondSave = readFile(copy);
        if (!exempt) {
            EXPECT_TRUE(secondSave == firstSave) << "second save differs";
        } else {
            plist third(copy, testutil::messages());
            third.Save(true);
            EXPECT_TRUE(readFile(copy) == secondSave) << "third save differs";
        }
    }
    // The corpus has files of each kind; if none were understood the reader is broken.
    EXPECT_GT(understood, 10);
    EXPECT_GT(unread, 0);
    EXPECT_GT(unconvertible, 0);
    EXPECT_GT(understood - exempted, 10);
    std::printf(
        "corpus: %d understood (%d with texts a round trip changes), %d not read (no root line, nested too deep), "
        "%d unconvertible, %d with text no XML file holds\n",
        understood, exempted, unread, unconvertible, unwritable);
}
