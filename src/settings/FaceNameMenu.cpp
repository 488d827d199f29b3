/*
 * Draws each row of the open name menus in that row's own typeface. RowFaces looks up a row's face
 * through the font report the first time it is asked, by the PostScript name at that row, and
 * keeps the result, a failed lookup included. FaceRowDelegate asks it twice per painted row: once
 * in rowOption to pick the row's font, and again in paint to add a sample where the face cannot
 * draw its own name. FaceNameMenu installs the delegate only when its list is first opened, after
 * prepareList has run.
 */
#include "settings/FaceNameMenu.h"
#include "platform/qtcore/QtText.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

RowFaces::RowFaces(platform::FontReport& report, const std::vector<std::string>& postScriptNames)
    : report_(report), postScriptNames_(postScriptNames) {}

// A row outside the name list gets nullptr without any lookup. The cache is keyed by PostScript
// name, so rows sharing a face share one entry. A failed lookup is stored as an empty optional and
// is never retried. The font keeps the size of the `base` given on the first call.
const RowFaces::Face* RowFaces::face(int row, const QString& name, const QFont& base) {
    if (row < 0 || static_cast<std::size_t>(row) >= postScriptNames_.size()) return nullptr;
    const std::string& postScriptName = postScriptNames_[static_cast<std::size_t>(row)];
    auto [at, isNew] = faces_.try_emplace(postScriptName);
    if (!isNew) return at->second ? &*at->second : nullptr;
    // Counts only first lookups; answers from the cache do not add to it.
    ++lookedUp_;
    const std::optional<platform::FaceLook> look =
        report_.lookOf(postScriptName, name.toStdString(), {kWindowLanguages.begin(), kWindowLanguages.end()});
    if (!look) return nullptr;
    Face& face = at->second.emplace();
    face.font = base;
    face.font.setFamilies({platform::qtText(look->family.family)});
    face.font.setStyleName(platform::qtText(look->family.style));
    face.font.setStyleStrategy(QFont::NoFontMerging);
    face.drawsName = look->drawsText;
    face.sample = platform::qtText(look->sample);
    return &face;
}

namespace {

// An option with no widget falls back to the application's style.
QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// The sample sits after the name, one letter's width away, clipped to the row.
void drawSample(QPainter* painter, const QStyleOptionViewItem& option, const RowFaces::Face& face) {
    if (face.sample.isEmpty()) return;
    QStyle* style = styleOf(option);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    // The sample starts after the name plus one "M" of space. For example, a margin of 3, a name
    // 80 px wide and an M 10 px wide put the sample 93 px into the text rect.
    const int start = margin + option.fontMetrics.horizontalAdvance(option.text) +
                      option.fontMetrics.horizontalAdvance(QLatin1Char('M'));
    // The text's own rect is only as wide as the name where a style does not stretch it.
    QRect room = text.adjusted(start, 0, 0, 0);
    // When the name already fills the row, the width is zero or less and no sample is drawn.
    room.setRight(option.rect.right() - margin);
    if (room.width() <= 0) return;
    // Uses the same palette group and role as the row's text, so the sample follows the enabled
    // and selected states.
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role = option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    // Saving and restoring keeps the clip and the font from reaching whatever is painted after
    // this row.
    painter->save();
    painter->setClipRect(room);
    painter->setFont(face.font);
    painter->setPen(option.palette.color(group, role));
    painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, face.sample);
    painter->restore();
}

}  // namespace

FaceRowDelegate::FaceRowDelegate(RowFaces& faces, QObject* parent) : QStyledItemDelegate(parent), faces_(faces) {}

// The row's font and metrics are replaced only when the face can draw its name. Otherwise the row
// keeps the window's font, and paint adds the sample beside it.
QStyleOptionViewItem FaceRowDelegate::rowOption(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    if (const RowFaces::Face* face = faces_.face(index.row(), row.text, row.font); face && face->drawsName) {
        row.font = face->font;
        row.fontMetrics = QFontMetrics(face->font);
    }
    return row;
}

// The standard item is drawn first, then the sample on top of it, only for faces that cannot draw
// their own name.
void FaceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QStyleOptionViewItem row = rowOption(option, index);
    styleOf(row)->drawControl(QStyle::CE_ItemViewItem, &row, painter, row.widget);
    // Looked up already by rowOption: this only reads what it kept.
    if (const RowFaces::Face* face = faces_.face(index.row(), row.text, row.font); face && !face->drawsName)
        drawSample(painter, row, *face);
}

FaceNameMenu::FaceNameMenu(RowFaces& faces, QWidget* parent) : LazyListMenu(parent), faces_(faces) {
    // The tool tip is refitted whenever the shown name changes and again on every resize (see
    // resizeEvent).
    connect(this, &QComboBox::currentTextChanged, this, &FaceNameMenu::fitToolTip);
}

void FaceNameMenu::resizeEvent(QResizeEvent* event) {
    LazyListMenu::resizeEvent(event);
    fitToolTip();
}

void FaceNameMenu::fitToolTip() {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Measures against the edit field's width, not the whole combo box, because the arrow takes
    // part of the width.
    const QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QString name = currentText();
    setToolTip(fontMetrics().horizontalAdvance(name) > room.width() ? name : QString());
}

// The delegate is installed once, on the first opening, with the menu as its parent. prepareList
// runs before it, on every opening.
void FaceNameMenu::showPopup() {
    prepareList();
    if (!drawsFaces_) {
        drawsFaces_ = true;
        setItemDelegate(new FaceRowDelegate(faces_, this));
        // The rows are measured in the window's font, so all are as tall as the first: the
        // thousands of others need no measuring at each opening.
        if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
    }
    LazyListMenu::showPopup();
}
