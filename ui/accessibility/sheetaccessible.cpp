#include "accessibility/sheetaccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <utility>

#include "sheet/phaseline.h"

namespace quendar {

namespace {

std::function<void(QAccessibleEvent*)>& observer() {
    static std::function<void(QAccessibleEvent*)> observing;
    return observing;
}

bool listened() { return QAccessible::isActive() || observer(); }

// Sends an event to assistive technologies (and the tests' observer).
void notify(QAccessibleEvent& event) {
    if (observer()) observer()(&event);
    QAccessible::updateAccessibility(&event);
}

// What announce() shows to assistive technologies: a notification without
// a size, never seen on the screen, named with the text and shown anew for
// each announcement; a child of the window.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* window) : QWidget(window) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        hide();
    }

    void send_later(const QString& text) {
        text_ = text;
        if (queued_) return;
        queued_ = true;
        QTimer::singleShot(0, this, [this] {
            queued_ = false;
            setAccessibleName(text_);
            // Qt tells assistive technologies that it shows (ObjectShow,
            // AT-SPI's "showing"), which Orca reads for a notification.
            hide();
            show();
            if (observer()) {
                QAccessibleEvent shown(this, QAccessible::ObjectShow);
                observer()(&shown);
            }
        });
    }

private:
    QString text_;
    bool queued_ = false;
};

// Holds a sheet's SheetCells as a child object of the sheet, so that the
// factory can find it and it lives as long as the sheet.
class CellsHolder : public QObject {
    Q_OBJECT
public:
    CellsHolder(QObject* sheet, SheetCells cells) : QObject(sheet), cells(std::move(cells)) {}
    const SheetCells cells;
    // The picked day as the window last said (0 for none), kept here rather
    // than in the interface, which Qt may make at any time before anyone
    // listens.
    int picked = 0;
};

class SheetAccessible;

// One day of the sheet.  Not backed by a QObject: its sheet creates it on
// demand and registers it with Qt's cache of interfaces.
class DayAccessible : public QAccessibleInterface {
public:
    DayAccessible(const SheetAccessible* sheet, int day) : sheet_(sheet), day_(day) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    int day() const { return day_; }

private:
    const SheetAccessible* sheet_;  // owns this interface
    int day_;
};

class SheetAccessible : public QAccessibleWidget {
public:
    SheetAccessible(QWidget* sheet, const SheetCells& cells)
        : QAccessibleWidget(sheet, QAccessible::List), cells_(cells), announced_(cells.count()) {}

    ~SheetAccessible() override {
        for (QAccessible::Id id : std::as_const(days_)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return cells_.count(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        return day_interface(index + 1);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* day = dynamic_cast<const DayAccessible*>(child);
        return day && day->parent() == this && day->isValid() ? day->day() - 1 : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = widget()->mapFromGlobal(QPoint(x, y));
        for (int day = 1, n = childCount(); day <= n; ++day)
            if (cells_.rect(day).contains(point)) return day_interface(day);
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const int day = picked();
        return day > 0 && widget()->hasFocus() ? day_interface(day) : nullptr;
    }

    const SheetCells& cells() const { return cells_; }
    QWidget* sheet() const { return widget(); }

    // The picked day, 0 while the sheet shows no days.
    int picked() const {
        const int day = cells_.picked ? cells_.picked() : 0;
        return day >= 1 && day <= childCount() ? day : 0;
    }

    // The picked day moved from day `before`: the selection follows it, and
    // so does the focus while the sheet has it.
    void day_picked(int before) {
        const int day = picked();
        if (day != before) {
            QAccessible::State selection;
            selection.selected = true;
            for (const int changed : {before, day}) {
                if (changed < 1 || changed > childCount()) continue;  // none, or gone with its month
                QAccessibleStateChangeEvent event(day_interface(changed), selection);
                notify(event);
            }
        }
        if (widget()->hasFocus()) day_focused();
    }

    void day_focused() {
        const int day = picked();
        if (day < 1) return;
        QAccessibleEvent focus(day_interface(day), QAccessible::Focus);
        notify(focus);
    }

    // The month changed: name changes for the days that stay, destruction
    // and creation events for those that went and came.
    void cells_changed() {
        const int count = childCount();
        for (auto it = days_.begin(); it != days_.end();) {
            QAccessibleInterface* day = QAccessible::accessibleInterface(it.value());
            if (it.key() <= count) {
                QAccessibleEvent changed(day, QAccessible::NameChanged);
                notify(changed);
                ++it;
            } else {
                QAccessibleEvent gone(day, QAccessible::ObjectDestroyed);
                notify(gone);
                QAccessible::deleteAccessibleInterface(it.value());
                it = days_.erase(it);
            }
        }
        for (int day = announced_ + 1; day <= count; ++day) {
            QAccessibleEvent created(day_interface(day), QAccessible::ObjectCreated);
            notify(created);
        }
        announced_ = count;
        // In the focused sheet the picked day is focused anew right after
        // this.  It may be the same object as before (the 15th of the next
        // month), and a reader does not read an object that already has the
        // focus again (nor name changes of list items, Orca 43): the sheet
        // takes the focus in between, and its name is the new month's.
        if (widget()->hasFocus()) {
            QAccessibleEvent focus(widget(), QAccessible::Focus);
            notify(focus);
        }
    }

private:
    QAccessibleInterface* day_interface(int day) const {
        if (const auto found = days_.constFind(day); found != days_.cend())
            return QAccessible::accessibleInterface(found.value());
        auto* interface = new DayAccessible(this, day);
        days_.insert(day, QAccessible::registerAccessibleInterface(interface));
        return interface;
    }

    const SheetCells& cells_;  // the holder's, a child of the sheet: outlives this
    mutable QHash<int, QAccessible::Id> days_;
    int announced_;  // the day count that assistive technologies were last told of
};

bool DayAccessible::isValid() const {
    return sheet_->isValid() && day_ <= sheet_->childCount();
}

QWindow* DayAccessible::window() const { return sheet_->window(); }

QAccessibleInterface* DayAccessible::parent() const {
    // Qt's interface hands out its relatives as mutable from const members.
    return const_cast<SheetAccessible*>(sheet_);
}

QString DayAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !isValid()) return {};
    return sheet_->cells().text(day_);
}

QRect DayAccessible::rect() const {
    if (!isValid()) return {};
    const QRect cell = sheet_->cells().rect(day_);
    return QRect(sheet_->sheet()->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::State DayAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = !isValid() || !sheet_->sheet()->isVisible();
    // Every day can be picked, by a click or the keys; the picked one is
    // selected, and focused while the sheet has the focus.
    state.selectable = state.focusable = true;
    state.selected = isValid() && sheet_->picked() == day_;
    state.focused = state.selected && sheet_->sheet()->hasFocus();
    return state;
}

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (const auto* holder = widget->findChild<CellsHolder*>(QString(), Qt::FindDirectChildrenOnly))
        return new SheetAccessible(widget, holder->cells);
    if (qobject_cast<Announcer*>(widget)) return new QAccessibleWidget(widget, QAccessible::Notification);
    if (qobject_cast<PhaseLine*>(widget)) return new QAccessibleWidget(widget, QAccessible::List);
    if (qobject_cast<PhaseEntry*>(widget)) return new QAccessibleWidget(widget, QAccessible::ListItem);
    return nullptr;
}

}  // namespace

void observe_accessibility_events(std::function<void(QAccessibleEvent*)> observing) {
    observer() = std::move(observing);
}

void install_accessibility_factory() {
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

void make_sheet_accessible(QWidget* sheet, SheetCells cells) {
    install_accessibility_factory();
    new CellsHolder(sheet, std::move(cells));
}

namespace {

SheetAccessible* listened_sheet(QWidget* sheet) {
    if (!listened()) return nullptr;
    return dynamic_cast<SheetAccessible*>(QAccessible::queryAccessibleInterface(sheet));
}

}  // namespace

void sheet_cells_changed(QWidget* sheet) {
    if (SheetAccessible* interface = listened_sheet(sheet)) interface->cells_changed();
}

void sheet_day_picked(QWidget* sheet) {
    auto* holder = sheet->findChild<CellsHolder*>(QString(), Qt::FindDirectChildrenOnly);
    if (!holder) return;
    const int before = std::exchange(holder->picked, holder->cells.picked ? holder->cells.picked() : 0);
    if (SheetAccessible* interface = listened_sheet(sheet)) interface->day_picked(before);
}

void sheet_day_focused(QWidget* sheet) {
    if (SheetAccessible* interface = listened_sheet(sheet)) interface->day_focused();
}

void announce(QWidget* window, const QString& text) {
    auto* announcer = window->findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcer) announcer = new Announcer(window);
    announcer->send_later(text);
}

}  // namespace quendar

#include "sheetaccessible.moc"
