#include "accessibility/sheetaccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QHash>

#include <algorithm>
#include <deque>
#include <utility>

#include "accessibility/announcement.h"
#include "model/germantexts.h"
#include "sheet/phaseline.h"

namespace quendar {

namespace {

std::function<void(QAccessibleEvent*)>& observer() {
    static std::function<void(QAccessibleEvent*)> observing;
    return observing;
}

}  // namespace

namespace detail {

bool accessibility_listened() { return QAccessible::isActive() || observer(); }

void tell_observer(QAccessibleEvent& event) {
    if (observer()) observer()(&event);
}

void notify_accessibility(QAccessibleEvent& event) {
    tell_observer(event);
    QAccessible::updateAccessibility(&event);
}

}  // namespace detail

namespace {

using detail::accessibility_listened;
using detail::notify_accessibility;

// Holds a sheet's SheetCells as a child object of the sheet, so that the
// factory can find it and it lives as long as the sheet.
class CellsHolder : public QObject {
    Q_OBJECT
public:
    CellsHolder(QObject* sheet, SheetCells held) : QObject(sheet), cells(std::move(held)) {}
    const SheetCells cells;
    // The picked day as the window last said (0 for none), kept here rather
    // than in the interface, which Qt may make at any time before anyone
    // listens.
    int picked = 0;
};

class SheetAccessible;
class MonthAccessible;

// One day of a month's list.  Not backed by a QObject: its month creates it
// on demand and registers it with Qt's cache of interfaces.
class DayAccessible : public QAccessibleInterface {
public:
    DayAccessible(const MonthAccessible* month, int day) : month_(month), day_(day) {}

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
    const MonthAccessible* month_;  // owns this interface
    int day_;
};

// The list of one month's days.  While the sheet shows its month it reads
// the sheet; once the sheet shows another month it is retired: out of the
// tree, with the title, the day count and the days' names it had, and
// nothing selected or focused.
class MonthAccessible : public QAccessibleInterface {
public:
    MonthAccessible(const SheetAccessible* sheet, const SheetCells& cells) : sheet_(sheet), cells_(cells) {}
    ~MonthAccessible() override {
        for (QAccessible::Id id : std::as_const(days_)) QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    int childCount() const override {
        if (retired_) return known_count_;
        const int count = cells_.count();
        known_count_ = std::max(known_count_, count);
        return count;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        return day_interface(index + 1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* day = dynamic_cast<const DayAccessible*>(child);
        return day && day->parent() == this && day->isValid() ? day->day() - 1 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override;
    QAccessibleInterface* focusChild() const override {
        const int day = focused();
        return day > 0 ? day_interface(day) : nullptr;
    }

    bool retired() const { return retired_; }
    QWidget* sheet_widget() const;
    const SheetCells& cells() const { return cells_; }

    // The picked day, 0 while the sheet shows no days (or another month).
    int picked() const {
        if (retired_) return 0;
        const int day = cells_.picked ? cells_.picked() : 0;
        return day >= 1 && day <= childCount() ? day : 0;
    }
    // The picked day while the sheet has the focus, else 0.
    int focused() const;

    // A day's name: its tooltip as read aloud; the name it last had once
    // the month is retired.
    QString day_name(int day) const {
        if (!retired_) names_[day] = spoken_text(cells_.text(day));
        return names_.value(day);
    }

    QAccessibleInterface* day_interface(int day) const {
        if (const auto found = days_.constFind(day); found != days_.cend())
            return QAccessible::accessibleInterface(found.value());
        auto* interface = new DayAccessible(this, day);
        days_.insert(day, QAccessible::registerAccessibleInterface(interface));
        known_count_ = std::max(known_count_, day);
        return interface;
    }

    // The same month computed anew: its days' names have changed.
    void days_renamed() const {
        for (auto it = days_.cbegin(); it != days_.cend(); ++it) {
            if (it.key() > childCount()) continue;
            QAccessibleEvent renamed(QAccessible::accessibleInterface(it.value()), QAccessible::NameChanged);
            notify_accessibility(renamed);
        }
    }

    // Out of the tree, once the sheet shows another month (which it already
    // does: what the list tells from now on is what it knew).
    void retire() { retired_ = true; }

    QString title;  // the sheet's name when this month was last shown

private:
    const SheetAccessible* sheet_;  // owns this interface
    const SheetCells& cells_;       // the holder's, a child of the sheet: outlives this
    mutable QHash<int, QAccessible::Id> days_;
    mutable QHash<int, QString> names_;  // the names given out, kept for a retired month
    bool retired_ = false;
    // The days the list has shown, as far as anyone asked: a retired
    // month's count.
    mutable int known_count_ = 0;
};

// The sheet's widget: an unnamed container of the shown month's list.
class SheetAccessible : public QAccessibleWidget {
public:
    SheetAccessible(QWidget* sheet, const SheetCells& cells) : QAccessibleWidget(sheet, QAccessible::Client), cells_(cells) {}

    ~SheetAccessible() override {
        if (shown_) QAccessible::deleteAccessibleInterface(shown_);
        for (QAccessible::Id id : retired_) QAccessible::deleteAccessibleInterface(id);
    }

    // The title is the month list's name; the container itself is unnamed,
    // so that readers pass over it.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Description) return {};
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return cells_.count() > 0 ? 1 : 0; }
    QAccessibleInterface* child(int index) const override { return index == 0 && childCount() ? month() : nullptr; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && childCount() && child == QAccessible::accessibleInterface(shown_) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return childCount() && rect().contains(x, y) ? month() : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return childCount() && widget()->hasFocus() ? month()->focusChild() : nullptr;
    }

    QWidget* sheet() const { return widget(); }
    const SheetCells& cells() const { return cells_; }

    // The list of the shown month, made when first asked for.
    MonthAccessible* month() const {
        if (auto* shown = static_cast<MonthAccessible*>(QAccessible::accessibleInterface(shown_))) return shown;
        auto* month = new MonthAccessible(this, cells_);
        month->title = widget()->accessibleName();
        shown_ = QAccessible::registerAccessibleInterface(month);
        return month;
    }

    // The picked day moved from day `before` of the same list: the
    // selection follows it, and so does the focus while the sheet has it.
    void day_picked(int before, bool same_list) {
        MonthAccessible* list = month();
        const int day = list->picked();
        if (day != before || !same_list) {
            QAccessible::State selection;
            selection.selected = true;
            for (const int changed : {same_list ? before : 0, day}) {
                if (changed < 1 || changed > list->childCount()) continue;  // none, or gone with its month
                QAccessibleStateChangeEvent event(list->day_interface(changed), selection);
                notify_accessibility(event);
            }
        }
        if (widget()->hasFocus()) day_focused();
    }

    void day_focused() {
        const int day = month()->focused();
        if (day < 1) return;
        QAccessibleEvent focus(month()->day_interface(day), QAccessible::Focus);
        notify_accessibility(focus);
    }

    // The sheet was computed anew: another month gets a list of its own, the
    // same month's days are renamed.  Whether it is another list.
    bool cells_changed() {
        MonthAccessible* list = month();
        const QString title = widget()->accessibleName();
        if (title == list->title) {
            list->days_renamed();
            return false;
        }
        // The last months' lists stay, out of the tree, for a reader that
        // still holds one of their days as its focus: keys come faster than
        // a reader follows them.
        if (retired_.size() == kept_months) {
            QAccessible::deleteAccessibleInterface(retired_.front());
            retired_.pop_front();
        }
        list->retire();
        retired_.push_back(std::exchange(shown_, 0));
        QAccessibleEvent gone(list, QAccessible::ObjectDestroyed);
        notify_accessibility(gone);
        if (childCount()) {
            QAccessibleEvent created(month(), QAccessible::ObjectCreated);
            notify_accessibility(created);
        }
        return true;
    }

private:
    static constexpr std::size_t kept_months = 8;

    const SheetCells& cells_;  // the holder's, a child of the sheet: outlives this
    mutable QAccessible::Id shown_ = 0;
    std::deque<QAccessible::Id> retired_;  // the months shown before, the latest last
};

bool MonthAccessible::isValid() const { return sheet_->isValid(); }
QWindow* MonthAccessible::window() const { return sheet_->window(); }
QWidget* MonthAccessible::sheet_widget() const { return sheet_->sheet(); }

QAccessibleInterface* MonthAccessible::parent() const {
    // Qt's interface hands out its relatives as mutable from const members.
    return const_cast<SheetAccessible*>(sheet_);
}

QAccessibleInterface* MonthAccessible::childAt(int x, int y) const {
    if (retired_) return nullptr;
    const QPoint point = sheet_widget()->mapFromGlobal(QPoint(x, y));
    for (int day = 1, n = childCount(); day <= n; ++day)
        if (cells_.rect(day).contains(point)) return day_interface(day);
    return nullptr;
}

QString MonthAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name) return {};
    return retired_ ? title : sheet_widget()->accessibleName();
}

QRect MonthAccessible::rect() const { return retired_ ? QRect() : sheet_->rect(); }

QAccessible::State MonthAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = retired_ || !sheet_widget()->isVisible();
    return state;
}

int MonthAccessible::focused() const { return sheet_widget()->hasFocus() ? picked() : 0; }

bool DayAccessible::isValid() const { return month_->isValid() && day_ <= month_->childCount(); }

QWindow* DayAccessible::window() const { return month_->window(); }

QAccessibleInterface* DayAccessible::parent() const { return const_cast<MonthAccessible*>(month_); }

QString DayAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !isValid()) return {};
    return month_->day_name(day_);
}

QRect DayAccessible::rect() const {
    if (!isValid() || month_->retired()) return {};
    const QRect cell = month_->cells().rect(day_);
    return QRect(month_->sheet_widget()->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::State DayAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = !isValid() || month_->retired() || !month_->sheet_widget()->isVisible();
    // Every day can be picked, by a click or the keys; the picked one is
    // selected, and focused while the sheet has the focus.
    state.selectable = state.focusable = true;
    state.selected = isValid() && month_->picked() == day_;
    state.focused = state.selected && month_->focused() == day_;
    return state;
}

// A phase line's entry: named with its full text, which is also its
// tooltip; a description that repeats the name would be read twice.
class PhaseEntryAccessible : public QAccessibleWidget {
public:
    explicit PhaseEntryAccessible(QWidget* entry) : QAccessibleWidget(entry, QAccessible::ListItem) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) {
            const QString description = QAccessibleWidget::text(t);
            return description == QAccessibleWidget::text(QAccessible::Name) ? QString() : description;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (const auto* holder = widget->findChild<CellsHolder*>(QString(), Qt::FindDirectChildrenOnly))
        return new SheetAccessible(widget, holder->cells);
    if (QAccessibleInterface* announcement = announcement_accessible(widget)) return announcement;
    if (qobject_cast<PhaseLine*>(widget)) return new QAccessibleWidget(widget, QAccessible::List);
    if (qobject_cast<PhaseEntry*>(widget)) return new PhaseEntryAccessible(widget);
    return nullptr;
}

SheetAccessible* listened_sheet(QWidget* sheet) {
    if (!accessibility_listened()) return nullptr;
    return dynamic_cast<SheetAccessible*>(QAccessible::queryAccessibleInterface(sheet));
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

void sheet_cells_changed(QWidget* sheet) {
    auto* holder = sheet->findChild<CellsHolder*>(QString(), Qt::FindDirectChildrenOnly);
    if (SheetAccessible* interface = listened_sheet(sheet)) {
        // A new list has no day selected yet: sheet_day_picked selects and
        // focuses its picked day.
        if (interface->cells_changed() && holder) holder->picked = 0;
    }
}

void sheet_day_picked(QWidget* sheet) {
    auto* holder = sheet->findChild<CellsHolder*>(QString(), Qt::FindDirectChildrenOnly);
    if (!holder) return;
    const int before = std::exchange(holder->picked, holder->cells.picked ? holder->cells.picked() : 0);
    if (SheetAccessible* interface = listened_sheet(sheet)) interface->day_picked(before, before != 0);
}

void sheet_day_focused(QWidget* sheet) {
    if (SheetAccessible* interface = listened_sheet(sheet)) interface->day_focused();
}

}  // namespace quendar

#include "sheetaccessible.moc"
