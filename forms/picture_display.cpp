#include "forms/picture_display.h"

#include "pictures/dib.h"
#include "pictures/picture.h"
#include "pictures/qt/qt_pictures.h"
#include "pictures/render/raster.h"
#include "pictures/wmf/metafile.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvane::forms {

namespace {

// The decoded pixels as Qt sees them, never copied: a whole second copy of a huge picture is what the
// program cannot afford. Opaque pixels are read as RGB32, which Qt draws and scales fastest.
QImage wrapped(const pictures::Image& image) {
    QImage q = pictures::qt::toQImage(image);
    if (!q.isNull() && !image.hasAlpha) q.reinterpretAsFormat(QImage::Format_RGB32); // every alpha is 0xFF
    return q;
}

// Smooth scaling reads every pixel of its source, and Qt smooths only premultiplied pixels, converting a
// whole straight-alpha source first. Shrinking a large picture to a small box, a nearest pick of four times
// the box's size comes first, read straight from the picture: the smooth pass still averages sixteen samples
// for each pixel of the box, and what is converted and smoothed is bounded by the box, not the picture
// (8000 x 6000 into the preview: 3 ms instead of 45).
QImage scaledSmoothly(const QImage& source, QSize target) {
    if (source.size() == target) return source;
    const QSize sampled(std::min(source.width(), target.width() * 4),
                        std::min(source.height(), target.height() * 4));
    const bool large =
        qint64(source.width()) * source.height() > 4 * qint64(sampled.width()) * sampled.height();
    QImage from = large ? source.scaled(sampled, Qt::IgnoreAspectRatio, Qt::FastTransformation) : source;
    if (from.hasAlphaChannel()) from = from.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return from.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// What a display keeps of a bitmap once its box is scaled: the file's DIB, from which the pixels come back
// when a copy needs them. Three full decodes of a huge bitmap would otherwise stay in memory at once.
std::shared_ptr<const pictures::Picture> kept(std::shared_ptr<const pictures::Picture> picture) {
    if (!picture || !picture->dib || picture->images.empty()) return picture;
    auto lean = std::make_shared<pictures::Picture>();
    lean->kind = picture->kind;
    lean->width = picture->width;
    lean->height = picture->height;
    lean->dib = picture->dib;
    return lean;
}

} // namespace

QImage drawnMetafile(const pictures::wmf::Metafile& metafile, QSize pixels) {
    if (pixels.isEmpty()) pixels = QSize(0, 0); // the canvas's natural size
    pictures::Result<pictures::Image> drawn =
        pictures::render::renderMetafile(metafile, pixels.width(), pixels.height());
    return drawn ? pictures::qt::toQImage(drawn.value()) : QImage();
}

QImage naturalImage(const pictures::Picture& picture, QSize entrySize, qreal ratio) {
    if (picture.metafile) {
        // A drawing: at the screen's device pixels, so that it stays sharp at any scale.
        const QSize pixels(std::max(1, int(std::lround(picture.width * ratio))),
                           std::max(1, int(std::lround(picture.height * ratio))));
        QImage drawn = drawnMetafile(*picture.metafile, ratio == 1 ? QSize() : pixels);
        drawn.setDevicePixelRatio(ratio);
        return drawn;
    }
    if (picture.images.empty() && picture.dib) {
        pictures::Result<pictures::Image> decoded = pictures::decodePackedDib(*picture.dib);
        return decoded ? wrapped(decoded.value()) : QImage();
    }
    if (picture.images.empty()) return {};
    if (entrySize.isEmpty()) return wrapped(picture.full());
    return wrapped(picture.nearest(entrySize.width(), entrySize.height()));
}

PictureDisplay::PictureDisplay(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

PictureDisplay::Shown PictureDisplay::draw(std::shared_ptr<const pictures::Picture> picture, QSize pixels,
                                           QSize iconEntry) {
    Shown shown;
    if (picture && !pixels.isEmpty()) {
        if (picture->metafile) {
            // A drawing, drawn at the box's size: its lines stay sharp where a shrunken bitmap would blur.
            shown.scaled = drawnMetafile(*picture->metafile, pixels);
        } else {
            const QImage natural = naturalImage(*picture, iconEntry);
            if (!natural.isNull()) shown.scaled = scaledSmoothly(natural, pixels);
        }
    }
    shown.picture = kept(std::move(picture));
    return shown;
}

QSize PictureDisplay::pixels() const {
    return (QSizeF(pictureArea().size()) * devicePixelRatioF()).toSize();
}

void PictureDisplay::setPicture(Shown shown, QSize iconEntry) {
    picture_ = std::move(shown.picture);
    entrySize_ = iconEntry;
    scaled_ = std::move(shown.scaled);
    // Made for the box as it was asked for; one that has changed size since is drawn again for its size.
    if (!scaled_.isNull() && scaled_.size() != pixels())
        rescale();
    else
        scaledPixels_ = pixels();
    scaled_.setDevicePixelRatio(devicePixelRatioF());
    update();
}

void PictureDisplay::setPicture(std::shared_ptr<const pictures::Picture> picture, QSize iconEntry) {
    setPicture(draw(std::move(picture), pixels(), iconEntry), iconEntry);
}

void PictureDisplay::setBorder(bool border) {
    border_ = border;
    rescale();
    update();
}

QRect PictureDisplay::pictureArea() const {
    return border_ ? rect().adjusted(1, 1, -1, -1) : rect();
}

void PictureDisplay::rescale() {
    scaledPixels_ = pixels();
    scaled_ = picture_ ? draw(picture_, scaledPixels_, entrySize_).scaled : QImage();
    scaled_.setDevicePixelRatio(devicePixelRatioF());
}

void PictureDisplay::resizeEvent(QResizeEvent*) {
    // The first showing delivers a resize to the size the box already had: nothing to make again.
    if (pixels() != scaledPixels_) rescale();
}

void PictureDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Nothing fills the box first: an icon's transparent pixels show the window's grey behind it.
    if (!scaled_.isNull()) painter.drawImage(pictureArea().topLeft(), scaled_);
    if (border_) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace orvane::forms
