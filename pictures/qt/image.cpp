#include "pictures/qt/qt_pictures.h"

#include <memory>

namespace orvane::pictures::qt {

QImage toQImage(const Image& image) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return {};
    // The QImage holds a reference to the shared pixels until its last copy goes; it never writes to them
    // (a const buffer: a write would detach into a copy of its own).
    auto* keep = new std::shared_ptr<uint32_t[]>(image.pixels);
    return QImage(
        reinterpret_cast<const uchar*>(keep->get()), image.width, image.height, qsizetype(image.width) * 4,
        QImage::Format_ARGB32, [](void* info) { delete static_cast<std::shared_ptr<uint32_t[]>*>(info); },
        keep);
}

} // namespace orvane::pictures::qt
