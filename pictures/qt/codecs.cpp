#include "pictures/limits.h"
#include "pictures/qt/qt_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstring>
#include <memory>
#include <string>

namespace orvane::pictures::qt {

namespace {

// The depth the embedded file stored its pixels in, as a bitmap header would state it.
int storedBitCount(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
        return 24;
    default:
        return image.depth();
    }
}

bool anyAlpha(const uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if ((pixels[i] >> 24) != 0xFF) return true;
    return false;
}

Result<Image> decodeWithQt(std::span<const uint8_t> bytes, const char* format, const char* name) {
    // Qt's own cap would refuse pictures our pixel cap allows (a 16-bit PNG decodes to 8 bytes a pixel).
    static const bool limitRaised = [] {
        const int needMb = int((kMaxPixels * 8) >> 20);
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < needMb)
            QImageReader::setAllocationLimit(needMb);
        return true;
    }();
    (void)limitRaised;

    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return Error{ErrorKind::Corrupt, std::string("the embedded ") + name + " data is damaged"};
    if (auto tooMany = checkPixelCount(uint64_t(size.width()), uint64_t(size.height()))) return *tooMany;

    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return Error{ErrorKind::Corrupt, std::string("the embedded ") + name + " data is damaged"};
    // The file's header may state one size and its data another: the data's counts.
    if (auto tooMany = checkPixelCount(uint64_t(decoded.width()), uint64_t(decoded.height())))
        return *tooMany;

    Image image;
    image.width = decoded.width();
    image.height = decoded.height();
    image.bitCount = storedBitCount(decoded);
    const bool mayHaveAlpha = decoded.hasAlphaChannel();
    auto holder = std::make_shared<QImage>(decoded.convertToFormat(QImage::Format_ARGB32));
    decoded = QImage();
    const size_t count = size_t(image.width) * size_t(image.height);
    if (holder->bytesPerLine() == qsizetype(image.width) * 4) {
        // The converted QImage owns its buffer alone: the Image shares it instead of copying it.
        image.pixels = std::shared_ptr<uint32_t[]>(holder, reinterpret_cast<uint32_t*>(holder->bits()));
    } else {
        image.pixels = allocatePixels(count);
        for (int y = 0; y < image.height; ++y)
            std::memcpy(image.pixels.get() + size_t(y) * size_t(image.width), holder->constScanLine(y),
                        size_t(image.width) * 4);
    }
    image.hasAlpha = mayHaveAlpha && anyAlpha(image.pixels.get(), count);
    return image;
}

Result<Image> decodePng(std::span<const uint8_t> bytes) {
    return decodeWithQt(bytes, "png", "PNG");
}
Result<Image> decodeJpeg(std::span<const uint8_t> bytes) {
    return decodeWithQt(bytes, "jpeg", "JPEG");
}

} // namespace

const Codecs& codecs() {
    static const Codecs qtCodecs{&decodePng, &decodeJpeg};
    return qtCodecs;
}

} // namespace orvane::pictures::qt
