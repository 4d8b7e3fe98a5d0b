// Start-up: make the main window hidden, run its load step, then show it; with a file on the command line,
// open it once the window is up.

#include "app/command_line.h"
#include "forms/application.h"
#include "forms/picture_work.h"
#include "forms/window_model.h"
#include "windows/orvane_1.h"
#include "windows/orvane_4.h"
#include "windows/program_name.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

std::vector<std::string> argumentsOf(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

} // namespace

int main(int argc, char** argv) {
    using orvane::app::CommandLine;
    // The whole command line is read before the display is opened: the help, the version and a wrong
    // argument are answered with no display needed.
    const CommandLine line = orvane::app::parseCommandLine(argumentsOf(argc, argv));
    if (line.action == CommandLine::Help) {
        std::fputs(orvane::app::helpText().c_str(), stdout);
        return 0;
    }
    if (line.action == CommandLine::Version) {
        std::puts("orvane " ORVANE_VERSION);
        return 0;
    }
    if (line.action == CommandLine::Error) {
        std::fprintf(stderr, "orvane: %s\nTry 'orvane --help'.\n", line.error.c_str());
        return 2;
    }

    orvane::forms::choosePlatform();
    const std::unique_ptr<QApplication> application =
        orvane::forms::openDisplay("orvane", argc > 0 ? argv[0] : nullptr);
    QApplication& app = *application;
    QApplication::setApplicationName(orvane::windows::kProgramName);
    // The desktop entry's name, so that the desktop matches the windows with the entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    orvane::forms::setUpApplication(app);

    using orvane::windows::orvane_1;
    auto& windows = orvane::forms::windows();
    // The support window, which the main window's load centres, is made first: the window manager works out
    // its frame while the main window is being made, not after.
    windows.refer<orvane::windows::orvane_4>();
    windows.refer<orvane_1>().load();
    windows.show<orvane_1>();
    if (line.file) {
        // Once the window is up, as if the user chose the file's drive, folder and file.
        QTimer::singleShot(0, [&windows, file = *line.file] {
            if (auto* main = windows.find<orvane_1>()) main->openFile(file);
        });
    }
    const int status = app.exec();
    // However the loop ended, no worker is still drawing when the statics they use (the font cache) go.
    orvane::forms::stopPictureWork();
    // The windows the model discarded on the way out go now, before the application does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
