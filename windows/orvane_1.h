#pragma once
// The main window: the button row, the browsing panel, the previews and the path label, framed by lines.

#include "forms/form.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvane::pictures {
struct Picture;
}
namespace orvane::forms {
enum class ClipboardFormat : uint16_t;
}

namespace orvane::windows {

class orvane_1 : public forms::Form {
    Q_OBJECT
  public:
    orvane_1();

    // The load step, run once at start-up before the window is first shown.
    void load();

    // The file the program was asked to open (a path, relative to the current folder or not): as if the
    // user chose its drive, its folder and then the file itself; a folder as if the user chose its drive and
    // the folder itself, nothing selected. A file that does not exist, or a folder that cannot be read, is
    // reported and the lists stay.
    void openFile(const std::string& file);

    // The steps, named for the events they answer; public so that a test or a benchmark can run one as its
    // event does.

    // The picture steps, in orvane_1_picture.cpp.
    // A file selected in File1: the preview sequence.
    void File1_Click();
    // "&View": the preview sequence, then the full-size view sequence.
    void Command1_Click();
    // "&Copy": Image1's picture to the clipboard in the format Combo1's text chooses; icons are refused.
    void Command2_Click();
    // "Pain&t": the paint program on Label1's path.
    void Command4_Click();
    // "&About": the About window in the screen's top-left corner (made if it is absent, left as it is
    // otherwise), shown.
    void Command5_Click();
    // "&Exit": the end of the program, every window with it.
    void Command7_Click();

    // The browsing steps, in orvane_1_browsing.cpp.
    void ApplyTypeFilter();
    void Drive1_Change();
    void Dir1_Change();

  private:
    // The preview sequence on a path given whole rather than built from File1's folder and selection.
    void previewFile(const std::string& path);
    // The second half of "&Copy", once Image1's picture is there.
    void copyPicture(std::shared_ptr<const pictures::Picture> picture, forms::ClipboardFormat format);

    void fillTypeList();
    void connectBrowsing();
    void cannotRead(const QString& message);
};

} // namespace orvane::windows
