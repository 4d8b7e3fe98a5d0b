#pragma once
// A picture display: shows its picture scaled to fill its whole box (the aspect is not kept); the box never
// changes for the picture. The scaled picture is made once per picture and box size, never per paint.

#include <QImage>
#include <QSize>
#include <QWidget>

#include <memory>

namespace orvane::pictures {
struct Picture;
}

namespace orvane::forms {

// The picture's image at its natural size as Qt draws it fastest: an opaque bitmap as RGB32, one with
// transparency premultiplied, sharing the picture's pixels where it can; a metafile rendered at its natural
// size; a bitmap kept as its DIB alone decoded from it. For an icon, the entry given by entrySize (its
// nearest entry), or its full entry when that is empty.
QImage naturalImage(const pictures::Picture& picture, QSize entrySize = {});

class PictureDisplay : public QWidget {
    Q_OBJECT
  public:
    explicit PictureDisplay(QWidget* parent = nullptr);

    // Shows the picture; of an icon, the entry nearest iconEntry (the icon-size preview asks for 32 x 32), or
    // with none given its largest. Of a bitmap the display keeps its DIB, not its decoded pixels:
    // naturalImage() decodes them again from it.
    void setPicture(std::shared_ptr<const pictures::Picture> picture, QSize iconEntry = {});
    const std::shared_ptr<const pictures::Picture>& picture() const { return picture_; }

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
    QSize scaledArea_; // the box size scaled_ was made for
    bool border_ = false;
};

} // namespace orvane::forms
