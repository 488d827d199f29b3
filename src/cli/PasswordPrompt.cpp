/*
 * Builds the Japanese lines printed before pkexec's own password prompt: what the password is for,
 * and a warning for a pkexec too old to take a typed password.
 */
#include "cli/PasswordPrompt.h"

#include "cli/Terminal.h"
#include "platform/Decimal.h"
#include "platform/PkexecLauncher.h"

#include <filesystem>

namespace cli {

std::string passwordLine(const std::vector<std::string>& folders) {
    return "管理者のパスワードを尋ねます。" +
           languageFolders(std::vector<std::filesystem::path>(folders.begin(), folders.end())) +
           "を、あなたのアカウントで変更できるようにするためです。\n";
}

std::string oldPkexecWarning(std::optional<int> version) {
    // An unknown version gives no warning; a known one below the constant gets a warning that
    // names both this version and the first one that takes typed passwords.
    if (!version || *version >= platform::kFirstPkexecTakingTypedPasswords) return {};
    return "この pkexec（バージョン " + platform::decimal(*version) +
           "）は、端末で入力したパスワードが正しくても「No session for cookie」で断ります（バージョン " +
           platform::decimal(platform::kFirstPkexecTakingTypedPasswords) +
           " より前の制限）。\nデスクトップの polkit 認証エージェントを動かしたまま実行するか、root "
           "として実行してください。polkit の規則がパスワードなしで認める場合は、このまま進みます。\n";
}

}  // namespace cli
