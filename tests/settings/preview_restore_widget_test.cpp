// The preview and the restore of the real window on a sample bundle: what their dialogs say, that
// the preview leaves everything as it was, and that a restore shows and saves the defaults only
// when all of it worked.
#include "QtTestMain.h"
#include "WindowRig.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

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

// Every label's text in a window.
QStringList labelTexts(const QWidget& window) {
    QStringList texts;
    for (const QLabel* l : window.findChildren<QLabel*>()) texts << l->text();
    return texts;
}

}  // namespace

class PreviewRestoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void previewListsTheChangesAndTouchesNothing() {
        Rig rig;
        rig.f.fonts.families = {{"SampleSans", {"DejaVu Sans", "Book"}}, {"SampleSans-Bold", {"DejaVu Sans", "Bold"}}};
        MainWindow& w = rig.open();
        rig.f.preferences.stored["full-window"] = 0;
        rig.f.preferences.stored["show-store-arrow-links"] = true;  // its partner key unset: neither button
        w.findChild<QRadioButton*>("newButtonTypeOff")->setChecked(true);
        w.findChild<QComboBox*>("SmallFontSize")->setCurrentIndex(4);  // "11"
        const std::string styles = readFile(rig.japanese() / "TextStyles.plist");
        const std::string strings = readFile(rig.japanese() / "Localizable.strings");

        w.previewCommand();
        QVERIFY(rig.f.messages.shown.empty());
        auto* preview = w.findChild<QDialog*>("previewWindow");
        QVERIFY(preview && preview->isVisible());
        QCOMPARE(preview->windowTitle(), QString("適用のプレビュー"));
        const QStringList texts = labelTexts(*preview);
        QVERIFY(texts.contains("「適用」を押すと、次のように変更されます。"));
        // Preferences by the window's captions and buttons, never by their keys.
        QVERIFY(texts.contains("ウィンドウ操作ボタンの並び方 (Mac版のみ)"));
        QVERIFY(texts.contains("縦並び（iTunes 10 デフォルト）"));
        QVERIFY(texts.contains("横並び"));
        QVERIFY(texts.contains("どちらのボタンにも当たらない値（YES、未設定）"));
        QVERIFY(!texts.contains("full-window"));
        QVERIFY(texts.contains("リスト表示「小」"));
        // Faces by the names the menus show; a stored one that is not installed as stored, marked.
        QVERIFY(texts.contains("Sample Sans 11pt"));
        QVERIFY(!texts.contains("SampleSans 11pt"));
        QVERIFY(texts.contains("HiraKakuProN-W3 11pt（インストールされていません）"));
        // Where it would write: the bundle, then the language environment and its folder.
        auto* place = preview->findChild<QLabel*>("previewPlace");
        QVERIFY(place);
        QCOMPARE(place->text(),
                 QString::fromStdString("iTunes：" + rig.bundle.string() + "\n言語環境：日本語（Japanese.lproj）"));
        // The styles as the window's labels are read: by columns, each from top to bottom.
        QStringList order;
        for (const std::size_t s : model::kReadingOrder) {
            const QString key = QString::fromUtf8(model::kStyles[s].key);
            if (preview->findChild<QLabel*>("style_" + key)) order << key;
        }
        QCOMPARE(order.size(), 12);
        QStringList shown = order;
        std::sort(shown.begin(), shown.end(), [&](const QString& a, const QString& b) {
            return preview->findChild<QLabel*>("style_" + a)->y() < preview->findChild<QLabel*>("style_" + b)->y();
        });
        QCOMPARE(shown, order);
        QVERIFY(texts.contains("現在：ローカライズを行う（iTunes デフォルト）"));
        // Genre names as the user reads them, not in their XML form.
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [](const QString& t) { return t.endsWith(" → 「Christian & Gospel」"); }));
        QVERIFY(std::none_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains("&amp;"); }));

        // Samples drawn in the style's face and size, with no other face standing in.
        auto* sample = preview->findChild<QLabel*>("sampleAfter_SmallFont");
        QVERIFY(sample);
        QCOMPARE(sample->text(), QString("あア亜 Aa 123"));
        QCOMPARE(sample->font().family(), QString("DejaVu Sans"));
        QCOMPARE(sample->font().styleName(), QString("Book"));
        QCOMPARE(sample->font().pixelSize(), 11);
        QVERIFY(sample->font().styleStrategy() & QFont::NoFontMerging);

        QVERIFY(rig.f.preferences.written.empty());
        QVERIFY(rig.f.launcher.calls.empty());
        QVERIFY(!fs::exists(rig.settings()));
        QCOMPARE(readFile(rig.japanese() / "TextStyles.plist"), styles);
        QCOMPARE(readFile(rig.japanese() / "Localizable.strings"), strings);
        QVERIFY(!fs::exists(rig.japanese() / "backup_TextStyles1101.plist"));

        // A second preview replaces the first.
        w.previewCommand();
        QCOMPARE(w.findChildren<QDialog*>("previewWindow").size(), 1);
    }

    // After an apply nothing would change: each row says so once, with no arrow and no second
    // sample, in place of "Sample Sans 11pt → Sample Sans 11pt".
    void previewAfterAnApplyShowsEveryRowUnchanged() {
        Rig rig;
        rig.f.fonts.families = {{"SampleSans", {"DejaVu Sans", "Book"}}, {"SampleSans-Bold", {"DejaVu Sans", "Bold"}}};
        MainWindow& w = rig.open();
        w.ApplyButton()->click();
        QCOMPARE(QString::fromStdString(rig.onlyAlert().message), QString("iTunes のパッチあてが終了しました。"));
        w.previewCommand();
        auto* preview = w.findChild<QDialog*>("previewWindow");
        QVERIFY(preview);
        const QStringList texts = labelTexts(*preview);
        // Eight preferences and twelve styles.
        QCOMPARE(texts.count("変更なし"), 8 + 12);
        QVERIFY(!texts.contains("→"));
        QVERIFY(preview->findChild<QLabel*>("sampleNow_SmallFont"));
        QVERIFY(!preview->findChild<QLabel*>("sampleAfter_SmallFont"));
    }

    // On a screen smaller than the preview's designed size it fits the available area, and
    // "閉じる" is on the screen.
    void previewFitsASmallScreen() {
        Rig rig;
        MainWindow& w = rig.open();
        w.previewCommand();
        auto* preview = w.findChild<QDialog*>("previewWindow");
        QVERIFY(preview);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        const QRect room = preview->screen()->availableGeometry();
        // At the designed size where it fits; the screen of this test is larger.
        QCOMPARE(preview->size(), QSize(880, 620));
        QVERIFY(room.contains(preview->frameGeometry()));
    }

    // The window keeps being painted while the preview is worked out: a timer of the window's
    // thread ticks while a conversion waits for it.
    void theEventLoopRunsWhileThePreviewIsWorkedOut() {
        Rig rig;
        MainWindow& w = rig.open();
        std::atomic<int> ticks{0};
        int ticksSeen = -1;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(5);
        rig.f.converter.beforeEach = [&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (ticks < 3 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (ticksSeen < 0) ticksSeen = ticks;
        };
        w.previewCommand();
        QVERIFY2(ticksSeen >= 3, std::to_string(ticksSeen).c_str());
        QVERIFY(w.findChild<QDialog*>("previewWindow"));
    }

    void previewOfAMissingLanguageFolder() {
        Rig rig;
        MainWindow& w = rig.open();
        w.LanguageMenu()->setCurrentIndex(9);  // "韓国語": the sample has no "ko.lproj"
        w.previewCommand();
        QCOMPARE(int(rig.onlyAlert().icon), int(platform::AlertIcon::Stop));
        const QString explanation = QString::fromStdString(rig.onlyAlert().explanation);
        QVERIFY2(explanation.startsWith("iTunes あるいは 言語リソースが見つかりません。"), qPrintable(explanation));
        QVERIFY2(explanation.contains("/ko.lproj」"), qPrintable(explanation));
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
        QCOMPARE(QString::fromStdString(rig.f.messages.asked[0].message),
                 QString("iTunes の言語環境「日本語」を出荷時の状態に戻しますか？"));
        const platform::Alert& alert = rig.onlyAlert();
        QCOMPARE(int(alert.icon), int(platform::AlertIcon::Note));
        QCOMPARE(QString::fromStdString(alert.message),
                 QString("iTunes の言語環境「日本語」を出荷時の状態に戻しました。"));
        QVERIFY2(contains(alert.explanation, "表示フォント：バックアップから戻しました。"), alert.explanation.c_str());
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
        QCOMPARE(QString::fromStdString(alert.message),
                 QString("iTunes の言語環境「日本語」を出荷時の状態に戻せませんでした。"));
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
        QCOMPARE(QString::fromStdString(alert.message),
                 QString("iTunes の言語環境「日本語」には、戻すものがありませんでした。何も変更していません。"));
        QVERIFY2(contains(alert.explanation, "表示フォント：バックアップがないため、そのままです。"),
                 alert.explanation.c_str());
        QVERIFY2(contains(alert.explanation, "ジャンル名：バックアップがないため、そのままです。"),
                 alert.explanation.c_str());
        QVERIFY(rig.f.launcher.calls.empty());
        QCOMPARE(rig.f.preferences.restored.size(), std::size_t(9));
        // Only the keys it changed are counted: here none.
        QVERIFY2(contains(alert.explanation, "iTunes の環境設定：変更はありませんでした"), alert.explanation.c_str());
    }

    // The texts name the folder the menu shows, not always the first one.
    void restoreNamesTheLanguageFolderItActsOn() {
        Rig rig;
        MainWindow& w = rig.open();
        w.LanguageMenu()->setCurrentIndex(1);  // "英語"
        w.restoreCommand();
        QCOMPARE(QString::fromStdString(rig.f.messages.asked.back().message),
                 QString("iTunes の言語環境「英語」を出荷時の状態に戻しますか？"));
        QCOMPARE(QString::fromStdString(rig.onlyAlert().message),
                 QString("iTunes の言語環境「英語」には、戻すものがありませんでした。何も変更していません。"));
    }
};

VELARION_QTEST_MAIN(QApplication, PreviewRestoreTest)

#include "preview_restore_widget_test.moc"
