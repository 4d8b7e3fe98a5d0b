#pragma once
// The control kinds that Qt has no exact widget for.

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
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

// A push button that Enter presses while it has the focus, as on Windows; Space presses it too, as in Qt.
class PushButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A check box that answers to a click anywhere in its box, caption and blank space included, as a Windows
// check box does; Qt's own answers only on the indicator and the caption's text.
class CheckBox : public QCheckBox {
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;

  protected:
    bool hitButton(const QPoint& pos) const override;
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
