#include "forms/message_box.h"

#include <QMessageBox>

namespace orvane::forms {

void messageBox(const QString& text, MessageStyle style, const QString& title, QWidget* parent) {
    QMessageBox box(style == Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // a path may hold '<' or '&'
    box.exec();
}

} // namespace orvane::forms
