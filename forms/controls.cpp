#include "forms/controls.h"

#include "forms/picture_display.h"
#include "pictures/picture.h"

#include <QKeyEvent>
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

namespace {
bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
} // namespace

bool PushButton::event(QEvent* event) {
    // Enter is the focused button's own key, before any shortcut of the window (the default button's) sees
    // it.
    if (event->type() == QEvent::ShortcutOverride && isEnter(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

bool CheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QStringList Label::wrap(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    auto fits = [&](const QString& more) { return metrics.horizontalAdvance(line + more) <= width; };
    auto breakLine = [&] {
        lines << line;
        line.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            breakLine();
            i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        } else if (c == u' ') {
            // A blank that does not fit ends the line and is itself dropped; the blanks after it go on.
            if (!line.isEmpty() && !fits(QStringLiteral(" ")))
                breakLine();
            else
                line += c;
            ++i;
        } else {
            qsizetype end = i;
            while (end < text.size() && text[end] != u' ' && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            QString word = text.mid(i, end - i);
            i = end;
            if (!line.isEmpty() && !fits(word)) breakLine();
            // A word longer than the whole line is cut where the line ends.
            while (!fits(word) && word.size() > 1) {
                qsizetype n = 1;
                while (n < word.size() && fits(word.left(n + 1)))
                    ++n;
                line += word.left(n);
                word.remove(0, n);
                breakLine();
            }
            line += word;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

void Label::paintEvent(QPaintEvent* event) {
    if (!wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    int y = 0;
    for (const QString& line : wrap(text(), metrics, width())) {
        if (y >= height()) break;
        painter.drawText(QRect(0, y, width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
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
    // Not passed on: QWidget would take the second press for a press and report a second click after the
    // double click. As on Windows, a double click is one click, then the double click.
    if (event->button() == Qt::LeftButton) emit doubleClicked();
    event->accept();
}

} // namespace orvane::forms
