#include "forms/picture_display.h"

#include "pictures/dib.h"
#include "pictures/picture.h"
#include "pictures/qt/qt_pictures.h"
#include "pictures/wmf/metafile.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace orvane::forms {

namespace {

// Smooth scaling is many times faster on RGB32 and premultiplied pixels than on straight alpha, which Qt
// converts on every call.
QImage fastFormat(const pictures::Image& image) {
    QImage q = pictures::qt::toQImage(image);
    if (q.isNull()) return q;
    if (!image.hasAlpha) {
        q.reinterpretAsFormat(QImage::Format_RGB32); // every alpha byte is 0xFF: the same pixels, no copy
        return q;
    }
    return q.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Smooth scaling reads every pixel of the source. Shrinking a huge picture to a small box, a nearest pick of
// four times the box's size comes first: the smooth pass still averages sixteen samples for each pixel of the
// box, and reads a tiny part of the picture (8000 x 6000 into the preview: 3 ms instead of 45).
QImage scaledSmoothly(const QImage& source, QSize target) {
    if (source.size() == target) return source;
    const QSize sampled(std::min(source.width(), target.width() * 4),
                        std::min(source.height(), target.height() * 4));
    const bool large =
        qint64(source.width()) * source.height() > 4 * qint64(sampled.width()) * sampled.height();
    const QImage from =
        large ? source.scaled(sampled, Qt::IgnoreAspectRatio, Qt::FastTransformation) : source;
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

QImage naturalImage(const pictures::Picture& picture, QSize entrySize) {
    if (picture.metafile)
        return pictures::qt::renderMetafile(*picture.metafile)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.images.empty() && picture.dib) {
        pictures::Result<pictures::Image> decoded = pictures::decodePackedDib(*picture.dib);
        return decoded ? fastFormat(decoded.value()) : QImage();
    }
    if (picture.images.empty()) return {};
    if (entrySize.isEmpty()) return fastFormat(picture.full());
    return fastFormat(picture.nearest(entrySize.width(), entrySize.height()));
}

PictureDisplay::PictureDisplay(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void PictureDisplay::setPicture(std::shared_ptr<const pictures::Picture> picture, QSize iconEntry) {
    picture_ = std::move(picture);
    entrySize_ = iconEntry;
    rescale();
    picture_ = kept(std::move(picture_));
    update();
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
    scaled_ = {};
    const QRect area = pictureArea();
    scaledArea_ = area.size();
    if (!picture_ || area.isEmpty()) return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
    if (picture_->metafile) {
        // A drawing, drawn at the box's size: its lines stay sharp where a shrunken bitmap would blur.
        scaled_ = pictures::qt::renderMetafile(*picture_->metafile, pixels);
    } else {
        const QImage natural = naturalImage(*picture_, entrySize_);
        if (natural.isNull()) return;
        scaled_ = scaledSmoothly(natural, pixels);
    }
    scaled_.setDevicePixelRatio(ratio);
}

void PictureDisplay::resizeEvent(QResizeEvent*) {
    // The first showing delivers a resize to the size the box already had: nothing to make again.
    if (pictureArea().size() != scaledArea_) rescale();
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
