#include "accessibility/skyplotaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <map>
#include <utility>

#include "accessibility/sheetaccessible.h"
#include "model/daysky.h"
#include "sky/skyplot.h"

namespace quendar {

namespace {

constexpr int column_count = 4;

class SkyTableAccessible;

// One cell of the table, or (row -1) a column's heading.
class SkyCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    SkyCellAccessible(SkyTableAccessible* table, int row, int column) : table_(table), row_(row), column_(column) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    SkyTableAccessible* table_;
    int row_, column_;
};

class SkyTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit SkyTableAccessible(SkyPlot* plot) : QAccessibleWidget(plot, QAccessible::Table) {}
    ~SkyTableAccessible() override { forget_cells(); }

    SkyPlot* plot() const { return static_cast<SkyPlot*>(widget()); }
    const DaySky* sky() const { return plot()->sky(); }

    // The cell (row -1: the heading), made once and kept until the rows change.
    QAccessibleInterface* cell(int row, int column) const {
        if (column < 0 || column >= column_count || row < -1 || row >= rowCount()) return nullptr;
        const auto key = std::make_pair(row, column);
        auto found = cells_.find(key);
        if (found == cells_.end()) {
            auto* made = new SkyCellAccessible(const_cast<SkyTableAccessible*>(this), row, column);
            QAccessible::registerAccessibleInterface(made);
            found = cells_.emplace(key, QAccessible::uniqueId(made)).first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    void forget_cells() {
        for (const auto& [key, id] : cells_) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    QString cell_text(int row, int column) const {
        if (row < 0) return hourly_headings().value(column);
        const DaySky* shown = sky();
        return shown ? hourly_row(*shown, row).value(column) : QString();
    }
    QRect cell_rect(int row, int column) const {
        const DaySky* shown = sky();
        if (!shown || row < 0) return rect();
        // The hour's strip of the plot, one of four parts in height.
        const QRectF area = plot()->plot_rect();
        const qreal x = plot()->x_of(row * 60);
        const QRect local(QPointF(x - 2, area.top() + area.height() * column / column_count).toPoint(),
                          QSize(4, static_cast<int>(area.height() / column_count)));
        return QRect(plot()->mapToGlobal(local.topLeft()), local.size());
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return plot()->accessibleName();
        if (t == QAccessible::Description)
            return QStringLiteral("Tabelle, eine Zeile je Stunde: Uhrzeit, Höhe und Richtung des Mondes, Höhe der Sonne.");
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return rowCount() * column_count; }
    QAccessibleInterface* child(int index) const override {
        return index < 0 || index >= childCount() ? nullptr : cell(index / column_count, index % column_count);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->parent() != this) return -1;
        const QAccessibleTableCellInterface* c =
            const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        return c && c->rowIndex() >= 0 ? c->rowIndex() * column_count + c->columnIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = plot()->mapFromGlobal(QPoint(x, y));
        if (!plot()->rect().contains(local) || !sky()) return nullptr;
        const int row = (plot()->index_at(local.x()) + 30) / 60;
        return cell(std::min(row, rowCount() - 1), 1);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return row < 0 ? nullptr : cell(row, column); }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return hourly_headings().value(column); }
    QString rowDescription(int row) const override { return cell_text(row, 0); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return column_count; }
    int rowCount() const override { return sky() ? hourly_row_count(*sky()) : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { forget_cells(); }

private:
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

bool SkyCellAccessible::isValid() const { return table_ && table_->isValid(); }
QAccessibleInterface* SkyCellAccessible::parent() const { return table_; }
QString SkyCellAccessible::text(QAccessible::Text t) const {
    return t == QAccessible::Name ? table_->cell_text(row_, column_) : QString();
}
QRect SkyCellAccessible::rect() const { return table_->cell_rect(row_, column_); }
QList<QAccessibleInterface*> SkyCellAccessible::columnHeaderCells() const {
    return {table_->cell(-1, column_)};
}
QAccessibleInterface* SkyCellAccessible::table() const { return table_; }

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (auto* plot = qobject_cast<SkyPlot*>(object)) return new SkyTableAccessible(plot);
    return nullptr;
}

}  // namespace

void install_sky_plot_accessibility() {
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

void sky_plot_changed(SkyPlot* plot) {
    if (!detail::accessibility_listened()) return;
    QAccessibleTableModelChangeEvent event(plot, QAccessibleTableModelChangeEvent::ModelReset);
    detail::notify_accessibility(event);
}

}  // namespace quendar
