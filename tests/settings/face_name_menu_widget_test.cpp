// The name menus' open lists draw each row in its own face, made only when the row is painted;
// a face without the letters of its name shows the name in the window's font and a sample of
// itself beside it. The closed menu stays in the window's font.
#include "QtTestMain.h"
#include "WindowRig.h"

#include "settings/FaceNameMenu.h"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

const std::vector<platform::FontFace> kFaces{{"DejaVu Serif", "DejaVuSerif"},
                                             {"DejaVu Sans Mono Bold", "DejaVuSansMono-Bold"},
                                             {"Picture Face", "PictureFace"},
                                             {"Not Here", "NotHere"}};

// A window whose fake report knows the families of three faces; "Picture Face" has none of the
// letters of its name, and a sample of two signs DejaVu Sans has.
std::unique_ptr<windowrig::Rig> makeRig() {
    auto rig =
        std::make_unique<windowrig::Rig>(windowrig::RigOptions{.faces = kFaces, .standIns = false, .bundle = false});
    rig->f.fonts.families = {{"DejaVuSerif", {"DejaVu Serif", "Book"}},
                             {"DejaVuSansMono-Bold", {"DejaVu Sans Mono", "Bold"}},
                             {"PictureFace", {"DejaVu Sans", "Book"}}};
    rig->f.fonts.symbolSamples = {{"PictureFace", "✓✔"}};
    return rig;
}

struct Plain : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// The option the open list draws `row` with, before the delegate sees it.
QStyleOptionViewItem viewOption(QComboBox* menu, int row) {
    QAbstractItemView* view = menu->view();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.rect = QRect(QPoint(0, 0), view->visualRect(menu->model()->index(row, 0)).size());
    option.state = QStyle::State_Enabled;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // As the view makes it: a small icon's size where it has none of its own.
    const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
    return option;
}

QImage blank(const QSize& size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

QImage paintedByDelegate(QAbstractItemDelegate* delegate, const QStyleOptionViewItem& option,
                         const QModelIndex& index) {
    QImage image = blank(option.rect.size());
    QPainter painter(&image);
    delegate->paint(&painter, option, index);
    return image;
}

// The row as a plain list draws it, with its text in `font`.
QImage paintedIn(const QFont& font, const QStyleOptionViewItem& option, const QModelIndex& index) {
    Plain plain;
    QStyleOptionViewItem drawn = option;
    plain.initStyleOption(&drawn, index);
    drawn.font = font;
    drawn.fontMetrics = QFontMetrics(font);
    QImage image = blank(option.rect.size());
    QPainter painter(&image);
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &drawn, &painter, option.widget);
    return image;
}

int lastInkColumn(const QImage& image) {
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return x;
    return -1;
}

}  // namespace

class FaceRowsTest : public QObject {
    Q_OBJECT

    // Opens `menu`'s list and waits until its rows are painted.
    static FaceRowDelegate* openList(QComboBox* menu) {
        menu->showPopup();
        if (!QTest::qWaitForWindowExposed(menu->view()->window())) return nullptr;
        QTest::qWait(20);
        return dynamic_cast<FaceRowDelegate*>(menu->itemDelegate());
    }

private Q_SLOTS:
    void theOpeningMakesNoFace() {
        auto rig = makeRig();
        MainWindow& w = rig->open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* menu = dynamic_cast<FaceNameMenu*>(w.SmallFontName());
        QVERIFY(menu);
        QCOMPARE(menu->count(), 4);
        QCOMPARE(menu->faces().facesLookedUp(), 0);

        // The open list looks each face up once, for every menu.
        QVERIFY(openList(menu));
        QTRY_COMPARE(menu->faces().facesLookedUp(), 4);
        menu->hidePopup();
        auto* other = dynamic_cast<FaceNameMenu*>(w.coverFullFontName());
        QVERIFY(other && &other->faces() == &menu->faces());
        QVERIFY(openList(other));
        QCOMPARE(menu->faces().facesLookedUp(), 4);
        other->hidePopup();
    }

    void aLongListLooksUpOnlyTheRowsItPaints() {
        std::vector<platform::FontFace> faces;
        for (int i = 0; i < 400; ++i) {
            const std::string n = std::to_string(1000 + i);
            faces.push_back({"Face " + n, "Face" + n});
        }
        windowrig::Rig rig({.faces = faces, .standIns = false, .bundle = false});
        for (const platform::FontFace& face : faces)
            rig.f.fonts.families[face.postScriptName] = {"DejaVu Serif", "Book"};
        MainWindow& w = rig.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* menu = dynamic_cast<FaceNameMenu*>(w.visualFontName());
        QVERIFY(menu && openList(menu));
        QTRY_VERIFY(menu->faces().facesLookedUp() > 0);
        // The screen holds far fewer rows than the list has.
        const int rowsShown = menu->view()->viewport()->height() / menu->view()->sizeHintForRow(0) + 2;
        QVERIFY2(menu->faces().facesLookedUp() <= rowsShown,
                 qPrintable(QStringLiteral("%1 faces for %2 rows").arg(menu->faces().facesLookedUp()).arg(rowsShown)));
        menu->hidePopup();
    }

    void eachRowIsDrawnInItsFace() {
        auto rig = makeRig();
        MainWindow& w = rig->open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QComboBox* menu = w.LargeFontName();
        FaceRowDelegate* delegate = openList(menu);
        QVERIFY(delegate);
        const int pixels = menu->font().pixelSize();

        const int serifRow = menu->findText("DejaVu Serif");
        const QModelIndex serif = menu->model()->index(serifRow, 0);
        const QFont serifFont = delegate->rowOption(viewOption(menu, serifRow), serif).font;
        QCOMPARE(QFontInfo(serifFont).family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(QFontInfo(serifFont).pixelSize(), pixels);

        const int monoRow = menu->findText("DejaVu Sans Mono Bold");
        const QFont monoFont = delegate->rowOption(viewOption(menu, monoRow), menu->model()->index(monoRow, 0)).font;
        QCOMPARE(QFontInfo(monoFont).family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(QFontInfo(monoFont).styleName(), QStringLiteral("Bold"));
        QVERIFY(QFontInfo(monoFont).fixedPitch());

        // What is painted is the row in that face, not in the window's.
        QFont expected(QStringLiteral("DejaVu Serif"));
        expected.setPixelSize(pixels);
        const QStyleOptionViewItem option = viewOption(menu, serifRow);
        const QImage painted = paintedByDelegate(delegate, option, serif);
        QCOMPARE(painted, paintedIn(expected, option, serif));
        QVERIFY(painted != paintedIn(menu->font(), option, serif));

        // A face that is not installed draws its name in the window's font.
        const int missingRow = menu->findText("Not Here");
        const QModelIndex missing = menu->model()->index(missingRow, 0);
        QCOMPARE(delegate->rowOption(viewOption(menu, missingRow), missing).font, menu->font());
        menu->hidePopup();
    }

    void aSymbolFaceShowsItsNameInTheWindowsFontAndASampleBeside() {
        auto rig = makeRig();
        MainWindow& w = rig->open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QComboBox* menu = w.allFontName();
        FaceRowDelegate* delegate = openList(menu);
        QVERIFY(delegate);
        const int row = menu->findText("Picture Face");
        const QModelIndex index = menu->model()->index(row, 0);
        const QStyleOptionViewItem option = viewOption(menu, row);
        QCOMPARE(delegate->rowOption(option, index).font, menu->font());
        // Asked whether it has the letters of the window's language or of English.
        QCOMPARE(rig->f.fonts.lookLanguages, (std::vector<std::string>{"ja", "en"}));

        // The name as the window draws it, then the sample after it.
        const QImage painted = paintedByDelegate(delegate, option, index);
        const QImage nameOnly = paintedIn(menu->font(), option, index);
        const int nameEnds = lastInkColumn(nameOnly);
        QVERIFY(nameEnds > 0);
        QCOMPARE(painted.copy(0, 0, nameEnds + 1, painted.height()),
                 nameOnly.copy(0, 0, nameEnds + 1, painted.height()));
        QVERIFY(lastInkColumn(painted) > nameEnds + 4);
        menu->hidePopup();
    }

    // A name wider than the closed menu is shown whole in its tool tip; one that fits has none.
    void aNameTooLongForTheMenuShowsInItsToolTip() {
        const QString longName = QStringLiteral("Sample Sans Condensed Extra Bold Oblique Display Caps");
        windowrig::Rig rig(windowrig::RigOptions{
            .faces = {{"DejaVu Serif", "DejaVuSerif"}, {longName.toStdString(), "SampleSansLong"}},
            .standIns = false,
            .bundle = false});
        MainWindow& w = rig.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QComboBox* menu = w.SmallFontName();
        QVERIFY(menu->fontMetrics().horizontalAdvance(longName) > menu->width());
        menu->setCurrentIndex(menu->findText(longName));
        QCOMPARE(menu->toolTip(), longName);
        menu->setCurrentIndex(menu->findText("DejaVu Serif"));
        QCOMPARE(menu->toolTip(), QString());
        // Change-all moves every menu; each says its own name.
        w.allFontName()->setCurrentIndex(w.allFontName()->findText(longName));
        QCOMPARE(w.lcdFontBName()->toolTip(), longName);
    }

    void theClosedMenuShowsTheNameInTheWindowsFont() {
        auto rig = makeRig();
        MainWindow& w = rig->open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QComboBox* menu = w.artistFontName();
        QVERIFY(openList(menu));
        menu->setCurrentIndex(menu->findText("DejaVu Serif"));
        menu->hidePopup();

        QComboBox plain(menu->parentWidget());
        plain.setFont(menu->font());
        plain.setGeometry(menu->geometry());
        plain.setModel(menu->model());
        plain.setCurrentIndex(menu->currentIndex());
        plain.show();
        QCOMPARE(menu->grab().toImage(), plain.grab().toImage());
    }
};

VELARION_QTEST_MAIN(QApplication, FaceRowsTest)

#include "face_name_menu_widget_test.moc"
