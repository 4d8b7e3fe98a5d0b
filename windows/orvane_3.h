#pragma once
// The full-size view window: no controls; its title and background picture are set before it is shown.

#include "forms/form.h"

namespace orvane::windows {

class orvane_3 : public forms::Form {
    Q_OBJECT
  public:
    orvane_3();
};

} // namespace orvane::windows
