#pragma once
// What every program built on the forms run time sets once, before its first window.

class QApplication;

namespace orvane::forms {

// One widget style whose margins fit the stored control sizes, on every platform the same.
void setUpApplication(QApplication& app);

} // namespace orvane::forms
