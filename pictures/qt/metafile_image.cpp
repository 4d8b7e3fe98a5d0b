// Metafiles for the Qt side: drawn by the one raster canvas, then wrapped as QImages.

#include "pictures/qt/qt_pictures.h"
#include "pictures/render/raster.h"

namespace orvane::pictures::qt {

QImage renderMetafile(const wmf::Metafile& metafile, QSize size, wmf::PlayReport* report) {
    if (size.isEmpty()) size = QSize(0, 0);
    auto image = render::renderMetafile(metafile, size.width(), size.height(), report);
    if (!image.ok()) return {};
    return toQImage(image.value());
}

void drawMetafile(QPainter& painter, const wmf::Metafile& metafile, const QRectF& target,
                  wmf::PlayReport* report) {
    if (target.isEmpty()) return;
    // Drawn at the target's size in the device's pixels, then laid on it.
    const QRect box = painter.transform().mapRect(target).toAlignedRect();
    const QImage image = renderMetafile(metafile, box.size(), report);
    if (!image.isNull()) painter.drawImage(target, image);
}

} // namespace orvane::pictures::qt
