#pragma once
// The main window: the button row, the browsing panel, the previews and the path label, framed by lines.

#include "forms/form.h"

namespace orvane::windows {

class orvane_1 : public forms::Form {
    Q_OBJECT
  public:
    orvane_1();

    // The load step, run once at start-up before the window is first shown.
    void load();

  private:
    void fillTypeList();
    void Command7_Click();
};

} // namespace orvane::windows
