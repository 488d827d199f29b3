// The settings window driven offscreen: as built, through its opening with the settings files
// these tests write, and through its font controls and keys.
#include "settings/MainWindow.h"

#include "plist/plistDocument.h"

#include "platform/FontconfigReport.h"

#include "FontGlyphs.h"
#include "QtTestMain.h"
#include "WindowRig.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Sorted by their joined lines these four are rows 0..3 in this order.
const std::vector<platform::FontFace> kStandardFaces{
    {"Lucida Grande", "LucidaGrande"},
    {"DejaVu Sans", "DejaVuSans"},
    {"Lucida Grande Bold", "LucidaGrande-Bold"},
    {"Helvetica Neue Bold", "HelveticaNeue-Bold"},
};

// Wraps raw entries in an XML property-list header and a top-level dict. The entries are inserted
// as given, not checked or escaped, so tests can store wrong types or broken values on purpose.
QByteArray plistText(const QByteArray& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           entries + "</dict>\n</plist>\n";
}

// One top-level key followed by its value line. valueLine is any element text, such as str("x"),
// integer(2) or "<false/>".
QByteArray entry(const QByteArray& key, const QByteArray& valueLine) {
    return "\t<key>" + key + "</key>\n\t" + valueLine + "\n";
}

// One "fontSettings" dictionary; each style given as key, "name" line and "size" line (either
// may be empty to leave it out).
struct StyleEntry {
    // The style's key inside "fontSettings", such as "SmallFont"; it is written even when both
    // lines are empty.
    QByteArray key;
    // A whole value element such as str("Lucida Grande"). Left empty, the "name" key is omitted.
    QByteArray nameLine;
    // A whole value element holding the size menu's row, not a point size. Left empty, the "size"
    // key is omitted.
    QByteArray sizeLine;
};
// Builds the "fontSettings" entry. For example, {{"SmallFont", "", integer(10)}} gives a SmallFont
// dict holding only size 10.
QByteArray fontSettings(const std::vector<StyleEntry>& styles) {
    QByteArray out = "\t<key>fontSettings</key>\n\t<dict>\n";
    for (const StyleEntry& s : styles) {
        out += "\t\t<key>" + s.key + "</key>\n\t\t<dict>\n";
        // Omitting a line drops its key entirely, which is how a test stores a style with no name
        // or no size.
        if (!s.nameLine.isEmpty()) out += "\t\t\t<key>name</key>\n\t\t\t" + s.nameLine + "\n";
        if (!s.sizeLine.isEmpty()) out += "\t\t\t<key>size</key>\n\t\t\t" + s.sizeLine + "\n";
        out += "\t\t</dict>\n";
    }
    // An empty styles list still gives an empty "fontSettings" dict.
    return out + "\t</dict>\n";
}

// Inserts the text without escaping, so a name must not contain XML markup.
QByteArray str(const QByteArray& s) { return "<string>" + s + "</string>"; }
// Makes a value line; for example, integer(9) becomes "<integer>9</integer>".
QByteArray integer(int n) { return "<integer>" + QByteArray::number(n) + "</integer>"; }

// The window over the four standard faces, with no stand-ins and no bundle.
struct Harness : windowrig::Rig {
    // Defaults to the four standard faces; passing an empty vector gives a machine with no
    // typefaces at all.
    explicit Harness(std::vector<platform::FontFace> faces = kStandardFaces)
        : Rig({.faces = std::move(faces), .standIns = false, .bundle = false}) {}
};

// Looks by object name through the whole window tree; Qt's findChild gives null when nothing
// matches, so callers check the result before use.
QWidget* control(MainWindow& w, const char* name) { return w.findChild<QWidget*>(QString::fromUtf8(name)); }

// Finds the combo box with the given object name, or null when there is none.
QComboBox* menu(MainWindow& w, const char* name) { return w.findChild<QComboBox*>(QString::fromUtf8(name)); }

// The form below the menu bar, in the window's scroll area.
QWidget* form(MainWindow& w) { return w.findChild<QWidget*>(QStringLiteral("content")); }

// Maps a control's top-left corner into the form's coordinates, so expected rectangles do not
// depend on the menu bar's height.
QRect windowRect(MainWindow& w, QWidget* c) { return QRect(c->mapTo(form(w), QPoint(0, 0)), c->size()); }

// The 15 name menus: change-all first, then one for each of the 14 styles.
const char* const kNameMenus[] = {"allFontName",       "SmallFontName",  "LargeFontName",  "SmallBoldFontName",
                                  "LargeBoldFontName", "lcdFontName",    "lcdFontLName",   "lcdFontBName",
                                  "visualFontName",    "albumFontName",  "albumFontLName", "coverWinFontName",
                                  "coverFullFontName", "artistFontName", "artistFontLName"};

// The 14 size menus, one for each style; change-all has none.
// restoreDefaultsWithBoldDefaultMissing lists its expected sizes in this same order.
const char* const kSizeMenus[] = {"SmallFontSize",  "LargeFontSize",  "SmallBoldFontSize", "LargeBoldFontSize",
                                  "lcdFontSize",    "lcdFontLSize",   "lcdFontBSize",      "visualFontSize",
                                  "albumFontSize",  "albumFontLSize", "coverWinFontSize",  "coverFullFontSize",
                                  "artistFontSize", "artistFontLSize"};

// Every radio button and the selected row of every menu, as text, for before/after checks.
QStringList snapshot(MainWindow& w) {
    // The text of each entry is "objectName=value", so a failed comparison names the control.
    QStringList out;
    // Radio buttons come before menus, each in findChildren order. Two snapshots of an unchanged
    // widget tree therefore line up entry by entry.
    for (QRadioButton* r : w.findChildren<QRadioButton*>()) out << r->objectName() + "=" + (r->isChecked() ? "1" : "0");
    // Records the row index, not the text, so a menu with no selection shows as -1.
    for (QComboBox* c : w.findChildren<QComboBox*>()) out << c->objectName() + "=" + QString::number(c->currentIndex());
    return out;
}

void showActive(MainWindow& w) {
    // Focus and key clicks reach the controls only once the window is active.
    w.show();
    w.activateWindow();
    // Waits for the window manager to activate the window; the check fails if that does not happen
    // in time.
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

}  // namespace

// Each test builds its own Harness with its own window, so no state carries from one test to the
// next.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtWindowFrame();
    void builtControlsPlacesAndTexts();
    void builtFontsBoldOnlyWhereDesigned();
    void menusMakeTheirListsWhenFirstOpened();
    void builtMenusRowsAndSelections();
    void styleLabelsSayWhereITunesShowsThem();
    void radioPairsAreExclusiveEachOnItsOwn();
    void tabOrderFollowsTabIndexesAndSkipsHiddenGroup();
    void returnPressesTheFocusedButtonElseApply();
    void returnTargetIsMarked();
    void returnInAnOpenListTakesTheRowOnly();
    void openingWithoutSettingsFileShowsDefaults();
    void openingWithoutSettingsFileFillsDocument();
    void openingRestoresHeight();
    void openingYieldsToTheEventLoop();
    void openingMatchesStoredNamesIgnoringCase();
    void openingFallsBackToAllFontForUninstalledName();
    void openingLanguageAndSizeRows();
    // QtTest runs the slot of the same name once for each row added here.
    void openingOddValues_data();
    void openingOddValues();
    void openingNotAPropertyListGivesDefaults();
    void openingWithNoTypefaces();
    void duplicatesLastInOpeningFirstInRestore();
    void changeAllSetsEveryStyleName();
    void changeAllTakesEveryChoiceTheSameFaceToo();
    void restoreDefaultsWithBoldDefaultMissing();
    void languageMenuChangesNothingElse();
    void quittingRequestsExitZeroAndSavesNothing();
    void tabLandsOnTheSelectedButtonOfEachPair();
    void defaultFacesStandInWhereTheMacOnesAreMissing();
    void macDefaultFacesNeedNoStandIn();
    void screenReaderHearsEachMenuByItsLabel();
    void choicesTakeEveryControl();
    void standInsAskedInTheLanguageShown_data();
    void standInsAskedInTheLanguageShown();
    void japaneseFirstRunGetsJapaneseFaces();
    void unreadableSettingsCautionedOnce_data();
    void unreadableSettingsCautionedOnce();
    void linkedSettingsFileStaysALink_data();
    void linkedSettingsFileStaysALink();
    void hugeSettingsFileIsUnreadable_data();
    void hugeSettingsFileIsUnreadable();
};

void MainWindowTest::builtWindowFrame() {
    // The window is checked as built: Open is not called.
    Harness h;
    MainWindow& w = h.w();
    QCOMPARE(w.windowTitle(), QStringLiteral("Velarion 11"));
    // Return presses the default button, so Apply must be the default from the start.
    QVERIFY(w.ApplyButton()->isDefault());  // looks like what Return presses
    // A fixed-size window must offer no maximize button.
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    w.show();
    // Sizes and frame geometry are only final once the window has been exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The content is 972 x 657 below the menu bar, and the window cannot be resized.
    QCOMPARE(w.centralWidget()->size(), QSize(972, 657));
    // The central widget starts right under the menu bar, so the window's height is the bar's
    // height plus 657.
    QCOMPARE(w.centralWidget()->y(), w.menuBar()->height());
    QCOMPARE(w.size(), QSize(972, w.menuBar()->height() + 657));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    // Centred on the screen (the frame's margins are only known once it is shown).
    const QRect screen = w.screen()->availableGeometry();
    // Allows up to 4 pixels either way for rounding and frame asymmetry when centring.
    QVERIFY(qAbs(w.frameGeometry().center().x() - screen.center().x()) <= 4);
    QVERIFY(qAbs(w.frameGeometry().center().y() - screen.center().y()) <= 4);
}

void MainWindowTest::builtControlsPlacesAndTexts() {
    Harness h;
    MainWindow& w = h.w();
    // A control's expected place and text. A null text means only the place is checked.
    struct Case {
        const char* name;
        // Relative to the form, as windowRect gives it, not to the screen or the menu bar.
        QRect at;  // window coordinates
        const char* text;
    };
    // A sample covering each kind of control (labels, group boxes, the separator, menus, push
    // buttons and radio buttons), including ones inside group boxes.
    const Case cases[] = {
        {"StaticText9", {11, 9, 100, 20}, "共通設定"},
        {"GroupBox6", {20, 30, 303, 63}, "iTunes Store へのリンク"},
        {"GroupBox3", {335, 99, 303, 63}, "iTunes Store へのリンクをクリックした時の動作"},
        {"macItunesBtnGrp", {649, 30, 303, 63}, "ウィンドウ操作ボタンの並び方 (Mac版のみ)"},
        {"pingBtnGrp", {650, 99, 303, 63}, "Ping ボタン"},
        {"Separator1", {11, 244, 950, 1}, nullptr},
        {"StaticText10", {12, 256, 137, 20}, "言語環境ごとの設定"},
        {"StaticText3", {176, 256, 148, 20}, "パッチを当てる言語環境："},
        {"LanguageMenu", {336, 256, 184, 22}, nullptr},
        {"GroupBox4", {21, 281, 358, 63}, "ジャンル名の自動ローカライズ機能"},
        {"fontGroupBox", {21, 350, 932, 255}, "表示フォントの変更"},
        {"ApplyButton", {845, 617, 108, 20}, "適用"},
        {"CancelButton", {725, 617, 108, 20}, "閉じる"},
        {"GroupBox2", {176, 768, 358, 71}, "非 Unicode タグの記録方法(Mac版 iTunes 7.7以前で有効)"},
        {"itsLinkOn", {30, 49, 284, 20}, "表示する（デフォルト）"},
        {"itsbutton", {345, 137, 284, 20}, "ライブラリ内を検索"},
        {"chgGnrDefaultButton", {31, 299, 293, 20}, "ローカライズを行う（iTunes デフォルト）"},
        {"chgGnrbutton", {31, 318, 339, 20}, "ローカライズを行わない"},
        {"pingBtnOff", {660, 137, 284, 20}, "表示しない"},
        {"ShiftJisTag", {186, 811, 339, 20}, "他のプレイヤーとの互換性を保つ（文字化け解消）"},
        {"Latin1Tag", {186, 790, 339, 20}, "Latin-1 エンコードを行う（iTunes デフォルト）"},
        {"StaticText12", {31, 370, 74, 18}, "すべて変更："},
        {"allFontName", {107, 370, 217, 18}, nullptr},
        {"StaticText1", {31, 394, 162, 18}, "リスト表示「小」の設定："},
        {"SmallFontSize", {31, 413, 65, 18}, nullptr},
        {"SmallFontName", {107, 413, 217, 18}, nullptr},
        {"StaticText21", {31, 518, 229, 18}, "リスト表示「大（太字）」の設定："},
        {"LargeBoldFontName", {107, 537, 217, 18}, nullptr},
        {"albumFontSize", {337, 413, 65, 18}, nullptr},
        {"albumFontName", {413, 413, 217, 18}, nullptr},
        {"artistFontLName", {413, 535, 217, 18}, nullptr},
        {"StaticText8", {643, 435, 273, 18}, "Cover Flow（フルスクリーン）の設定："},
        {"coverFullFontSize", {643, 454, 65, 18}, nullptr},
        {"coverFullFontName", {719, 454, 217, 18}, nullptr},
        {"lcdFontBName", {719, 576, 217, 18}, nullptr},
        {"visualFontSize", {31, 578, 65, 18}, nullptr},
        {"PushButton1", {807, 373, 129, 18}, "デフォルトに戻す"},
    };
    for (const Case& c : cases) {
        QWidget* widget = control(w, c.name);
        // A missing control stops the test here, before its null pointer is used.
        QVERIFY2(widget, c.name);
        // The whole rectangle must match: position and size together.
        QCOMPARE(windowRect(w, widget), c.at);
        if (!c.text) continue;
        QString shown;
        // The shown text is read according to the widget's kind: a label's text, a group box's
        // title, or a button's text. Any other kind leaves it empty.
        if (auto* l = qobject_cast<QLabel*>(widget))
            shown = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(widget))
            shown = g->title();
        else if (auto* b = qobject_cast<QAbstractButton*>(widget))
            shown = b->text();
        QCOMPARE(shown, QString::fromUtf8(c.text));
    }
    // Every accessor gives the control of its own name and kind, and no two give the same one.
    QSet<QWidget*> accessed;
// VELARION_MAINWINDOW_CONTROLS expands this once per control with its type and name. Each
// expansion checks that the accessor gives the child of that name and type, then records the
// pointer.
#define CHECK_ACCESSOR(Type, name)                                                      \
    QVERIFY2(w.name() && w.name() == w.findChild<Type*>(QStringLiteral(#name)), #name); \
    accessed.insert(w.name());
    VELARION_MAINWINDOW_CONTROLS(CHECK_ACCESSOR)
#undef CHECK_ACCESSOR
    QCOMPARE(accessed.size(), 83);
    // The separator must be drawn as a horizontal line.
    QCOMPARE(qobject_cast<QFrame*>(control(w, "Separator1"))->frameShape(), QFrame::HLine);

    // Each radio pair sits in its group box; the hidden group is not visible even when the
    // window is, yet its buttons work like any others.
    QCOMPARE(control(w, "ShiftJisTag")->parentWidget(), control(w, "GroupBox2"));
    // Radio pairs must be children of their group boxes, and style menus of the font group.
    QCOMPARE(control(w, "chgGnrbutton")->parentWidget(), control(w, "GroupBox4"));
    QCOMPARE(control(w, "coverFullFontName")->parentWidget(), control(w, "fontGroupBox"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // After the window is shown, GroupBox2 must still be hidden.
    QVERIFY(!control(w, "GroupBox2")->isVisible());
    // A child of a hidden group box counts as not visible, even though the window is.
    QVERIFY(!w.ShiftJisTag()->isVisible());
    QVERIFY(w.GroupBox4()->isVisible());
    // Checking a hidden button must still clear the other button of its pair.
    w.ShiftJisTag()->setChecked(true);
    QVERIFY(w.ShiftJisTag()->isChecked());
    QVERIFY(!w.Latin1Tag()->isChecked());
}

void MainWindowTest::builtFontsBoldOnlyWhereDesigned() {
    Harness h;
    MainWindow& w = h.w();
    // The only controls with bold text: the headings, the group titles and one button of each
    // radio pair.
    const QStringList bold{"StaticText9",      "StaticText10", "GroupBox6",  "GroupBox5",       "GroupBox7",
                           "GroupBox3",        "GroupBox8",    "GroupBox9",  "macItunesBtnGrp", "pingBtnGrp",
                           "GroupBox4",        "fontGroupBox", "GroupBox2",  "itsLinkOff",      "genreOff",
                           "newButtonTypeOff", "backupOff",    "itsbutton",  "pingBtnOff",      "playAtRipOn",
                           "addTrackNoOff",    "chgGnrbutton", "ShiftJisTag"};
    // Counts the checked controls, so a control added or lost changes the total below.
    int named = 0;
    // Searches only the form, which excludes the menu bar and the window's own frame widgets.
    for (QWidget* c : form(w)->findChildren<QWidget*>()) {
        // Only the designed controls; Qt's own inner widgets have no names.
        if (c->objectName().isEmpty() || c->objectName().startsWith("qt_")) continue;
        ++named;
        const QString name = c->objectName();
        // QFont::family gives the requested family, so this holds even where the machine has no MS
        // UI Gothic installed.
        QCOMPARE(c->font().family(), QStringLiteral("MS UI Gothic"));
        // The two bottom buttons are 13 pixels and every other control is 12.
        const int pixels = (name == "ApplyButton" || name == "CancelButton") ? 13 : 12;
        QVERIFY2(c->font().pixelSize() == pixels, qPrintable(name));
        // Bold must match the list exactly, in both directions.
        QVERIFY2(c->font().bold() == bold.contains(name), qPrintable(name));
    }
    // 18 top-level controls, 20 radio buttons, 15 labels, 29 menus and the restore button.
    QCOMPARE(named, 18 + 20 + 15 + 29 + 1);
}

void MainWindowTest::menusMakeTheirListsWhenFirstOpened() {
    Harness h;
    MainWindow& w = h.w();
    // Open fills the menus and reads the settings; the check is that even this makes no popup
    // view.
    w.Open();
    showActive(w);
    // Building and opening the window made no menu's list: each is a window with its view.
    for (QComboBox* c : form(w)->findChildren<QComboBox*>())
        QVERIFY2(c->findChildren<QAbstractItemView*>().isEmpty(), qPrintable(c->objectName()));
    // Opened, a list is in its menu's font, also where a search by typing made it before.
    struct Case {
        const char* menu;
        bool typedFirst;
    };
    // LanguageMenu and SmallFontName are opened straight away. SmallFontSize and LargeFontName
    // first get a typed key, which makes their view before the popup does.
    for (const Case& c : {Case{"LanguageMenu", false}, Case{"SmallFontSize", true}, Case{"SmallFontName", false},
                          Case{"LargeFontName", true}}) {
        QComboBox* m = menu(w, c.menu);
        if (c.typedFirst) {
            // Typing into a closed menu searches its rows, and that search creates the view.
            QTest::keyClick(m, Qt::Key_1);
            QVERIFY(!m->findChildren<QAbstractItemView*>().isEmpty());
        }
        m->showPopup();
        // The popup appears through the event loop, so the check waits for it.
        QTRY_VERIFY(m->view()->isVisible());
        QCOMPARE(m->view()->font().family(), QStringLiteral("MS UI Gothic"));
        // The list's font must match the form's 12-pixel font, whichever path created it.
        QVERIFY2(m->view()->font().pixelSize() == 12, c.menu);
        m->hidePopup();
    }
}

void MainWindowTest::styleLabelsSayWhereITunesShowsThem() {
    Harness h;
    MainWindow& w = h.w();
    // Written out here rather than read from the tables, so a wrong pairing shows: the large
    // album display is Cover Flow in full screen, the second album lists are the artist names.
    struct Case {
        const char* label;
        const char* place;  // where iTunes shows it
        const char* style;  // the iTunes style, as the tip names it
    };
    // Each style's label, the place the tip must name, and the iTunes style name the tip must not
    // contain.
    const Case cases[] = {
        {"StaticText1", "リスト表示", "「List Contents (Small)」"},
        {"StaticText2", "リスト表示", "「List Contents (Large)」"},
        {"StaticText4", "ステータス表示（ミニウィンドウ）", "「LCDText」"},
        {"StaticText11", "ステータス表示（通常のウィンドウ）", "「LCDTextLarge」"},
        {"StaticText13", "ステータス表示の太字", "「LCDTextBold」"},
        {"StaticText5", "ビジュアライザ", "「Track title display」"},
        {"StaticText6", "アルバム名", "「Album List 1」"},
        {"StaticText14", "アルバム名", "「Album List 1 (Large)」"},
        {"StaticText16", "アーティスト名", "「Album List 2」"},
        {"StaticText15", "アーティスト名", "「Album List 2 (Large)」"},
        {"StaticText7", "Cover Flow（ウィンドウ内）", "「Album Display (Small)」"},
        {"StaticText8", "Cover Flow（フルスクリーン）", "「Album Display (Large)」"},
    };
    for (const Case& c : cases) {
        auto* label = w.findChild<QLabel*>(c.label);
        QVERIFY2(label, c.label);
        const QString tip = label->toolTip();
        // The tip must open with "iTunes の" followed by the place where iTunes shows the style.
        QVERIFY2(tip.startsWith(QStringLiteral("iTunes の") + QString::fromUtf8(c.place)), qPrintable(tip));
        // In the window's words: not by the name the style has in iTunes' own files.
        QVERIFY2(!tip.contains(QString::fromUtf8(c.style)), qPrintable(tip));
        // Every tip must end with a Japanese full stop.
        QVERIFY2(tip.endsWith(QStringLiteral("。")), qPrintable(tip));
    }
    // The two bold list styles feed no iTunes style, and their tips say so.
    for (const char* name : {"StaticText17", "StaticText21"}) {
        auto* label = w.findChild<QLabel*>(name);
        QVERIFY2(label, name);
        // Both bold list labels must carry exactly this sentence.
        QCOMPARE(label->toolTip(),
                 QStringLiteral("この設定を使う iTunes のスタイルはありません。設定とともに保存されるだけです。"));
    }
    // The change-all menu is no style; its label has no tip.
    QVERIFY(w.findChild<QLabel*>("StaticText12")->toolTip().isEmpty());
}

void MainWindowTest::builtMenusRowsAndSelections() {
    Harness h;
    MainWindow& w = h.w();
    // The standard size rows, 7 to 24 points; a stored size is a row index into this list.
    const QStringList sizes{"7", "8", "9", "10", "11", "12", "13", "14", "16", "18", "24"};
    // The full-screen Cover Flow list has 12 rows, from 9 to 72, so the same row index names
    // different sizes in the two lists.
    const QStringList coverSizes{"9", "10", "11", "12", "13", "14", "18", "24", "27", "36", "48", "72"};
    for (const char* name : kSizeMenus) {
        QComboBox* m = menu(w, name);
        QStringList rows;
        for (int i = 0; i < m->count(); ++i) rows << m->itemText(i);
        // coverFullFontSize is the only size menu with its own rows.
        QCOMPARE(rows, QString(name) == "coverFullFontSize" ? coverSizes : sizes);
        // The window selects row 0 of each size menu as built, before Open picks any defaults.
        QCOMPARE(m->currentIndex(), 0);
    }
    // Seventeen languages, with 日本語 selected even before Open.
    QCOMPARE(w.LanguageMenu()->count(), 17);
    QCOMPARE(w.LanguageMenu()->currentText(), QStringLiteral("日本語"));
    QCOMPARE(w.LanguageMenu()->itemText(10), QStringLiteral("ノルウェー語(ブークモール)"));
    QCOMPARE(w.LanguageMenu()->itemText(16), QStringLiteral("中国語(繁体字)"));
    // Name menus stay empty with no selection until Open reads the typefaces.
    for (const char* name : kNameMenus) {
        QCOMPARE(menu(w, name)->count(), 0);
        QCOMPARE(menu(w, name)->currentIndex(), -1);
    }
    // Neither the PostScript-name list nor the settings document exists before Open.
    QVERIFY(w.InnerFontName.empty());
    QVERIFY(!w.settings.prefs);
}

void MainWindowTest::radioPairsAreExclusiveEachOnItsOwn() {
    Harness h;
    MainWindow& w = h.w();
    // Ten pairs in total, listed first-then-second. Which button starts selected varies by pair,
    // so only "exactly one" is checked.
    const std::pair<const char*, const char*> pairs[] = {
        {"itsLinkOn", "itsLinkOff"},     {"genreOn", "genreOff"},           {"newButtonTypeOn", "newButtonTypeOff"},
        {"backupOn", "backupOff"},       {"itsDefaultButton", "itsbutton"}, {"pingBtnOn", "pingBtnOff"},
        {"playAtRipOff", "playAtRipOn"}, {"addTrackNoOn", "addTrackNoOff"}, {"chgGnrDefaultButton", "chgGnrbutton"},
        {"Latin1Tag", "ShiftJisTag"}};
    for (const auto& [first, second] : pairs) {
        auto* a = qobject_cast<QRadioButton*>(control(w, first));
        auto* b = qobject_cast<QRadioButton*>(control(w, second));
        QVERIFY(a && b);
        // Exactly one of each pair is selected as built.
        QVERIFY(a->isChecked() != b->isChecked());
    }
    // Selecting the second of every pair leaves each pair with exactly that one selected.
    for (const auto& [first, second] : pairs) qobject_cast<QRadioButton*>(control(w, second))->setChecked(true);
    for (const auto& [first, second] : pairs) {
        QVERIFY2(!qobject_cast<QRadioButton*>(control(w, first))->isChecked(), first);
        QVERIFY2(qobject_cast<QRadioButton*>(control(w, second))->isChecked(), second);
    }
}

void MainWindowTest::tabOrderFollowsTabIndexesAndSkipsHiddenGroup() {
    Harness h;
    MainWindow& w = h.w();
    showActive(w);
    // Every control that takes focus once, by tab index per parent; containers' controls follow
    // them. (Of a radio pair Tab itself visits only the selected button, arrows the other.)
    const QStringList expected{
        "itsLinkOn",           "itsLinkOff",        "genreOn",           "genreOff",          "backupOn",
        "backupOff",           "itsDefaultButton",  "itsbutton",         "playAtRipOff",      "playAtRipOn",
        "addTrackNoOn",        "addTrackNoOff",     "newButtonTypeOn",   "newButtonTypeOff",  "LanguageMenu",
        "chgGnrDefaultButton", "chgGnrbutton",      "allFontName",       "SmallFontSize",     "SmallFontName",
        "LargeFontSize",       "LargeFontName",     "lcdFontSize",       "lcdFontName",       "lcdFontLSize",
        "lcdFontLName",        "lcdFontBSize",      "lcdFontBName",      "albumFontSize",     "albumFontName",
        "albumFontLSize",      "albumFontLName",    "visualFontSize",    "visualFontName",    "coverWinFontSize",
        "coverWinFontName",    "coverFullFontSize", "coverFullFontName", "PushButton1",       "artistFontLName",
        "artistFontLSize",     "artistFontName",    "artistFontSize",    "LargeBoldFontName", "LargeBoldFontSize",
        "SmallBoldFontName",   "SmallBoldFontSize", "ApplyButton",       "CancelButton",      "pingBtnOn",
        "pingBtnOff"};
    // Only visible buttons and combo boxes are counted. Labels and group boxes drop out, and so do
    // the hidden group's buttons, through isVisible.
    auto takesFocus = [](QWidget* c) {
        return c->isVisible() && (qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c));
    };
    QStringList chain;
    QWidget* c = w.itsLinkOn();
    // Walks Qt's focus chain from itsLinkOn until it comes round again. The chain holds both
    // buttons of each pair, even though Tab itself skips the unselected one.
    do {
        if (takesFocus(c)) chain << c->objectName();
        c = c->nextInFocusChain();
    } while (c != w.itsLinkOn() && chain.size() < 200);
    QCOMPARE(chain, expected);

    // Tab itself never lands in the hidden group.
    w.itsLinkOn()->setFocus();
    // Tab visits fewer stops than the chain has, so twice the chain's length is certain to go all
    // the way round at least once.
    for (int i = 0; i < 2 * expected.size(); ++i) {
        // Each key press goes to whatever has the focus now, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        QVERIFY2(f != w.ShiftJisTag() && f != w.Latin1Tag(), qPrintable(f->objectName()));
    }
}

void MainWindowTest::returnPressesTheFocusedButtonElseApply() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    showActive(w);
    // Spies count clicks on each button, and any quit the window requests.
    QSignalSpy apply(w.ApplyButton(), &QPushButton::clicked);
    QSignalSpy cancel(w.CancelButton(), &QPushButton::clicked);
    QSignalSpy restore(w.PushButton1(), &QPushButton::clicked);
    QSignalSpy quit(&w, &MainWindow::quitRequested);
    // Counts in the order Apply, Cancel, Restore, so each check shows which button a key reached.
    auto counts = [&] { return QList<int>{int(apply.count()), int(cancel.count()), int(restore.count())}; };

    // No push button has the focus: Return and Enter press "適用".
    w.genreOff()->setFocus(Qt::TabFocusReason);
    // Return on a radio button presses Apply and does not toggle the button: genreOff stays
    // unselected.
    QTest::keyClick(w.genreOff(), Qt::Key_Return);
    QCOMPARE(counts(), (QList<int>{1, 0, 0}));
    QVERIFY(!w.genreOff()->isChecked());
    w.SmallFontName()->setFocus(Qt::TabFocusReason);
    // Enter on a name menu, rather than Return, also presses Apply.
    QTest::keyClick(w.SmallFontName(), Qt::Key_Enter);
    QCOMPARE(counts(), (QList<int>{2, 0, 0}));

    // "デフォルトに戻す" focused: Return restores the defaults and applies nothing.
    w.SmallFontSize()->setCurrentIndex(0);
    w.PushButton1()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.PushButton1(), Qt::Key_Return);
    QCOMPARE(counts(), (QList<int>{2, 0, 1}));
    // Only the restore ran: the Apply count is unchanged.
    QCOMPARE(w.SmallFontSize()->currentText(), QStringLiteral("11"));

    // "適用" focused: it is pressed, and keeps the focus it had while its command ran disabled.
    w.ApplyButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.ApplyButton(), Qt::Key_Return);
    QCOMPARE(counts(), (QList<int>{3, 0, 1}));
    // After the apply, the focus must still be on Apply.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ApplyButton()));
    // Each of the three Apply presses showed exactly one message.
    QCOMPARE(h.f.messages.shown.size(), size_t(3));  // one outcome per apply
    QCOMPARE(quit.count(), 0);

    // Escape is bound to nothing, on a button or elsewhere.
    const QStringList before = snapshot(w);
    w.CancelButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.CancelButton(), Qt::Key_Escape);
    // Escape sent to the window itself, not just to a focused button.
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(counts(), (QList<int>{3, 0, 1}));
    QCOMPARE(quit.count(), 0);
    QVERIFY(w.isVisible());
    QCOMPARE(snapshot(w), before);

    // "閉じる" focused: Return and keypad Enter close (without the changes), and nothing is
    // applied.
    h.f.messages.threeWayAnswer = platform::ThreeWayAnswer::Second;
    QTest::keyClick(w.CancelButton(), Qt::Key_Return);
    QTest::keyClick(w.CancelButton(), Qt::Key_Enter, Qt::KeypadModifier);
    // Both key presses reach Close; neither reaches Apply or Restore.
    QCOMPARE(counts(), (QList<int>{3, 2, 1}));
    // The second press finds the program ending already.
    QCOMPARE(quit.count(), 1);
    // The quit signal carries the exit code as its first argument, and it must be 0.
    QCOMPARE(quit.at(0).at(0).toInt(), 0);
    // No settings file existed and none is made, so closing saved nothing.
    QVERIFY(!QFile::exists(h.settingsPath()));
}

void MainWindowTest::returnTargetIsMarked() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    showActive(w);
    const QList<QPushButton*> buttons{w.ApplyButton(), w.CancelButton(), w.PushButton1()};
    // Grabs each button's image, so a change in how Return's target is drawn shows up as differing
    // pixels.
    auto looks = [&] {
        QList<QImage> images;
        for (QPushButton* b : buttons) images << b->grab().toImage();
        return images;
    };
    // Lists the buttons that report isDefault; exactly one is expected each time.
    auto defaults = [&] {
        QList<QPushButton*> marked;
        for (QPushButton* b : buttons)
            if (b->isDefault()) marked << b;
        return marked;
    };
    // A radio button takes the focus, so no push button has it: Apply is Return's target.
    w.genreOn()->setFocus(Qt::TabFocusReason);
    QCOMPARE(defaults(), QList<QPushButton*>{w.ApplyButton()});
    // The reference images, taken while Apply holds the mark.
    const QList<QImage> resting = looks();
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* focused = buttons[i];
        // Whichever push button takes the focus becomes Return's target and alone reports
        // isDefault.
        focused->setFocus(Qt::TabFocusReason);
        QCOMPARE(defaults(), QList<QPushButton*>{focused});
        const QList<QImage> now = looks();
        // Drawn differently from how it looks while Return goes elsewhere; "適用" loses its mark
        // while another button has it.
        if (focused != w.ApplyButton()) {
            QVERIFY2(now[i] != resting[i], qPrintable(focused->objectName()));
            QVERIFY2(now[0] != resting[0], qPrintable(focused->objectName()));
        }
    }
    // Focus back on a radio button: "適用" is the marked one again, as it looked before.
    w.genreOn()->setFocus(Qt::TabFocusReason);
    QCOMPARE(defaults(), QList<QPushButton*>{w.ApplyButton()});
    // Moving the focus away from the buttons must bring back exactly the reference images.
    QCOMPARE(looks(), resting);
}

void MainWindowTest::returnInAnOpenListTakesTheRowOnly() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    showActive(w);
    QSignalSpy apply(w.ApplyButton(), &QPushButton::clicked);
    // Down and Return in the open list of a size, a name and the language menu.
    for (QComboBox* m : {w.SmallFontSize(), w.SmallFontName(), w.LanguageMenu()}) {
        // Starting from row 1, one Down must land on row 2.
        m->setCurrentIndex(1);
        m->setFocus(Qt::MouseFocusReason);
        m->showPopup();
        QTRY_VERIFY(m->view()->isVisible());
        // The keys go to the popup's view, as they would while the list is open.
        QTest::keyClick(m->view(), Qt::Key_Down);
        QTest::keyClick(m->view(), Qt::Key_Return);
        // Return closes the list; the check waits for the popup to hide.
        QTRY_VERIFY(!m->view()->isVisible());
        QVERIFY2(m->currentIndex() == 2, qPrintable(m->objectName()));
        // Return taken by an open list must not also reach Apply.
        QVERIFY2(apply.count() == 0, qPrintable(m->objectName()));
    }
    // No apply ran, so no message was shown.
    QVERIFY(h.f.messages.shown.empty());
    // The list closed, Return on the menu itself presses "適用" again.
    QTest::keyClick(w.LanguageMenu(), Qt::Key_Return);
    // With the list closed, Return on the menu itself goes to Apply again.
    QCOMPARE(apply.count(), 1);
}

void MainWindowTest::openingWithoutSettingsFileShowsDefaults() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    // The selected button of each of the ten pairs when no settings file exists.
    const QStringList selected{"ShiftJisTag", "itsbutton",    "chgGnrbutton", "itsLinkOn",       "genreOn",
                               "backupOn",    "playAtRipOff", "addTrackNoOn", "newButtonTypeOn", "pingBtnOff"};
    // Checked in both directions: each listed button is selected and every other button is not.
    for (QRadioButton* r : w.findChildren<QRadioButton*>())
        QVERIFY2(r->isChecked() == selected.contains(r->objectName()), qPrintable(r->objectName()));
    QCOMPARE(w.LanguageMenu()->currentText(), QStringLiteral("日本語"));

    struct Expect {
        const char* nameMenu;
        const char* name;
        const char* sizeMenu;
        const char* size;
    };
    // Each style's default face, and its default size where the style has a size menu.
    const Expect expected[] = {
        {"allFontName", "Lucida Grande", nullptr, nullptr},
        {"SmallFontName", "Lucida Grande", "SmallFontSize", "11"},
        {"LargeFontName", "Lucida Grande", "LargeFontSize", "13"},
        {"SmallBoldFontName", "Lucida Grande Bold", "SmallBoldFontSize", "11"},
        {"LargeBoldFontName", "Lucida Grande Bold", "LargeBoldFontSize", "13"},
        {"lcdFontName", "Lucida Grande", "lcdFontSize", "11"},
        {"lcdFontLName", "Lucida Grande", "lcdFontLSize", "13"},
        {"lcdFontBName", "Lucida Grande Bold", "lcdFontBSize", "11"},
        {"visualFontName", "Lucida Grande Bold", "visualFontSize", "12"},
        {"albumFontName", "Lucida Grande Bold", "albumFontSize", "11"},
        {"albumFontLName", "Lucida Grande Bold", "albumFontLSize", "13"},
        {"coverWinFontName", "Helvetica Neue Bold", "coverWinFontSize", "13"},
        {"coverFullFontName", "Helvetica Neue Bold", "coverFullFontSize", "36"},
        {"artistFontName", "Lucida Grande", "artistFontSize", "11"},
        {"artistFontLName", "Lucida Grande", "artistFontLSize", "13"},
    };
    for (const Expect& e : expected) {
        QCOMPARE(menu(w, e.nameMenu)->currentText(), QString::fromUtf8(e.name));
        if (e.sizeMenu) QCOMPARE(menu(w, e.sizeMenu)->currentText(), QString::fromUtf8(e.size));
    }

    // The rows: every name menu the same, sorted by PostScript name line, with InnerFontName
    // giving each row's PostScript name.
    const QStringList rows{"DejaVu Sans", "Helvetica Neue Bold", "Lucida Grande Bold", "Lucida Grande"};
    const std::vector<std::string> inner{"DejaVuSans", "HelveticaNeue-Bold", "LucidaGrande-Bold", "LucidaGrande"};
    for (const char* name : kNameMenus) {
        QStringList shown;
        for (int i = 0; i < menu(w, name)->count(); ++i) shown << menu(w, name)->itemText(i);
        QCOMPARE(shown, rows);
    }
    // InnerFontName runs parallel to the rows, giving each row's PostScript name.
    QCOMPARE(w.InnerFontName, inner);
    // Finds the row whose full name matches, ignoring case: "lucida grande" gives row 3.
    QCOMPARE(w.getFontIndex("lucida grande"), 3);
    // A prefix alone matches no row and gives -1.
    QCOMPARE(w.getFontIndex("Lucida"), -1);
    // Nothing was shown and nothing written.
    QVERIFY(h.f.messages.shown.empty());
    QVERIFY(!QFile::exists(h.settingsPath()));
}

void MainWindowTest::openingWithoutSettingsFileFillsDocument() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    QVERIFY(w.settings.prefs);
    plistDict& root = *w.settings.prefs->root;
    // The ten boolean keys written on a first run, paired by position with the values in defaults
    // below.
    const char* booleans[] = {"EnableShiftJISTag",
                              "invertStoreLinks",
                              "DisableGenreLocalize",
                              "showStoreArrowLinks",
                              "showGenreWhenBrowsing",
                              "AutomaticDeviceBackupsDisabled",
                              "playSongsWhileImporting",
                              "createFilenamesWithTracknumber",
                              "full-window",
                              "hide-ping-dropdown"};
    const bool defaults[] = {true, true, true, true, true, false, false, true, true, true};
    for (std::size_t i = 0; i < std::size(booleans); ++i) {
        QCOMPARE(QString::fromStdString(root.GetType(booleans[i])), QStringLiteral("boolean"));
        // Reading with the opposite fallback proves the stored value, not the fallback, is
        // returned.
        QCOMPARE(root.GetBoolean(booleans[i], !defaults[i]), defaults[i]);
    }
    QCOMPARE(QString::fromStdString(root.GetType("langageIndex")), QStringLiteral("integer"));
    // A fallback of 5 shows the 0 comes from the document.
    QCOMPARE(root.GetInteger("langageIndex", 5), 0);
    QVERIFY(root.Exists("fontSettings"));
    plistDict& fonts = root.child("fontSettings");
    // One dict for each of the 14 styles, plus allFont.
    QCOMPARE(fonts.count(), 15);
    // Twelve top-level keys: the ten booleans, langageIndex and fontSettings.
    QCOMPARE(root.count(), 12);

    struct Style {
        const char* key;
        const char* name;
        int size;  // -1: no "size"
    };
    // Sizes are stored as rows. For example, SmallFont's row 4 is "11" in the 7–24 list, and
    // coverFullFont's row 9 is "36" in its own list.
    const Style styles[] = {
        {"allFont", "Lucida Grande", -1},
        {"SmallFont", "Lucida Grande", 4},
        {"LargeFont", "Lucida Grande", 6},
        {"SmallBoldFont", "Lucida Grande Bold", 4},
        {"LargeBoldFont", "Lucida Grande Bold", 6},
        {"lcdFont", "Lucida Grande", 4},
        {"lcdFontL", "Lucida Grande", 6},
        {"lcdFontB", "Lucida Grande Bold", 4},
        {"visualFont", "Lucida Grande Bold", 5},
        {"albumFont", "Lucida Grande Bold", 4},
        {"albumFontL", "Lucida Grande Bold", 6},
        {"coverWinFont", "Helvetica Neue Bold", 6},
        {"coverFullFont", "Helvetica Neue Bold", 9},
        {"artistFont", "Lucida Grande", 4},
        {"artistFontL", "Lucida Grande", 6},
    };
    for (const Style& s : styles) {
        QVERIFY2(fonts.Exists(s.key), s.key);
        plistDict& d = fonts.child(s.key);
        QCOMPARE(QString::fromStdString(d.GetType("name")), QStringLiteral("string"));
        // The "x" fallback shows the name was stored, since no style's default is "x".
        QCOMPARE(QString::fromStdString(d.GetString("name", "x")), QString::fromUtf8(s.name));
        QCOMPARE(d.Exists("size"), s.size >= 0);
        // The -7 fallback cannot equal any real row.
        if (s.size >= 0) QCOMPARE(d.GetInteger("size", -7), s.size);
    }
}

void MainWindowTest::openingRestoresHeight() {
    Harness h;
    MainWindow& w = h.w();
    // Shrinks the content first, so the check shows that Open sets the height back to 657.
    w.centralWidget()->setFixedHeight(500);
    w.Open();
    QCOMPARE(w.centralWidget()->height(), 657);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Checked again once shown, because the window's height includes the menu bar.
    QCOMPARE(w.height(), w.menuBar()->height() + 657);
    // The hidden group lies below the window's bottom edge.
    QVERIFY(windowRect(w, w.GroupBox2()).top() > w.centralWidget()->height());
}

void MainWindowTest::openingYieldsToTheEventLoop() {
    // A timer due at once fires inside the opening, not after it: the window stays painted
    // while the typefaces are loaded.
    Harness h;
    bool fired = false;
    // A zero-delay timer runs only when the event loop processes events, so it fires during Open
    // only if Open yields to the loop.
    QTimer::singleShot(0, &h.w(), [&] { fired = true; });
    h.w().Open();
    // The check comes straight after Open, with no wait in between, so the timer must have fired
    // inside it.
    QVERIFY(fired);
}

void MainWindowTest::openingMatchesStoredNamesIgnoringCase() {
    Harness h;
    h.writeSettings(plistText(
        fontSettings({{"SmallFont", str("lucida grande"), integer(2)}, {"coverWinFont", str("DEJAVU SANS"), ""}})));
    h.w().Open();
    QCOMPARE(h.w().SmallFontName()->currentText(), QStringLiteral("Lucida Grande"));
    // Row 3, the single "Lucida Grande" row, so the match went to the row's own name and not to
    // Lucida Grande Bold.
    QCOMPARE(h.w().SmallFontName()->currentIndex(), 3);
    // Row 2 of the standard list is 9 points.
    QCOMPARE(h.w().SmallFontSize()->currentText(), QStringLiteral("9"));
    QCOMPARE(h.w().coverWinFontName()->currentText(), QStringLiteral("DejaVu Sans"));
}

void MainWindowTest::openingFallsBackToAllFontForUninstalledName() {
    {
        Harness h;
        // SmallFont names a face that is not installed and must take allFont's face. LargeFont
        // names an installed face and must keep its own.
        h.writeSettings(plistText(fontSettings({{"allFont", str("Helvetica Neue Bold"), ""},
                                                {"SmallFont", str("Not Installed"), ""},
                                                {"LargeFont", str("DejaVu Sans"), ""}})));
        h.w().Open();
        QCOMPARE(h.w().allFontName()->currentText(), QStringLiteral("Helvetica Neue Bold"));
        QCOMPARE(h.w().SmallFontName()->currentText(), QStringLiteral("Helvetica Neue Bold"));
        QCOMPARE(h.w().LargeFontName()->currentText(), QStringLiteral("DejaVu Sans"));
        // Styles without a stored name take their defaults in the second pass.
        QCOMPARE(h.w().lcdFontBName()->currentText(), QStringLiteral("Lucida Grande Bold"));
        // The stored names are kept as they were.
        QCOMPARE(QString::fromStdString(
                     h.w().settings.prefs->root->child("fontSettings").child("SmallFont").GetString("name", "")),
                 QStringLiteral("Not Installed"));
    }
    {
        // Neither matches: the menu keeps no selection, and no menu selected a row by itself.
        Harness h;
        // Both allFont and SmallFont name faces that are not installed.
        h.writeSettings(plistText(fontSettings({{"allFont", str("Gone"), ""}, {"SmallFont", str("Also Gone"), ""}})));
        h.w().Open();
        QCOMPARE(h.w().allFontName()->currentIndex(), -1);
        // With no face to fall back to, SmallFont stays without a selection rather than taking
        // some other row.
        QCOMPARE(h.w().SmallFontName()->currentIndex(), -1);
        QCOMPARE(h.w().SmallFontName()->currentText(), QString());
        // LargeFont stored no name, so it takes its default face.
        QCOMPARE(h.w().LargeFontName()->currentText(), QStringLiteral("Lucida Grande"));
    }
}

void MainWindowTest::openingLanguageAndSizeRows() {
    Harness h;
    // Language row 16. The styles store only size rows: 9 for both Cover Flow lists, and 10 for
    // the small list.
    h.writeSettings(plistText(entry("langageIndex", integer(16)) + fontSettings({{"coverFullFont", "", integer(9)},
                                                                                 {"coverWinFont", "", integer(9)},
                                                                                 {"SmallFont", "", integer(10)}})));
    h.w().Open();
    QCOMPARE(h.w().LanguageMenu()->currentText(), QStringLiteral("中国語(繁体字)"));
    // Row 9 means 36 points in the full-screen list and 18 in every other.
    QCOMPARE(h.w().coverFullFontSize()->currentText(), QStringLiteral("36"));
    QCOMPARE(h.w().coverWinFontSize()->currentText(), QStringLiteral("18"));
    // Row 10 is the last of the eleven standard rows, 24 points.
    QCOMPARE(h.w().SmallFontSize()->currentText(), QStringLiteral("24"));
}

void MainWindowTest::openingOddValues_data() {
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QStringList>("checked");      // buttons that must be selected
    QTest::addColumn<QStringList>("noSelection");  // menus that must have no row selected
    QTest::addColumn<QStringList>("shown");        // menu=text pairs

    // A date element, which is neither a boolean nor an integer.
    const QByteArray date = "<date>2013-05-07T09:04:03Z</date>";
    // Three boolean keys stored as a string, an integer and a dict. Each is treated as not true,
    // so the partner of the button it would select is chosen. genreOn keeps its default because
    // its key is absent.
    QTest::newRow("boolean keys of other types clear the driving button")
        << entry("showStoreArrowLinks", str("true")) + entry("invertStoreLinks", integer(1)) +
               entry("hide-ping-dropdown", "<dict/>")
        << QStringList{"itsLinkOff", "itsDefaultButton", "pingBtnOn", "genreOn"} << QStringList{} << QStringList{};
    // Explicit values, each the opposite of its default. itsbutton stays selected because
    // invertStoreLinks is absent.
    QTest::newRow("stored false and true")
        << entry("EnableShiftJISTag", "<false/>") + entry("AutomaticDeviceBackupsDisabled", "<true/>") +
               entry("playSongsWhileImporting", "<true/>") + entry("full-window", "<false/>")
        << QStringList{"Latin1Tag", "backupOff", "playAtRipOn", "newButtonTypeOff", "itsbutton"} << QStringList{}
        << QStringList{};
    // A size row that is not a row of its menu selects the style's default row, as a missing one
    // does, so the apply never writes an empty size; a language outside the menu selects none,
    // and the apply then finds no language folder.
    QTest::newRow("a date where an index belongs")
        << entry("langageIndex", date) + fontSettings({{"SmallFont", "", date}}) << QStringList{}
        << QStringList{"LanguageMenu"} << QStringList{"SmallFontSize=11", "LargeFontSize=13"};
    // Rows 40, 999, -3 and -5 fall back to the defaults. LargeFont's row 11 is one past its last
    // row and falls back too. coverFullFont's 11 and coverWinFont's 10 are the last rows of their
    // lists, so they are kept as 72 and 24.
    QTest::newRow("indexes out of range")
        << entry("langageIndex", integer(99)) + fontSettings({{"SmallFont", "", integer(40)},
                                                              {"LargeFont", "", integer(11)},
                                                              {"lcdFont", "", integer(-3)},
                                                              {"coverFullFont", "", integer(11)},
                                                              {"coverWinFont", "", integer(10)},
                                                              {"albumFont", "", integer(999)},
                                                              {"albumFontL", "", integer(-5)}})
        << QStringList{} << QStringList{"LanguageMenu"}
        << QStringList{"SmallFontSize=11",    "LargeFontSize=13", "lcdFontSize=11",   "coverFullFontSize=72",
                       "coverWinFontSize=24", "albumFontSize=11", "albumFontLSize=13"};
    QTest::newRow("full-screen size row 12 is past its last")
        << entry("langageIndex", integer(-1)) + fontSettings({{"coverFullFont", "", integer(12)}}) << QStringList{}
        << QStringList{"LanguageMenu"} << QStringList{"coverFullFontSize=36"};
}

void MainWindowTest::openingOddValues() {
    QFETCH(QByteArray, entries);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, noSelection);
    QFETCH(QStringList, shown);
    Harness h;
    // Kept so the file can be compared byte for byte after the opening.
    const QByteArray file = plistText(entries);
    h.writeSettings(file);
    h.w().Open();
    for (const QString& name : checked) {
        auto* r = h.w().findChild<QRadioButton*>(name);
        QVERIFY2(r && r->isChecked(), qPrintable(name));
    }
    for (const QString& name : noSelection) QCOMPARE(h.w().findChild<QComboBox*>(name)->currentIndex(), -1);
    for (const QString& pair : shown) {
        const QStringList parts = pair.split('=');
        QCOMPARE(h.w().findChild<QComboBox*>(parts[0])->currentText(), parts[1]);
    }
    // Exactly one button of each pair, whatever the file held; no message; file untouched.
    for (QGroupBox* g : h.w().findChildren<QGroupBox*>()) {
        const QList<QRadioButton*> buttons = g->findChildren<QRadioButton*>();
        // Group boxes without radio buttons, such as the font group, are skipped.
        if (buttons.isEmpty()) continue;
        // Each group that has radio buttons holds exactly one pair.
        QCOMPARE(buttons.size(), 2);
        QVERIFY(buttons[0]->isChecked() != buttons[1]->isChecked());
    }
    QVERIFY(h.f.messages.shown.empty());
    // The file is byte-identical: Open reads the file but never writes it.
    QCOMPARE(h.settingsBytes(), file);
}

void MainWindowTest::openingNotAPropertyListGivesDefaults() {
    // The state of a window opened with no settings file at all, taken once as the reference.
    const QStringList defaultsState = [] {
        Harness fresh;
        fresh.w().Open();
        return snapshot(fresh.w());
    }();
    // Three files that do not parse as property lists, the last of them empty.
    const QByteArray texts[] = {
        QByteArray("\x00\x01", 2) + "not a property list\xff\xfe\n<dict\n",
        "bplist00 but not one\n",
        "",
    };
    for (const QByteArray& garbage : texts) {
        Harness h;
        h.writeSettings(garbage);
        h.w().Open();
        // A file that cannot be parsed must give exactly the state of a first run.
        QCOMPARE(snapshot(h.w()), defaultsState);
        QVERIFY(h.f.messages.shown.empty());
        // Even closing the window leaves the unparsed file untouched.
        h.w().close();
        QCOMPARE(h.settingsBytes(), garbage);
    }
}

void MainWindowTest::openingWithNoTypefaces() {
    Harness h(std::vector<platform::FontFace>{});
    h.w().Open();
    for (const char* name : kNameMenus) {
        QCOMPARE(menu(h.w(), name)->count(), 0);
        QCOMPARE(menu(h.w(), name)->currentIndex(), -1);
    }
    QVERIFY(h.w().InnerFontName.empty());
    // Size menus still get their defaults with no faces installed.
    QCOMPARE(h.w().SmallFontSize()->currentText(), QStringLiteral("11"));
    QCOMPARE(h.w().getFontIndex("Lucida Grande"), -1);
    // No names were read, so none were added; the size reads made the 14 style dictionaries.
    plistDict& fonts = h.w().settings.prefs->root->child("fontSettings");
    // Fourteen dicts, made by reading the sizes. allFont has no size, so no dict was made for it.
    QCOMPARE(fonts.count(), 14);
    QVERIFY(!fonts.Exists("allFont"));
    QVERIFY(!fonts.child("SmallFont").Exists("name"));
    QVERIFY(fonts.child("SmallFont").Exists("size"));
}

void MainWindowTest::duplicatesLastInOpeningFirstInRestore() {
    // Two different faces share the full name "Lucida Grande", and the Helvetica entry is listed
    // twice with identical names.
    Harness h({{"Lucida Grande", "LucidaGrande"},
               {"Lucida Grande", "LucidaGrandeZ"},
               {"Lucida Grande Bold", "LucidaGrande-Bold"},
               {"Helvetica Neue Bold", "HelveticaNeue-Bold"},
               {"Helvetica Neue Bold", "HelveticaNeue-Bold"}});
    MainWindow& w = h.w();
    w.Open();
    // Rows: 0,1 Helvetica Neue Bold; 2 Lucida Grande Bold; 3 Lucida Grande (LucidaGrande<>);
    // 4 Lucida Grande (LucidaGrandeZ<>).
    QCOMPARE(w.SmallFontName()->count(), 5);
    QCOMPARE(w.InnerFontName[3], std::string("LucidaGrande"));
    QCOMPARE(w.InnerFontName[4], std::string("LucidaGrandeZ"));
    // Opening picks the last row whose name matches: row 4 for Lucida Grande and row 1 for
    // Helvetica.
    QCOMPARE(w.allFontName()->currentIndex(), 4);
    QCOMPARE(w.SmallFontName()->currentIndex(), 4);
    QCOMPARE(w.coverFullFontName()->currentIndex(), 1);
    // getFontIndex gives the first row that matches, row 3.
    QCOMPARE(w.getFontIndex("Lucida Grande"), 3);
    w.PushButton1()->click();
    // Restore takes the first matching row: 3 for Lucida Grande and 0 for Helvetica.
    QCOMPARE(w.SmallFontName()->currentIndex(), 3);
    QCOMPARE(w.artistFontLName()->currentIndex(), 3);
    QCOMPARE(w.coverFullFontName()->currentIndex(), 0);
    QCOMPARE(w.coverWinFontName()->currentIndex(), 0);
    // Restore leaves change-all alone, so it keeps row 4 from the opening.
    QCOMPARE(w.allFontName()->currentIndex(), 4);
}

void MainWindowTest::changeAllSetsEveryStyleName() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    // Row 8 is "16", not SmallFont's default, so a size reset by change-all would show.
    w.SmallFontSize()->setCurrentIndex(8);
    QStringList sizesBefore;
    for (const char* name : kSizeMenus) sizesBefore << menu(w, name)->currentText();
    const QString language = w.LanguageMenu()->currentText();

    // Selecting a face in change-all moves every name menu, change-all's own included.
    w.allFontName()->setCurrentIndex(w.allFontName()->findText("Helvetica Neue Bold"));
    for (const char* name : kNameMenus) QCOMPARE(menu(w, name)->currentText(), QStringLiteral("Helvetica Neue Bold"));
    QStringList sizesAfter;
    for (const char* name : kSizeMenus) sizesAfter << menu(w, name)->currentText();
    // The sizes are compared as text, in kSizeMenus order.
    QCOMPARE(sizesAfter, sizesBefore);
    QCOMPARE(w.LanguageMenu()->currentText(), language);

    // A style menu picked afterwards keeps its own row.
    w.coverFullFontName()->setCurrentIndex(0);
    QCOMPARE(w.coverFullFontName()->currentText(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(w.SmallFontName()->currentText(), QStringLiteral("Helvetica Neue Bold"));
    // Changing menus saves nothing.
    QVERIFY(!QFile::exists(h.settingsPath()));
}

void MainWindowTest::changeAllTakesEveryChoiceTheSameFaceToo() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    showActive(w);
    const int shown = w.allFontName()->currentIndex();
    QVERIFY(shown >= 0);
    // Any row other than the one change-all shows.
    const int other = shown == 0 ? 1 : 0;
    w.SmallFontName()->setCurrentIndex(other);
    // Two style menus now disagree with change-all.
    w.coverFullFontName()->setCurrentIndex(other);
    // The face change-all already shows, chosen again in its open list.
    QComboBox* all = w.allFontName();
    all->setFocus(Qt::MouseFocusReason);
    all->showPopup();
    QTRY_VERIFY(all->view()->isVisible());
    // Chooses the row change-all already shows. The index does not change, so only a reaction to
    // the choice itself can move the other menus.
    all->view()->setCurrentIndex(all->model()->index(shown, 0));
    QTest::keyClick(all->view(), Qt::Key_Return);
    QTRY_VERIFY(!all->view()->isVisible());
    QCOMPARE(all->currentIndex(), shown);
    // Every name menu, the two that were moved included, must be back on the row change-all shows.
    for (const char* name : kNameMenus) QVERIFY2(menu(w, name)->currentIndex() == shown, name);
}

void MainWindowTest::restoreDefaultsWithBoldDefaultMissing() {
    Harness h({{"Lucida Grande", "LucidaGrande"},
               {"DejaVu Sans", "DejaVuSans"},
               {"Helvetica Neue Bold", "HelveticaNeue-Bold"}});
    MainWindow& w = h.w();
    w.Open();
    // The hidden group's button, found through its group box.
    w.GroupBox2()->findChild<QRadioButton*>("Latin1Tag")->setChecked(true);
    w.LanguageMenu()->setCurrentIndex(4);
    w.allFontName()->setCurrentIndex(0);  // DejaVu Sans everywhere
    // Row 1 of every size menu, none of which is a default row.
    for (const char* name : kSizeMenus) menu(w, name)->setCurrentIndex(1);
    // Remembered so the check can show that restore leaves change-all where it was.
    const int allRow = w.allFontName()->currentIndex();

    w.PushButton1()->click();
    const QStringList regular{"SmallFontName", "LargeFontName",  "lcdFontName",
                              "lcdFontLName",  "artistFontName", "artistFontLName"};
    const QStringList cover{"coverWinFontName", "coverFullFontName"};
    const QStringList bold{"SmallBoldFontName", "LargeBoldFontName", "lcdFontBName",
                           "visualFontName",    "albumFontName",     "albumFontLName"};
    for (const QString& n : regular)
        QCOMPARE(w.findChild<QComboBox*>(n)->currentText(), QStringLiteral("Lucida Grande"));
    for (const QString& n : cover)
        QCOMPARE(w.findChild<QComboBox*>(n)->currentText(), QStringLiteral("Helvetica Neue Bold"));
    // A bold style whose default face is missing is left with no selection, not given some other
    // face.
    for (const QString& n : bold) QCOMPARE(w.findChild<QComboBox*>(n)->currentIndex(), -1);

    // Default sizes in kSizeMenus order; coverFullFontSize's 36 comes from its own list.
    const char* sizes[] = {"11", "13", "11", "13", "11", "13", "11", "12", "11", "13", "13", "36", "11", "13"};
    for (std::size_t i = 0; i < std::size(kSizeMenus); ++i)
        QVERIFY2(menu(w, kSizeMenus[i])->currentText() == sizes[i], kSizeMenus[i]);
    // Not the change-all menu, the language or the radio buttons.
    QCOMPARE(w.allFontName()->currentIndex(), allRow);
    QCOMPARE(w.LanguageMenu()->currentIndex(), 4);
    QVERIFY(w.Latin1Tag()->isChecked());
    QVERIFY(!QFile::exists(h.settingsPath()));
}

void MainWindowTest::languageMenuChangesNothingElse() {
    Harness h;
    // Language row 2 is stored, and nothing else.
    const QByteArray file = plistText(entry("langageIndex", integer(2)));
    h.writeSettings(file);
    MainWindow& w = h.w();
    w.Open();
    QStringList before = snapshot(w);
    // Row 9 is different from the row 2 the opening selected.
    w.LanguageMenu()->setCurrentIndex(9);
    QStringList after = snapshot(w);
    QCOMPARE(after.size(), before.size());
    int differences = 0;
    // The snapshots line up entry by entry, so any change in another control would show here.
    for (int i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        ++differences;
        QCOMPARE(after[i], QStringLiteral("LanguageMenu=9"));
    }
    // Exactly one entry changed, and it was the language menu.
    QCOMPARE(differences, 1);
    // Changing the language saves nothing.
    QCOMPARE(h.settingsBytes(), file);
}

void MainWindowTest::quittingRequestsExitZeroAndSavesNothing() {
    // Written in a layout the library's writer would not produce, so a save would show.
    const QByteArray file =
        plistText(entry("langageIndex", integer(3)) + "\n\n" + entry("showStoreArrowLinks", "<false/>"));
    struct Case {
        const char* name;
        // Makes an unsaved change, then asks to quit in one of the two ways.
        std::function<void(MainWindow&)> changeThenQuit;
    };
    const Case cases[] = {
        {"close button",
         [](MainWindow& w) {
             // The change is made first, so the quit has a change to ask about.
             w.genreOff()->setChecked(true);
             w.CancelButton()->click();
         }},
        {"close box",
         [](MainWindow& w) {
             w.allFontName()->setCurrentIndex(0);
             // close is expected to accept: the window itself does not refuse, and the quit is
             // requested through a signal.
             QVERIFY(w.close());
         }},
    };
    for (const Case& c : cases) {
        Harness h;
        h.writeSettings(file);
        h.w().Open();
        h.w().show();
        QSignalSpy quit(&h.w(), &MainWindow::quitRequested);
        // Asked about the change, the user closes without applying it.
        h.f.messages.threeWayAnswer = platform::ThreeWayAnswer::Second;
        c.changeThenQuit(h.w());
        // Exactly one question, so each way of quitting asks once and does not ask twice.
        QVERIFY2(h.f.messages.askedThreeWay.size() == 1, c.name);
        QVERIFY2(quit.count() == 1, c.name);
        QCOMPARE(quit.at(0).at(0).toInt(), 0);
        // The file's bytes are unchanged; a save would have rewritten its layout.
        QVERIFY2(h.settingsBytes() == file, c.name);
    }
}

void MainWindowTest::tabLandsOnTheSelectedButtonOfEachPair() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    showActive(w);
    // A change made with the mouse moves the pair's Tab stop with it.
    QTest::mouseClick(w.genreOff(), Qt::LeftButton, {}, QPoint(6, w.genreOff()->height() / 2));
    QVERIFY(w.genreOff()->isChecked());
    // The selected button of each pair in Tab order, with the language menu, where Tab stops, in
    // its place between them.
    const QStringList expected{"itsLinkOn",    "genreOff",        "backupOn",     "itsbutton",   "playAtRipOff",
                               "addTrackNoOn", "newButtonTypeOn", "LanguageMenu", "chgGnrbutton"};
    w.itsLinkOn()->setFocus();
    QStringList visited{"itsLinkOn"};
    // Stops once enough controls are recorded, or after 200 presses if something is never reached.
    for (int i = 0; i < 200 && visited.size() < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        // Only radio buttons and the language menu are recorded; the other controls Tab passes
        // through are skipped.
        if (qobject_cast<QRadioButton*>(f) || f == w.LanguageMenu()) visited << f->objectName();
    }
    QCOMPARE(visited, expected);
    // Backtab from the language menu lands on the selected button of the pair before it.
    w.LanguageMenu()->setFocus();
    QTest::keyClick(w.LanguageMenu(), Qt::Key_Backtab);
    // newButtonTypeOn is the selected button of the pair just before the language menu.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.newButtonTypeOn()));
}

void MainWindowTest::defaultFacesStandInWhereTheMacOnesAreMissing() {
    // A Linux machine: none of the Mac's faces, and fontconfig's substitutes among the rows.
    Harness h(std::vector<platform::FontFace>{
        {"DejaVu Sans", "DejaVuSans"}, {"DejaVu Sans Bold", "DejaVuSans-Bold"}, {"IPAGothic", "IPAGothic"}});
    // Each entry maps a requested family and a bold flag to the face the fake report gives in its
    // place.
    h.f.fonts.substitutes = {{{"Lucida Grande", false}, {"DejaVu Sans", "DejaVuSans"}},
                             {{"Lucida Grande Bold", true}, {"DejaVu Sans Bold", "DejaVuSans-Bold"}},
                             {{"Helvetica Neue Bold", true}, {"DejaVu Sans Bold", "DejaVuSans-Bold"}}};
    MainWindow& w = h.w();
    w.Open();
    QCOMPARE(w.allFontName()->currentText(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(w.SmallFontName()->currentText(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(w.SmallBoldFontName()->currentText(), QStringLiteral("DejaVu Sans Bold"));
    // The Cover Flow default, Helvetica Neue Bold, stands in as DejaVu Sans Bold.
    QCOMPARE(w.coverFullFontName()->currentText(), QStringLiteral("DejaVu Sans Bold"));
    QCOMPARE(w.visualFontName()->currentText(), QStringLiteral("DejaVu Sans Bold"));
    // What a first save would write is the face shown.
    plistDict& fonts = w.settings.prefs->root->child("fontSettings");
    QCOMPARE(QString::fromStdString(fonts.child("coverWinFont").GetString("name", "")),
             QStringLiteral("DejaVu Sans Bold"));

    for (QComboBox* m : w.findChildren<QComboBox*>()) {
        // Every style's name menu except change-all is moved to row 2 before the restore.
        if (m->objectName().endsWith("Name") && m != w.allFontName()) m->setCurrentIndex(2);
    }
    w.PushButton1()->click();
    QCOMPARE(w.LargeFontName()->currentText(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(w.albumFontLName()->currentText(), QStringLiteral("DejaVu Sans Bold"));
    QCOMPARE(w.coverWinFontName()->currentText(), QStringLiteral("DejaVu Sans Bold"));

    // A stored name that is not installed still leaves its menu without a selection.
    Harness stored(std::vector<platform::FontFace>{{"DejaVu Sans", "DejaVuSans"}});
    // The same substitutes are given, so any difference comes from the name being stored.
    stored.f.fonts.substitutes = h.f.fonts.substitutes;
    stored.writeSettings(plistText(
        fontSettings({{"allFont", str("Lucida Grande"), ""}, {"SmallFont", str("Lucida Grande"), integer(4)}})));
    stored.w().Open();
    QCOMPARE(stored.w().SmallFontName()->currentIndex(), -1);
    QCOMPARE(stored.w().allFontName()->currentIndex(), -1);
}

void MainWindowTest::macDefaultFacesNeedNoStandIn() {
    Harness h;
    // Were it asked, this answer would show.
    h.f.fonts.substitutes = {{{"Lucida Grande", false}, {"DejaVu Sans", "DejaVuSans"}}};
    h.w().Open();
    QCOMPARE(h.w().SmallFontName()->currentText(), QStringLiteral("Lucida Grande"));
    // Row 0 is DejaVu Sans, so the restore must bring the menu back to Lucida Grande.
    h.w().SmallFontName()->setCurrentIndex(0);
    h.w().PushButton1()->click();
    QCOMPARE(h.w().SmallFontName()->currentText(), QStringLiteral("Lucida Grande"));
}

void MainWindowTest::choicesTakeEveryControl() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    w.backupOff()->setChecked(true);
    w.chgGnrDefaultButton()->setChecked(true);
    w.LanguageMenu()->setCurrentIndex(15);
    w.coverFullFontSize()->setCurrentIndex(11);
    w.artistFontName()->setCurrentIndex(1);
    // Taken once, after every change, so the checks below read only this value.
    const model::Choices c = w.choices();
    QVERIFY(c.selected("backupOff") && !c.selected("backupOn"));
    QVERIFY(c.selected("chgGnrDefaultButton") && !c.selected("chgGnrbutton"));
    // ShiftJisTag was not touched and keeps its default.
    QVERIFY(c.selected("ShiftJisTag"));
    QCOMPARE(c.languageRow, 15);
    // A choice carries the row and its text together: row 15 is 中国語(簡体字).
    QCOMPARE(QString::fromStdString(c.languageText), QStringLiteral("中国語(簡体字)"));
    QCOMPARE(c.style("coverFullFont").sizeRow, 11);
    // Row 11 of the full-screen list is 72.
    QCOMPARE(QString::fromStdString(c.style("coverFullFont").sizeText), QStringLiteral("72"));
    // Row 1 among the standard faces is Helvetica Neue Bold.
    QCOMPARE(c.style("artistFont").nameRow, 1);
    QCOMPARE(QString::fromStdString(c.style("artistFont").nameText), QStringLiteral("Helvetica Neue Bold"));
    QCOMPARE(QString::fromStdString(c.style("allFont").nameText), QStringLiteral("Lucida Grande"));
    // Change-all has no size menu, so its size row is -1.
    QCOMPARE(c.style("allFont").sizeRow, -1);
    QCOMPARE(QString::fromStdString(c.style("SmallFont").sizeText), QStringLiteral("11"));
}

void MainWindowTest::standInsAskedInTheLanguageShown_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no settings file
    QTest::addColumn<QString>("opening");  // the language the opening asks in
    QTest::newRow("first run") << QByteArray() << "ja";
    QTest::newRow("English") << plistText(entry("langageIndex", integer(1))) << "en";
    QTest::newRow("Norwegian") << plistText(entry("langageIndex", integer(10))) << "nb";
    QTest::newRow("Traditional Chinese") << plistText(entry("langageIndex", integer(16))) << "zh-tw";
    QTest::newRow("no such row") << plistText(entry("langageIndex", integer(99))) << "";
}

void MainWindowTest::standInsAskedInTheLanguageShown() {
    QFETCH(QByteArray, file);
    QFETCH(QString, opening);
    Harness h(std::vector<platform::FontFace>{{"DejaVu Sans", "DejaVuSans"}, {"IPAGothic", "IPAGothic"}});
    h.f.fonts.substitutes = {{{"Lucida Grande", false}, {"IPAGothic", "IPAGothic"}}};
    if (!file.isEmpty()) h.writeSettings(file);
    MainWindow& w = h.w();
    w.Open();
    // Each default face is asked about once, and every question uses the opening's language.
    const std::vector<std::string> asked = h.f.fonts.languagesAsked;
    QCOMPARE(asked.size(), model::kDefaultFaces.size());
    for (const std::string& language : asked) QCOMPARE(QString::fromStdString(language), opening);
    QCOMPARE(w.SmallFontName()->currentText(), QStringLiteral("IPAGothic"));
    // Reading the language first added nothing the opening would not have added.
    QVERIFY(w.settings.prefs->root->Exists("langageIndex"));

    // Restore-defaults asks in the language shown when it is pressed.
    h.f.fonts.languagesAsked.clear();
    // Row 9 is asked about as "ko".
    w.LanguageMenu()->setCurrentIndex(9);
    w.PushButton1()->click();
    // Each default face is asked about again, all in the newly shown language, not the one the
    // opening used.
    QCOMPARE(h.f.fonts.languagesAsked, std::vector<std::string>(model::kDefaultFaces.size(), "ko"));
}

// With the real fontconfig and the project's Japanese font: on a first run, which patches the
// Japanese folder, every style shows a face that draws Japanese.
void MainWindowTest::japaneseFirstRunGetsJapaneseFaces() {
    Harness h;
    // The machine's own fontconfig replaces the fake font report. Every other service still comes
    // from the harness's fakes.
    platform::FontconfigReport fontconfig;
    platform::Platform real{h.f.messages, h.f.chooser,   fontconfig,   h.f.converter,
                            h.f.folders,  h.f.clipboard, h.f.launcher, h.f.preferences};
    // A separate window over the real platform; the harness's own window is not used.
    MainWindow w(real);
    w.Open();
    QCOMPARE(w.LanguageMenu()->currentText(), QStringLiteral("日本語"));
    QVERIFY(w.getFontIndex("Lucida Grande") < 0);  // a Linux machine: the faces stand in
    for (const char* name : kNameMenus) {
        const int row = menu(w, name)->currentIndex();
        QVERIFY2(row >= 0, name);
        // InnerFontName turns the selected row into its PostScript name.
        const std::string& face = w.InnerFontName[static_cast<std::size_t>(row)];
        // The face must have a glyph for Hiragana A.
        QVERIFY2(testutil::faceHasGlyph(face, testutil::kHiraganaA), qPrintable(QString(name) + ": " + face.c_str()));
    }
    // The stand-in is the face fontconfig gives for Japanese text.
    const std::optional<platform::FontFace> stand = fontconfig.substitute("Lucida Grande", false, "ja");
    QVERIFY(stand);
    QCOMPARE(w.SmallFontName()->currentText(), QString::fromStdString(stand->fullName));
}

void MainWindowTest::unreadableSettingsCautionedOnce_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no settings file
    QTest::addColumn<bool>("asideTaken");  // "Velarion.plist.unreadable" is there already
    QTest::addColumn<QString>("aside");    // the name the caution gives; empty: no caution
    QTest::newRow("no file") << QByteArray() << false << "";
    QTest::newRow("settings") << plistText(entry("langageIndex", integer(2))) << false << "";
    QTest::newRow("not a property list") << QByteArray("not a property list\n") << false << "Velarion.plist.unreadable";
    QTest::newRow("broken binary") << QByteArray("bplist00 but not one\n") << false << "Velarion.plist.unreadable";
    // An unfinished XML file, while "Velarion.plist.unreadable" already exists, so the caution
    // must name the next free name.
    QTest::newRow("aside name taken") << QByteArray("<plist><dict><key>") << true << "Velarion.plist.unreadable-2";
}

void MainWindowTest::unreadableSettingsCautionedOnce() {
    QFETCH(QByteArray, file);
    QFETCH(bool, asideTaken);
    QFETCH(QString, aside);
    Harness h;
    if (!file.isEmpty()) h.writeSettings(file);
    if (asideTaken) {
        // Creates an empty file under the plain aside name, so that name is taken. The file closes
        // when it goes out of scope.
        QFile taken(h.settingsPath() + ".unreadable");
        QVERIFY(taken.open(QIODevice::WriteOnly));
    }
    // The listing before the opening, compared at the end to prove nothing was made, moved or
    // renamed.
    const QStringList before = QDir(QString::fromStdString(h.f.folders.preferencesFolder.string())).entryList();
    MainWindow& w = h.w();
    w.Open();
    QVERIFY(h.f.messages.shown.empty());  // not while the window opens
    showActive(w);
    w.cautionUnreadableSettings();
    // The second call must show nothing more, so the caution appears once.
    w.cautionUnreadableSettings();
    if (aside.isEmpty()) {
        QVERIFY(h.f.messages.shown.empty());
    } else {
        QCOMPARE(h.f.messages.shown.size(), size_t(1));
        const platform::Alert& alert = h.f.messages.shown.front();
        QCOMPARE(alert.icon, platform::AlertIcon::Caution);
        const QString explanation = QString::fromStdString(alert.explanation);
        // The caution names both the settings file and the aside name, each in 「」.
        QVERIFY2(explanation.contains("「" + h.settingsPath() + "」"), qPrintable(explanation));
        QVERIFY2(explanation.contains("「" + aside + "」"), qPrintable(explanation));
        // It also says the defaults are in use.
        QVERIFY(explanation.contains("デフォルトの設定"));
    }
    // Still nothing written: the file is moved aside only by a save.
    QCOMPARE(QDir(QString::fromStdString(h.f.folders.preferencesFolder.string())).entryList(), before);
    if (!file.isEmpty()) QCOMPARE(h.settingsBytes(), file);
}

void MainWindowTest::linkedSettingsFileStaysALink_data() {
    QTest::addColumn<QByteArray>("file");  // what the link names; null: nothing yet
    QTest::addColumn<bool>("readable");
    QTest::newRow("settings") << plistText(entry("langageIndex", integer(2))) << true;
    QTest::newRow("not a property list") << QByteArray("not a property list\n") << false;
    QTest::newRow("not made yet: a first run") << QByteArray() << true;
}

// The user keeps the settings among their dotfiles: the save writes the file the link names (made
// there on a first run), and what could not be read goes aside there; the link stays.
void MainWindowTest::linkedSettingsFileStaysALink() {
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    Harness h;
    // The link's target lives under the harness's home, in a dotfiles folder.
    const std::filesystem::path dotfiles = h.f.home() / "dotfiles";
    std::filesystem::create_directories(dotfiles);
    const std::filesystem::path target = dotfiles / "velarion.plist";
    // A null QByteArray writes no target, so on a first run the link points at a file that does
    // not exist yet.
    if (!file.isNull()) {
        QFile out(QString::fromStdString(target.string()));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    // The settings path itself becomes the symbolic link.
    std::filesystem::create_symlink(target, h.settings());
    MainWindow& w = h.w();
    w.Open();
    // Language row 2 only when the target exists and parsed; otherwise the default row 0.
    QCOMPARE(w.LanguageMenu()->currentIndex(), readable && !file.isNull() ? 2 : 0);
    // unreadable() is set only when the linked file exists and fails to parse, not when it is
    // missing.
    QCOMPARE(w.settings.unreadable(), !readable);
    if (!readable) {
        showActive(w);
        w.cautionUnreadableSettings();
        // The aside name is built from the target's own lower-case name, next to the target, not
        // next to the link.
        QVERIFY(QString::fromStdString(h.onlyAlert().explanation).contains("velarion.plist.unreadable"));
    }
    w.LanguageMenu()->setCurrentIndex(1);
    // Saves language row 1 through the same choices the window would use.
    QVERIFY(w.settings.save(w.choices()).ok());
    // The save wrote through the link and did not replace it.
    QVERIFY(std::filesystem::is_symlink(h.settings()));
    // The file the link names holds the new language.
    QCOMPARE(windowrig::stored(target, h.f).find("langageIndex=1\n") != std::string::npos, true);
    // The aside exists only when the target could not be read.
    QCOMPARE(std::filesystem::exists(dotfiles / "velarion.plist.unreadable"), !readable);
    if (!readable) {
        QFile aside(QString::fromStdString((dotfiles / "velarion.plist.unreadable").string()));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The aside keeps the unreadable bytes exactly as they were.
        QCOMPARE(aside.readAll(), file);
    }
}

void MainWindowTest::hugeSettingsFileIsUnreadable_data() {
    QTest::addColumn<QByteArray>("start");  // the file's first bytes; the rest is a hole
    QTest::addColumn<qint64>("size");
    // A readable property list at the start, made one terabyte long by the hole after it.
    QTest::newRow("a terabyte") << plistText(entry("langageIndex", integer(2))) << (qint64(1) << 40);
    // Three gibibytes with no line break, starting with unfinished XML.
    QTest::newRow("one line of gigabytes") << QByteArray("<plist><dict><key>") << (qint64(3) << 30);
    // 64 << 20 is 67108864 bytes; one more is the smallest size this row counts as past the cap.
    QTest::newRow("just past the cap") << plistText(entry("langageIndex", integer(2))) << (qint64(64 << 20) + 1);
}

// Too large to read: the window opens on the defaults and cautions once, and the save keeps the
// file aside rather than overwrite it.
void MainWindowTest::hugeSettingsFileIsUnreadable() {
    QFETCH(QByteArray, start);
    QFETCH(qint64, size);
    Harness h;
    h.writeSettings(start);
    // QFile::resize extends the file without writing its contents.
    QVERIFY(QFile::resize(h.settingsPath(), size));
    MainWindow& w = h.w();
    w.Open();
    // The stored language row 2 at the start of the file is ignored, because the file is not read
    // at all.
    QCOMPARE(w.LanguageMenu()->currentIndex(), 0);
    showActive(w);
    w.cautionUnreadableSettings();
    QCOMPARE(h.f.messages.shown.size(), size_t(1));
    QVERIFY(QString::fromStdString(h.f.messages.shown.front().explanation).contains("Velarion.plist.unreadable"));
    // Opening and the caution leave the large file at its size.
    QCOMPARE(QFileInfo(h.settingsPath()).size(), size);

    // Saving must succeed with no settings read.
    const platform::Outcome<> saved = w.settings.save(w.choices());
    QVERIFY(saved.ok());
    // The aside keeps the full original size.
    QCOMPARE(QFileInfo(h.settingsPath() + ".unreadable").size(), size);
    // The newly written file is under 64 << 10, which is 65536 bytes.
    QVERIFY(QFileInfo(h.settingsPath()).size() < 64 << 10);
}

VELARION_QTEST_MAIN(QApplication, MainWindowTest)

#include "mainwindow_widget_test.moc"

// A screen reader names each menu by the label it stands under, then says its value: the size and
// the name menu of a style apart, the language menu by its own label.
void MainWindowTest::screenReaderHearsEachMenuByItsLabel() {
    Harness h;
    MainWindow& w = h.w();
    w.Open();
    // Checks a menu's accessible name (its label followed by which part it is), its value (the
    // current text) and its label relation.
    auto hears = [](QComboBox* menu, const QString& label, const QString& which) {
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(heard);
        QCOMPARE(heard->text(QAccessible::Name), label + which);
        QCOMPARE(heard->text(QAccessible::Value), menu->currentText());
        // The label points at the menu as its buddy, so the relation says so too.
        bool labelled = false;
        // relations gives pairs of the other interface and the relation; any one labelling
        // relation named after the label is enough.
        for (const auto& [other, relation] : heard->relations(QAccessible::Label))
            labelled |= other->text(QAccessible::Name) == label;
        QVERIFY2(labelled, qPrintable(label));
    };
    // The language menu's name is its label alone.
    hears(w.LanguageMenu(), QStringLiteral("パッチを当てる言語環境："), {});
    hears(w.SmallFontName(), QStringLiteral("リスト表示「小」の設定："), QStringLiteral("フォント"));
    hears(w.allFontName(), QStringLiteral("すべて変更："), QStringLiteral("フォント"));
    // Checked for every style in the model's table, not only the ones written out above.
    for (const model::TextStyle& s : model::kStyles) {
        auto* names = w.findChild<QComboBox*>(s.nameMenu);
        QVERIFY(names);
        QVERIFY2(QAccessible::queryAccessibleInterface(names)->text(QAccessible::Name).startsWith(s.label), s.key);
        // A style with no size menu skips the size checks.
        if (!s.sizeMenu) continue;
        auto* sizes = w.findChild<QComboBox*>(s.sizeMenu);
        QVERIFY(sizes);
        QCOMPARE(QAccessible::queryAccessibleInterface(sizes)->text(QAccessible::Name),
                 QString::fromUtf8(s.label) + QStringLiteral("文字サイズ"));
        QCOMPARE(QAccessible::queryAccessibleInterface(sizes)->text(QAccessible::Value), sizes->currentText());
    }
}
