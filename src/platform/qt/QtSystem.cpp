/*
 * Carries the platform seam's clipboard text to and from Qt's application clipboard, as UTF-8.
 */
#include "platform/qt/QtSystem.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void QtClipboard::setText(const std::string& text) {
    // Passing the size keeps every byte, embedded NULs included.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

std::string QtClipboard::text() { return QGuiApplication::clipboard()->text().toStdString(); }

}  // namespace platform
