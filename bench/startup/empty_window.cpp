// The lower yardstick: the same controls with nothing in them and the default font. Nothing here measures
// text before the window is mapped, so even the fonts are only loaded afterwards, for the first paint.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare Qt window");
    window.setFixedSize(345, 304);
    const char* buttons[] = {"&View", "&Copy", "Pain&t", "&About", "&Exit"};
    for (int i = 0; i < 5; ++i)
        (new QPushButton(buttons[i], &window))->setGeometry(16 + 64 * i, 16, 57, 17);
    auto* combo = new QComboBox(&window);
    combo->setGeometry(24, 64, 121, 21);
    for (const char* entry : {"Windows Images", "Bitmap", "Dev. Indep. Bitmap", "Metafile", "Icon"})
        combo->addItem(entry);
    (new QListWidget(&window))->setGeometry(24, 88, 121, 80);
    (new QListWidget(&window))->setGeometry(24, 176, 121, 62);
    (new QComboBox(&window))->setGeometry(24, 240, 121, 21);
    (new QLabel(&window))->setGeometry(160, 56, 169, 161);
    (new QLabel(&window))->setGeometry(176, 224, 33, 33);
    (new QCheckBox("  Icon Size", &window))->setGeometry(216, 224, 89, 33);
    (new QLabel(&window))->setGeometry(16, 280, 313, 17);
    window.show();
    return app.exec();
}
