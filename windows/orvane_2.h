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

// The main window's "&About" step: place the About window in the screen's top-left corner (making it if it
// is absent, leaving it as it is otherwise) and show it.
void OpenAbout();
// The main window's routine that puts a window's outer frame 10 twips from the screen's left and top edges.
void PutInCorner(forms::Form& window);

} // namespace orvane::windows
