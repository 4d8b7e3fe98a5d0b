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

} // namespace orvane::pictures::qt
