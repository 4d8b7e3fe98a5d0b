// A window larger than the screen, centred before it is first shown: for the centring test under a real
// window manager.

#include "forms/application.h"
#include "forms/window_model.h"

#include <QApplication>

namespace {
using namespace orvane;

// 1400 x 1100 px of client area, wider and taller than the 1280 x 1024 test screen.
constexpr forms::FormSettings settings{.title = "Larger than the screen",
                                       .frame = forms::Frame::FixedSingle,
                                       .width = 21000,
                                       .height = 16500,
                                       .backColor = 0x808080};
struct Large : forms::Form {
    Large() : Form(settings, {}) {}
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    forms::setUpApplication(app);
    forms::CenterOnScreen<Large>();
    forms::windows().show<Large>();
    return app.exec();
}
