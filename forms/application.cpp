#include "forms/application.h"

#include <QApplication>
#include <QStyleFactory>

namespace orvane::forms {

void setUpApplication(QApplication& app) {
    // Fusion draws the same everywhere, and its button and list margins leave room for an 11 px bold text in
    // the 17 to 21 px high controls of the stored layouts; the desktop's own style may not.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(style);
    // Windows end through the window model, not when the last one closes.
    app.setQuitOnLastWindowClosed(false);
}

} // namespace orvane::forms
