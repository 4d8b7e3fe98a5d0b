#include "forms/picture_display.h"

#include "pictures/at_size.h"
#include "pictures/picture.h"
#include "pictures/qt/qt_pictures.h"
#include "pictures/render/raster.h"
#include "pictures/wmf/metafile.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvane::forms {

namespace {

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

// The metafile through the one raster canvas (0 x 0: its natural size).
pictures::Image drawn(const pictures::wmf::Metafile& metafile, QSize pixels) {
    if (pixels.isEmpty()) pixels = QSize(0, 0);
    pictures::Result<pictures::Image> image =
        pictures::render::renderMetafile(metafile, pixels.width(), pixels.height());
    return image ? std::move(image).value() : pictures::Image();
}

// The picture at a size through the one raster canvas; no pixels when it cannot be made at that size.
pictures::Image atSize(const pictures::Picture& picture, const pictures::AtSize& size) {
    pictures::Result<pictures::Image> image =
        pictures::pixelsAtSize(picture, size, &pictures::render::renderMetafile);
    return image ? std::move(image).value() : pictures::Image();
}

} // namespace

QImage displayImage(const pictures::Image& image) {
    QImage q = pictures::qt::toQImage(image);
    if (!q.isNull() && !image.hasAlpha) q.reinterpretAsFormat(QImage::Format_RGB32); // every alpha is 0xFF
    return q;
}

QImage drawnMetafile(const pictures::wmf::Metafile& metafile, QSize pixels) {
    return displayImage(drawn(metafile, pixels));
}

pictures::Image naturalPixels(const pictures::Picture& picture, QSize entrySize, qreal ratio) {
    // A drawing at the screen's device pixels, so that it stays sharp at any scale.
    return atSize(picture,
                  {.deviceScale = ratio, .entryWidth = entrySize.width(), .entryHeight = entrySize.height()});
}

QImage naturalImage(const pictures::Picture& picture, QSize entrySize, qreal ratio) {
    QImage image = displayImage(naturalPixels(picture, entrySize, ratio));
    if (picture.metafile) image.setDevicePixelRatio(ratio);
    return image;
}

PictureDisplay::PictureDisplay(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void PictureDisplay::loadEnded() {
    expected_ = false;
    // A step may start another load, which waits for itself.
    std::vector<std::function<void()>> steps;
    steps.swap(waiting_);
    for (auto& step : steps)
        step();
}

void PictureDisplay::whenLoaded(std::function<void()> step) {
    if (expected_)
        waiting_.push_back(std::move(step));
    else
        step();
}

PictureDisplay::Shown PictureDisplay::draw(std::shared_ptr<const pictures::Picture> picture, QSize pixels,
                                           QSize iconEntry) {
    Shown shown;
    if (picture && !pixels.isEmpty()) {
        // A drawing is drawn at the box's size: its lines stay sharp where a shrunken bitmap would blur. A
        // bitmap is scaled a few rows at a time from the one decoded copy, as orvane-render scales it.
        shown.scaled = displayImage(atSize(*picture, {.width = pixels.width(),
                                                      .height = pixels.height(),
                                                      .entryWidth = iconEntry.width(),
                                                      .entryHeight = iconEntry.height()}));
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
