#pragma once
// The message box: a text, a title and a style; it waits until the user answers. A long text, a long path
// above all, wraps and the box stays within the screen.

#include <QChar>
#include <QFontMetrics>
#include <QString>

class QWidget;

namespace orvane::forms {

// The styles used: 48 is an exclamation icon with one OK button.
enum MessageStyle { Exclamation = 48 };

void messageBox(const QString& text, MessageStyle style, const QString& title, QWidget* parent = nullptr);

// Where a line may break though no blank is there (a zero-width space).
inline constexpr QChar kBreakOpportunity{0x200B};

// The text with a break opportunity between any two characters of every word wider than lineWidth, so that
// such a word can be wrapped; other words, and the blanks, stay as they are.
QString breakableText(const QString& text, const QFontMetrics& metrics, int lineWidth);

} // namespace orvane::forms
