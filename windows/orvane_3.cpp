#include "windows/orvane_3.h"

#include "forms/picture_display.h"
#include "windows/icons.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvane::windows {

namespace {
using namespace forms;

constexpr FormSettings settings{
    .title = "",
    .frame = Frame::Sizable,
    .left = 4365,
    .top = 3045,
    .width = 5130,
    .height = 4020,
    .backColor = 0x808080,
};
} // namespace

orvane_3::orvane_3() : Form(settings, {}, programIcon()) {
    // Growing the window exposes only the new strips; what is on the screen stays put, so a huge picture
    // costs nothing more to resize than a small one.
    setAttribute(Qt::WA_StaticContents);
}

QImage orvane_3::drawBackground(const pictures::Picture& picture, qreal ratio) {
    // A bitmap's pixel is one logical pixel, as at 96 dpi; a metafile comes at ratio device pixels a unit.
    return naturalImage(picture, {}, ratio);
}

void orvane_3::setBackground(QImage image) {
    background_ = std::move(image);
    update();
}

void orvane_3::paintEvent(QPaintEvent* event) {
    Form::paintEvent(event);
    if (background_.isNull()) return;
    // The grey is already filled in; only the exposed part of the picture is drawn over it.
    QPainter painter(this);
    const qreal ratio = background_.devicePixelRatio();
    const QSize logical = (QSizeF(background_.size()) / ratio).toSize();
    const QRegion covered = event->region() & QRect(QPoint(0, 0), logical);
    for (const QRect& r : covered)
        painter.drawImage(r, background_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

} // namespace orvane::windows
