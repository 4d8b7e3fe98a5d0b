#pragma once
// The main window: the button row, the browsing panel, the previews and the path label, framed by lines.

#include "forms/form.h"

#include <string>

namespace orvane::windows {

class orvane_1 : public forms::Form {
    Q_OBJECT
  public:
    orvane_1();

    // The load step, run once at start-up before the window is first shown.
    void load();

    // The file the program was asked to open (a path, relative to the current folder or not): as if the
    // user chose its drive, its folder and then the file itself. A file that does not exist, or whose
    // folder cannot be read, is reported and the lists stay.
    void openFile(const std::string& file);

  private:
    // "&About": the About window in the screen's top-left corner (made if it is absent, left as it is
    // otherwise), shown.
    void Command5_Click();
    void Command7_Click();

    // Browsing, in orvane_1_browsing.cpp.
    void fillTypeList();
    void connectBrowsing();
    void ApplyTypeFilter();
    void Drive1_Change();
    void Dir1_Change();
    void cannotRead(const QString& message);
};

} // namespace orvane::windows
