#include "forms/window_model.h"

#include "forms/picture_work.h"

#include <QCoreApplication>

namespace orvane::forms {

WindowModel& windows() {
    static WindowModel model;
    return model;
}

void WindowModel::adopt(std::type_index type, Form* window) {
    windows_[type] = window;
    // A window closed through its frame is discarded like any other.
    QObject::connect(window, &Form::closedThroughFrame, window, [this, type] { discardWindow(type); });
}

void WindowModel::showWindow(Form& window) {
    // A window the user minimised or shaded is neither active nor in front until it is back.
    if (window.isVisible()) window.restore();
    window.show();
    window.raise();
    window.activateWindow();
}

void WindowModel::discardWindow(std::type_index type) {
    auto it = windows_.find(type);
    if (it == windows_.end()) return;
    QPointer<Form> window = it->second;
    windows_.erase(it);
    if (window) {
        window->hide();
        // Later, since a window is often discarded from a step running in one of its own controls.
        window->deleteLater();
    }
    endIfNoneShown();
}

bool WindowModel::anyShown() const {
    for (const auto& [type, window] : windows_)
        if (window && window->isVisible()) return true;
    return false;
}

void WindowModel::endIfNoneShown() {
    // A program with no window on the screen could never be reached again, hidden windows or not.
    if (!anyShown()) endProgram();
}

void WindowModel::discardAll() {
    auto all = std::move(windows_);
    windows_.clear();
    for (auto& [type, window] : all) {
        if (!window) continue;
        window->hide();
        window->deleteLater();
    }
}

void WindowModel::endProgram() {
    // No picture work outlives the windows: what runs stops at its next budget check and its threads end.
    stopPictureWork();
    discardAll();
    QCoreApplication::exit(0);
}

void CenterOnScreen(Form& window) {
    // Each size is read before its edge is set, and the result is not limited to the screen.
    window.setFrameLeft((screenWidth() - window.frameWidth()) / 2);
    window.setFrameTop((screenHeight() - window.frameHeight()) / 2);
}

} // namespace orvane::forms
