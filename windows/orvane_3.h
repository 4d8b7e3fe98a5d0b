#pragma once
// The full-size view window: no controls; its title and background picture are set before it is shown.

#include "forms/form.h"

#include <QImage>

namespace orvane::pictures {
struct Picture;
}

namespace orvane::windows {

class orvane_3 : public forms::Form {
    Q_OBJECT
  public:
    orvane_3();

    // The background picture: drawn at its own size from the top-left of the client area, not scaled, cut
    // off by the window's edges; the grey background shows where it does not reach. The window keeps the
    // pixels it draws, not the rest of the picture. A bitmap is drawn at its own size in logical pixels, a
    // metafile at the screen's device pixels, so that it stays sharp at any scale. It comes in two halves:
    // the pixels made anywhere (off the window's thread too) for a screen of the given device pixel ratio,
    // then shown.
    static QImage drawBackground(const pictures::Picture& picture, qreal ratio);
    void setBackground(QImage image);
    const QImage& backgroundImage() const { return background_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage background_;
};

} // namespace orvane::windows
