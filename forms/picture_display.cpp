#include "forms/picture_display.h"

#include "pictures/picture.h"
#include "pictures/qt/qt_pictures.h"

#include <QPaintEvent>
#include <QPainter>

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

} // namespace

QImage naturalImage(const pictures::Picture& picture, QSize entrySize) {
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
    const QImage natural = naturalImage(*picture_, entrySize_);
    if (natural.isNull()) return;
    scaled_ = natural.size() == pixels
                  ? natural
                  : natural.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
