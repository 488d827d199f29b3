// The settings window on a screen smaller than its form (1024 x 600): it fits the screen's
// available area, lies wholly on it, and the form scrolls inside, every control still reachable.
#include "QtTestMain.h"
#include "WindowRig.h"

#include <QDialog>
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

    // Tab never stops at the scroll area: the first Tab from the window lands on the first
    // control of the tab order, as on a screen with room for the form.
    void theScrollAreaTakesNoPlaceInTheTabOrder() {
        windowrig::Rig rig({.bundle = false});
        MainWindow& w = rig.w();
        w.Open();
        auto* scroll = qobject_cast<QScrollArea*>(w.centralWidget());
        QVERIFY(scroll);
        QCOMPARE(scroll->focusPolicy(), Qt::NoFocus);
        QVERIFY(!(scroll->viewport()->focusPolicy() & Qt::TabFocus));
    }

    // The preview, 880 x 620 where there is room, fits this screen: "閉じる" is on it.
    void previewFitsTheScreen() {
        windowrig::Rig rig;
        MainWindow& w = rig.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.previewCommand();
        auto* preview = w.findChild<QDialog*>("previewWindow");
        QVERIFY(preview);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        const QRect room = preview->screen()->availableGeometry();
        QVERIFY2(room.contains(preview->frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                                                         .arg(preview->frameGeometry().width())
                                                                         .arg(preview->frameGeometry().height())
                                                                         .arg(preview->frameGeometry().x())
                                                                         .arg(preview->frameGeometry().y())));
        QPushButton* close = nullptr;
        for (QPushButton* b : preview->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("閉じる")) close = b;
        QVERIFY(close && close->isVisible());
        QVERIFY(room.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
    }
};

VELARION_QTEST_MAIN_ON_SCREEN(QApplication, SmallScreenTest, 1024, 600)

#include "small_screen_widget_test.moc"
