// The preview and the restore of the real window on a sample bundle: what their dialogs say, that
// the preview leaves everything as it was, and that a restore shows and saves the defaults only
// when all of it worked.
#include "QtTestMain.h"
#include "WindowRig.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace windowrig;
using testutil::readFile;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The state of every radio pair, as the save would store it.
std::string radioState(const MainWindow& w) {
    std::string out;
    for (bool driving : w.choices().driving) out += driving ? '1' : '0';
    return out;
}

// iTunes as shipped: the first button of each pair, whichever of the two drives it.
std::string shippedRadioState() {
    std::string out;
    for (const model::RadioPair& p : model::kRadioPairs) out += p.secondDrives ? '0' : '1';
    return out;
}

}  // namespace

class PreviewRestoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void previewListsTheChangesAndTouchesNothing() {
        Rig rig;
        MainWindow& w = rig.open();
        rig.f.preferences.stored["full-window"] = 0;
        w.newButtonTypeOff()->setChecked(true);
        w.SmallFontSize()->setCurrentIndex(4);  // "11"
        const std::string styles = readFile(rig.japanese() / "TextStyles.plist");
        const std::string strings = readFile(rig.japanese() / "Localizable.strings");

        w.previewCommand();
        const platform::Alert& alert = rig.onlyAlert();
        QCOMPARE(int(alert.icon), int(platform::AlertIcon::Note));
        QCOMPARE(QString::fromStdString(alert.title), QString("適用のプレビュー"));
        QCOMPARE(QString::fromStdString(alert.message), QString("「適用」を押すと、次のように変更されます。"));
        QVERIFY2(contains(alert.details, "  show-store-arrow-links： 未設定 → YES\n"), alert.details.c_str());
        QVERIFY2(contains(alert.details, "  full-window： 0 → -1\n"), alert.details.c_str());
        QVERIFY2(contains(alert.details, "  List Contents (Small)： "), alert.details.c_str());
        QVERIFY2(contains(alert.details,
                          " → " + w.InnerFontName[std::size_t(w.SmallFontName()->currentIndex())] + " 11pt\n"),
                 alert.details.c_str());
        QVERIFY2(contains(alert.details, "  現在： 出荷時のまま\n  適用後： パッチ済み（genre.txt の名前）\n"),
                 alert.details.c_str());
        // Names as the user reads them, not in their XML form.
        QVERIFY2(contains(alert.details, " → Christian & Gospel\n"), alert.details.c_str());
        QVERIFY2(!contains(alert.details, "&amp;"), alert.details.c_str());

        QVERIFY(rig.f.preferences.written.empty());
        QVERIFY(rig.f.launcher.calls.empty());
        QVERIFY(!fs::exists(rig.settings()));
        QCOMPARE(readFile(rig.japanese() / "TextStyles.plist"), styles);
        QCOMPARE(readFile(rig.japanese() / "Localizable.strings"), strings);
        QVERIFY(!fs::exists(rig.japanese() / "backup_TextStyles1101.plist"));
    }

    void previewOfAMissingLanguageFolder() {
        Rig rig;
        MainWindow& w = rig.open();
        w.LanguageMenu()->setCurrentIndex(9);  // "韓国語": the sample has no "ko.lproj"
        w.previewCommand();
        QCOMPARE(int(rig.onlyAlert().icon), int(platform::AlertIcon::Stop));
        QCOMPARE(QString::fromStdString(rig.onlyAlert().explanation),
                 QString("iTunes あるいは 言語リソースが見つかりません。"));
    }

    void restoreAfterApplyShowsAndSavesTheDefaults() {
        Rig rig;
        MainWindow& w = rig.open();
        const std::string styles = readFile(rig.japanese() / "TextStyles.plist");
        const std::string strings = readFile(rig.japanese() / "Localizable.strings");
        w.backupOff()->setChecked(true);
        w.itsLinkOff()->setChecked(true);
        w.SmallFontSize()->setCurrentIndex(0);
        w.ApplyButton()->click();
        QCOMPARE(rig.f.preferences.stored.size(), std::size_t(9));
        QVERIFY(radioState(w) != shippedRadioState());
        rig.f.messages.shown.clear();

        w.restoreCommand();
        QCOMPARE(rig.f.messages.asked.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(rig.f.messages.asked[0].yes), QString("戻す"));
        const platform::Alert& alert = rig.onlyAlert();
        QCOMPARE(int(alert.icon), int(platform::AlertIcon::Note));
        QCOMPARE(QString::fromStdString(alert.message), QString("iTunes を出荷時の状態に戻しました。"));
        QVERIFY2(contains(alert.explanation, "文字スタイル (TextStyles.plist)：バックアップから戻しました。"),
                 alert.explanation.c_str());
        QVERIFY2(contains(alert.explanation, "iTunes の環境設定：9 項目を最初の適用の前の状態に戻しました。"),
                 alert.explanation.c_str());
        QCOMPARE(readFile(rig.japanese() / "TextStyles.plist"), styles);
        QCOMPARE(readFile(rig.japanese() / "Localizable.strings"), strings);
        QVERIFY(!fs::exists(rig.japanese() / "backup_TextStyles1101.plist"));
        QVERIFY(!fs::exists(rig.japanese() / "backup_Localizable1101.strings"));
        QVERIFY(rig.f.preferences.stored.empty());
        QCOMPARE(rig.f.launcher.calls.size(), std::size_t(2));  // the apply's password, then the restore's

        // The window shows iTunes as it now is: each pair's default button, genre names localised.
        QCOMPARE(radioState(w), shippedRadioState());
        QVERIFY(w.chgGnrDefaultButton()->isChecked());
        QVERIFY(w.Latin1Tag()->isChecked() && w.itsDefaultButton()->isChecked() && w.playAtRipOff()->isChecked());
        QCOMPARE(w.SmallFontSize()->currentIndex(), model::kStyles[0].defaultSizeRow);
        const std::string file = stored(rig.settings(), rig.f);
        QVERIFY2(contains(file, "AutomaticDeviceBackupsDisabled=0\n"), file.c_str());
        QVERIFY2(contains(file, "showStoreArrowLinks=1\n"), file.c_str());
        QVERIFY2(contains(file, "DisableGenreLocalize=0\n"), file.c_str());
        QVERIFY2(contains(file, "EnableShiftJISTag=0\n"), file.c_str());
        QVERIFY2(contains(file, "SmallFont=Sample Sans/4\n"), file.c_str());
    }

    void declinedRestoreDoesNothing() {
        Rig rig;
        MainWindow& w = rig.open();
        w.ApplyButton()->click();
        rig.f.messages.shown.clear();
        rig.f.messages.answer = false;
        const std::string settings = readFile(rig.settings());
        w.backupOff()->setChecked(true);
        w.restoreCommand();
        QCOMPARE(rig.f.messages.asked.size(), std::size_t(1));
        QVERIFY(rig.f.messages.shown.empty());
        QCOMPARE(rig.f.launcher.calls.size(), std::size_t(1));
        QVERIFY(rig.f.preferences.restored.empty());
        QVERIFY(fs::exists(rig.japanese() / "backup_TextStyles1101.plist"));
        QVERIFY(w.backupOff()->isChecked());
        QCOMPARE(readFile(rig.settings()), settings);
    }

    // A cancelled password changes nothing, neither the files nor the window nor its settings.
    void cancelledPasswordChangesNothing() {
        Rig rig;
        MainWindow& w = rig.open();
        w.ApplyButton()->click();
        rig.f.messages.shown.clear();
        rig.f.launcher.otherwise = FakeLauncher::cancel();
        const std::string settings = readFile(rig.settings());
        const std::string styles = readFile(rig.japanese() / "TextStyles.plist");
        w.backupOff()->setChecked(true);
        w.restoreCommand();
        const platform::Alert& alert = rig.onlyAlert();
        QCOMPARE(int(alert.icon), int(platform::AlertIcon::Stop));
        QCOMPARE(QString::fromStdString(alert.message), QString("iTunes を出荷時の状態に戻せませんでした。"));
        QVERIFY(rig.f.preferences.restored.empty());
        QCOMPARE(readFile(rig.japanese() / "TextStyles.plist"), styles);
        QVERIFY(w.backupOff()->isChecked());
        QCOMPARE(readFile(rig.settings()), settings);
    }

    void noBackupsSaysSoAndAsksNoPassword() {
        Rig rig;
        MainWindow& w = rig.open();
        w.restoreCommand();
        const platform::Alert& alert = rig.onlyAlert();
        QCOMPARE(int(alert.icon), int(platform::AlertIcon::Note));
        QVERIFY2(contains(alert.explanation, "文字スタイル (TextStyles.plist)：バックアップがないため、そのままです。"),
                 alert.explanation.c_str());
        QVERIFY2(
            contains(alert.explanation, "ジャンル名 (Localizable.strings)：バックアップがないため、そのままです。"),
            alert.explanation.c_str());
        QVERIFY(rig.f.launcher.calls.empty());
        QCOMPARE(rig.f.preferences.restored.size(), std::size_t(9));
        // Only the keys it changed are counted: here none.
        QVERIFY2(contains(alert.explanation, "iTunes の環境設定：変更はありませんでした"), alert.explanation.c_str());
    }
};

VELARION_QTEST_MAIN(QApplication, PreviewRestoreTest)

#include "preview_restore_widget_test.moc"
