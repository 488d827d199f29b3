// The settings window on a screen smaller than its form (1024 x 600): it fits the screen's
// available area, lies wholly on it, and the form scrolls inside, every control still reachable.
#include "QtTestMain.h"
#include "WindowRig.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class SmallScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowFitsAndTheFormScrolls() {
        windowrig::Rig rig({.bundle = false});
        MainWindow& w = rig.w();
        w.Open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect room = w.screen()->availableGeometry();
        QCOMPARE(room.size(), QSize(1024, 600));
        QVERIFY2(room.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(w.frameGeometry().x())
                                                                  .arg(w.frameGeometry().y())
                                                                  .arg(w.frameGeometry().width())
                                                                  .arg(w.frameGeometry().height())));
        // As high as the screen allows, the form itself as designed.
        QVERIFY(w.frameGeometry().height() >= room.height() - 2);
        auto* scroll = qobject_cast<QScrollArea*>(w.centralWidget());
        QVERIFY(scroll);
        QCOMPARE(scroll->widget()->size(), QSize(972, 657));
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());

        // "適用", below the fold at first, comes into view by scrolling.
        QPushButton* apply = w.ApplyButton();
        auto inView = [&] {
            const QRect at(apply->mapTo(scroll->viewport(), QPoint(0, 0)), apply->size());
            return scroll->viewport()->rect().contains(at);
        };
        QVERIFY(!inView());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(inView());
    }
};

VELARION_QTEST_MAIN_ON_SCREEN(QApplication, SmallScreenTest, 1024, 600)

#include "small_screen_widget_test.moc"
