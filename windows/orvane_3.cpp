#include "windows/orvane_3.h"

#include "windows/icons.h"

namespace orvane::windows {

namespace {
using namespace forms;

constexpr FormSettings settings{
    .title = "",
    .frame = Frame::Sizable,
    .left = 4365,
    .top = 3045,
    .width = 5130,
    .height = 4020,
    .backColor = 0x808080,
};
} // namespace

orvane_3::orvane_3() : Form(settings, {}, programIcon()) {}

} // namespace orvane::windows
