// The menu bar and the About window with its logo.
#include "app/SheetWindow.h"
#include "QtTestMain.h"
#include "app/Menu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

const fs::path logoSource = fs::path(VELARION_SOURCE_DIR) / "resources" / "Velarion11.png";

QLabel* canvas(SheetWindow* w) { return w->findChild<QLabel*>("Canvas1"); }
QLabel* version(SheetWindow* w) { return w->findChild<QLabel*>("StaticText3"); }
QPushButton* ok(SheetWindow* w) { return w->findChild<QPushButton*>("PushButton1"); }

// The About window as it must always look, logo or not.
void checkContent(SheetWindow* w) {
    QVERIFY(w->isVisible());
    QVERIFY(w->isModal());
    QCOMPARE(w->windowTitle(), QString("Velarion について..."));
    QCOMPARE(w->size(), QSize(297, 138));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(w->autoFillBackground());

    QVERIFY(canvas(w) && version(w) && ok(w));
    QCOMPARE(canvas(w)->geometry(), QRect(5, 5, 285, 75));
    QCOMPARE(canvas(w)->focusPolicy(), Qt::NoFocus);

    QCOMPARE(version(w)->text(), QString("バージョン 11.1"));
    QCOMPARE(version(w)->geometry(), QRect(13, 66, 271, 20));
    QCOMPARE(version(w)->alignment(), Qt::AlignCenter);
    QCOMPARE(version(w)->font().pixelSize(), 12);
    QCOMPARE(version(w)->font().family(), QString("Lucida Grande"));
    QCOMPARE(version(w)->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!version(w)->autoFillBackground());
    // The text lies over the lower part of the picture, not under it.
    QCOMPARE(w->childAt(148, 75), version(w));

    QCOMPARE(ok(w)->text(), QString("OK"));
    QCOMPARE(ok(w)->geometry(), QRect(86, 98, 125, 20));
    QCOMPARE(ok(w)->font().pixelSize(), 13);
    QVERIFY(ok(w)->isDefault());
}

}  // namespace

class SheetWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir empty;  // a resources folder without the logo
    QWidget parent;

    fs::path emptyResources() const { return empty.path().toStdString(); }

private Q_SLOTS:
    void initTestCase() {
        parent.setGeometry(200, 150, 500, 400);
        parent.show();
    }

    void menuOffersAboutAndQuit() {
        Menu menu;
        QVERIFY(menu.AboutMenu);
        QVERIFY(menu.QuitMenu);
        QCOMPARE(menu.AboutMenu->objectName(), QString("AboutMenu"));
        QVERIFY(!menu.AboutMenu->text().isEmpty());
        // Both sit in a menu of the bar, where a user can reach them.
        const QList<QAction*> menus = menu.actions();
        QVERIFY(!menus.isEmpty());
        const QList<QAction*> items = menus.front()->menu()->actions();
        QVERIFY(items.contains(menu.AboutMenu));
        QVERIFY(items.contains(menu.QuitMenu));
    }

    // Runs first: the logo slot is still empty.
    void missingLogoLeavesPictureEmpty() {
        QVERIFY(!SheetWindow::Velarion11(emptyResources()));
        QVERIFY(!SheetWindow::Velarion11(emptyResources() / "no such folder"));
        QVERIFY(!SheetWindow::Velarion11({}));

        SheetWindow::showAbout(&parent, emptyResources());
        QPointer<SheetWindow> w = SheetWindow::instance(&parent, emptyResources());
        checkContent(w);
        QVERIFY(canvas(w)->pixmap().isNull());
        // Centred over the settings window.
        const QPoint offset = w->frameGeometry().center() - parent.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("off by %1,%2").arg(offset.x()).arg(offset.y())));
        QTest::mouseClick(ok(w), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QTRY_VERIFY(!w);
    }

    // A picture file that is no picture is as good as none.
    void unreadableLogoIgnored() {
        QTemporaryDir dir;
        QFile bad(dir.filePath("Velarion11.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        QVERIFY(!SheetWindow::Velarion11(dir.path().toStdString()));
    }

    void logoTriedAgainThenKept() {
        QTemporaryDir dir;
        const fs::path resources = dir.path().toStdString();
        QVERIFY(!SheetWindow::Velarion11(resources));
        fs::copy_file(logoSource, resources / "Velarion11.png");
        const QPixmap* logo = SheetWindow::Velarion11(resources);
        QVERIFY(logo);
        QCOMPARE(logo->size(), QSize(285, 75));
        // Kept once loaded, wherever the next request looks.
        fs::remove(resources / "Velarion11.png");
        QCOMPARE(SheetWindow::Velarion11(resources), logo);
        QCOMPARE(SheetWindow::Velarion11(emptyResources()), logo);
    }

    void okClosesAndReopensTheSame() {
        SheetWindow::showAbout(&parent, emptyResources());
        QPointer<SheetWindow> first = SheetWindow::instance(&parent, emptyResources());
        checkContent(first);
        QCOMPARE(canvas(first)->pixmap().size(), QSize(285, 75));
        // One at a time: asking again brings the open one forward.
        SheetWindow::showAbout(&parent, emptyResources());
        QCOMPARE(SheetWindow::instance(&parent, emptyResources()), first.data());

        QTest::mouseClick(ok(first), Qt::LeftButton);
        QVERIFY(!first->isVisible());
        // Asked for before the old one is gone, the window is made anew.
        SheetWindow::showAbout(&parent, emptyResources());
        QPointer<SheetWindow> second = SheetWindow::instance(&parent, emptyResources());
        QVERIFY(second != first);
        QTRY_VERIFY(!first);
        checkContent(second);
        QCOMPARE(canvas(second)->pixmap().size(), QSize(285, 75));

        // Return presses the default button.
        QTest::keyClick(second, Qt::Key_Return);
        QVERIFY(!second->isVisible());
        QTRY_VERIFY(!second);
    }

    void escapeLeavesItOpen() {
        SheetWindow::showAbout(&parent, emptyResources());
        QPointer<SheetWindow> w = SheetWindow::instance(&parent, emptyResources());
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(ok(w), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(w && w->isVisible());
        QTest::mouseClick(ok(w), Qt::LeftButton);
        QTRY_VERIFY(!w);
    }

    void closeBoxCloses() {
        SheetWindow::showAbout(&parent, emptyResources());
        QPointer<SheetWindow> w = SheetWindow::instance(&parent, emptyResources());
        QVERIFY(w->close());
        QTRY_VERIFY(!w);
        QVERIFY(parent.isVisible());
    }
};

VELARION_QTEST_MAIN(QApplication, SheetWindowTest)

#include "sheetwindow_test.moc"
