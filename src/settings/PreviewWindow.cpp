/*
 * Builds the dialog that shows what "適用" would change: a bold message, the places it would write
 * (one per line), an explanation, then a scrolling grid of three sections and a close button.
 * addPreferences, addStyles and addGenres run in that order, and each one appends below the last
 * row by reading grid.rowCount(), so their order is the order on screen. Each style row draws a
 * sample in the face that FontReport finds for it, without other fonts standing in. fitToScreen
 * runs last, once the content is built.
 */
#include "settings/PreviewWindow.h"
#include "platform/qtcore/QtText.h"

#include "core/PreviewTexts.h"
#include "patcher/XmlText.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <charconv>

namespace {

// Every text can be selected with the mouse so values can be copied; bold is set on the label's
// own font so its family and size stay.
QLabel* label(const std::string& text, QWidget* parent, bool bold = false) {
    auto* l = new QLabel(platform::qtText(text), parent);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A heading across the whole grid, with room above it.
void addHeading(QGridLayout& grid, const char* text) {
    // The heading goes one row below rowCount(), leaving that row as a gap of at least 12 pixels;
    // the first heading gets no gap. A column span of -1 reaches the grid's last column.
    const int row = grid.rowCount();
    if (row > 0) grid.setRowMinimumHeight(row, 12);
    grid.addWidget(label(text, grid.parentWidget(), true), row + 1, 0, 1, -1);
}

constexpr const char* kArrow = "→";

}  // namespace

PreviewWindow::PreviewWindow(const patcher::PatchPreview& preview, const model::Choices& choices,
                             const dialogtexts::FaceNames& faces, platform::FontReport& fonts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(platform::qtText(dialogtexts::kPreviewTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label(dialogtexts::kPreviewMessage, this, true));
    std::string place;
    for (const std::string& line : dialogtexts::previewPlace(preview, choices.languageText))
        place += (place.empty() ? "" : "\n") + line;
    QLabel* where = label(place, this);
    where->setObjectName(QStringLiteral("previewPlace"));
    where->setWordWrap(true);
    layout->addWidget(where);
    QLabel* explanation = label(dialogtexts::previewExplanation(preview), this);
    explanation->setObjectName(QStringLiteral("previewExplanation"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    auto* scroll = new QScrollArea(this);
    // Resizable so the page follows the scroll area's width; the stretch of 1 below gives the
    // scroll area all spare height.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* grid = new QGridLayout(page);
    addPreferences(*grid, preview, choices);
    addStyles(*grid, preview, faces, fonts);
    addGenres(*grid, preview);
    // An empty stretching row after the last section keeps the rows packed at the top when the
    // page is taller than they are.
    grid->setRowStretch(grid->rowCount(), 1);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    // RejectRole makes both the button and Escape emit rejected, which closes the dialog.
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    fitToScreen();
}

void PreviewWindow::fitToScreen() {
    // Its designed size where the screen has room; on a smaller one the rows scroll inside and
    // "閉じる" stays on the screen.
    QSize size(880, 620);
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        // Room for the frame, which is not known before the window is shown.
        size = size.boundedTo(room.size() * 9 / 10);
        resize(size);
        QRect frame(QPoint(0, 0), size);
        // Centered on the available area, so docks and menu bars are left out.
        frame.moveCenter(room.center());
        move(frame.topLeft());
        return;
    }
    // Without a screen the designed size is kept and placement is left to the window system.
    resize(size);
}

void PreviewWindow::addPreferences(QGridLayout& grid, const patcher::PatchPreview& preview,
                                   const model::Choices& choices) {
    addHeading(grid, dialogtexts::kPreviewPreferencesHeading);
    for (const dialogtexts::PreferenceLine& line : dialogtexts::preferenceLines(preview, choices)) {
        const int row = grid.rowCount();
        grid.addWidget(label(line.caption, grid.parentWidget()), row, 0);
        grid.addWidget(label(line.now, grid.parentWidget()), row, 1);
        // A changed preference puts the arrow in column 3 and the new value in column 4; an
        // unchanged one leaves column 3 empty and puts the mark in column 4.
        if (line.changes) {
            grid.addWidget(label(kArrow, grid.parentWidget()), row, 3);
            grid.addWidget(label(line.after, grid.parentWidget()), row, 4);
        } else {
            grid.addWidget(label(dialogtexts::kUnchanged, grid.parentWidget()), row, 4);
        }
    }
}

std::optional<QFont> PreviewWindow::sampleFont(const std::optional<patcher::StyleEntries>& entries,
                                               platform::FontReport& fonts) {
    // Nothing is returned when there is no entry, the name is empty, the face is not installed, or
    // the size is not an integer from 1 to 512. The stored name is XML-escaped, so it is unescaped
    // before the lookup. For example, "12" gives a 12-pixel font, while "0" or "600" gives
    // nothing.
    if (!entries || entries->font.empty()) return std::nullopt;
    const std::optional<platform::FaceFamily> face = fonts.familyOf(patcher::unescapeXml(entries->font));
    if (!face) return std::nullopt;
    int size = 0;
    const char* end = entries->size.data() + entries->size.size();
    if (std::from_chars(entries->size.data(), end, size).ec != std::errc() || size <= 0 || size > 512)
        return std::nullopt;
    QFont font(platform::qtText(face->family));
    font.setStyleName(platform::qtText(face->style));
    // The window's own sizes are pixel sizes of the same number, as iTunes' points are.
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void PreviewWindow::addStyles(QGridLayout& grid, const patcher::PatchPreview& preview,
                              const dialogtexts::FaceNames& faces, platform::FontReport& fonts) {
    addHeading(grid, dialogtexts::kPreviewStylesHeading);
    for (const dialogtexts::StyleLine& line : dialogtexts::styleLines(preview, faces)) {
        // line.style is the index of this line's style in preview.styles.
        const patcher::StylePreview& style = preview.styles[line.style];
        const int row = grid.rowCount();
        QLabel* name = label(line.label, grid.parentWidget());
        name->setObjectName(QStringLiteral("style_") + platform::qtText(style.styleKey));
        grid.addWidget(name, row, 0);
        grid.addWidget(label(line.now, grid.parentWidget()), row, 1);
        // A style the apply leaves as it is: its one face, said to stay.
        if (line.changes) {
            grid.addWidget(label(line.after, grid.parentWidget()), row + 1, 1);
            grid.addWidget(label(kArrow, grid.parentWidget()), row + 1, 0, Qt::AlignRight);
        } else {
            grid.addWidget(label(dialogtexts::kUnchanged, grid.parentWidget()), row + 1, 1);
        }
        const std::pair<const std::optional<patcher::StyleEntries>*, const char*> samples[] = {
            {&style.now, "sampleNow_"}, {&style.after, "sampleAfter_"}};
        // k is 0 for the current sample on the first row and 1 for the new one on the second,
        // which is drawn only when the style changes. The text is the sample when a font was
        // found, a not-installed notice when an entry exists without a usable font, and empty when
        // there is no entry.
        for (int k = 0; k < (line.changes ? 2 : 1); ++k) {
            const std::optional<QFont> font = sampleFont(*samples[k].first, fonts);
            const char* text = font                ? kSampleText
                               : *samples[k].first ? "（このフォントはインストールされていません）"
                                                   : "";
            QLabel* sample = label(text, grid.parentWidget());
            // The names are "sampleNow_" or "sampleAfter_" followed by the style key, one of each
            // per style.
            sample->setObjectName(QString::fromLatin1(samples[k].second) + platform::qtText(style.styleKey));
            if (font) sample->setFont(*font);
            grid.addWidget(sample, row + k, 2, 1, -1);
        }
    }
}

void PreviewWindow::addGenres(QGridLayout& grid, const patcher::PatchPreview& preview) {
    addHeading(grid, dialogtexts::kPreviewGenresHeading);
    // Each genre line gets a row of its own spanning every column.
    for (const std::string& line : dialogtexts::genreLines(preview))
        grid.addWidget(label(line, grid.parentWidget()), grid.rowCount(), 0, 1, -1);
}
