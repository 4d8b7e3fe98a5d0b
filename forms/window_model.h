#pragma once
// The window model: each window exists at most once and is known only by its type. Referring to an absent
// window makes it, hidden, from its stored settings; showing is never modal; discarding destroys it with
// every change made to it at run time, so the next reference makes it afresh.

#include "forms/form.h"

#include <QPointer>

#include <map>
#include <typeindex>

namespace orvane::forms {

class WindowModel {
  public:
    // Makes the window, hidden, if it is absent.
    template <class W> W& refer() {
        if (auto* w = find<W>()) return *w;
        auto* w = new W();
        adopt(typeid(W), w);
        return *w;
    }
    // Makes it if absent; shows it (or, when shown, leaves it where it is), activates it and raises it.
    template <class W> W& show() {
        W& w = refer<W>();
        showWindow(w);
        return w;
    }
    // Removes it from the screen and destroys it; nothing when it is absent.
    template <class W> void discard() { discardWindow(typeid(W)); }
    template <class W> W* find() const {
        auto it = windows_.find(typeid(W));
        return it == windows_.end() ? nullptr : static_cast<W*>(it->second.data());
    }

    // Ends the program at once, every window with it, asking nothing.
    void endProgram();
    // Every window at once, without ending the event loop (for a fresh start).
    void discardAll();
    // True while some window of the program is on the screen.
    bool anyShown() const;

  private:
    void adopt(std::type_index type, Form* window);
    void showWindow(Form& window);
    void discardWindow(std::type_index type);
    void endIfNoneShown();

    std::map<std::type_index, QPointer<Form>> windows_;
};

// The program's one window model.
WindowModel& windows();

// Centres the window's outer frame on the screen; a window larger than the screen hangs over both sides
// equally. The window is made, hidden, if absent.
void CenterOnScreen(Form& window);
template <class W> void CenterOnScreen() {
    CenterOnScreen(windows().refer<W>());
}

} // namespace orvane::forms
