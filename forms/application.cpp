#include "forms/application.h"

#include "forms/accessibility.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orvane::forms {

namespace {

// Whether choosePlatform set the variable, to take it away again once Qt has read it.
bool platformChosenHere = false;

// Fusion with the drop-down lists' margins of Windows: a narrower arrow and a text field that starts near
// the frame. The stored lists are 121 px wide, and Fusion's own margins would clip "Windows Images" in the
// bold 11 px substitute font.
class FormsStyle : public QProxyStyle {
  public:
    FormsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // A check box answers to a click anywhere in its box (controls.h), and assistive technology is told so.
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        if (element == SE_CheckBoxClickRect) return option->rect;
        return QProxyStyle::subElementRect(element, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        if (control == CC_ComboBox) {
            const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            if (combo && !combo->editable) {
                const QRect r = option->rect;
                const int arrow = 13;
                if (sub == SC_ComboBoxArrow)
                    return visualRect(option->direction, r,
                                      QRect(r.right() - arrow, r.top(), arrow, r.height()));
                if (sub == SC_ComboBoxEditField)
                    return visualRect(
                        option->direction, r,
                        QRect(r.left() + 1, r.top() + 1, r.width() - arrow - 2, r.height() - 2));
            }
        }
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
};

// What Qt says while it opens the display: held back, and said after all once the display is open.
std::vector<std::pair<QtMsgType, QString>>* heldMessages = nullptr;
const char* openingProgram = "";

void holdWhileOpening(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt found no display it could use, and would abort now.
        const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
        if (display.isEmpty() && wayland.isEmpty())
            std::fprintf(stderr,
                         "%s: no display to show the windows on (neither DISPLAY nor WAYLAND_DISPLAY is "
                         "set)\n",
                         openingProgram);
        else
            std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", openingProgram,
                         (display.isEmpty() ? wayland : display).constData());
        std::fflush(stderr);
        _exit(1);
    }
    heldMessages->emplace_back(type, message);
}

} // namespace

std::unique_ptr<QApplication> openDisplay(const char* program, char* argv0) {
    static char name[] = "orvane";
    static int argc = 1;
    static char* argv[] = {argv0 ? argv0 : name, nullptr};
    std::vector<std::pair<QtMsgType, QString>> held;
    heldMessages = &held;
    openingProgram = program;
    const QtMessageHandler previous = qInstallMessageHandler(holdWhileOpening);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    heldMessages = nullptr;
    for (const auto& [type, message] : held)
        qt_message_output(type, QMessageLogContext(), message);
    return app;
}

void choosePlatform() {
    // Through XWayland the window managers of the Wayland desktops (mutter, KWin) honour the places the
    // program gives its windows and publish their frames' extents; on native Wayland, which Qt picks
    // whenever it can, the compositor places every window itself.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")) return;
    // Wayland after it, should the X server named in DISPLAY not answer.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    platformChosenHere = true;
}

void setUpApplication(QApplication& app) {
    // The paint program started from here chooses its own platform, as it would have from the desktop.
    if (platformChosenHere) qunsetenv("QT_QPA_PLATFORM");
    // Fusion draws the same everywhere, and with the lists' margins above it leaves room for an 11 px bold
    // text in the 17 to 21 px high controls of the stored layouts; the desktop's own style may not.
    app.setStyle(new FormsStyle);
    installAccessibility();
    // Windows end through the window model, not when the last one closes.
    app.setQuitOnLastWindowClosed(false);
}

} // namespace orvane::forms
