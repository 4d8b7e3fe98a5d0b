#include "forms/accessibility.h"

#include "forms/controls.h"
#include "forms/drive_list.h"
#include "forms/form.h"
#include "forms/picture_display.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace orvane::forms {

namespace {

// Qt names a drop-down list on Linux by its current text, and leaves the name to a label that points at it;
// these lists have no label, so the name is the control's own and the current text is read as text.
class DropDownList : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit DropDownList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return current();
        return QAccessibleWidget::text(t);
    }

    // The current text, read only, with no caret or selection.
    QString text(int start, int end) const override { return current().mid(start, end - start); }
    int characterCount() const override { return int(current().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

  private:
    QString current() const { return static_cast<QComboBox*>(widget())->currentText(); }
};

QAccessibleInterface* accessibleOf(const QString& key, QObject* object) {
    // Asked for each class from the most derived up: answered for the most derived alone.
    if (!object || !object->isWidgetType() || key != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* form = qobject_cast<Form*>(widget))
        return new QAccessibleWidget(form, form->isDialog() ? QAccessible::Dialog : QAccessible::Window);
    if (qobject_cast<PictureDisplay*>(widget) || qobject_cast<PictureBox*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (qobject_cast<PickList*>(widget) || qobject_cast<DriveList*>(widget))
        return new DropDownList(static_cast<QComboBox*>(widget));
    return nullptr;
}

} // namespace

void installAccessibility() {
    QAccessible::installFactory(accessibleOf);
}

} // namespace orvane::forms
