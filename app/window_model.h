#pragma once
// The window model's old home, kept only until the last units that include it from here move to forms/.

#include "forms/window_model.h"

namespace orvane::app {
using forms::CenterOnScreen;
using forms::WindowModel;
using forms::windows;
} // namespace orvane::app
