#include "app/SheetWindow.h"

#include "model/Bundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <system_error>

namespace {

// One About window at a time; forgotten as soon as it finishes, before its deferred deletion.
QPointer<SheetWindow>& current() {
    static QPointer<SheetWindow> window;
    return window;
}

std::unique_ptr<QPixmap>& logoSlot() {
    static std::unique_ptr<QPixmap> slot;
    return slot;
}

QFont macFont(int pixels) {
    // The layout's sizes are Mac points, one logical pixel each.
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

const QPixmap* SheetWindow::Velarion11(const std::filesystem::path& resources) {
    std::unique_ptr<QPixmap>& slot = logoSlot();
    if (slot) return slot.get();
    std::error_code error;
    if (resources.empty() || !std::filesystem::is_directory(resources, error)) return nullptr;
    QPixmap picture;
    if (!picture.load(QFile::decodeName((resources / model::kLogoFile).c_str())))
        return nullptr;  // missing or unreadable: the next request tries again
    slot = std::make_unique<QPixmap>(std::move(picture));
    // A pixmap must not outlive the application object.
    qAddPostRoutine([] { logoSlot().reset(); });
    return slot.get();
}

SheetWindow::SheetWindow(QWidget* parent, const std::filesystem::path& resources)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinMaxButtonsHint) {
    setObjectName("SheetWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Velarion について..."));
    resize(297, 138);

    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* canvas = new QLabel(this);
    canvas->setObjectName("Canvas1");
    canvas->setGeometry(5, 5, 285, 75);
    canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    canvas->setFocusPolicy(Qt::NoFocus);
    if (const QPixmap* logo = Velarion11(resources)) canvas->setPixmap(*logo);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("PushButton1");
    ok->setGeometry(86, 98, 125, 20);
    ok->setFont(macFont(13));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Made after the picture so that it lies over its lower part.
    auto* version = new QLabel(QStringLiteral("バージョン 11.1"), this);
    version->setObjectName("StaticText3");
    version->setGeometry(13, 66, 271, 20);
    version->setAlignment(Qt::AlignCenter);
    version->setFont(macFont(12));
    QPalette black = version->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    version->setPalette(black);
    version->setAutoFillBackground(false);

    connect(this, &QDialog::finished, this, [] { current() = nullptr; });
}

SheetWindow* SheetWindow::instance(QWidget* parent, const std::filesystem::path& resources) {
    if (!current()) current() = new SheetWindow(parent, resources);
    return current();
}

void SheetWindow::showAbout(QWidget* parent, const std::filesystem::path& resources) {
    // Modal without a nested event loop: the menu handler returns at once.
    SheetWindow* window = instance(parent, resources);
    window->show();
    window->raise();
    window->activateWindow();
}

void SheetWindow::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Escape.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
