// The main window: the month sheet above a bottom panel with a caption, the
// date picker and the line of the month's principal phases.
//
// TForm1 is the face of the compatibility layer (see docs/compatibility.md):
// it keeps the components and event handlers of the window's classic
// description (Form1, Paintbox1, image1, Panel1, label1, mc1;
// Paintbox1Paint, FormActivate) and wires them to the model of the shown
// month, which computes everything they show.
#pragma once

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include "datepicker.h"
#include "datetime.h"
#include "failure_report.h"
#include "monthmodel.h"
#include "paintbox.h"
#include "phaseline.h"
#include "sheetimage.h"

namespace quendar {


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

    // Paintbox1's paint event: draws the kept sheet of the shown month.  It
    // composes nothing; a sheet that does not fit the box any more (another
    // screen) is composed anew right after.
    void Paintbox1Paint(QObject* Sender);
    // Sets mc1 to today.  Runs once, when the window is first shown or
    // activated.
    void FormActivate(QObject* Sender);

    // The date in mc1.
    TDateTime picked_date() const;

    // The model of the shown month, which follows mc1.
    MonthModel* model() const { return model_; }

    // The age function the sheet uses; moon_age unless replaced (by tests).
    void set_age_function(AgeFunction age);
    // The source of the principal phases (principal_phases unless replaced
    // by tests) and the time zone of their clock times (the system's unless
    // set).
    void set_phase_function(PhaseFunction phases);
    void set_time_zone(const QTimeZone& zone);

protected:
    bool event(QEvent* event) override;

private:
    // The model computed another month: the phase line, the sheet and what
    // screen readers see follow it.
    void show_month();
    // The picked day moved within the shown month.
    void show_day();
    // The cell of a day of the shown month, in the sheet's coordinates.
    QRect day_cell(int day) const;
    // Composes the sheet for the box's size and pixel ratio unless it is
    // kept already, and has it painted.
    void refresh_sheet();
    QString tooltip_at(QPoint point) const;

    MonthModel* model_;
    SheetImage sheet_;
    bool refresh_queued_ = false;
    bool activated_ = false;
    FailureReport* failures_ = nullptr;
};

extern TForm1* Form1;

}  // namespace quendar
