// desktop-icons ICON OUTDIR NAME SIZE...
//
// Writes the program's icon into a hicolor theme folder at each size, as OUTDIR/NxN/apps/NAME.png. The icon
// is pixel art, so it is enlarged by whole pixels (nearest neighbour) and only then smoothed down to a size
// that is not a multiple of its own: 128 and 256 stay crisp, 48 is 64 smoothed down, 16 is 32 smoothed down.

#include "pictures/load.h"
#include "pictures/qt/qt_pictures.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <string>

namespace {

QImage atSize(const QImage& icon, int size) {
    const int side = icon.width();
    const int factor = (size + side - 1) / side; // whole-pixel enlargement at or just above the size
    QImage large =
        factor > 1 ? icon.scaled(side * factor, side * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                   : icon;
    return large.width() == size ? large
                                 : large.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: desktop-icons ICON OUTDIR NAME SIZE...\n");
        return 2;
    }
    auto loaded = orvane::pictures::loadFile(argv[1]);
    if (!loaded) {
        std::fprintf(stderr, "desktop-icons: %s: %s\n", argv[1], loaded.error().message.c_str());
        return 1;
    }
    const QImage icon = orvane::pictures::qt::toQImage(loaded.value().full());
    for (int i = 4; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QString file = folder + '/' + QString::fromLocal8Bit(argv[3]) + ".png";
        if (!QDir().mkpath(folder) || !atSize(icon, size).save(file, "png")) {
            std::fprintf(stderr, "desktop-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
