// The floor for the agent's memory at rest: the smallest Qt 6 Widgets
// program that shows a tray icon, with a hidden window as the agent has.
// Runs until ended; started side by side with the agent by desktop_rest_bench.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap picture(22, 22);
    picture.fill(QColor(0x2b, 0x6c, 0xb0));
    QSystemTrayIcon tray{QIcon(picture)};
    tray.show();
    QWidget window;
    window.resize(480, 360);
    return app.exec();
}
