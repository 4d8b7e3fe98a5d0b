// Start-up: make the main window hidden, run its load step, then show it.

#include "app/window_model.h"
#include "forms/application.h"
#include "windows/orvane_1.h"

#include <QApplication>

int main(int argc, char** argv) {
    orvane::forms::choosePlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    // The desktop entry's name, so that the desktop matches the windows with the entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    orvane::forms::setUpApplication(app);

    using orvane::windows::orvane_1;
    auto& windows = orvane::app::windows();
    windows.refer<orvane_1>().load();
    windows.show<orvane_1>();
    const int status = app.exec();
    // The windows the model discarded on the way out go now, before the application does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
