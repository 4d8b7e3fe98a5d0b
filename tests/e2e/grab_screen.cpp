// grab_screen X Y WIDTH HEIGHT OUT.png: saves that rectangle of the X screen, window frames included.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 6) return 2;
    const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, x, y, w, h);
    return !shot.isNull() && shot.save(QString::fromLocal8Bit(argv[5])) ? 0 : 1;
}
