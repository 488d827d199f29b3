// What "適用" would change, in a window of its own: where it would write, each preference by the
// caption and button texts of the settings window, each text style by its label with a sample
// drawn in its face and size now and after (once where nothing changes), and the genre names.
// It fits the screen's available area, scrolling inside.
#pragma once

#include "core/PreviewTexts.h"
#include "model/SettingsModel.h"
#include "patcher/PatchPreview.h"
#include "platform/Platform.h"

#include <QDialog>

class QFont;
class QGridLayout;

class PreviewWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kSampleText = "あア亜 Aa 123";

    // `faces` name the installed faces as the menus show them.
    PreviewWindow(const patcher::PatchPreview& preview, const model::Choices& choices,
                  const dialogtexts::FaceNames& faces, platform::FontReport& fonts, QWidget* parent);

    // The face and size a sample is drawn in, without any other face standing in for letters it
    // lacks, so that they show as iTunes would show them. Nothing when the face is not installed.
    static std::optional<QFont> sampleFont(const std::optional<patcher::StyleEntries>& entries,
                                           platform::FontReport& fonts);

private:
    void addPreferences(QGridLayout& grid, const patcher::PatchPreview& preview, const model::Choices& choices);
    void addStyles(QGridLayout& grid, const patcher::PatchPreview& preview, const dialogtexts::FaceNames& faces,
                   platform::FontReport& fonts);
    void addGenres(QGridLayout& grid, const patcher::PatchPreview& preview);
    void fitToScreen();
};
