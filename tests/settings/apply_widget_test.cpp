// The apply command of the real window on a sample bundle: the outcome dialog for each case, and
// the settings file written only after a patch that succeeded.
#include "QtTestMain.h"
#include "WindowRig.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <cerrno>
#include <functional>
#include <optional>

using namespace windowrig;
using testutil::readFile;
using testutil::writeFile;

class ApplyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Faces without the folder's letters are named in a question before anything is written; only
    // the twelve styles the patch writes count, and "キャンセル" writes nothing.
    void facesWithoutTheLanguageAskFirst() {
        struct Case {
            const char* what;
            int language;                          // row of the language menu
            std::vector<const char*> otherFaceIn;  // name menus set to "Other Face" after the defaults
            bool answer;
            bool asked;
            // The face the system matches first for Japanese text, and whether the question names
            // it: only a face of the menus' rows that has the letters is named.
            platform::FontFace japaneseMatch = {"Other Face", "Other-Face"};
            bool namesMatch = true;
        };
        const char* twelve[] = {"SmallFontName",    "LargeFontName",     "lcdFontName",    "lcdFontLName",
                                "lcdFontBName",     "visualFontName",    "albumFontName",  "albumFontLName",
                                "coverWinFontName", "coverFullFontName", "artistFontName", "artistFontLName"};
        const std::vector<Case> cases{
            {"declined", 0, {}, false, true},
            {"accepted", 0, {}, true, true},
            {"the system's match is not in the menus", 0, {}, false, true, {"Hidden Face", "Hidden-Face"}, false},
            {"the system's match lacks the letters too", 0, {}, false, true, {"Sample Sans", "SampleSans"}, false},
            {"a language the face has", 1, {}, true, false},
            {"only the bold list styles and change-all lack it", 0,
             std::vector<const char*>(std::begin(twelve), std::end(twelve)), true, false},
        };
        for (const Case& c : cases) {
            Rig rig;
            // "Sample Sans" has Latin letters only; the other two Japanese as well.
            rig.f.fonts.languages = {
                {"SampleSans", {"en"}}, {"SampleSans-Bold", {"en", "ja"}}, {"Other-Face", {"en", "ja"}}};
            rig.f.fonts.substitutesIn["ja"][{"sans-serif", false}] = c.japaneseMatch;
            rig.f.messages.answer = c.answer;
            MainWindow& w = rig.open();
            w.findChild<QComboBox*>("LanguageMenu")->setCurrentIndex(c.language);
            if (!c.otherFaceIn.empty()) {
                auto* all = w.findChild<QComboBox*>("allFontName");
                all->setCurrentIndex(all->findText("Sample Sans"));
            }
            for (const char* menu : c.otherFaceIn) {
                auto* names = w.findChild<QComboBox*>(menu);
                names->setCurrentIndex(names->findText("Other Face"));
            }
            const std::string styles = readFile(rig.japanese() / "TextStyles.plist");
            w.findChild<QPushButton*>("ApplyButton")->click();

            QVERIFY2(rig.f.messages.asked.size() == (c.asked ? 1u : 0u), c.what);
            const bool applied = !c.asked || c.answer;
            QVERIFY2(rig.f.launcher.calls.size() == (applied ? 1u : 0u), c.what);
            QVERIFY2(fs::exists(rig.settings()) == applied, c.what);
            QVERIFY2(rig.f.messages.shown.size() == (applied ? 1u : 0u), c.what);
            if (!applied) QCOMPARE(readFile(rig.japanese() / "TextStyles.plist"), styles);
            if (!c.asked) continue;
            const platform::Question& q = rig.f.messages.asked[0];
            QCOMPARE(QString::fromStdString(q.no), QString("キャンセル"));
            QVERIFY2(q.message.find("「日本語」") != std::string::npos, q.message.c_str());
            // The one face, with the six styles that use it, by their labels; the bold face is fine.
            QVERIFY2(q.explanation.find("・フォント「Sample Sans」：リスト表示「小」、リスト表示「大」、"
                                        "LCD（ミニウィンドウ）表示、LCD（通常ウィンドウ）表示、"
                                        "アーティスト名表示「小」、アーティスト名表示「大」\n") != std::string::npos,
                     q.explanation.c_str());
            QVERIFY2(q.explanation.find("Sample Sans Bold") == std::string::npos, q.explanation.c_str());
            const bool named = q.explanation.find("メニューのフォントのうち「" + c.japaneseMatch.fullName +
                                                  "」には「日本語」の文字があります。") != std::string::npos;
            QVERIFY2(named == c.namesMatch, q.explanation.c_str());
        }
    }

    void successSavesTheSettingsAsShown() {
        Rig rig;
        MainWindow& w = rig.open();
        w.allFontName()->setCurrentIndex(2);        // "Sample Sans Bold" (rows sort by PostScript line)
        w.SmallFontSize()->setCurrentIndex(4);      // "11"
        w.coverFullFontSize()->setCurrentIndex(9);  // "36"
        w.LanguageMenu()->setCurrentIndex(0);
        w.backupOff()->setChecked(true);
        QTest::mouseClick(w.ApplyButton(), Qt::LeftButton);

        const platform::Alert& alert = rig.onlyAlert();
        QCOMPARE(int(alert.icon), int(platform::AlertIcon::Note));
        QCOMPARE(QString::fromStdString(alert.message), QString("iTunes のパッチあてが終了しました。"));
        QCOMPARE(QString::fromStdString(alert.explanation), QString());
        QCOMPARE(QString::fromStdString(alert.button), QString("OK"));
        QCOMPARE(rig.f.preferences.written.size(), std::size_t(9));
        QCOMPARE(rig.f.launcher.calls.size(), std::size_t(1));

        const std::string file = stored(rig.settings(), rig.f);
        QVERIFY(file.find("AutomaticDeviceBackupsDisabled=1\n") != std::string::npos);
        QVERIFY(file.find("EnableShiftJISTag=1\n") != std::string::npos);
        QVERIFY(file.find("langageIndex=0\n") != std::string::npos);
        QVERIFY2(file.find("SmallFont=" + w.SmallFontName()->currentText().toStdString() + "/4\n") != std::string::npos,
                 file.c_str());
        QVERIFY(file.find("coverFullFont=" + w.coverFullFontName()->currentText().toStdString() + "/9\n") !=
                std::string::npos);
        QVERIFY(file.find("SmallBoldFont=") != std::string::npos);
        QVERIFY(file.find("allFont=" + w.allFontName()->currentText().toStdString() + "\n") != std::string::npos);
        QVERIFY(fs::exists(rig.japanese() / "backup_TextStyles1101.plist"));
    }

    void failureLeavesTheSettingsFileAsItWas() {
        Rig rig;
        writeFile(rig.settings(),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "\t<key>langageIndex</key>\n\t<integer>0</integer>\n</dict>\n</plist>\n");
        const std::string before = readFile(rig.settings());
        rig.f.launcher.otherwise = FakeLauncher::cancel();
        MainWindow& w = rig.open();
        w.ApplyButton()->click();
        const platform::Alert& alert = rig.onlyAlert();
        QCOMPARE(int(alert.icon), int(platform::AlertIcon::Stop));
        QCOMPARE(QString::fromStdString(alert.message), QString("iTunes 言語リソースのパッチあてに失敗しました。"));
        // The explanation says what happened: the password request was dismissed.
        QVERIFY2(alert.explanation.find("キャンセル") != std::string::npos, alert.explanation.c_str());
        QVERIFY2(alert.explanation.find("パッチをあてるには管理者パスワードの入力が必要です。") != std::string::npos,
                 alert.explanation.c_str());
        QCOMPARE(readFile(rig.settings()), before);
        QVERIFY(rig.f.preferences.written.empty());  // all or nothing: not even the preferences
    }

    // The folder that is not there, or that holds no strings file, is named.
    void missingLanguageFolderRunsNothing() {
        const std::pair<int, const char*> cases[] = {{9, "ko"}, {1, "English"}};
        for (const auto& [row, folder] : cases) {
            Rig rig;
            MainWindow& w = rig.open();
            // Gone after the start: the row was offered, the apply still finds nothing.
            fs::remove(samplebundle::languageFolder(rig.f.folders.applicationsFolder, "English") /
                       "Localizable.strings");
            w.LanguageMenu()->setCurrentIndex(row);
            w.ApplyButton()->click();
            const platform::Alert& alert = rig.onlyAlert();
            QCOMPARE(int(alert.icon), int(platform::AlertIcon::Stop));
            QCOMPARE(QString::fromStdString(alert.message), QString("iTunes 言語リソースのパッチあてに失敗しました。"));
            const QString explanation = QString::fromStdString(alert.explanation);
            QVERIFY2(explanation.startsWith("iTunes あるいは 言語リソースが見つかりません。\n"),
                     qPrintable(explanation));
            const fs::path named = rig.bundle / "Contents" / "Resources" / (std::string(folder) + ".lproj");
            QVERIFY2(explanation.contains(QString::fromStdString("「" + named.string() + "」")),
                     qPrintable(explanation));
            QVERIFY(rig.f.preferences.written.empty());
            QVERIFY(rig.f.launcher.calls.empty());
            QVERIFY(!fs::exists(rig.settings()));
        }
    }

    // Every row stays; those whose folder holds no strings file cannot be chosen.
    void languageRowsWithoutStringsAreDisabled() {
        Rig rig;
        // A folder without "Localizable.strings" counts as missing.
        fs::create_directories(rig.bundle / "Contents" / "Resources" / "French.lproj");
        MainWindow& w = rig.open();
        auto* rows = qobject_cast<QStandardItemModel*>(w.LanguageMenu()->model());
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), 17);
        for (int row = 0; row < rows->rowCount(); ++row)
            QVERIFY2(rows->item(row)->isEnabled() == (row <= 1), qPrintable(rows->item(row)->text()));
        QCOMPARE(w.LanguageMenu()->currentIndex(), 0);
        // A row that cannot be chosen says why, to the pointer and to a screen reader.
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QString why = rows->item(row)->accessibleDescription();
            QCOMPARE(rows->item(row)->toolTip(), why);
            QVERIFY2(why.isEmpty() == (row <= 1), qPrintable(why));
        }
        QVERIFY(rows->item(2)->accessibleDescription().contains("この言語環境がありません"));
        QVERIFY(rows->item(2)->accessibleDescription().contains("French.lproj/Localizable.strings"));
    }

    // The stored language has no folder: the first present row is shown, and the faces the
    // opening put in for the Mac's (nothing stored for them) are asked again in its language.
    void storedLanguageMissingTakesTheFirstPresentRow() {
        Rig rig({.folders = {"German", "English"}});
        // In English text the system draws Lucida Grande with Other Face.
        rig.f.fonts.substitutesIn["en"] = {{{"Lucida Grande", false}, windowrig::kFaces[2]}};
        rig.writeSettings(
            settingsText("<key>langageIndex</key>\n<integer>0</integer>\n"
                         "<key>fontSettings</key>\n<dict>\n<key>LargeFont</key>\n<dict>\n"
                         "<key>name</key>\n<string>Sample Sans</string>\n</dict>\n</dict>\n"));
        MainWindow& w = rig.open();
        QCOMPARE(w.LanguageMenu()->currentText(), QString("英語"));  // before German in the menu
        QCOMPARE(rig.f.fonts.languagesAsked.back(), std::string("en"));
        QCOMPARE(w.allFontName()->currentText(), QString("Other Face"));
        QCOMPARE(w.SmallFontName()->currentText(), QString("Other Face"));
        QCOMPARE(w.LargeFontName()->currentText(), QString("Sample Sans"));  // stored: kept
        QCOMPARE(w.lcdFontBName()->currentText(), QString("Sample Sans Bold"));
        // This is what the window opened with: closing asks nothing.
        w.closeCommand();
        QVERIFY(rig.f.messages.askedThreeWay.empty());
    }

    void storedLanguagePresentStays() {
        Rig rig({.folders = {"German", "English"}});
        rig.f.fonts.substitutesIn["en"] = {{{"Lucida Grande", false}, windowrig::kFaces[2]}};
        rig.writeSettings(settingsText("<key>langageIndex</key>\n<integer>3</integer>\n"));
        MainWindow& w = rig.open();
        QCOMPARE(w.LanguageMenu()->currentText(), QString("ドイツ語"));
        QCOMPARE(w.SmallFontName()->currentText(), QString("Sample Sans"));
        QCOMPARE(rig.f.fonts.languagesAsked, std::vector<std::string>(model::kDefaultFaces.size(), "de"));
    }

    void noBundleIsTheUnknownError() {
        Rig rig({.bundle = false});
        MainWindow& w = rig.open();
        w.ApplyButton()->click();
        const platform::Alert& alert = rig.onlyAlert();
        QCOMPARE(int(alert.icon), int(platform::AlertIcon::Caution));
        QCOMPARE(QString::fromStdString(alert.message), QString("不明なエラーです。"));
        QCOMPARE(QString::fromStdString(alert.explanation),
                 QString("iTunes が実行中の場合は終了させてから作業してください。"));
        QVERIFY(rig.f.preferences.written.empty());
    }

    // A settings file that is no property list is kept aside, never written over; the fresh
    // one opens with the choices saved.
    void unreadableSettingsFileKeptAside() {
        Rig rig;
        writeFile(rig.settings(), "not a property list at all\n");
        MainWindow& w = rig.open();
        w.LanguageMenu()->setCurrentIndex(1);
        w.ApplyButton()->click();
        QCOMPARE(int(rig.onlyAlert().icon), int(platform::AlertIcon::Note));
        QCOMPARE(readFile(rig.settings().string() + ".unreadable"), std::string("not a property list at all\n"));
        QVERIFY(stored(rig.settings(), rig.f).find("langageIndex=1\n") != std::string::npos);
        QVERIFY(readFile(rig.settings()).rfind("<?xml", 0) == 0);
    }

    void fontSettingsThatIsNoDictionaryKeptAside() {
        Rig rig;
        const std::string odd =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            "\t<key>fontSettings</key>\n\t<string>odd</string>\n</dict>\n</plist>\n";
        writeFile(rig.settings(), odd);
        MainWindow& w = rig.open();
        w.ApplyButton()->click();
        QCOMPARE(int(rig.onlyAlert().icon), int(platform::AlertIcon::Note));
        QCOMPARE(readFile(rig.settings().string() + ".unreadable"), odd);
        QVERIFY(stored(rig.settings(), rig.f).find("SmallFont=" + w.SmallFontName()->currentText().toStdString()) !=
                std::string::npos);
    }

    // The patch went through but the settings could not be stored: the dialog says so.
    void unsavedSettingsSaidSo() {
        Rig rig;
        MainWindow& w = rig.open();
        fs::remove_all(rig.f.folders.preferencesFolder);
        writeFile(rig.f.folders.preferencesFolder, "a file where the folder was");
        w.ApplyButton()->click();
        const platform::Alert& alert = rig.onlyAlert();
        QCOMPARE(int(alert.icon), int(platform::AlertIcon::Caution));
        QCOMPARE(QString::fromStdString(alert.message), QString("iTunes のパッチあてが終了しました。"));
        // The system's reason in Japanese; the document keeps its own English text to itself.
        QVERIFY2(alert.explanation.find("に書き込めませんでした。（途中の項目がフォルダではありません）") !=
                     std::string::npos,
                 alert.explanation.c_str());
        QVERIFY2(alert.explanation.find("Could not") == std::string::npos, alert.explanation.c_str());
        QCOMPARE(QString::fromStdString(w.settings.prefs->errorMessage), QString("Could not open file for saving"));
        QCOMPARE(w.settings.prefs->errorNumber, ENOTDIR);
    }

    // Closing with choices neither applied nor restored asks first; each answer, each way of
    // closing, and the apply that fails or is cancelled keeping the window open.
    void closingWithChangesAsksFirst() {
        using Answer = platform::ThreeWayAnswer;
        struct Case {
            const char* name;
            bool closeBox;                 // else the close button
            std::optional<Answer> answer;  // nothing: no change, so no question
            bool patchFails;
            bool quits;
            bool saved;
        };
        const bool button = false, box = true;
        const Case cases[] = {
            {"unchanged, close button", button, std::nullopt, false, true, false},
            {"unchanged, close box", box, std::nullopt, false, true, false},
            {"cancel", button, Answer::Cancel, false, false, false},
            {"close box, cancel", box, Answer::Cancel, false, false, false},
            {"close without applying", button, Answer::Second, false, true, false},
            {"close box, close without applying", box, Answer::Second, false, true, false},
            {"apply and close", button, Answer::First, false, true, true},
            {"close box, apply and close", box, Answer::First, false, true, true},
            {"apply and close, the password cancelled", button, Answer::First, true, false, false},
        };
        for (const Case& c : cases) {
            Rig rig;
            MainWindow& w = rig.open();
            w.show();
            if (c.answer) {
                w.genreOff()->setChecked(true);
                rig.f.messages.threeWayAnswer = *c.answer;
            }
            if (c.patchFails) rig.f.launcher.otherwise = FakeLauncher::cancel();
            QSignalSpy quit(&w, &MainWindow::quitRequested);
            if (c.closeBox)
                w.close();
            else
                w.CancelButton()->click();
            QVERIFY2(rig.f.messages.askedThreeWay.size() == (c.answer ? 1u : 0u), c.name);
            if (c.answer) {
                const platform::ThreeWayQuestion& q = rig.f.messages.askedThreeWay.front();
                QCOMPARE(QString::fromStdString(q.first), QString("適用して閉じる"));
                QCOMPARE(QString::fromStdString(q.second), QString("適用せずに閉じる"));
                QCOMPARE(QString::fromStdString(q.cancel), QString("キャンセル"));
            }
            QVERIFY2(quit.count() == (c.quits ? 1 : 0), c.name);
            if (c.quits) QCOMPARE(quit.at(0).at(0).toInt(), 0);
            QVERIFY2(w.isVisible() == !(c.quits && c.closeBox), c.name);
            QVERIFY2(fs::exists(rig.settings()) == c.saved, c.name);
            // Only the apply asked for ran.
            QVERIFY2(rig.f.launcher.calls.size() == (c.answer == Answer::First ? 1u : 0u), c.name);
        }
    }

    // "Changed" counts from the opening, and from the last apply or restore that succeeded. A
    // close that asks nothing ends the window, so each case ends with one.
    void changedSinceTheLastSuccess() {
        struct Case {
            const char* name;
            std::function<void(Rig&, MainWindow&, const std::function<bool()>& closeAsks)> steps;
        };
        const Case cases[] = {
            {"changed back as opened",
             [](Rig&, MainWindow& w, const std::function<bool()>&) {
                 w.genreOff()->setChecked(true);
                 w.genreOn()->setChecked(true);
             }},
            {"applied",
             [](Rig&, MainWindow& w, const std::function<bool()>& closeAsks) {
                 w.SmallFontSize()->setCurrentIndex(8);
                 QVERIFY(closeAsks());
                 w.ApplyButton()->click();
             }},
            {"restored after a failed apply",
             [](Rig& rig, MainWindow& w, const std::function<bool()>& closeAsks) {
                 w.ApplyButton()->click();  // backups to restore from
                 rig.f.launcher.otherwise = FakeLauncher::cancel();
                 w.LanguageMenu()->setCurrentIndex(1);
                 w.ApplyButton()->click();
                 QVERIFY(closeAsks());
                 rig.f.launcher.otherwise = FakeLauncher::start();
                 w.LanguageMenu()->setCurrentIndex(0);
                 w.SmallFontSize()->setCurrentIndex(8);
                 rig.f.messages.answer = true;
                 w.restoreCommand();
             }},
        };
        for (const Case& c : cases) {
            Rig rig;
            MainWindow& w = rig.open();
            w.show();
            const auto closeAsks = [&] {
                const std::size_t before = rig.f.messages.askedThreeWay.size();
                rig.f.messages.threeWayAnswer = platform::ThreeWayAnswer::Cancel;
                w.CancelButton()->click();
                return rig.f.messages.askedThreeWay.size() > before;
            };
            c.steps(rig, w, closeAsks);
            QSignalSpy quit(&w, &MainWindow::quitRequested);
            QVERIFY2(!closeAsks(), c.name);
            QVERIFY2(quit.count() == 1, c.name);
        }
    }

    // While the patch waits for the password no second apply starts and the window stays.
    void noSecondApplyAndNoCloseWhilePatching() {
        Rig rig;
        MainWindow& w = rig.open();
        w.show();
        int nested = 0;
        rig.f.launcher.onLaunch = [&] {
            w.ApplyButton()->click();
            QVERIFY(!w.close());
            ++nested;
        };
        QSignalSpy quit(&w, &MainWindow::quitRequested);
        w.ApplyButton()->click();
        QCOMPARE(nested, 1);
        QCOMPARE(rig.f.launcher.calls.size(), std::size_t(1));
        QCOMPARE(rig.f.messages.shown.size(), std::size_t(1));
        QCOMPARE(quit.count(), 0);
        QVERIFY(w.isVisible());
    }
};

VELARION_QTEST_MAIN(QApplication, ApplyTest)

#include "apply_widget_test.moc"
