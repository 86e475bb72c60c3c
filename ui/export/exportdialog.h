// "Mondphasen exportieren…": the years, the file, the writing.  Works from the
// keyboard alone: the years' dialog opens with the shown year in both boxes
// and Enter accepts it; the save dialog opens with its file-name field
// focused and the default name selected, so that a typed path and Enter save.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <functional>

#include "model/monthevents.h"

namespace quendar {

// The range of years to export.  Accepting a range that export_range_error
// refuses keeps the dialog open with the reason shown in message.
class ExportYearsDialog : public QDialog {
    Q_OBJECT
public:
    ExportYearsDialog(int shown_year, QWidget* parent = nullptr);

    int first_year() const { return from->value(); }
    int last_year() const { return to->value(); }

    QSpinBox* from;  // "von"
    QSpinBox* to;    // "bis"
    QLabel* message;  // why the range is refused; empty otherwise
    QPushButton* ok;

    void accept() override;

private:
    void show_range_error();
};

// "Mondphasen-2026.ics", or "Mondphasen-2026-2030.ics" for a range.
QString default_export_name(int first_year, int last_year);

// Asks for the years and the file and writes the principal phases of those
// years there (see phases_icalendar), with the days of untimed phases in
// zone.  Failures are shown in a warning box; nothing is written then.
void export_phases(QWidget* parent, int shown_year, const QTimeZone& zone);
// The same with another source of the phases (for tests).
void export_phases(QWidget* parent, int shown_year, const QTimeZone& zone, const PhaseFunction& phases);

// The key of "Mondphasen exportieren…".
inline const QKeySequence export_key{Qt::CTRL | Qt::Key_E};

// A shortcut for export_key in window that calls open.  It works also while a
// text field of the window has the focus: on X11 a line edit (the date
// picker's) claims Ctrl+E as "end of line" and would keep it from any
// shortcut.
QShortcut* add_export_shortcut(QWidget* window, std::function<void()> open);

}  // namespace quendar
