#include "forms/clipboard.h"

#include "forms/picture_display.h"

#include "pictures/export/bmp_file.h"
#include "pictures/export/metafile_writer.h"
#include "pictures/export/png_file.h"
#include "pictures/render/vector.h"
#include "pictures/wmf/metafile.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvane::forms {

using pictures::Error;
using pictures::ErrorKind;
using pictures::Picture;
using pictures::Result;

namespace {

const QString kQtImage = QStringLiteral("application/x-qt-image");
const QString kPng = QStringLiteral("image/png");
const QString kBmp = QStringLiteral("image/bmp");
const QString kSvg = QStringLiteral("image/svg+xml");

using Dib = std::shared_ptr<const std::vector<uint8_t>>;
Result<Dib> dibOf(const Picture& picture, const BitmapOf& bitmapOf);
Result<QByteArray> bmpFile(const std::vector<uint8_t>& dib);

// A writer's pieces appended to the buffer.
pictures::ByteSink appendTo(QByteArray& buffer) {
    return [&buffer](std::span<const uint8_t> piece) {
        buffer.append(reinterpret_cast<const char*>(piece.data()), qsizetype(piece.size()));
        return true;
    };
}

// Offers some targets as fixed bytes and makes the others only when a program asks: encoding a large picture
// takes far longer than the copy itself. Nothing here keeps a decoded copy of the picture between requests:
// each is made from the picture for the request and let go, so a huge bitmap is held decoded once at most.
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
        if (mime == kQtImage) return displayImage(bitmapOf_(*picture_));
        if (mime == kBmp) {
            // The picture's own DIB where it has one, as for CF_DIB, so a bitmap is never decoded for it.
            Result<Dib> dib = dibOf(*picture_, bitmapOf_);
            if (!dib) return QByteArray();
            Result<QByteArray> file = bmpFile(*dib.value());
            return file ? file.value() : QByteArray();
        }
        if (mime == kSvg) {
            // The metafile's shapes as paths and its text as text, for programs that paste vectors.
            if (svg_.isNull()) {
                QByteArray svg;
                const pictures::Status written = pictures::render::writeVector(
                    *picture_, pictures::render::VectorFormat::Svg, 0, 0, appendTo(svg));
                if (written) svg_ = svg;
            }
            return svg_;
        }
        if (png_.isNull()) {
            // Encoded a row at a time from the one decoded copy.
            QByteArray png;
            const pictures::Status written = pictures::writePng(bitmapOf_(*picture_), appendTo(png));
            if (written) png_ = png;
        }
        return png_;
    }

  private:
    std::shared_ptr<const Picture> picture_;
    BitmapOf bitmapOf_;
    QStringList lazy_;
    mutable QByteArray png_;
    mutable QByteArray svg_;
};

QByteArray toByteArray(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The picture as a packed DIB: the file's own for a bitmap (shared, not copied), otherwise its pixels at
// 32 bpp.
Result<Dib> dibOf(const Picture& picture, const BitmapOf& bitmapOf) {
    if (picture.dib) return picture.dib;
    Result<std::vector<uint8_t>> made = pictures::dibFromImage(bitmapOf(picture));
    if (!made) return made.error();
    return Dib(std::make_shared<const std::vector<uint8_t>>(std::move(made).value()));
}

// A BMP file of the packed DIB: its file header, then the DIB exactly as given, in one buffer.
Result<QByteArray> bmpFile(const std::vector<uint8_t>& dib) {
    QByteArray file;
    file.reserve(qsizetype(dib.size()) + 14);
    const pictures::Status written = pictures::writeBmpFile(dib, appendTo(file));
    if (!written) return written.error();
    return file;
}

} // namespace

Result<std::unique_ptr<QMimeData>> clipboardData(std::shared_ptr<const Picture> picture,
                                                 ClipboardFormat format, BitmapOf bitmapOf) {
    if (!picture) return Error{ErrorKind::NotAPicture, "there is no picture"};
    const Picture& p = *picture;
    switch (format) {
    case ClipboardFormat::Bitmap:
        // Qt's image stands for every image target its writers know; BMP and PNG are made here, from the
        // picture as it is held, without the copies Qt's conversions would make of a huge one.
        return std::unique_ptr<QMimeData>(
            new PictureMimeData(std::move(picture), std::move(bitmapOf), {kQtImage, kBmp, kPng}));

    case ClipboardFormat::Dib: {
        // A drawing is drawn for its DIB only when a program asks: a slow one would hold up the window. At
        // its natural size it always fits a DIB.
        if (!p.dib && p.metafile)
            return std::unique_ptr<QMimeData>(
                new PictureMimeData(std::move(picture), std::move(bitmapOf), {kBmp, kPng}));
        Result<Dib> dib = dibOf(p, bitmapOf);
        if (!dib) return dib.error();
        Result<QByteArray> file = bmpFile(*dib.value());
        if (!file) return file.error();
        auto data =
            std::make_unique<PictureMimeData>(std::move(picture), std::move(bitmapOf), QStringList{kPng});
        data->setData(kBmp, file.value());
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
        // A metafile also goes as SVG, made when a program asks for it.
        const QStringList lazy = p.metafile ? QStringList{kPng, kSvg} : QStringList{kPng};
        auto data = std::make_unique<PictureMimeData>(std::move(picture), std::move(bitmapOf), lazy);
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
