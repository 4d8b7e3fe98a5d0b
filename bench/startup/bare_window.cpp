// The yardstick: a bare Qt widgets window with about the main window's controls and content, made the
// plainest way: the same font, the start folder's path and subfolders in a list with the current one
// scrolled into view, its picture files in another, a drive list and the type list.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare Qt window");
    QFont font("MS Sans Serif");
    font.setPointSizeF(8.25);
    font.setBold(true);
    window.setFont(font);
    window.setFixedSize(345, 304);
    const char* buttons[] = {"&View", "&Copy", "Pain&t", "&About", "&Exit"};
    for (int i = 0; i < 5; ++i)
        (new QPushButton(buttons[i], &window))->setGeometry(16 + 64 * i, 16, 57, 17);
    auto* combo = new QComboBox(&window);
    combo->setGeometry(24, 64, 121, 21);
    for (const char* entry : {"Windows Images", "Bitmap", "Dev. Indep. Bitmap", "Metafile", "Icon"})
        combo->addItem(entry);

    const QDir start = QDir::current();
    auto* files = new QListWidget(&window);
    files->setGeometry(24, 88, 121, 80);
    files->addItems(
        start.entryList({"*.bmp", "*.dib", "*.ico", "*.wmf"}, QDir::Files, QDir::Name | QDir::IgnoreCase));

    auto* folders = new QListWidget(&window);
    folders->setGeometry(24, 176, 121, 62);
    const QStringList path = start.absolutePath().split('/', Qt::SkipEmptyParts);
    folders->addItem("/");
    folders->addItems(path);
    const int current = folders->count() - 1;
    folders->addItems(start.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    folders->setCurrentRow(current);
    folders->scrollToItem(folders->item(current));

    auto* drives = new QComboBox(&window);
    drives->setGeometry(24, 240, 121, 21);
    drives->addItem("/ (root)");
    (new QLabel(&window))->setGeometry(160, 56, 169, 161);
    (new QLabel(&window))->setGeometry(176, 224, 33, 33);
    auto* check = new QCheckBox("  Icon Size", &window);
    check->setGeometry(216, 224, 89, 33);
    QFont italic = font;
    italic.setItalic(true);
    check->setFont(italic);
    (new QLabel(&window))->setGeometry(16, 280, 313, 17);
    window.show();
    return app.exec();
}
