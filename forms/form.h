#pragma once
// A top-level window made from a table of stored settings: the form and its controls, placed in twips.
//
// At run time a form's left, top, width and height are those of its OUTER frame (border and title bar
// included), in twips, in screen coordinates; the stored settings place the client area.

#include "forms/settings.h"

#include <QColor>
#include <QIcon>
#include <QLine>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::forms {

QColor toColor(Rgb rgb);
QFont toFont(const Font& font);

// The whole screen, in twips.
Twips screenWidth();
Twips screenHeight();

class Form : public QWidget {
    Q_OBJECT
  public:
    Form(const FormSettings& settings, std::span<const Control> controls, const QIcon& icon = {});
    ~Form() override;

    // A control by its name, or null when the form has none of that name and type.
    template <class T> T* control(std::string_view name) const { return qobject_cast<T*>(findControl(name)); }
    QWidget* findControl(std::string_view name) const;

    // The outer frame, in twips, in screen coordinates.
    Twips frameLeft() const;
    Twips frameTop() const;
    Twips frameWidth() const;
    Twips frameHeight() const;
    // Move the outer frame; any value, negative ones included, is taken as it is.
    void setFrameLeft(Twips left);
    void setFrameTop(Twips top);
    // The frame's border and title bar around the client area, in the screen's device pixels; before the
    // first showing this is the window manager's answer for the frame it will give.
    QMargins frameExtents() const;

    // The events a window's steps connect to, by control name. A control without such an event ignores it.
    void onClick(std::string_view name, std::function<void()> step);
    void onDoubleClick(std::string_view name, std::function<void()> step);
    void onChange(std::string_view name, std::function<void()> step);

    // A shown window that the user minimised, or shaded where the window manager shades, comes back to the
    // screen as it was; the window model does this before it activates and raises a shown window.
    void restore();

    // A dialog frame (fixed double): assistive technology is told the window is a dialog, not a frame.
    bool isDialog() const { return dialog_; }

    // The control that has the focus when the form is shown: its first tab stop.
    QWidget* firstTabStop() const;

    // Before its first showing, puts the window back where the program placed it (see form.cpp).
    void setVisible(bool visible) override;

  signals:
    // The user closed the window through its frame (the window model discards it). The window managers that
    // draw a close button on a window without a control box (openbox) get this too: the button works.
    void closedThroughFrame();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct LineItem {
        QLine pixels;
        std::optional<QColor> color;
    };
    QWidget* makeControl(const Control& row);
    // The client area's top-left corner in the screen's device pixels: the frame is worked out in them, since
    // the window manager's edges need not be a whole number of logical pixels.
    void placeClient(QPoint device);
    QPoint clientTopLeft() const;
    qreal scale() const { return devicePixelRatioF(); }

    const bool dialog_;
    std::vector<LineItem> lines_;
    std::vector<QWidget*> tabStops_; // in tab order
    std::vector<std::pair<QWidget*, std::function<void()>>> doubleClickSteps_;
    bool focusSetOnce_ = false;
    bool shownOnce_ = false;
    std::optional<QPoint> placed_; // where the program last put the client area, in device pixels
    mutable std::optional<QMargins> requestedExtents_;
};

} // namespace orvane::forms
