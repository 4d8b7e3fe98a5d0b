#pragma once
// The control kinds that Qt has no exact widget for.

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvane::pictures {
struct Picture;
}

namespace orvane::forms {

// A drop-down list whose entries can only be picked. Unlike a bare QComboBox, adding the first entry
// chooses nothing: the text stays empty until the user (or a step) chooses.
class PickList : public QComboBox {
    Q_OBJECT
  public:
    explicit PickList(QWidget* parent = nullptr);
    // Adds the entry at the end, at the position equal to the number of entries before it.
    void addEntry(const QString& text);
};

// A text label: transparent, clipped to its box. A multi-line label breaks its text into lines as Windows
// does: at blanks, and every blank takes its width, so a long run of blanks fills lines and pushes the next
// word along, where Qt's own wrapping would hang every trailing blank past the edge.
class Label : public QLabel {
    Q_OBJECT
  public:
    explicit Label(const QString& text, QWidget* parent = nullptr);
    // The lines of a multi-line text in the given width.
    static QStringList wrap(const QString& text, const QFontMetrics& metrics, int width);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A box that takes the size of its picture, drawn at its top-left corner on the box's background colour.
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPicture(std::shared_ptr<const pictures::Picture> picture);
    const std::shared_ptr<const pictures::Picture>& picture() const { return picture_; }
    // The image drawn; for a picture the full image (a metafile draws at its natural size).
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

  signals:
    void clicked();
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    std::shared_ptr<const pictures::Picture> picture_;
    QImage image_;
};

// Runs a step when a signal found by name at run time fires.
class StepRelay : public QObject {
    Q_OBJECT
  public:
    StepRelay(std::function<void()> step, QObject* parent) : QObject(parent), step_(std::move(step)) {}
  public slots:
    void fire() { step_(); }

  private:
    std::function<void()> step_;
};

} // namespace orvane::forms
