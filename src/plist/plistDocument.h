// A property-list document: one file held in memory as its header lines and a tree of nodes
// under one root dictionary. (Named plistDocument.h, not plist.h, so it never shadows
// libplist's <plist/plist.h>.)
//
// A binary file is read and saved in binary form with no copy beside it: `isBinary` is set,
// `org` names the file itself (which Save replaces), and `savePath` still names "<file> temp",
// where nothing is ever made, read or removed. So `Cleanup` removes nothing, and `Save(true)`
// saves as `Save(false)` does.
#pragma once

#include "plistDict.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Clipboard;
class MessageBoxes;
}  // namespace platform

class plist {
public:
    // Loads `file`, or `fallback` when `file` does not exist; saves to `file`. Failures are
    // shown in `messages` while `debug` is on; not owned, it must outlive the document. A file
    // of any size the read budget allows is read; a caller that reads no more than `readCap`
    // bytes of it says so, and a larger file is one that could not be read.
    plist(const std::filesystem::path& file, const std::filesystem::path& fallback, platform::MessageBoxes& messages,
          std::size_t readCap = SIZE_MAX);
    plist(const std::filesystem::path& file, platform::MessageBoxes& messages, std::size_t readCap = SIZE_MAX);
    ~plist();
    plist(const plist&) = delete;
    plist& operator=(const plist&) = delete;

    void Load(const std::filesystem::path& file, const std::filesystem::path& fallback);
    void Save(bool cleanup);
    void Save();
    void Cleanup();

    // The whole document in the writer's layout, with search marks, in place of the
    // clipboard's text.
    void Dump(platform::Clipboard& clipboard) const;

    // Search: value texts containing the text, ignoring letter case, one at a time in walk
    // order. An empty text matches nothing. FindNext with a text other than the last one's
    // starts over with it and keeps it, so repeated FindNext calls go on through its matches.
    bool Find(std::string_view text);
    bool FindNext(std::string_view text);
    // Every scalar entry of node and below it becomes reportable again.
    void ClearSearch(plistDict& node);
    // The match found last: its node (null before any, and once that node is removed or the
    // document reloaded), key, value text as found and type.
    plistDict* foundDict = nullptr;
    std::string foundKey;
    std::string foundValue;
    std::string foundType;
    // A subtree is about to be destroyed: a match inside it is no longer reachable.
    void forgetFoundIn(const plistDict& subtree);

    std::unique_ptr<plistDict> root;
    bool error = false;
    std::string errorMessage;
    std::filesystem::path savePath;
    bool isBinary = false;
    std::filesystem::path org;  // empty for an XML file
    bool debug = false;

    const std::vector<std::string>& headerLines() const { return headers; }
    // Where a recorded failure is shown while `debug` is on.
    platform::MessageBoxes& messageBoxes() const { return messages_; }

protected:
    std::vector<std::string> headers;

private:
    bool ReadStructure(plistDict& node, std::string_view text);
    void recordError(std::string message);
    // The root, named and attached to this document, without content.
    void emptyRoot();

    // The load refused the file (a binary file the codec refuses or whose root is no
    // dictionary, a file nested too deep): nothing of it was read, so Save refuses to write over it.
    void refuse(std::string message);
    // A binary file straight into the tree, and back.
    void loadBinary(const std::filesystem::path& file, const std::filesystem::path& source);
    void saveBinary();

    void loadFrom(const std::filesystem::path& file, const std::filesystem::path& fallback);

    platform::MessageBoxes& messages_;
    std::size_t readCap_ = SIZE_MAX;
    bool unread_ = false;
    std::string lastSearch;
};
