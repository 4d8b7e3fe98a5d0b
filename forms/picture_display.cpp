#include "forms/picture_display.h"

#include "pictures/picture.h"

#include <QPainter>

namespace orvane::forms {

QImage naturalImage(const pictures::Picture& picture) {
    const pictures::Image& image = picture.full();
    if (!image.pixels || image.width <= 0 || image.height <= 0) return {};
    // The QImage shares the pixels and keeps them alive through its cleanup hook.
    auto* keep = new std::shared_ptr<uint32_t[]>(image.pixels);
    return QImage(
        reinterpret_cast<const uchar*>(image.pixels.get()), image.width, image.height, image.width * 4,
        QImage::Format_ARGB32, [](void* p) { delete static_cast<std::shared_ptr<uint32_t[]>*>(p); }, keep);
}

PictureDisplay::PictureDisplay(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void PictureDisplay::setPicture(std::shared_ptr<const pictures::Picture> picture) {
    picture_ = std::move(picture);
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
    if (!picture_) return;
    const QImage natural = naturalImage(*picture_);
    const QRect area = pictureArea();
    if (natural.isNull() || area.isEmpty()) return;
    scaled_ = natural.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void PictureDisplay::resizeEvent(QResizeEvent*) {
    rescale();
}

void PictureDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!scaled_.isNull()) painter.drawImage(pictureArea().topLeft(), scaled_);
    if (border_) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace orvane::forms
