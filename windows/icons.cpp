/*
 * Decodes built-in image assets on first request and keeps each result in a function-local static,
 * so later calls share it, a failed decode included.
 */
#include "windows/icons.h"

#include "assets/assets.h"
#include "pictures/load.h"
#include "pictures/qt/qt_pictures.h"

#include <QPixmap>

namespace orvane::windows {

namespace {
// Null when the bytes do not decode; callers of the picture functions below must check for it.
std::shared_ptr<const pictures::Picture> decodeAsset(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    auto picture = pictures::decodePicture({data, size_t(bytes.size())});
    if (!picture) return nullptr;
    return std::make_shared<const pictures::Picture>(std::move(picture).value());
}

QIcon decode(const QByteArray& bytes) {
    QIcon icon;
    const auto picture = decodeAsset(bytes);
    // The assets are checked by their own tests; a window without an icon still works.
    if (!picture) return icon;
    // Each image becomes one pixmap of the same icon, letting QIcon pick by size. QPixmap needs a
    // running QGuiApplication, so the first icon request must come after it is made.
    for (const pictures::Image& image : picture->images)
        icon.addPixmap(QPixmap::fromImage(pictures::qt::toQImage(image)));
    return icon;
}
} // namespace

const QIcon& programIcon() {
    static const QIcon icon = decode(assets::eyeIcon());
    return icon;
}

const QIcon& supportIcon() {
    static const QIcon icon = decode(assets::tickIcon());
    return icon;
}

std::shared_ptr<const pictures::Picture> portraitPicture() {
    static const auto picture = decodeAsset(assets::portrait());
    return picture;
}

std::shared_ptr<const pictures::Picture> eyePicture() {
    // Decoded separately from programIcon(), which keeps only pixmaps.
    static const auto picture = decodeAsset(assets::eyeIcon());
    return picture;
}

} // namespace orvane::windows
