// Helpers shared by the reader, writer, document and corpus tests.
#pragma once

#include "TextStream.h"
#include "platform/Platform.h"
#include "plistDict.h"
#include "plistDocument.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testutil {

// The three lines of a new file before its root: declaration, document type, "<plist>".
inline const std::string kPlistOpening =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// Remembers every dialog it was asked to show and answers at once.
class RecordingMessageBoxes : public platform::MessageBoxes {
public:
    void show(const platform::Alert& alert) override { shown.push_back(alert); }
    std::vector<platform::Alert> shown;
};

// Runs fn on a thread whose stack is small, so that a walk that recursed once per level of a
// few thousand would overflow it. Where the output grows with depth squared (the dump indents
// every line), this shows the absence of recursion without gigabytes of text.
inline void onSmallStack(const std::function<void()>& fn, std::size_t bytes = 128 * 1024) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    auto call = [](void* f) -> void* {
        (*static_cast<const std::function<void()>*>(f))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&fn)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// The clipboard as a string; FakePlatform's pulls Qt in, these tests need none.
class MemoryClipboard : public platform::Clipboard {
public:
    void setText(const std::string& text) override {
        contents = text;
        ++sets;
    }
    std::string text() override { return contents; }
    std::string contents;
    int sets = 0;
};

// What a document is created with when a test has no reason to look at it: message boxes that
// only record.
inline platform::MessageBoxes& messages() {
    static RecordingMessageBoxes recorded;
    return recorded;
}

// A document on a file that does not exist: an empty root, and no error left from the load.
inline std::unique_ptr<plist> emptyDocument(platform::MessageBoxes& boxes = messages()) {
    static int serial = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("velarion-doc-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    auto doc = std::make_unique<plist>(dir / "missing" / "Velarion.plist", boxes);
    doc->error = false;
    doc->errorMessage.clear();
    return doc;
}

// A test on the root of a document without a file; the error state is the document's.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = emptyDocument();
        ASSERT_NE(doc->root, nullptr);
    }
    plistDict& root() { return *doc->root; }
    void expectNoError() {
        EXPECT_FALSE(doc->error) << doc->errorMessage;
        EXPECT_EQ(doc->errorMessage, "");
    }
    void expectError(const std::string& message) {
        EXPECT_TRUE(doc->error);
        EXPECT_EQ(doc->errorMessage, message);
    }
    std::unique_ptr<plist> doc;
};

// Loads text (the lines after the root's "<dict>") into node as the document would.
inline void loadText(plistDict& node, std::string_view text, bool isArray = false) {
    LineReader r = LineReader::fromMemory(text);
    node.Load(&r, "root", isArray, nullptr, nullptr, true);
}

inline std::string writeText(const plistDict& node, int depth = 1) {
    LineWriter w;
    node.Write(w, depth);
    return w.str();
}

// Every entry of a tree as text, one line per entry: the path of keys, the type, and the value
// text ("-" when there is none). Walks without recursion.
inline std::string dumpTree(const plistDict& root) {
    std::string out;
    std::vector<std::pair<const plistDict*, std::string>> todo{{&root, ""}};
    while (!todo.empty()) {
        auto [node, prefix] = todo.back();
        todo.pop_back();
        std::vector<std::pair<const plistDict*, std::string>> kids;
        for (int i = 0; i < node->types.count(); ++i) {
            const std::string key(node->types.key(i));
            const auto value = node->values.lookup(key);
            out += prefix + "/" + key + " : " + std::string(*node->types.lookup(key)) + " = " +
                   (value ? "[" + std::string(*value) + "]" : std::string("-")) + "\n";
        }
        for (std::size_t c = 0; c < node->childCount(); ++c)
            kids.emplace_back(&node->childAt(c), prefix + "/" + node->childNameAt(c) + "#" + std::to_string(c));
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(*it);
    }
    return out;
}

}  // namespace testutil
