#pragma once
// A picture display: shows its picture scaled to fill its whole box (the aspect is not kept); the box never
// changes for the picture. The scaled picture is made once per picture and box size, never per paint, and
// may be made off the window's thread.

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace orvane::pictures {
struct Image;
struct Picture;
namespace wmf {
class Metafile;
}
} // namespace orvane::pictures

namespace orvane::forms {

// The picture facility's pixels as Qt shows them, wrapped, never copied: a whole second copy of a huge
// picture is what the program cannot afford. Opaque pixels are read as RGB32, which Qt draws fastest.
QImage displayImage(const pictures::Image& image);

// The metafile drawn by the picture facility's canvas at the given size in device pixels (at its natural size
// when pixels is empty), as a QImage of straight ARGB32 around the canvas's own pixels. Null when it cannot
// be drawn at that size. Safe on any thread.
QImage drawnMetafile(const pictures::wmf::Metafile& metafile, QSize pixels = {});

// The picture's pixels at its natural size, the picture's own where it has them: a metafile drawn at its
// natural size times ratio (device pixels); a bitmap kept as its DIB alone decoded from it. For an icon, the
// entry given by entrySize (its nearest entry), or its full entry when that is empty. No pixels when it
// cannot be decoded or drawn. Safe on any thread.
pictures::Image naturalPixels(const pictures::Picture& picture, QSize entrySize = {}, qreal ratio = 1);
// The same as displayImage() shows them; a metafile's image carries the ratio as its device pixel ratio.
QImage naturalImage(const pictures::Picture& picture, QSize entrySize = {}, qreal ratio = 1);

class PictureDisplay : public QWidget {
    Q_OBJECT
  public:
    explicit PictureDisplay(QWidget* parent = nullptr);

    // What a display shows of a picture: the picture as the display keeps it (of a bitmap its DIB, not its
    // decoded pixels: naturalImage() decodes them again from it) and its pixels scaled to the box.
    struct Shown {
        std::shared_ptr<const pictures::Picture> picture;
        QImage scaled;
    };
    // Makes what the display shows of the picture in a box of the given device pixels (see pixels()); of an
    // icon, the entry nearest iconEntry, or with none given its largest. Touches no widget: safe on any
    // thread, so the window need not wait for it.
    static Shown draw(std::shared_ptr<const pictures::Picture> picture, QSize pixels, QSize iconEntry = {});
    // The box inside the border in device pixels, as draw() wants it.
    QSize pixels() const;

    // Shows what draw() made (drawn again here should the box have changed since).
    void setPicture(Shown shown, QSize iconEntry = {});
    // Shows the picture, drawing it here and now.
    void setPicture(std::shared_ptr<const pictures::Picture> picture, QSize iconEntry = {});
    const std::shared_ptr<const pictures::Picture>& picture() const { return picture_; }

    // A picture is on its way to the display (made off the window's thread); a newer one takes the place of
    // an older one. loadEnded: the one on its way has come (setPicture) or its load failed.
    void expectPicture() { expected_ = true; }
    void loadEnded();
    // Runs step at once when no picture is on its way, otherwise once its load has ended; the window goes on
    // answering meanwhile.
    void whenLoaded(std::function<void()> step);

    // A thin single line around the box, inside it.
    void setBorder(bool border);
    bool border() const { return border_; }

    // What is painted inside the border, at the box's size in device pixels.
    const QImage& scaledImage() const { return scaled_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rescale();
    QRect pictureArea() const;

    std::shared_ptr<const pictures::Picture> picture_;
    QSize entrySize_;
    QImage scaled_;
    QSize scaledPixels_; // the device size scaled_ was made for
    bool border_ = false;
    bool expected_ = false;
    std::vector<std::function<void()>> waiting_;
};

} // namespace orvane::forms
