// The program from start to end with the real settings window and a fake platform: a cancelled
// folder chooser ends it with exit code 0 before the event loop runs, writing nothing.
#include "app/Startup.h"
#include "FakePlatform.h"
#include "QtTestMain.h"
#include "app/App.h"
#include "app/Menu.h"
#include "app/WindowPlatform.h"
#include "settings/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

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

// The real window with the menu bar the start-up gives it, shown.
struct ShownWithMenu {
    FakePlatform f;
    MainWindow window{f.platform};
    Menu* bar = nullptr;
    ShownWithMenu() {
        attachMenu(window, f.platform);
        bar = qobject_cast<Menu*>(window.menuBar());
        window.show();
    }
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

    App& app() { return *App::current(); }

private Q_SLOTS:
    // The program's own wiring: every slot holds the real thing, the conversions the library's
    // own and the preference domain the patcher's.
    void realPlatformWiresEverySlot() {
        WindowPlatform real;
        platform::Platform& p = real.platform();
        QVERIFY(dynamic_cast<platform::PkexecLauncher*>(&p.launcher));
        QVERIFY(dynamic_cast<patcher::PreferenceDomain*>(&p.preferences));
        QVERIFY(dynamic_cast<plistConverter*>(&p.plistConverter));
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
        ShownWithMenu shown;
        FakePlatform& f = shown.f;
        MainWindow& window = shown.window;
        Menu* bar = shown.bar;
        QVERIFY(bar);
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

    // F10, as in GTK and KDE programs, and the menu's mnemonic open the menu; the arrows reach
    // every item and Return runs the one reached.
    void menuReachedFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier);
        QTest::newRow("Alt+V") << int(Qt::Key_V) << int(Qt::AltModifier);
    }
    void menuReachedFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ShownWithMenu shown;
        FakePlatform& f = shown.f;
        MainWindow& window = shown.window;
        Menu* bar = shown.bar;
        QVERIFY(bar);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy preview(bar->PreviewMenu, &QAction::triggered);

        QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu->menuAction(), bar->actions().front());
        QCOMPARE(menu->activeAction(), bar->AboutMenu);
        // Down walks every item once round, separators skipped.
        QList<QAction*> reached;
        for (int i = 0; i < 8 && reached.size() < 4; ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
            if (menu->activeAction() && !reached.contains(menu->activeAction())) reached << menu->activeAction();
        }
        QCOMPARE(QSet<QAction*>(reached.begin(), reached.end()),
                 (QSet<QAction*>{bar->AboutMenu, bar->PreviewMenu, bar->RestoreMenu, bar->QuitMenu}));
        for (int i = 0; i < 8 && menu->activeAction() != bar->PreviewMenu; ++i) QTest::keyClick(menu, Qt::Key_Up);
        QCOMPARE(menu->activeAction(), bar->PreviewMenu);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(preview.count(), 1);
        // The preview ran: with no iTunes located it says what it could not do.
        QCOMPARE(f.messages.shown.size(), size_t(1));
        QVERIFY(!QApplication::activePopupWidget());
    }

    // Before any window: the name every untitled window takes, the icon from the hicolor folders
    // beside the resources folder, and the desktop entry the windows belong to.
    void presentedToTheDesktop() {
        FakePlatform f;
        const fs::path share = f.home() / "share";
        f.folders.resourcesFolder = share / "velarion";
        fs::create_directories(f.folders.resourcesFolder);
        const char* const sizes[] = {"48x48", "128x128", "256x256"};
        for (const char* size : sizes) {
            const fs::path apps = share / "icons" / "hicolor" / size / "apps";
            fs::create_directories(apps);
            fs::copy_file(fs::path(VELARION_SOURCE_DIR) / "packaging" / "icons" / size / "org.velarion.velarion11.png",
                          apps / "org.velarion.velarion11.png");
        }
        fs::create_directories(f.folders.applicationsFolder / "iTunes.app");
        QGuiApplication::setApplicationDisplayName({});
        QApplication::setWindowIcon({});

        LoopProbe probe;
        QCOMPARE(runVelarion(app(), f.platform), loopRan);
        QCOMPARE(QGuiApplication::applicationDisplayName(), QString("Velarion 11"));
        QCOMPARE(QGuiApplication::desktopFileName(), QString("org.velarion.velarion11"));
        QCOMPARE(QCoreApplication::applicationName(), QString("velarion"));
        QList<QSize> found = QApplication::windowIcon().availableSizes();
        std::sort(found.begin(), found.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(found, (QList<QSize>{{48, 48}, {128, 128}, {256, 256}}));
    }

    // An account without a home: nothing is started, and the user is told why.
    void withoutHomeNothingStarts() {
        FakePlatform f;
        const fs::path root = f.home();
        f.folders.homeFolder.clear();
        f.folders.applicationsFolder.clear();
        f.folders.preferencesFolder.clear();
        const std::vector<fs::path> before = contents(root);
        QCOMPARE(runVelarion(app(), f.platform), 1);
        QCOMPARE(f.messages.shown.size(), size_t(1));
        const platform::Alert& alert = f.messages.shown.front();
        QCOMPARE(alert.icon, platform::AlertIcon::Stop);
        QVERIFY(QString::fromStdString(alert.message).contains("ホームフォルダ"));
        QVERIFY(f.chooser.asked.empty());
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(contents(root), before);
    }

    // A settings file that cannot be read: said once, with the window up and iTunes located,
    // before the first input; the file is left as it was.
    void unreadableSettingsCautionedOnceTheWindowIsUp() {
        FakePlatform f;
        f.fonts.faces = {{"DejaVu Sans", "DejaVuSans"}};
        fs::create_directories(f.home() / "chosen" / "iTunes.app");
        f.chooser.answers = {f.home() / "chosen"};
        const fs::path file = f.folders.preferencesFolder / "Velarion.plist";
        std::ofstream(file) << "not a property list\n";
        const std::vector<fs::path> before = contents(f.home());

        bool windowUp = false;
        bool located = false;
        f.messages.onShow = [&](const platform::Alert&) {
            located = app().applFile.has_value();
            for (QWidget* w : QApplication::topLevelWidgets())
                windowUp |= w->isVisible() && w->windowTitle() == "Velarion 11";
        };
        LoopProbe probe;
        QCOMPARE(runVelarion(app(), f.platform), loopRan);
        QCOMPARE(f.messages.shown.size(), size_t(1));
        const platform::Alert& alert = f.messages.shown.front();
        QCOMPARE(alert.icon, platform::AlertIcon::Caution);
        QVERIFY(alert.explanation.find(file.string()) != std::string::npos);
        QVERIFY(alert.explanation.find("「Velarion.plist.unreadable」") != std::string::npos);
        QVERIFY(windowUp);
        QVERIFY(located);
        // Nothing but the folder chosen, kept for the next start.
        QVERIFY(fs::remove(f.folders.preferencesFolder / "Velarion-iTunes-folder"));
        QCOMPARE(contents(f.home()), before);
        std::ifstream in(file);
        QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), std::string("not a property list\n"));
    }

    // A file of the program's own temporary pattern outside the language folders, another
    // account's or not, is left alone.
    void foundBundleRunsTheLoop() {
        FakePlatform f;
        fs::create_directories(f.folders.applicationsFolder / "iTunes.app");
        const fs::path elsewhere = f.home() / "tmp";
        fs::create_directories(elsewhere);
        const fs::path foreign = elsewhere / ".Localizable.strings.velarion-AbCdEf";
        std::ofstream(foreign) << "another account's";
        QCOMPARE(::chown(foreign.c_str(), 4242, 4242), 0);
        std::ofstream(elsewhere / ".Localizable.strings.velarion-ownOne") << "ours";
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
