// Every message dialog the program shows, on the screen ctest names (VELARION_TEST_SCREEN: once at
// 1280 x 800, once at 1024 x 600): the box lies within the screen's available area and each of its
// texts is shown whole, every line of it, inside the box.
#include "DialogCatalogue.h"
#include "QtTestMain.h"
#include "app/StartupTexts.h"
#include "platform/qtwidgets/QtDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Formats a rectangle for failure messages: a 300 by 120 box at 10,20 reads "300x120 at 10,20".
QString describe(const QRect& r) {
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Whether `label` shows its whole text: every line of it within its height, itself within the box.
QString cutText(QWidget* box, QLabel* label) {
    // A missing, empty or hidden label cannot cut text, so it passes; here and below an empty
    // result means no fault.
    if (!label || label->text().isEmpty() || !label->isVisible()) return {};
    // The label's rectangle in the box's own coordinates, so it can be compared with box->rect(),
    // whose origin is 0,0.
    const QRect at(label->mapTo(box, QPoint(0, 0)), label->size());
    if (!box->rect().contains(at))
        return QStringLiteral("%1 lies outside the box (%2 in %3)")
            .arg(label->objectName(), describe(at), describe(box->rect()));
    // A wrapping label needs the height its text takes at its present width; a one-line label
    // needs its size hint's height.
    const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    if (needed > label->height())
        return QStringLiteral("%1 needs %2 px of height, has %3")
            .arg(label->objectName())
            .arg(needed)
            .arg(label->height());
    // Width is checked only without wrapping, because a wrapping label breaks long lines instead
    // of overflowing.
    if (!label->wordWrap() && label->sizeHint().width() > label->width())
        return QStringLiteral("%1 needs %2 px of width, has %3")
            .arg(label->objectName())
            .arg(label->sizeHint().width())
            .arg(label->width());
    return {};
}

// Runs `look` on the modal dialog once it is up, then dismisses it with Escape.
void whenModal(const std::function<void(QWidget*)>& look) {
    // A zero-delay timer fires once an event loop turns, which is inside the dialog's modal loop
    // after the show or ask call blocks; so whenModal must be called before that call.
    QTimer::singleShot(0, [look] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* dialog = QApplication::activeModalWidget();
        look(dialog);
        // Escape dismisses the dialog, so the blocking call returns and the test goes on.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

}  // namespace

class DialogsFitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row per catalogued dialog, named after it; the row holds only an index, and the test
    // looks the dialog up again by it.
    void everyMessageBoxShowsItsTextsWhole_data() {
        QTest::addColumn<int>("index");
        const std::vector<testutil::CataloguedDialog> all = testutil::everyDialog();
        for (std::size_t i = 0; i < all.size(); ++i) QTest::newRow(all[i].name.c_str()) << int(i);
    }
    void everyMessageBoxShowsItsTextsWhole() {
        QFETCH(int, index);
        const testutil::Dialog dialog = testutil::everyDialog().at(std::size_t(index)).dialog;
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // The screen must have the size the environment asked for, or the fit would be checked
        // against the wrong room.
        QCOMPARE(room.size(), screenSize());
        QStringList faults;
        bool seen = false;
        whenModal([&](QWidget* w) {
            // Only message boxes are examined; if any other modal widget comes up, seen stays
            // false and the check below fails.
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return;
            seen = true;
            if (!room.contains(box->frameGeometry()))
                faults << QStringLiteral("the box (%1) leaves the screen (%2)")
                              .arg(describe(box->frameGeometry()), describe(room));
            // The object names QMessageBox gives its main and informative text labels.
            for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
                const QString cut = cutText(box, box->findChild<QLabel*>(QString::fromLatin1(name)));
                if (!cut.isEmpty()) faults << cut;
            }
        });
        platform::QtMessageBoxes boxes;
        // Each alternative goes to its own call; the answers are dropped, since Escape gives them.
        std::visit(
            [&](const auto& d) {
                using D = std::decay_t<decltype(d)>;
                if constexpr (std::is_same_v<D, platform::Alert>)
                    boxes.show(d);
                else if constexpr (std::is_same_v<D, platform::Question>)
                    (void)boxes.ask(d);
                else
                    (void)boxes.askThreeWay(d);
            },
            dialog);
        // With no box seen no check ran, so an empty fault list alone would prove nothing.
        QVERIFY(seen);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The folder chooser, with its longest prompt, within the screen too.
    void folderChooserFits() {
        platform::FolderChooserDialog chooser;
        chooser.setTexts(dialogtexts::bundleChooserAgain("/home/tanaka-hanako/ダウンロード/iTunes 11 の古いコピー"));
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QStringList faults;
        whenModal([&](QWidget* w) {
            if (!room.contains(w->frameGeometry()))
                faults << QStringLiteral("the chooser (%1) leaves the screen").arg(describe(w->frameGeometry()));
            const QString cut = cutText(w, chooser.promptLabel());
            if (!cut.isEmpty()) faults << cut;
        });
        // Escape cancels the chooser, so choose() gives back no folder.
        QVERIFY(!chooser.choose());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

private:
    // Starts from 1280 x 1024; the environment's screen, when it names one, replaces both through
    // the references.
    static QSize screenSize() {
        int width = 1280, height = 1024;
        testutil::screenFromEnvironment(width, height);
        return {width, height};
    }
};

// Runs the tests under a QApplication, since the dialogs are widgets.
VELARION_QTEST_MAIN(QApplication, DialogsFitTest)

#include "dialogs_fit_widget_test.moc"
