// The name menus' open lists draw each row in its own face. A face is looked up and made when a
// row of it is first painted, never before, and is kept for every menu: the opening makes none.
#pragma once

#include "platform/Platform.h"
#include "settings/LazyListMenu.h"

#include <QFont>
#include <QString>
#include <QStyledItemDelegate>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class RowFaces {
public:
    // A name is drawn in its own face only by a face that has the letters of the window's
    // language or of English, the names' own; others show it in the window's font.
    static constexpr std::array<const char*, 2> kWindowLanguages{"ja", "en"};

    struct Face {
        // The face at the size of the window's font, without other faces standing in for it.
        QFont font;
        // False for a face without the letters of its own name (a symbol face): the name is then
        // drawn in the window's font, `sample` in the face beside it.
        bool drawsName = true;
        QString sample;
    };

    // `postScriptNames` are the rows' faces, row for row, and outlive this.
    RowFaces(platform::FontReport& report, const std::vector<std::string>& postScriptNames);
    // The face of `row`, whose name is `name`, at the size of `base`; nullptr when the row's face
    // is not installed.
    const Face* face(int row, const QString& name, const QFont& base);
    // How many faces have been looked up so far.
    int facesLookedUp() const { return lookedUp_; }

private:
    platform::FontReport& report_;
    const std::vector<std::string>& postScriptNames_;
    std::unordered_map<std::string, std::optional<Face>> faces_;
    int lookedUp_ = 0;
};

class FaceRowDelegate : public QStyledItemDelegate {
public:
    FaceRowDelegate(RowFaces& faces, QObject* parent);
    // What a row is drawn with: its text in the row's face, or in the window's font where the
    // face cannot draw its name.
    QStyleOptionViewItem rowOption(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RowFaces& faces_;
};

// A name menu. Its open list shows the faces; the closed menu shows the chosen name in the
// window's font.
class FaceNameMenu : public LazyListMenu {
public:
    FaceNameMenu(RowFaces& faces, QWidget* parent);
    void showPopup() override;
    // The menu is placed at a fixed size: its hint is that size, never a measure of its thousands
    // of rows (which Qt would take, and a change of its sizing policy would make its list).
    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }
    RowFaces& faces() const { return faces_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A name too long for the closed menu is shown whole in its tool tip.
    void fitToolTip();

    RowFaces& faces_;
    bool drawsFaces_ = false;
};
