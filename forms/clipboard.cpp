#include "forms/clipboard.h"

#include "pictures/export/bmp_file.h"
#include "pictures/export/metafile_writer.h"
#include "pictures/wmf/metafile.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>

#include <algorithm>
#include <cstring>

namespace orvane::forms {

using pictures::Error;
using pictures::ErrorKind;
using pictures::Picture;
using pictures::PictureKind;
using pictures::Result;

namespace {

const QString kQtImage = QStringLiteral("application/x-qt-image");
const QString kPng = QStringLiteral("image/png");

// Offers some targets as fixed bytes and makes the pixel ones only when a program asks: encoding a large
// picture as PNG takes far longer than the copy itself.
class PictureMimeData final : public QMimeData {
  public:
    PictureMimeData(std::shared_ptr<const Picture> picture, BitmapOf bitmapOf, QStringList lazy)
        : picture_(std::move(picture)), bitmapOf_(std::move(bitmapOf)), lazy_(std::move(lazy)) {}

    QStringList formats() const override { return QMimeData::formats() + lazy_; }
    bool hasFormat(const QString& mime) const override {
        return lazy_.contains(mime) || QMimeData::hasFormat(mime);
    }

  protected:
    QVariant retrieveData(const QString& mime, QMetaType type) const override {
        if (!lazy_.contains(mime)) return QMimeData::retrieveData(mime, type);
        if (mime == kQtImage) return bitmap();
        if (png_.isNull()) {
            QBuffer buffer(&png_);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter(&buffer, "png").write(bitmap());
        }
        return png_;
    }

  private:
    QImage bitmap() const {
        if (bitmap_.isNull()) bitmap_ = bitmapOf_(*picture_);
        return bitmap_;
    }

    std::shared_ptr<const Picture> picture_;
    BitmapOf bitmapOf_;
    QStringList lazy_;
    mutable QImage bitmap_;
    mutable QByteArray png_;
};

QByteArray toByteArray(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The pixels of a rendered picture as the picture facility's image, for the DIB writer.
pictures::Image toImage(const QImage& source) {
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    pictures::Image image;
    if (argb.isNull()) return image;
    image.width = argb.width();
    image.height = argb.height();
    image.pixels = pictures::allocatePixels(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        uint32_t* out = image.pixels.get() + size_t(y) * size_t(image.width);
        std::memcpy(out, row, size_t(image.width) * 4);
        image.hasAlpha =
            image.hasAlpha || std::any_of(out, out + image.width, [](uint32_t p) { return p < 0xFF000000; });
    }
    image.bitCount = 32;
    return image;
}

using Dib = std::shared_ptr<const std::vector<uint8_t>>;

// The picture as a packed DIB: the file's own for a bitmap (shared, not copied), otherwise its pixels at
// 32 bpp.
Result<Dib> dibOf(const Picture& picture, const BitmapOf& bitmapOf) {
    if (picture.dib) return picture.dib;
    Result<std::vector<uint8_t>> made = picture.kind == PictureKind::Icon
                                            ? pictures::dibFromImage(picture.full())
                                            : pictures::dibFromImage(toImage(bitmapOf(picture)));
    if (!made) return made.error();
    return Dib(std::make_shared<const std::vector<uint8_t>>(std::move(made).value()));
}

} // namespace

Result<std::unique_ptr<QMimeData>> clipboardData(std::shared_ptr<const Picture> picture,
                                                 ClipboardFormat format, BitmapOf bitmapOf) {
    if (!picture) return Error{ErrorKind::NotAPicture, "there is no picture"};
    const Picture& p = *picture;
    switch (format) {
    case ClipboardFormat::Bitmap:
        return std::unique_ptr<QMimeData>(
            new PictureMimeData(std::move(picture), std::move(bitmapOf), {kQtImage}));

    case ClipboardFormat::Dib: {
        Result<Dib> dib = dibOf(p, bitmapOf);
        if (!dib) return dib.error();
        Result<std::vector<uint8_t>> file = pictures::bmpFileFromDib(*dib.value());
        if (!file) return file.error();
        auto data =
            std::make_unique<PictureMimeData>(std::move(picture), std::move(bitmapOf), QStringList{kPng});
        data->setData(QStringLiteral("image/bmp"), toByteArray(file.value()));
        return std::unique_ptr<QMimeData>(std::move(data));
    }

    case ClipboardFormat::MetafilePict: {
        QByteArray wmf;
        if (p.metafile) {
            const std::span<const uint8_t> bytes = p.metafile->bytes();
            wmf = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        } else {
            Result<Dib> dib = dibOf(p, bitmapOf);
            if (!dib) return dib.error();
            Result<std::vector<uint8_t>> wrapped = pictures::metafileFromDib(*dib.value());
            if (!wrapped) return wrapped.error();
            wmf = toByteArray(wrapped.value());
        }
        auto data =
            std::make_unique<PictureMimeData>(std::move(picture), std::move(bitmapOf), QStringList{kPng});
        data->setData(QStringLiteral("image/wmf"), wmf);
        data->setData(QStringLiteral("image/x-wmf"), wmf);
        data->setData(QString::fromLatin1(kOpenOfficeWmf), wmf);
        return std::unique_ptr<QMimeData>(std::move(data));
    }
    }
    return Error{ErrorKind::Unsupported, "this clipboard format is not offered"};
}

void putOnClipboard(std::unique_ptr<QMimeData> data) {
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}

} // namespace orvane::forms
