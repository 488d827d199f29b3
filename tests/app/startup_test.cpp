// The program from start to end with the real settings window and a fake platform: a cancelled
// folder chooser ends it with exit code 0 before the event loop runs, writing nothing.
#include "app/Startup.h"
#include "FakePlatform.h"
#include "QtTestMain.h"
#include "app/App.h"
#include "app/Menu.h"
#include "app/RealPlatform.h"
#include "settings/MainWindow.h"

#include <QAction>
#include <QSignalSpy>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// What the home folder holds, every file and folder below it.
std::vector<fs::path> contents(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// Ends the event loop with a code of its own, should the program get as far as running it. It
// keeps firing: the window's opening yields to the event loop, and a quit asked for before the
// loop runs is lost.
constexpr int loopRan = 77;
class LoopProbe {
public:
    LoopProbe() {
        QObject::connect(&timer_, &QTimer::timeout, [] { QCoreApplication::exit(loopRan); });
        timer_.start(20);
    }

private:
    QTimer timer_;
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

    App& app() { return *App::current(); }

private Q_SLOTS:
    // The program's own wiring: every slot holds the real thing, the conversions the library's
    // own and the preference domain the patcher's.
    void realPlatformWiresEverySlot() {
        platform::RealPlatform real;
        platform::Platform& p = real.platform();
        QVERIFY(dynamic_cast<platform::PkexecLauncher*>(&p.launcher));
        QVERIFY(dynamic_cast<patcher::PreferenceDomain*>(&p.preferences));
        QVERIFY(dynamic_cast<plistConverter*>(&p.plistConverter));
        QVERIFY(dynamic_cast<platform::PermissionScriptFiles*>(&p.scripts));
        QVERIFY(dynamic_cast<platform::QtSpecialFolders*>(&p.folders));
        QVERIFY(dynamic_cast<platform::QtFolderChooser*>(&p.folderChooser));
        QVERIFY(dynamic_cast<platform::QtMessageBoxes*>(&p.messages));
    }

    void cleanup() {
        app().applFile.reset();
        for (QWidget* w : QApplication::topLevelWidgets()) delete w;
    }

    void cancelEndsBeforeTheLoop_data() {
        QTest::addColumn<int>("wrongFolders");
        QTest::newRow("cancel at once") << 0;
        QTest::newRow("cancel on the third question") << 2;
    }
    void cancelEndsBeforeTheLoop() {
        QFETCH(int, wrongFolders);
        FakePlatform f;
        f.fonts.faces = {{"IPAGothic", "IPAGothic"}, {"DejaVu Sans", "DejaVuSans"}};
        fs::create_directories(f.home() / "empty");
        for (int i = 0; i < wrongFolders; ++i) f.chooser.answers.push_back(f.home() / "empty");
        const std::vector<fs::path> before = contents(f.home());

        bool windowShownWhenAsked = false;
        f.chooser.onAsk = [&](int) {
            for (QWidget* w : QApplication::topLevelWidgets())
                windowShownWhenAsked |= w->isVisible() && w->windowTitle() == "Velarion 11";
        };
        LoopProbe probe;
        QCOMPARE(runVelarion(app(), f.platform), 0);
        QCOMPARE(f.chooser.asked.size(), size_t(wrongFolders + 1));
        QVERIFY(windowShownWhenAsked);
        QCOMPARE(contents(f.home()), before);
        QVERIFY(!app().applFile);
    }

    // The start-up gives the window its menu bar: About opens the About window over it, Quit
    // asks for the same exit as the close button.
    void menuBarWiredByTheStartUp() {
        FakePlatform f;
        MainWindow window(f.platform);
        attachMenu(window, f.platform);
        auto* bar = qobject_cast<Menu*>(window.menuBar());
        QVERIFY(bar);
        window.show();
        bar->AboutMenu->trigger();
        QWidget* about = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "SheetWindow" && top->isVisible()) about = top;
        QVERIFY(about);
        QCOMPARE(about->parentWidget(), static_cast<QWidget*>(&window));
        about->close();

        QSignalSpy quit(&window, &MainWindow::quitRequested);
        bar->QuitMenu->trigger();
        QCOMPARE(quit.count(), 1);
        QCOMPARE(quit.at(0).at(0).toInt(), 0);
        QVERIFY(!fs::exists(f.folders.preferencesFolder / "Velarion.plist"));
    }

    void foundBundleRunsTheLoop() {
        FakePlatform f;
        fs::create_directories(f.folders.applicationsFolder / "iTunes.app");
        const std::vector<fs::path> before = contents(f.home());
        LoopProbe probe;
        QCOMPARE(runVelarion(app(), f.platform), loopRan);
        QVERIFY(f.chooser.asked.empty());
        QCOMPARE(app().applFile, std::optional(f.folders.applicationsFolder / "iTunes.app"));
        QCOMPARE(contents(f.home()), before);
    }
};

VELARION_QTEST_MAIN(App, StartupTest)

#include "startup_test.moc"
