#include "picker/pickeraccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include "picker/datepicker.h"

namespace quendar {

namespace {

class PickerAccessible : public QAccessibleWidget {
public:
    explicit PickerAccessible(DatePicker* picker) : QAccessibleWidget(picker, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const DatePicker* picker = this->picker();
        if (t == QAccessible::Value) return picker->lineEdit()->text();
        if (t == QAccessible::Description && !picker->toolTip().isEmpty()) return picker->toolTip();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return QAccessibleWidget::childCount() + (picker()->open_calendar() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override {
        if (QWidget* popup = picker()->open_calendar(); popup && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(popup);
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (QWidget* popup = picker()->open_calendar(); popup && child && child->object() == popup)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    const DatePicker* picker() const { return static_cast<const DatePicker*>(widget()); }
};

// The popup as screen readers see it: a window whose parent is the picker,
// so that the calendar that has the focus lies in the application's tree.
class PopupAccessible : public QAccessibleWidget {
public:
    explicit PopupAccessible(QWidget* popup) : QAccessibleWidget(popup, QAccessible::Window) {}
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
};

QAccessibleInterface* picker_accessible(const QString&, QObject* object) {
    if (auto* picker = qobject_cast<DatePicker*>(object)) return new PickerAccessible(picker);
    if (auto* widget = qobject_cast<QWidget*>(object);
        widget && widget->objectName() == QStringLiteral("picker_calendar") && qobject_cast<DatePicker*>(widget->parent()))
        return new PopupAccessible(widget);
    return nullptr;
}

}  // namespace

void install_picker_accessibility() {
    static const bool installed = (QAccessible::installFactory(picker_accessible), true);
    Q_UNUSED(installed);
}

}  // namespace quendar
