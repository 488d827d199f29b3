// The permission script of the patch: its text, the quoting of paths for /bin/sh, and the file
// ".velarion.sh", created fresh and exclusively so that nobody else's file or link is used.
#pragma once

#include "platform/Platform.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kPermissionScriptName = ".velarion.sh";

// `text` in single quotes, each "'" written as '\'' : /bin/sh reads it back as one word,
// whatever it holds (spaces, quotes, "$", backquotes, line feeds).
std::string shellQuote(std::string_view text);

// "#!/bin/sh", an empty line, then "chown -h UID PATH;" for the folder that holds
// `localizableStrings`, its "TextStyles.plist" and its "Localizable.strings", then "exit 0;"
// with no line feed after it. The owner changes to the user; the modes stay, so nobody else
// gains write access to what iTunes loads. `localizableStrings` is an absolute path.
std::string permissionScriptText(const std::filesystem::path& localizableStrings, uid_t uid);

class PermissionScriptFiles : public PermissionScripts {
public:
    // A file or link of that name is removed first (a link is never followed); a folder of that
    // name is left alone and the creation fails. The new file is 0600.
    std::optional<std::filesystem::path> create(const std::filesystem::path& folder, std::string_view text) override;
    // fchmod on the file opened without following a link (chmod 755 would follow one).
    bool makeExecutable(const std::filesystem::path& script) override;
    bool remove(const std::filesystem::path& script) override;
};

}  // namespace platform
