#include "forms/controls.h"

#include "forms/picture_display.h"
#include "pictures/picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace orvane::forms {

PickList::PickList(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

void PickList::addEntry(const QString& text) {
    const bool wasEmpty = count() == 0;
    const int chosen = currentIndex();
    {
        // QComboBox chooses the first entry added to an empty list; a pick list does not, so nobody hears of
        // a choice that was never made.
        const QSignalBlocker blocker(this);
        addItem(text);
        if (wasEmpty) setCurrentIndex(chosen);
    }
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void PictureBox::setPicture(std::shared_ptr<const pictures::Picture> picture) {
    picture_ = std::move(picture);
    setImage(picture_ ? naturalImage(*picture_) : QImage());
}

void PictureBox::setImage(const QImage& image) {
    image_ = image;
    if (!image_.isNull()) resize(image_.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QWidget::mousePressEvent(event);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace orvane::forms
