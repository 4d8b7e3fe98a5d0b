#pragma once
// What assistive technology reads of the forms: a window is a frame or, with a dialog frame, a dialog; a
// picture display or box is a picture; a drop-down list is called by its control's name and reads out its
// current text as text.

namespace orvane::forms {

// Once, before the first window.
void installAccessibility();

} // namespace orvane::forms
