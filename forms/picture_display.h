#pragma once
// A picture display: shows its picture scaled to fill its whole box; the box never changes for the picture.

#include <QImage>
#include <QWidget>

#include <memory>

namespace orvane::pictures {
struct Picture;
}

namespace orvane::forms {

// The picture's image at its natural size (for an icon its full entry); null for a picture without one.
QImage naturalImage(const pictures::Picture& picture);

class PictureDisplay : public QWidget {
    Q_OBJECT
  public:
    explicit PictureDisplay(QWidget* parent = nullptr);

    void setPicture(std::shared_ptr<const pictures::Picture> picture);
    const std::shared_ptr<const pictures::Picture>& picture() const { return picture_; }

    // A thin single line around the box, inside it.
    void setBorder(bool border);
    bool border() const { return border_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rescale();
    QRect pictureArea() const;

    std::shared_ptr<const pictures::Picture> picture_;
    QImage scaled_; // made once per picture (and per box size), not on every paint
    bool border_ = false;
};

} // namespace orvane::forms
