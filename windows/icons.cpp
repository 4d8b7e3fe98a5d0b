#include "windows/icons.h"

#include "assets/assets.h"
#include "pictures/load.h"
#include "pictures/qt/qt_pictures.h"

#include <QPixmap>

namespace orvane::windows {

namespace {
QIcon decode(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto picture = pictures::decodePicture({data, size_t(bytes.size())}, pictures::qt::codecs());
    QIcon icon;
    if (!picture) return icon; // the assets are checked by their own tests; a window without an icon still works
    for (const pictures::Image& image : picture.value().images)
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

} // namespace orvane::windows
