// The location step: where App::Open finds iTunes.app, and when it gives up.
#include "FakePlatform.h"
#include "QtTestMain.h"
#include "app/App.h"

#include <QEvent>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void makeFile(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "not a bundle";
}

void checkTexts(const platform::FolderChooserTexts& texts) {
    QCOMPARE(texts.title, std::string("iTunes.app が見つかりません"));
    QCOMPARE(texts.prompt, std::string("iTunes.app が存在しているフォルダを選択してください"));
    QCOMPARE(texts.actionCaption, std::string("選択"));
}

// Counts the events that reach it, by kind.
class Recorder : public QWidget {
public:
    int custom = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) ++custom;
        return QWidget::event(e);
    }
};

}  // namespace

class LocationTest : public QObject {
    Q_OBJECT

    App& app() { return *App::current(); }

    // Every case starts with no bundle located.
    void reset() { app().applFile.reset(); }

private Q_SLOTS:
    void foundInApplicationsWithoutAsking() {
        reset();
        FakePlatform f;
        fs::create_directories(f.folders.applicationsFolder / "iTunes.app" / "Contents");
        QVERIFY(app().Open(f.platform));
        QCOMPARE(app().applFile, std::optional(f.folders.applicationsFolder / "iTunes.app"));
        QVERIFY(f.chooser.asked.empty());
    }

    // The folder chosen is kept beside the settings file (which stays unwritten): the next start
    // takes it without asking while it holds iTunes.app, after ~/Applications; once it holds
    // none, the chooser opens there. Any folder name comes back as it was.
    void chosenFolderKeptForTheNextStart() {
        reset();
        FakePlatform f;
        const fs::path chosen = f.home() / "a \"folder\"" / "line\nbreak";
        fs::create_directories(chosen / "iTunes.app");
        fs::create_directories(f.folders.applicationsFolder);
        f.chooser.answers = {chosen};
        QVERIFY(app().Open(f.platform));
        QCOMPARE(f.chooser.asked.size(), std::size_t(1));
        QCOMPARE(f.chooser.asked[0].startIn, f.folders.applicationsFolder);
        QVERIFY(!fs::exists(f.folders.preferencesFolder / "Velarion.plist"));

        reset();
        QVERIFY(app().Open(f.platform));
        QCOMPARE(app().applFile, std::optional(chosen / "iTunes.app"));
        QCOMPARE(f.chooser.asked.size(), std::size_t(1));

        fs::create_directories(f.folders.applicationsFolder / "iTunes.app");
        reset();
        QVERIFY(app().Open(f.platform));
        QCOMPARE(app().applFile, std::optional(f.folders.applicationsFolder / "iTunes.app"));
        fs::remove_all(f.folders.applicationsFolder / "iTunes.app");

        fs::remove_all(chosen / "iTunes.app");
        reset();
        QVERIFY(!app().Open(f.platform));  // asked, and cancelled
        QCOMPARE(f.chooser.asked.size(), std::size_t(2));
        QCOMPARE(f.chooser.asked[1].startIn, chosen);
        QVERIFY(!fs::exists(f.folders.preferencesFolder / "Velarion.plist"));
    }

    // Where the chooser opens with nothing kept: ~/Applications, or the home folder without it.
    void chooserStartsInApplicationsElseHome() {
        for (const bool applications : {true, false}) {
            reset();
            FakePlatform f;
            if (applications) fs::create_directories(f.folders.applicationsFolder);
            QVERIFY(!app().Open(f.platform));
            QCOMPARE(f.chooser.asked.size(), std::size_t(1));
            QCOMPARE(f.chooser.asked[0].startIn, applications ? f.folders.applicationsFolder : fs::path());
        }
    }

    // Candidates in the Applications folder that are no bundle: the chooser is asked, and what
    // it finds is taken.
    void applicationsCandidateRejected_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain file") << "file";
        QTest::newRow("nothing there") << "missing";
        QTest::newRow("no Applications folder") << "no folder";
        QTest::newRow("Applications folder unknown") << "unknown";
    }
    void applicationsCandidateRejected() {
        QFETCH(QString, kind);
        reset();
        FakePlatform f;
        if (kind == "file")
            makeFile(f.folders.applicationsFolder / "iTunes.app");
        else if (kind == "missing")
            fs::create_directories(f.folders.applicationsFolder);
        else if (kind == "unknown")
            f.folders.applicationsFolder.clear();
        const fs::path chosen = f.home() / "elsewhere";
        fs::create_directories(chosen / "iTunes.app");
        f.chooser.answers = {chosen};

        QVERIFY(app().Open(f.platform));
        QCOMPARE(f.chooser.asked.size(), size_t(1));
        checkTexts(f.chooser.asked.front());
        QCOMPARE(app().applFile, std::optional(chosen / "iTunes.app"));
    }

    // In a chosen folder anything named iTunes.app will do.
    void chosenPlainFileAccepted() {
        reset();
        FakePlatform f;
        const fs::path chosen = f.home() / "odd place";
        makeFile(chosen / "iTunes.app");
        f.chooser.answers = {chosen};
        QVERIFY(app().Open(f.platform));
        QCOMPARE(app().applFile, std::optional(chosen / "iTunes.app"));
    }

    void askedAgainUntilFound() {
        reset();
        FakePlatform f;
        std::vector<fs::path> folders;
        for (const char* name : {"one", "two", "three", "four"}) {
            folders.push_back(f.home() / name);
            fs::create_directories(folders.back());
            f.chooser.answers.push_back(folders.back());
        }
        fs::create_directories(folders[3] / "iTunes.app");
        // A fifth answer that must never be used.
        fs::create_directories(f.home() / "five" / "iTunes.app");
        f.chooser.answers.push_back(f.home() / "five");

        QVERIFY(app().Open(f.platform));
        QCOMPARE(f.chooser.asked.size(), size_t(4));
        checkTexts(f.chooser.asked[0]);
        // Every later question says why it is asked: the folder chosen last holds no iTunes.app.
        for (std::size_t i = 1; i < 4; ++i) {
            const platform::FolderChooserTexts& texts = f.chooser.asked[i];
            QCOMPARE(texts.title, std::string("iTunes.app が見つかりません"));
            QCOMPARE(texts.actionCaption, std::string("選択"));
            QCOMPARE(texts.prompt, "選択したフォルダ「" + folders[i - 1].string() +
                                       "」には iTunes.app がありません。\n"
                                       "iTunes.app が存在しているフォルダを選択してください");
        }
        QCOMPARE(app().applFile, std::optional(folders[3] / "iTunes.app"));
    }

    void cancelGivesUp_data() {
        QTest::addColumn<int>("wrongFolders");
        QTest::newRow("first attempt") << 0;
        QTest::newRow("third attempt") << 2;
    }
    void cancelGivesUp() {
        QFETCH(int, wrongFolders);
        reset();
        FakePlatform f;
        fs::create_directories(f.home() / "empty");
        for (int i = 0; i < wrongFolders; ++i) f.chooser.answers.push_back(f.home() / "empty");
        f.chooser.answers.push_back(std::nullopt);
        // Would be taken if the chooser were asked again after the cancel.
        fs::create_directories(f.home() / "good" / "iTunes.app");
        f.chooser.answers.push_back(f.home() / "good");

        QVERIFY(!app().Open(f.platform));
        QCOMPARE(f.chooser.asked.size(), size_t(wrongFolders + 1));
        QVERIFY(!app().applFile);
        QVERIFY(fs::is_empty(f.folders.preferencesFolder));
    }

    // Between two questions the step yields, so that pending window events are served.
    void yieldsBetweenAttempts() {
        reset();
        FakePlatform f;
        Recorder recorder;
        fs::create_directories(f.home() / "empty");
        fs::create_directories(f.home() / "good" / "iTunes.app");
        f.chooser.answers = {f.home() / "empty", f.home() / "good"};
        int seenAtSecondAttempt = -1;
        f.chooser.onAsk = [&](int attempt) {
            if (attempt == 1)
                QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
            else
                seenAtSecondAttempt = recorder.custom;
        };
        QVERIFY(app().Open(f.platform));
        QCOMPARE(seenAtSecondAttempt, 1);
    }
};

VELARION_QTEST_MAIN(App, LocationTest)

#include "location_test.moc"
