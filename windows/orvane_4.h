#pragma once
// The support message window: a dialog-style window with a long red message and one button.

#include "forms/form.h"

#include <string_view>

namespace orvane::windows {

class orvane_4 : public forms::Form {
    Q_OBJECT
  public:
    orvane_4();

  private:
    void Command1_Click();
};

// The text of its Label1: an indent, the request, a long run of blanks, the signature.
extern const std::string_view supportMessage;

} // namespace orvane::windows
