// The main window: the month sheet above a bottom panel with a caption, the
// date picker and the line of the month's principal phases.
#pragma once

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "datepicker.h"
#include "datetime.h"
#include "failure_report.h"
#include "monthphases.h"
#include "monthsheet.h"
#include "paintbox.h"
#include "phasepanel.h"

namespace quendar {

// TDateTime of 00:00 of a date, and the date of a TDateTime.
TDateTime to_datetime(QDate date);
QDate to_qdate(TDateTime t);

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QLabel* label1;
    DatePicker* mc1;
    PaintBox* Paintbox1;
    QWidget* Panel1;
    PictureImage* image1;
    PhaseLine* phases1;
    QPushButton* button1;  // "Heute"

    // Draws the month sheet of mc1's date onto Paintbox1 (its paint event
    // and mc1's change event; from the change event the composed sheet is
    // shown by the paint event that follows).  Throws what the composition
    // throws; nothing is drawn then.
    void Paintbox1Paint(QObject* Sender);
    // Sets mc1 to today.  Runs once, when the window is first shown or
    // activated.
    void FormActivate(QObject* Sender);

    // The date in mc1.
    TDateTime picked_date() const;

    // The age function the sheet uses; moon_age unless replaced (by tests).
    void set_age_function(AgeFunction age);
    // The source of the principal phases (principal_phases unless replaced
    // by tests) and the time zone of their clock times (the system's unless
    // set).  Each finds the shown month's phases anew.
    void set_phase_function(PhaseFunction phases);
    void set_time_zone(const QTimeZone& zone);

protected:
    bool event(QEvent* event) override;

private:
    // Runs an event handler; an error that leaves it is reported in a message
    // box (see FailureReport).  Errors of the sheet are reported once per
    // failing month: the repaints of the same month that follow stay silent.
    void run_handler(const std::function<void()>& handler);
    void run_sheet_handler(QObject* sender);
    // Reports a failure of the picked month's sheet or phases, unless the
    // last report was for that month.
    void report_month_failure(const QString& message);
    QString tooltip_at(QPoint point) const;
    // Tooltip and accessible name of a day of the shown month; empty for none.
    QString day_text(int day) const;
    // Finds the principal phases of the picked month and shows them in
    // phases1, when the month is not the one found last (or force is set).
    // On failure the line stays empty and the failure is reported once.
    // Returns whether the month changed.
    bool update_month_phases(bool force = false);

    AgeFunction age_;
    PhaseFunction phase_function_;
    std::optional<QTimeZone> zone_;
    bool activated_ = false;
    QString failed_sheet_;  // the month whose failure was last reported
    FailureReport* failures_ = nullptr;

    // What the sheet on screen shows, for the tooltips.
    struct ShownMonth {
        int year, month, first_cell;
        std::vector<DayPhase> days;
    };
    std::optional<ShownMonth> shown_;

    // The principal phases of the month found last; found once per month,
    // not at every repaint.  The day tooltips' facts are computed when first
    // asked for.
    struct MonthPhases {
        int year, month;
        std::vector<LocalPhase> phases;
        mutable std::vector<std::optional<DayFacts>> facts;
    };
    std::optional<MonthPhases> phases_;
};

extern TForm1* Form1;

}  // namespace quendar
