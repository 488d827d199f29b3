/*
 * Builds two alerts. The first warns that the settings file could not be read, naming the file and
 * the aside name the next save will rename it to. The second stops the start when no home folder
 * is found.
 */
#include "core/SettingsTexts.h"

#include "core/FailureTexts.h"

namespace dialogtexts {

// Only the aside's file name is shown, since it lies in the same folder as `file`.
platform::Alert unreadableSettings(const std::filesystem::path& file, const std::filesystem::path& aside) {
    return {platform::AlertIcon::Caution, "設定ファイルを読み込めませんでした。",
            quoted(file) +
                "は設定ファイルとして読み込めないため、デフォルトの設定を表示しています。ファイルはそのままです。"
                "次に設定を保存するとき（「適用」が成功したときなど）に、同じフォルダの" +
                quoted(aside.filename()) + "に名前を変えて残し、新しい設定ファイルを作ります。",
            "OK"};
}

platform::Alert noHome() {
    return {platform::AlertIcon::Stop, "ホームフォルダが見つからないため、Velarion 11 を起動できません。",
            "環境変数 HOME にもアカウントの情報にも、使えるホームフォルダがありません（ファイルシステムのルート「/」"
            "には書き込みません）。HOME にホームフォルダを設定してから起動してください。",
            "OK"};
}

}  // namespace dialogtexts
