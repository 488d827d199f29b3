// The Qt side of the platform seam: dialogs, clipboard, special folders and their wiring.
#include "QtTestMain.h"
#include "platform/qtcore/QtFolders.h"
#include "platform/qtwidgets/QtClipboard.h"
#include "platform/qtwidgets/QtDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <cstdlib>
#include <functional>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The tests compare the title, prompt and accept-button text verbatim. The last two fields stay
// empty; tests needing a start folder or a looked-for item copy this and set them.
const platform::FolderChooserTexts chooserTexts{
    "iTunes.app が見つかりません", "iTunes.app が存在しているフォルダを選択してください", "選択", {}, {}};

// Runs `act` on the modal dialog once it is up.
void whenModal(std::function<void(QWidget*)> act) {
    // A zero-delay timer runs once the event loop turns, which happens inside the modal call the
    // test makes next. Because of that, whenModal must be called before the blocking call.
    QTimer::singleShot(0, [act] {
        // The modal widget may not be active on the first turn, so QTRY_VERIFY polls and processes
        // events until it is.
        QTRY_VERIFY(QApplication::activeModalWidget());
        act(QApplication::activeModalWidget());
    });
}

// The non-native QFileDialog keeps its accept button in a QDialogButtonBox under the Open role,
// whatever its label; there is no button when the box is missing.
QPushButton* acceptButton(QFileDialog* files) {
    auto* box = files->findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Open) : nullptr;
}

// Environment variables as they were, on leaving the scope.
class EnvGuard {
public:
    // The constructor records the current value, or its absence. The destructor puts it back, or
    // unsets the variable if it was absent.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // The name is kept as a pointer, so its string must outlive the guard; the literals passed
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

class PlatformQtTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chooserShowsItsThreeTexts() {
        platform::FolderChooserDialog dialog;
        dialog.setTexts(chooserTexts);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QString("iTunes.app が見つかりません"));
        QVERIFY(dialog.promptLabel()->isVisible());
        QCOMPARE(dialog.promptLabel()->text(), QString("iTunes.app が存在しているフォルダを選択してください"));
        QVERIFY(dialog.fileDialog()->isVisible());
        // The dialog is non-native, which is what lets findChild reach its button box, line edit
        // and tree view in these tests.
        QVERIFY(dialog.fileDialog()->testOption(QFileDialog::DontUseNativeDialog));
        QPushButton* action = acceptButton(dialog.fileDialog());
        QVERIFY(action);
        QVERIFY(action->isVisible());
        QCOMPARE(action->text(), QString("選択"));
        auto* cancel = dialog.fileDialog()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        QVERIFY(cancel && cancel->isVisible());
        // With no start folder given, the chooser opens in the home folder.
        QCOMPARE(dialog.fileDialog()->directory(), QDir::home());
        // The prompt stands above the folder list.
        QVERIFY(dialog.promptLabel()->geometry().bottom() <= dialog.fileDialog()->geometry().top());
    }

    // The real chooser: one dialog for every question, a folder when accepted, nothing on cancel.
    void chooserAnswersAndIsReused() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("music"));
        const QString music = dir.filePath("music");
        platform::QtFolderChooser chooser;

        // QPointer turns null if the dialog is deleted. It still being set after the second
        // question shows the same widget survived.
        QPointer<QWidget> firstDialog;
        whenModal([&](QWidget* w) {
            firstDialog = w;
            auto* dialog = qobject_cast<platform::FolderChooserDialog*>(w);
            QVERIFY(dialog);
            dialog->fileDialog()->setDirectory(music);
            QTest::mouseClick(acceptButton(dialog->fileDialog()), Qt::LeftButton);
        });
        // choose blocks in the modal loop while the queued lambda sets the folder and clicks
        // accept.
        const std::optional<fs::path> chosen = chooser.choose(chooserTexts);
        QVERIFY(chosen);
        // Both sides are made canonical so differing spellings of one folder still match.
        QCOMPARE(fs::canonical(*chosen), fs::canonical(fs::path(music.toStdString())));

        QPointer<QWidget> secondDialog;
        whenModal([&](QWidget* w) {
            secondDialog = w;
            auto* dialog = qobject_cast<platform::FolderChooserDialog*>(w);
            QVERIFY(dialog);
            QVERIFY(dialog->fileDialog()->isVisible());  // shown again after it finished once
            QCOMPARE(dialog->windowTitle(), QString("iTunes.app が見つかりません"));
            dialog->reject();
        });
        // Rejecting the dialog answers no folder.
        QVERIFY(!chooser.choose(chooserTexts));
        QVERIFY(firstDialog);
        QCOMPARE(secondDialog.data(), firstDialog.data());

        // Escape in the folder list cancels too.
        whenModal([](QWidget* w) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape); });
        // Escape goes to whichever child has focus, or to the dialog if none does.
        QVERIFY(!chooser.choose(chooserTexts));
    }

    // Choosing the item the folder is wanted for answers the folder that holds it; another
    // folder, or the same choice where nothing is looked for, is answered as chosen.
    void chooserGivenTheItemLookedForAnswersItsFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("Apps/iTunes.app/Contents"));
        QVERIFY(QDir(dir.path()).mkpath("Apps/Music"));
        const fs::path apps = fs::canonical(fs::path(dir.filePath("Apps").toStdString()));
        struct Case {
            const char* chosen;
            const char* lookingFor;
            fs::path answer;
        };
        // Choosing the looked-for item answers the folder holding it, which is Apps. Choosing
        // another folder answers that folder. With nothing looked for, the item itself is the
        // answer.
        const Case cases[] = {
            {"iTunes.app", "iTunes.app", apps},
            {"Music", "iTunes.app", apps / "Music"},
            {"iTunes.app", "", apps / "iTunes.app"},
        };
        for (const Case& c : cases) {
            platform::FolderChooserTexts texts = chooserTexts;
            texts.lookingFor = c.lookingFor;
            texts.startIn = apps;
            // A new chooser per case keeps one case's dialog state out of the next.
            platform::QtFolderChooser chooser;
            whenModal([&](QWidget* w) {
                auto* dialog = qobject_cast<platform::FolderChooserDialog*>(w);
                QVERIFY(dialog);
                dialog->fileDialog()->selectFile(QString::fromStdString((apps / c.chosen).string()));
                QTest::mouseClick(acceptButton(dialog->fileDialog()), Qt::LeftButton);
            });
            const std::optional<fs::path> chosen = chooser.choose(texts);
            QVERIFY2(chosen, c.chosen);
            QCOMPARE(QString::fromStdString(fs::canonical(*chosen).string()),
                     QString::fromStdString(c.answer.string()));
        }
    }

    // Qt's own captions come from its Japanese translations; nothing of the dialog is left in
    // English.
    void chooserSpeaksJapaneseWithTranslations() {
        // Installing translations changes application-wide state, so it is undone at the end of
        // this function.
        QVERIFY(platform::installJapaneseTranslations(*QCoreApplication::instance()));
        platform::FolderChooserDialog dialog;
        dialog.setTexts(chooserTexts);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QFileDialog* files = dialog.fileDialog();
        auto* cancel = files->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        QCOMPARE(cancel->text(), QString("キャンセル"));
        QCOMPARE(acceptButton(files)->text(), QString("選択"));
        const QStringList english{"Computer",    "Name",     "Size",       "Type",  "Date Modified",
                                  "Directories", "Look in:", "Directory:", "Cancel"};
        // Only labels and buttons yield text; other widgets leave shown empty, which is not in the
        // list.
        for (QWidget* w : files->findChildren<QWidget*>()) {
            QString shown;
            if (auto* label = qobject_cast<QLabel*>(w))
                shown = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                shown = button->text();
            QVERIFY2(!english.contains(shown), qPrintable(shown));
        }
        auto* view = files->findChild<QTreeView*>();
        QVERIFY(view);
        // Column headers come from the model, not from widgets, so they are checked on their own.
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QString header = view->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(!english.contains(header), qPrintable(header));
        }
        // Removing the translators and resetting the default locale lets later test functions run
        // untranslated.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>())
            QCoreApplication::removeTranslator(t);
        QLocale::setDefault(QLocale::c());
    }

    // Return typed into the path field ends the dialog with the completion list up: the list
    // goes with it.
    void completionListClosesWithTheChooser() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("music/iTunes.app"));
        // Both folders start with "mus", so the completer has two candidates to list.
        QVERIFY(QDir(dir.path()).mkpath("musical"));
        platform::FolderChooserDialog dialog;
        dialog.setTexts(chooserTexts);
        dialog.fileDialog()->setDirectory(dir.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = dialog.fileDialog()->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, "mus");
        QCompleter* completer = edit->completer();
        QVERIFY(completer);
        // The folder model fills itself in a thread of its own, after the keys on a loaded
        // machine: the list is asked for again until it has something to show.
        auto listShown = [completer] {
            // complete() asks the completer to show the list again once the model has filled in.
            if (!completer->popup()->isVisible()) completer->complete();
            return completer->popup()->isVisible();
        };
        QTRY_VERIFY_WITH_TIMEOUT(listShown(), 30000);
        // Hiding first lets the second wait prove a new list appears for the full path inside
        // music.
        completer->popup()->hide();
        edit->setText(dir.filePath("music"));
        QTRY_VERIFY_WITH_TIMEOUT(listShown(), 30000);
        // The popup must already be hidden when accept returns.
        dialog.accept();
        QVERIFY(!completer->popup()->isVisible());
    }

    void messageBoxShowsTheAlert_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("expected");
        // Each row maps one AlertIcon to the QMessageBox icon it must show as.
        QTest::newRow("note") << int(platform::AlertIcon::Note) << int(QMessageBox::Information);
        QTest::newRow("caution") << int(platform::AlertIcon::Caution) << int(QMessageBox::Warning);
        QTest::newRow("stop") << int(platform::AlertIcon::Stop) << int(QMessageBox::Critical);
    }
    void messageBoxShowsTheAlert() {
        QFETCH(int, icon);
        QFETCH(int, expected);
        // The fields are icon, main text, informative text and the one button's label.
        platform::Alert alert{platform::AlertIcon(icon), "パッチを当てました", "iTunes を再起動してください", "了解"};
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            seen = true;
            QCOMPARE(int(box->icon()), expected);
            QCOMPARE(box->text(), QString("パッチを当てました"));
            QCOMPARE(box->informativeText(), QString("iTunes を再起動してください"));
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->buttons().front()->text(), QString("了解"));
            // Clicking the only button ends the box's loop so show returns.
            QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
        });
        platform::QtMessageBoxes().show(alert);
        // seen proves the checks ran at all; without a modal box the lambda never gets that far.
        QVERIFY(seen);
    }

    // Each text's longest line stays on one line: the box is as wide as it needs to be.
    void messageBoxWideEnoughForItsLongestLine() {
        const std::string longest = "管理者パスワードの入力がキャンセルされました。ファイルは何も変更していません。";
        const platform::Alert alert{platform::AlertIcon::Stop, "iTunes 言語リソースのパッチあてに失敗しました。",
                                    "短い行。\n" + longest};
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            seen = true;
            // qt_msgbox_informativelabel is the object name QMessageBox gives its informative text
            // label.
            auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel");
            QVERIFY(label);
            // The needed width is measured in the label's own font.
            const int needed = QFontMetrics(label->font()).horizontalAdvance(QString::fromStdString(longest));
            QVERIFY2(label->width() >= needed, qPrintable(QString("%1 < %2").arg(label->width()).arg(needed)));
            // The box must be strictly wider, leaving room beyond the label.
            QVERIFY(box->width() > needed);
            QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
        });
        platform::QtMessageBoxes().show(alert);
        QVERIFY(seen);
    }

    // The first button answers yes; the other one, Escape and Return (its default) answer no.
    void questionAnswersYesOnlyForItsFirstButton_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes button") << "yes" << true;
        QTest::newRow("no button") << "no" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("Return") << "return" << false;
    }
    void questionAnswersYesOnlyForItsFirstButton() {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        const platform::Question question{platform::AlertIcon::Caution, "戻しますか？", "説明", "戻す", "キャンセル"};
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            QCOMPARE(box->text(), QString("戻しますか？"));
            QCOMPARE(box->informativeText(), QString("説明"));
            QPushButton* yes = nullptr;
            QPushButton* no = nullptr;
            // Buttons are found by text, so the check does not depend on the order the box lays
            // them out.
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == "戻す") yes = qobject_cast<QPushButton*>(b);
                if (b->text() == "キャンセル") no = qobject_cast<QPushButton*>(b);
            }
            QVERIFY(yes && no);
            if (how == "yes") QTest::mouseClick(yes, Qt::LeftButton);
            if (how == "no") QTest::mouseClick(no, Qt::LeftButton);
            if (how == "escape") QTest::keyClick(box, Qt::Key_Escape);
            if (how == "return") QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(platform::QtMessageBoxes().ask(question), answer);
    }

    void threeWayQuestionAnswersByButton_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        // how names the button text to click, or escape or return for a key; both keys must answer
        // Cancel.
        QTest::newRow("first button") << "適用して閉じる" << int(platform::ThreeWayAnswer::First);
        QTest::newRow("second button") << "適用せずに閉じる" << int(platform::ThreeWayAnswer::Second);
        QTest::newRow("cancel button") << "キャンセル" << int(platform::ThreeWayAnswer::Cancel);
        QTest::newRow("Escape") << "escape" << int(platform::ThreeWayAnswer::Cancel);
        QTest::newRow("Return") << "return" << int(platform::ThreeWayAnswer::Cancel);
    }
    void threeWayQuestionAnswersByButton() {
        QFETCH(QString, how);
        QFETCH(int, answer);
        const platform::ThreeWayQuestion question{
            platform::AlertIcon::Caution, "閉じますか？", "説明", "適用して閉じる", "適用せずに閉じる", "キャンセル"};
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            QCOMPARE(box->text(), QString("閉じますか？"));
            QCOMPARE(box->buttons().size(), 3);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == how) QTest::mouseClick(b, Qt::LeftButton);
            if (how == "escape") QTest::keyClick(box, Qt::Key_Escape);
            if (how == "return") QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(int(platform::QtMessageBoxes().askThreeWay(question)), answer);
    }

    // The chooser opens where it is told, else in the home folder.
    void chooserStartsWhereTold() {
        QTemporaryDir dir;
        platform::FolderChooserDialog dialog;
        platform::FolderChooserTexts texts = chooserTexts;
        texts.startIn = dir.path().toStdString();
        dialog.setTexts(texts);
        QCOMPARE(dialog.fileDialog()->directory(), QDir(dir.path()));
        // Setting texts without a start folder goes back to home rather than keeping the earlier
        // folder.
        dialog.setTexts(chooserTexts);
        QCOMPARE(dialog.fileDialog()->directory(), QDir::home());
    }

    void clipboardTakesUtf8() {
        platform::QtClipboard().setText("ジャンル\tGenre");
        // The tab survives the trip through the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ジャンル\tGenre"));
        // Read back as UTF-8, whatever the locale: the dump appends to what is there.
        QGuiApplication::clipboard()->setText(QString("前\r"));
        QCOMPARE(platform::QtClipboard().text(), std::string("前\r"));
    }

    void specialFoldersFollowHome() {
        // The guards restore both variables however the test ends, including an early return from
        // a failed QCOMPARE.
        EnvGuard home("HOME"), xdg("XDG_CONFIG_HOME");
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        setenv("HOME", dir.path().toLocal8Bit().constData(), 1);
        // With XDG_CONFIG_HOME unset, preferences fall back to .config under HOME.
        unsetenv("XDG_CONFIG_HOME");

        platform::QtSpecialFolders folders;
        QCOMPARE(folders.home(), root);
        QCOMPARE(folders.applications(), root / "Applications");
        QVERIFY(!fs::exists(root / "Applications"));  // looked in, never made
        QCOMPARE(folders.preferences(), root / ".config");
        // Asking for preferences creates that folder.
        QVERIFY(fs::is_directory(root / ".config"));

        const fs::path xdgFolder = root / "xdg" / "config";
        setenv("XDG_CONFIG_HOME", xdgFolder.c_str(), 1);
        // The same object answers differently after the variable changes, so the environment is
        // read on each call.
        QCOMPARE(folders.preferences(), xdgFolder);
        QVERIFY(fs::is_directory(xdgFolder));
        // A relative XDG_CONFIG_HOME is no folder to go by.
        setenv("XDG_CONFIG_HOME", "xdg/config", 1);
        // A relative value is ignored, and preferences fall back to .config under HOME.
        QCOMPARE(folders.preferences(), root / ".config");

        // Without HOME (or with one that names no folder) Qt says "/"; the folders are the
        // account's own.
        const passwd* entry = getpwuid(getuid());
        QVERIFY(entry && entry->pw_dir);
        const fs::path account = entry->pw_dir;
        // The account's home must differ from "/", or the fallback could not be told apart from
        // what Qt says.
        QVERIFY(account != fs::path("/"));
        setenv("XDG_CONFIG_HOME", xdgFolder.c_str(), 1);  // nothing is made in the real home
        // The empty entry stands for HOME being unset.
        for (const char* given : {"", "relative", "/"}) {
            if (*given)
                setenv("HOME", given, 1);
            else
                unsetenv("HOME");
            QCOMPARE(folders.home(), account);
            QCOMPARE(folders.applications(), account / "Applications");
            QCOMPARE(folders.preferences(), xdgFolder);
        }
    }

    // Every message dialog is titled with the program's name, not the executable's.
    void dialogsTitledWithTheProgramsName() {
        // The display name is set here and restored at the end, since it is application-wide.
        const QString before = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName("Velarion 11");
        QStringList titles;
        // Each title is recorded, then Escape closes the box so the blocking call returns and the
        // next can be queued.
        auto record = [&](QWidget* w) {
            titles << w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape);
        };
        whenModal(record);
        platform::QtMessageBoxes().show({platform::AlertIcon::Stop, "失敗しました"});
        whenModal(record);
        platform::QtMessageBoxes().ask({platform::AlertIcon::Caution, "戻しますか？", "", "戻す", "キャンセル"});
        whenModal(record);
        platform::QtMessageBoxes().askThreeWay(
            {platform::AlertIcon::Caution, "どちらにしますか？", "", "一つ目", "二つ目", "キャンセル"});
        // All three kinds of box carry the display name as their title.
        QCOMPARE(titles, (QStringList{"Velarion 11", "Velarion 11", "Velarion 11"}));
        QGuiApplication::setApplicationDisplayName(before);
    }

    void resourcesAndHelperBesideTheProgram() {
        const fs::path exeDir = QCoreApplication::applicationDirPath().toStdString();
        // By default, resources and the grant helper are found relative to the folder above the
        // executable's own.
        QCOMPARE(platform::QtSpecialFolders().resources(), exeDir.parent_path() / "share" / "velarion");
        QCOMPARE(platform::QtSpecialFolders().grantHelper(),
                 exeDir.parent_path() / "libexec" / "velarion" / "velarion-grant");
        // A first constructor argument replaces the resources folder; a second replaces the grant
        // helper path.
        QCOMPARE(platform::QtSpecialFolders("/opt/res").resources(), fs::path("/opt/res"));
        QCOMPARE(platform::QtSpecialFolders({}, "/opt/grant").grantHelper(), fs::path("/opt/grant"));
    }
};

VELARION_QTEST_MAIN(QApplication, PlatformQtTest)

#include "qt_platform_widget_test.moc"
