#pragma once
// The About window: the title block with the icon and the name, the date, the author's credit, notice and
// address, the portrait, and the buttons to leave it or to open the support window.

#include "forms/form.h"

namespace orvane::windows {

class orvane_2 : public forms::Form {
    Q_OBJECT
  public:
    orvane_2();

  private:
    void Picture1_Click();
    void Picture1_DblClick();
    void Command1_Click();
    void Command2_Click();
};

} // namespace orvane::windows
