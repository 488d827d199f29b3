// What velarion-grant, the helper root runs, accepts and answers: the one argument it takes, the
// user it hands the folder to, its result lines and its exit statuses. The helper writes them and
// the patcher's permission step reads them, so both sides use this one description.
//
// Output, one line each, LF-terminated:
//   velarion-authorized                       first, before anything else (the launcher's marker)
//   <item> ok                                 the item was handed over
//   <item> <ERRNO-NAME> <errno> <words>       it was refused or its handover failed, e.g.
//   folder ELOOP 40 Too many levels of symbolic links
// <item> is "argument", "user", "bundle", "Contents", "Resources", "folder", "TextStyles.plist" or
// "Localizable.strings"; <words> are
// the system's (strerror). When a check fails nothing is handed over and only the failing item has
// a line; when the checks pass, each of the three items gets its line.
//
// Several folders may be given (at most kMostFolders), each checked as one is: every folder is
// opened and checked before anything of any of them is handed over. Then each folder's result
// lines follow a line "velarion-folder <n>" (n: its place among the arguments, from 0); with one
// folder there is no such line.
//
// Exit status (GrantExit):
//   0  all three items handed over
//   2  bad argument: none or too many, or one not "/.../<name>.app/Contents/Resources/<language>.lproj"
//      with one of the program's language folders, or with ".", ".." or empty components
//   3  bad user: not started by pkexec (real user id 0 and PKEXEC_UID set), or PKEXEC_UID is
//      not a user id
//   4  the folder was refused: a component missing, not a folder, or a link
//   5  a file was refused: missing, a link, not a regular file, or with a second name (hard link)
//   6  a handover (fchown) failed
//   7  the items are not the user's already, and the bundle is not root's alone: the ".app"
//      folder ("bundle"), "Contents", "Resources" or the language folder ("folder") belongs to
//      someone else or others may write it, so its contents may have been put there by anyone
//      (a root-only file moved in by the user) and nothing of it is handed over
#pragma once

#include "model/SettingsModel.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace grant {

enum class GrantExit : int {
    Done = 0,
    BadArgument = 2,
    BadUser = 3,
    FolderRefused = 4,
    FileRefused = 5,
    HandoverFailed = 6,
    NotRootsBundle = 7,
};

inline constexpr const char* kArgumentItem = "argument";
inline constexpr const char* kUserItem = "user";
inline constexpr const char* kFolderItem = "folder";
// The folders above the language folder, from the language folder up, as result lines name them.
inline constexpr const char* kAboveFolderItems[] = {"Resources", "Contents", "bundle"};

inline constexpr std::string_view kFolderLine = "velarion-folder";
// Every language folder of the program, once.
inline constexpr int kMostFolders = static_cast<int>(model::kLanguages.size());

// "velarion-folder <n>\n", and what reads it back (without its LF); nothing for another line.
std::string folderLine(std::size_t index);
std::optional<std::size_t> parseFolderLine(std::string_view line);

// The argument is a language folder of an application bundle, spelled plainly (see above).
bool isLanguageFolderPath(std::string_view path);

// Who gets the items: the user pkexec names in PKEXEC_UID. Nothing unless pkexec started the
// helper (`realUser`, the real user id, is 0 and PKEXEC_UID is set), nor for a PKEXEC_UID that
// is not a plain decimal user id (digits only, no leading zero) or is (uid_t)-1, which fchown
// would take as "leave the owner".
std::optional<uid_t> handoverUser(const char* pkexecUid, uid_t realUser);

// "<item> ok\n", or "<item> <NAME> <number> <words>\n" for an errno value.
std::string resultLine(std::string_view item, int error);

struct Result {
    std::string item;
    int error = 0;  // 0: ok
    std::string words;
};

// One line as resultLine writes it (without its LF); nothing for anything else.
std::optional<Result> parseResultLine(std::string_view line);

// What an exit status of the helper means, in a few English words.
std::string_view exitMeaning(int status);

}  // namespace grant
