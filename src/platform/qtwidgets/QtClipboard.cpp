/*
 * Carries clipboard text between the platform seam and Qt's application clipboard, UTF-8 on the
 * program's side.
 */
#include "platform/qtwidgets/QtClipboard.h"
#include "platform/qtcore/QtText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void QtClipboard::setText(const std::string& text) { QGuiApplication::clipboard()->setText(qtText(text)); }

// toStdString hands the QString back as UTF-8.
std::string QtClipboard::text() { return QGuiApplication::clipboard()->text().toStdString(); }

}  // namespace platform
