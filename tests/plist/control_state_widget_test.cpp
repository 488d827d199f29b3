// Control-state persistence with real Qt widgets behind the library's control interfaces:
// windows, list boxes, popup menus, text fields, labels, checkboxes, radio buttons, colours and
// lists of texts stored in nodes and restored from them.
#include "FakePlatform.h"
#include "QtTestMain.h"
#include "platform/Platform.h"
#include "plist/Controls.h"
#include "plist/qt/QtControls.h"
#include "plistDict.h"
#include "plistDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the document's control-state calls with real Qt widgets wrapped in the plistcontrols
// adapters. Each test builds widgets, stores their state under the root with a Set or Append call,
// inspects the nodes that result, then changes or recreates the widgets and checks that the
// matching Get restores them. init makes a fresh document before every test, so no stored entry
// carries from one test to the next. Failed calls are checked through the document's error flag
// and message, which stay set after the call returns.
void place(QWidget& w, const QString& title, QPoint pos, QSize size) {
    w.setWindowTitle(title);
    w.move(pos);
    w.resize(size);
}

// The object name becomes the control's name in stored keys. Cells are set column by column, so a
// row shorter than the column count leaves its later cells empty. The caller takes ownership of
// the returned widget; the tests hold it in a unique_ptr.
QTreeWidget* listBox(const char* name, int columns, const std::vector<std::vector<QString>>& rows) {
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setColumnCount(columns);
    for (const auto& cells : rows) {
        auto* item = new QTreeWidgetItem(list);
        for (int c = 0; c < int(cells.size()); ++c) item->setText(c, cells[c]);
    }
    return list;
}

// Joins each top-level row's cells with '|', so the row a, 1 becomes "a|1" and a whole
// multi-column table compares as one QStringList. Every column up to columnCount is read, so an
// unset cell shows as empty text.
QStringList rowsOf(const QTreeWidget& list) {
    QStringList out;
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c) cells << list.topLevelItem(r)->text(c);
        out << cells.join('|');
    }
    return out;
}

// Gives -1 both when nothing is selected and when several rows are, so a check against -1 only
// proves there is no single selection.
int selectedRow(const QTreeWidget& list) {
    const auto selected = list.selectedItems();
    return selected.size() == 1 ? list.indexOfTopLevelItem(selected.front()) : -1;
}

// Reads elements through string keys "0", "1" and so on up to count(), which relies on GetString
// accepting an index as a key on an array node.
std::vector<std::string> elementsOf(plistDict& array) {
    std::vector<std::string> out;
    for (int i = 0; i < array.count(); ++i) out.push_back(array.GetString(std::to_string(i)));
    return out;
}

}  // namespace

// Each private slot is one Qt test, and init runs before each of them. dir is the temporary folder
// the document path points into.
class ControlStateTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    FakeMessageBoxes messages;
    std::unique_ptr<plist> doc;
    plistDict& root() { return *doc->root; }
    // QVERIFY and QCOMPARE return from the function they are in, so a failure inside these helpers
    // is recorded but the calling test goes on.
    void expectNoError() { QVERIFY2(!doc->error, doc->errorMessage.c_str()); }
    void expectError(const std::string& message) {
        QVERIFY(doc->error);
        QCOMPARE(doc->errorMessage, message);
    }

private Q_SLOTS:
    void init() {
        // The path lies under a subfolder that does not exist, so the document starts with no file
        // behind it. The error state is then cleared so that only the test's own calls can set it.
        doc = std::make_unique<plist>((dir.path() + "/missing/Velarion.plist").toStdString(), messages);
        doc->error = false;
        doc->errorMessage.clear();
    }

    void windowStoredMovedAndRestored() {
        QWidget w;
        place(w, "設定", QPoint(40, 50), QSize(320, 240));
        w.show();
        plistcontrols::QtWindow window(w);
        root().SetWindow("main", window);
        // A window is stored as a dictionary under its key, holding windowName and a WindowPos
        // dictionary of four integers.
        plistDict& node = root().child("main");
        QCOMPARE(node.GetString("windowName"), std::string("設定"));
        plistDict& pos = node.child("WindowPos");
        for (const char* k : {"left", "top", "width", "height"}) QCOMPARE(pos.GetType(k), std::string("integer"));
        QCOMPARE(pos.GetInteger("left"), 40);
        QCOMPARE(pos.GetInteger("top"), 50);
        QCOMPARE(pos.GetInteger("width"), 320);
        QCOMPARE(pos.GetInteger("height"), 240);

        // The window is moved and retitled first, so the checks below prove that GetWindow applies
        // the stored title and geometry rather than leaving the current ones.
        place(w, "moved", QPoint(400, 300), QSize(100, 80));
        root().GetWindow("main", window);
        QCOMPARE(w.windowTitle(), QString("設定"));
        QCOMPARE(w.pos(), QPoint(40, 50));
        QCOMPARE(w.size(), QSize(320, 240));
        expectNoError();
    }

    void missingWindowKeyStoresTheCurrentState() {
        QWidget w;
        place(w, "now", QPoint(7, 8), QSize(200, 100));
        plistcontrols::QtWindow window(w);
        // When the key is missing, GetWindow stores the window's current state under it and leaves
        // the widget as it is.
        root().GetWindow("absent", window);
        QVERIFY(root().Exists("absent"));
        QCOMPARE(root().child("absent").child("WindowPos").GetInteger("width"), 200);
        QCOMPARE(w.windowTitle(), QString("now"));
        QCOMPARE(w.pos(), QPoint(7, 8));
        QCOMPARE(w.size(), QSize(200, 100));
    }

    void windowAppendedAndAWindowKeyHeldByAScalar() {
        QWidget w;
        place(w, "t", QPoint(1, 2), QSize(150, 90));
        plistcontrols::QtWindow window(w);
        root().AddArray("windows");
        plistDict& list = root().child("windows");
        list.AppendWindow(window);
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.index(0)->GetString("windowName"), std::string("t"));
        QCOMPARE(list.index(0)->child("WindowPos").GetInteger("height"), 90);
        // AppendWindow works only on an array node; on the root dictionary it sets the error.
        root().AppendWindow(window);
        expectError("root is not an array");

        root().SetString("held", "text");
        // A key already held by a scalar is neither replaced by SetWindow nor applied by
        // GetWindow; both set the mismatch error, and the string and the widget's title are left
        // unchanged.
        root().SetWindow("held", window);
        expectError("Type Mismatch: held is a string");
        root().GetWindow("held", window);
        expectError("Type Mismatch: held is a string");
        QCOMPARE(root().GetString("held"), std::string("text"));
        QCOMPARE(w.windowTitle(), QString("t"));
    }

    void oneColumnListBoxRoundTrip() {
        std::unique_ptr<QTreeWidget> list(listBox("List1", 1, {{"a"}, {"b"}, {"c"}}));
        list->topLevelItem(1)->setSelected(true);
        // The key is the object name, a dot, and the controlIndex property, which is 0 when the
        // property is unset, so the key here is "List1.0". "default" holds the selected row's text
        // and "elements" holds every row.
        root().SetListbox(plistcontrols::QtListBox(*list));
        QVERIFY(root().Exists("List1.0"));
        plistDict& node = root().child("List1.0");
        QCOMPARE(node.GetString("default"), std::string("b"));
        QCOMPARE(node.child("elements").GetType("0"), std::string("string"));
        QCOMPARE(elementsOf(node.child("elements")), (std::vector<std::string>{"a", "b", "c"}));

        std::unique_ptr<QTreeWidget> fresh(listBox("List1", 1, {}));
        plistcontrols::QtListBox restored(*fresh);
        // Passing true restores the selection from "default" as well as the rows.
        root().GetListbox(restored, true);
        QCOMPARE(rowsOf(*fresh), QStringList({"a", "b", "c"}));
        QCOMPARE(selectedRow(*fresh), 1);
        expectNoError();

        // The index among like-named controls is part of the key.
        std::unique_ptr<QTreeWidget> second(listBox("List1", 1, {{"z"}}));
        // With controlIndex 2 the state goes to "List1.2", and "List1.0" keeps what it had.
        second->setProperty("controlIndex", 2);
        root().SetListbox(plistcontrols::QtListBox(*second));
        QVERIFY(root().Exists("List1.2"));
        QCOMPARE(root().child("List1.0").GetString("default"), std::string("b"));
    }

    void twoColumnListBoxRoundTrip() {
        std::unique_ptr<QTreeWidget> list(listBox("Table", 2, {{"a", "1"}, {"b", "2"}, {"c", "3"}}));
        list->topLevelItem(2)->setSelected(true);
        root().SetListbox(plistcontrols::QtListBox(*list));
        // With two columns each element is itself an array of cells; element "1" is ["b", "2"].
        plistDict& elements = root().child("Table.0").child("elements");
        QCOMPARE(elements.count(), 3);
        QCOMPARE(elements.GetType("1"), std::string("array"));
        QCOMPARE(elementsOf(*elements.index(1)), (std::vector<std::string>{"b", "2"}));

        std::unique_ptr<QTreeWidget> fresh(listBox("Table", 2, {}));
        plistcontrols::QtListBox restored(*fresh);
        root().GetListbox(restored, true);
        QCOMPARE(rowsOf(*fresh), QStringList({"a|1", "b|2", "c|3"}));
        QCOMPARE(selectedRow(*fresh), 2);

        // Rows go after those already there, their cells and selection on the added rows.
        std::unique_ptr<QTreeWidget> holding(listBox("Table", 2, {{"old", "0"}}));
        plistcontrols::QtListBox added(*holding);
        // Passing false appends the stored rows after the existing one and selects nothing.
        root().GetListbox(added, false);
        QCOMPARE(rowsOf(*holding), QStringList({"old|0", "a|1", "b|2", "c|3"}));
        QCOMPARE(selectedRow(*holding), -1);
    }

    void setListboxTwiceKeepsOnlyTheSecondState() {
        std::unique_ptr<QTreeWidget> list(listBox("L", 1, {{"a"}, {"b"}, {"c"}}));
        list->topLevelItem(0)->setSelected(true);
        plistcontrols::QtListBox box(*list);
        root().SetListbox(box);
        // The second Set runs after the selection has been cleared, so "default" becomes empty
        // text. The node still holds exactly two entries and the root one child, which shows the
        // second Set replaced the first entry instead of adding another.
        list->clear();
        new QTreeWidgetItem(list.get(), QStringList{"only"});
        root().SetListbox(box);
        plistDict& node = root().child("L.0");
        QCOMPARE(node.GetString("default"), std::string());
        QCOMPARE(elementsOf(node.child("elements")), (std::vector<std::string>{"only"}));
        QCOMPARE(root().childCount(), std::size_t(1));
        QCOMPARE(node.count(), 2);
    }

    void popupRoundTripWithAndWithoutSelectingTheDefault() {
        QComboBox menu;
        menu.setObjectName("Popup1");
        menu.setProperty("controlIndex", 2);
        menu.addItems({"x", "y", "z"});
        menu.setCurrentIndex(1);
        root().SetPopup(plistcontrols::QtPopupMenu(menu));
        plistDict& node = root().child("Popup1.2");
        QCOMPARE(node.GetString("default"), std::string("y"));
        QCOMPARE(elementsOf(node.child("elements")), (std::vector<std::string>{"x", "y", "z"}));

        QComboBox plain;
        plain.setObjectName("Popup1");
        plain.setProperty("controlIndex", 2);
        plistcontrols::QtPopupMenu restored(plain);
        // Passing false fills in the items but leaves the current index at -1; passing true below
        // selects the stored default "y", which is at index 1.
        root().GetPopup(restored, false);
        QCOMPARE(plain.count(), 3);
        QCOMPARE(plain.currentIndex(), -1);

        QComboBox chosen;
        chosen.setObjectName("Popup1");
        chosen.setProperty("controlIndex", 2);
        plistcontrols::QtPopupMenu selecting(chosen);
        root().GetPopup(selecting, true);
        QCOMPARE(chosen.currentIndex(), 1);
        QCOMPARE(chosen.currentText(), QString("y"));

        root().AddArray("menus");
        root().child("menus").AppendPopup(plistcontrols::QtPopupMenu(menu));
        QVERIFY(root().child("menus").Exists("Popup1.2"));  // under its control key
        root().AppendPopup(plistcontrols::QtPopupMenu(menu));
        expectError("root is not an array");
    }

    void textFieldsAndLabels() {
        QLineEdit field("typed");
        field.setObjectName("Field");
        QLabel label("caption");
        label.setObjectName("Label");
        plistcontrols::QtTextField f(field);
        plistcontrols::QtLabel l(label);
        // A missing entry is created from the control, which keeps its text.
        root().GetEditField(f);
        QCOMPARE(root().GetString("Field"), std::string("typed"));
        QCOMPARE(field.text(), QString("typed"));
        root().SetString("Field", "stored");
        root().GetEditField(f);
        QCOMPARE(field.text(), QString("stored"));

        root().SetStaticText(l);
        label.setText("changed");
        // The label's text is changed after it is stored, so the restored "caption" can only have
        // come from the document.
        root().GetStaticText(l);
        QCOMPARE(label.text(), QString("caption"));

        // Any scalar's text is taken; a dictionary gives empty text and the read's message.
        root().SetInteger("number", 12);
        // Renaming the object changes which key GetEditField reads; the integer 12 comes back as
        // the text "12".
        field.setObjectName("number");
        root().GetEditField(f);
        QCOMPARE(field.text(), QString("12"));
        root().Remove("Label");
        // The label's key is made a dictionary, which is not a scalar.
        root().AddChild("Label");
        root().GetStaticText(l);
        QCOMPARE(label.text(), QString());
        expectError("Key Label does not exist");
    }

    void checkboxesAndRadioButtons() {
        QCheckBox check("c");
        check.setObjectName("check1");
        check.setChecked(true);
        plistcontrols::QtToggle box(check);
        root().GetCheckbox(box);  // missing: stored from the control, left as it is
        QCOMPARE(root().GetType("check1"), std::string("boolean"));
        QVERIFY(check.isChecked());
        root().SetString("wrong", "true");
        check.setObjectName("wrong");
        // The string "true" is not a boolean, so GetCheckbox unchecks the box and sets the
        // mismatch error.
        root().GetCheckbox(box);
        QVERIFY(!check.isChecked());
        expectError("Type Mismatch: wrong is a string");

        QWidget parent;
        QRadioButton on("on", &parent);
        QRadioButton off("off", &parent);
        on.setObjectName("itsOn");
        off.setObjectName("itsOff");
        on.setChecked(true);
        plistcontrols::QtToggle radio(on);
        root().SetRadio(radio);
        QCOMPARE(root().GetBoolean("itsOn"), true);
        root().SetBoolean("itsOn", false);
        root().GetRadio(radio);  // the group's checked button is set off as stored
        QVERIFY(!on.isChecked());
        // Qt refuses to uncheck the checked button among auto-exclusive radio buttons, so these
        // checks show the stored false still takes effect and auto-exclusivity is left on.
        QVERIFY(on.autoExclusive());
        root().SetInteger("itsOff", 1);
        off.setChecked(true);
        plistcontrols::QtToggle other(off);
        // The integer 1 is not taken as true; the button is turned off and the mismatch error is
        // set.
        root().GetRadio(other);
        QVERIFY(!off.isChecked());
        expectError("Type Mismatch: itsOff is a integer");

        QButtonGroup group;
        QRadioButton a("a"), b("b");
        a.setObjectName("a");
        group.addButton(&a);
        group.addButton(&b);
        a.setChecked(true);
        root().SetBoolean("a", false);
        plistcontrols::QtToggle grouped(a);
        // An exclusive QButtonGroup likewise keeps its checked button checked, so this checks that
        // a stored false still clears it and that the group is exclusive again afterwards.
        root().GetRadio(grouped);
        QVERIFY(!a.isChecked());
        QVERIFY(group.exclusive());
    }

    void colours() {
        const plistcontrols::Color c = plistcontrols::fromQColor(QColor(5, 16, 255));
        root().SetColor("tint", c);
        QCOMPARE(root().GetType("tint"), std::string("string"));
        // A colour is stored as uppercase hex RRGGBB: 5, 16 and 255 become 05, 10 and FF, giving
        // "0510FF". Lowercase hex reads back as the same colour.
        QCOMPARE(root().GetString("tint"), std::string("0510FF"));
        QVERIFY(root().GetColor("tint") == c);
        QCOMPARE(plistcontrols::toQColor(root().GetColor("tint")), QColor(5, 16, 255));
        root().SetString("lower", "0510ff");
        QVERIFY(root().GetColor("lower") == c);

        // Missing: the default is stored and given back.
        const plistcontrols::Color red{255, 0, 0};
        QVERIFY(root().GetColor("new", red) == red);
        QCOMPARE(root().GetString("new"), std::string("FF0000"));

        root().SetInteger("number", 5);
        // On a type mismatch GetColor returns a default-constructed Color, not the default passed
        // in, and SetColor leaves the integer in place.
        QVERIFY(root().GetColor("number", red) == plistcontrols::Color{});
        expectError("Type Mismatch: number is a integer");
        root().SetColor("number", c);
        expectError("Type Mismatch: number is a integer");

        root().AddArray("palette");
        root().child("palette").AppendColor(c);
        QCOMPARE(root().child("palette").GetString("0"), std::string("0510FF"));
        root().AppendColor(c);
        expectError("root is not an array");
    }

    void listsOfTexts() {
        const std::vector<std::string> texts{"t0", "t1", "t2", "t3"};
        struct Case {
            int first, last;
            std::vector<std::string> stored;
        };
        const Case cases[] = {
            {1, 99, {"t1", "t2", "t3"}},
            {7, 99, {"t0", "t1", "t2", "t3"}},
            {-2, 1, {"t0", "t1"}},
            {2, 2, {"t2"}},
            {3, 1, {}},
        };
        for (const Case& c : cases) {
            // As these cases show, the stored range is limited to the list: a last index past the
            // end stops at t3, a negative first starts at t0, a first index past the end stores
            // the whole list, and first 3 with last 1 stores nothing.
            root().SetList("list", texts, c.first, c.last);
            QCOMPARE(root().GetType("list"), std::string("array"));
            QCOMPARE(elementsOf(root().child("list")), c.stored);
        }
        // Every SetList replaced the same "list" key instead of adding one.
        QCOMPARE(root().childCount(), std::size_t(1));

        root().SetList("list", texts, 0, 3);
        std::vector<std::string> read{"replaced"};
        // The vector's old contents are discarded. The offset 1 puts one empty string first, so
        // the stored texts begin at index 1. A missing key gives an empty vector.
        root().GetList("list", read, 1);
        QCOMPARE(read, (std::vector<std::string>{"", "t0", "t1", "t2", "t3"}));
        root().GetList("list", read, 0);
        QCOMPARE(read, texts);
        root().GetList("none", read, 0);
        QVERIFY(read.empty());

        root().AddArray("lists");
        plistDict& lists = root().child("lists");
        // AppendList adds a single array element holding texts 2 to 3, and "0" is its index.
        lists.AppendList(texts, 2, 99);
        QCOMPARE(lists.count(), 1);
        QCOMPARE(lists.GetType("0"), std::string("array"));
        QCOMPARE(elementsOf(*lists.index(0)), (std::vector<std::string>{"t2", "t3"}));
        root().AppendList(texts, 0, 3);
        expectError("root is not an array");
    }
};

// Qt widgets need a QApplication to exist, so the tests run under one.
VELARION_QTEST_MAIN(QApplication, ControlStateTest)
#include "control_state_widget_test.moc"
