#pragma once
// The message box: a text, a title and a style; it waits until the user answers.

#include <QString>

class QWidget;

namespace orvane::forms {

// The styles used: 48 is an exclamation icon with one OK button.
enum MessageStyle { Exclamation = 48 };

void messageBox(const QString& text, MessageStyle style, const QString& title, QWidget* parent = nullptr);

} // namespace orvane::forms
