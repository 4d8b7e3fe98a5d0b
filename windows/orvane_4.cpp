#include "windows/orvane_4.h"

#include "windows/icons.h"

namespace orvane::windows {

namespace {
using namespace forms;

constexpr FormSettings settings{
    .title = "Why not pay a little money if you like this program?",
    .frame = Frame::FixedDouble,
    .minButton = false,
    .maxButton = false,
    .left = 1095,
    .top = 1485,
    .width = 6615,
    .height = 2310,
    .backColor = 0x808080,
};
} // namespace

orvane_4::orvane_4() : Form(settings, {}, supportIcon()) {}

} // namespace orvane::windows
