#include "forms/application.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

namespace orvane::forms {

namespace {

// Fusion with the drop-down lists' margins of Windows: a narrower arrow and a text field that starts near
// the frame. The stored lists are 121 px wide, and Fusion's own margins would clip "Windows Images" in the
// bold 11 px substitute font.
class FormsStyle : public QProxyStyle {
  public:
    FormsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        if (control == CC_ComboBox) {
            const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            if (combo && !combo->editable) {
                const QRect r = option->rect;
                const int arrow = 13;
                if (sub == SC_ComboBoxArrow)
                    return visualRect(option->direction, r,
                                      QRect(r.right() - arrow, r.top(), arrow, r.height()));
                if (sub == SC_ComboBoxEditField)
                    return visualRect(
                        option->direction, r,
                        QRect(r.left() + 1, r.top() + 1, r.width() - arrow - 2, r.height() - 2));
            }
        }
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
};

} // namespace

void setUpApplication(QApplication& app) {
    // Fusion draws the same everywhere, and with the lists' margins above it leaves room for an 11 px bold
    // text in the 17 to 21 px high controls of the stored layouts; the desktop's own style may not.
    app.setStyle(new FormsStyle);
    // Windows end through the window model, not when the last one closes.
    app.setQuitOnLastWindowClosed(false);
}

} // namespace orvane::forms
