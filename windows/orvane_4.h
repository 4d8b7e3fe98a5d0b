#pragma once
// The support message window: a dialog-style window with a long message and one button.

#include "forms/form.h"

namespace orvane::windows {

class orvane_4 : public forms::Form {
    Q_OBJECT
  public:
    orvane_4();
};

} // namespace orvane::windows
