#include "forms/message_box.h"

#include "forms/window_class.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace orvane::forms {

namespace {

// Room for the window manager's frame, which is not known before the box is first mapped: Qt's own guess.
constexpr int frameWidthAllowance = 10, frameHeightAllowance = 40;

QRect availableScreen(const QWidget& w) {
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

class MessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // Qt sizes the box for its text here, at most 500 pixels wide
        fitScreen();
        setWindowClass(*this); // made, not yet mapped
    }

  private:
    // A text too long for the box's height at Qt's width gets a wider box, up to the screen's width, and the
    // box is placed again so that it stays within the screen.
    void fitScreen() {
        const QRect screen = availableScreen(*this);
        if (screen.isEmpty() || !layout() || !layout()->hasHeightForWidth()) return;
        const int tallest = screen.height() - frameHeightAllowance;
        if (height() <= tallest) return;
        const int widest = std::max(width(), screen.width() - frameWidthAllowance);
        int w = width();
        while (w < widest && layout()->totalHeightForWidth(w) > tallest)
            w = std::min(widest, w + 16);
        setFixedSize(w, std::max(layout()->totalHeightForWidth(w), layout()->totalMinimumSize().height()));
        adjustPosition(parentWidget());
    }
};

} // namespace

QString breakableText(const QString& text, const QFontMetrics& metrics, int lineWidth) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i].isSpace()) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        const QString run = text.mid(i, end - i);
        i = end;
        if (metrics.horizontalAdvance(run) <= lineWidth) {
            out += run;
            continue;
        }
        // Between characters as the reader sees them: never inside a surrogate pair or before a combining
        // mark.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
        qsizetype from = 0;
        for (qsizetype at = characters.toNextBoundary(); at > 0 && at <= run.size();
             at = characters.toNextBoundary()) {
            out += QStringView(run).mid(from, at - from);
            if (at < run.size()) out += kBreakOpportunity;
            from = at;
        }
    }
    return out;
}

void messageBox(const QString& text, MessageStyle style, const QString& title, QWidget* parent) {
    MessageBox box(style == Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, title, text,
                   QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // a path may hold '<' or '&'
    // Qt breaks a message's lines only between words, so a long path would run past the box's edge: a word
    // wider than the narrowest line Qt gives a long message (half the screen, at most 500 pixels, less the
    // icon's column) may break anywhere. Readers of the screen are given the text as written.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const int line = std::min(availableScreen(box).width() / 2, 500) - 100;
        const QString shown = breakableText(text, QFontMetrics(label->font()), std::max(line, 100));
        if (shown != text) {
            box.setText(shown);
            label->setAccessibleName(text);
        }
    }
    box.exec();
}

} // namespace orvane::forms
