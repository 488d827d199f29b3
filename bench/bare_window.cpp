// The yardstick of start_bench: the least a Qt 6 program does to put a window on the screen, one
// label in a window of its own.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Velarion 11"));
    label.show();
    return app.exec();
}
