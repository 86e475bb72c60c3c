// The main window: the month sheet above a bottom panel with a caption, the
// date picker and the line of the month's principal phases.
//
// TForm1 is the face of the compatibility layer (see docs/compatibility.md):
// it keeps the components and event handlers of the window's classic
// description (Paintbox1, image1, Panel1, label1, mc1; Paintbox1Paint,
// FormActivate), private to it, and wires them to the model of the shown
// month, which computes everything they show.
#pragma once

#include <QContextMenuEvent>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimeZone>
#include <QTimer>
#include <QWidget>

#include "picker/datepicker.h"
#include "datetime.h"
#include "window/failure_report.h"
#include "model/daysky.h"
#include "model/monthmodel.h"
#include "window/compat/paintbox.h"
#include "sheet/phaseline.h"
#include "place/place.h"
#include "place/placedirectory.h"
#include "place/placesettings.h"
#include "sheet/sheetimage.h"

#include <functional>
#include <memory>

namespace quendar {

class SkyView;


// Where the window's place comes from; the defaults are the system's, tests
// give their own.
struct PlaceSetup {
    // The system's time zone (TZ, else /etc/localtime; UTC for a zone the
    // system does not know).
    std::function<SystemZone()> system_zone = [] { return quendar::system_zone(); };
    // The place of a zone: its most populous city; nullopt for none (the
    // generated table of zoneplaces.h unless given).
    std::function<std::optional<Place>(const QByteArray& zone_id)> zone_place;
    // The directory the dialog searches; made when first needed.
    std::function<std::shared_ptr<const PlaceSource>()> source;
    // The one setting, the picked place.
    PlaceSettings settings;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr, PlaceSetup places = {});

    // Opens the dialog "Ort" (Alt+O, and the sheet's context menu) and takes
    // what the user chooses there: a place, which is saved, or the time
    // zone's place, which removes the setting.
    void choose_place();
    // "Mondphasen exportieren…" (Ctrl+E, and the sheet's context menu): the
    // principal phases of the shown year, or of the years the user asks for,
    // into an iCalendar file; a save is confirmed by a short status.
    void export_shown_year();
    // "Drucken…" (Ctrl+P, and the sheet's context menu): the shown month or
    // its year on a printer or into a PDF file.
    void print_shown_month();
    // "Am Himmel…" (Enter or Space in the sheet, a double click on a day, and
    // the sheet's context menu): the picked day's sky at the place, in a
    // window beside this one, which follows the picked day while open.
    void show_day_sky();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TForm1Parts;

    // The steps of the constructor, in order.
    void make_form();
    void place_on_screen();
    void make_sheet();
    void make_panel();
    void take_place();
    void wire();

    // Paintbox1's paint event: draws the kept sheet of the shown month.  It
    // composes nothing; a sheet that does not fit the box any more (another
    // screen) is composed anew right after.
    void Paintbox1Paint(QObject* Sender);
    // Sets mc1 to today.  Runs once, when the window is first shown or
    // activated.
    void FormActivate(QObject* Sender);

    // Takes place as the user's pick (what choose_place does with it).
    void pick_place(const Place& place);
    // Goes back to the time zone's place (what choose_place does then).
    void use_zone_place();
    // Shows the Moon as if zone were the system's: from the zone's place, on
    // its clock.  A picked place gives way to it.
    void set_time_zone(const QTimeZone& zone);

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
    // The place shown, in the panel's tooltip, and the phase line's marks for
    // its hemisphere.
    void show_place();
    void show_sheet_menu(QPoint at);
    // The context menu of the sheet or of the picker, asked for by event
    // (a click, the Menu key, Shift+F10).
    void context_menu(QWidget* widget, const QContextMenuEvent& event);
    // Shows text for a few seconds over the phase line, with detail in its
    // tooltip, and tells it to screen readers.
    void show_status(const QString& text, const QString& detail);
    std::shared_ptr<const PlaceSource> source();

    // The components of the window's classic description (see
    // docs/compatibility.md).
    QLabel* label1 = nullptr;
    DatePicker* mc1 = nullptr;
    PaintBox* Paintbox1 = nullptr;
    QWidget* Panel1 = nullptr;
    PhaseLine* phases1 = nullptr;
    QPushButton* button1 = nullptr;  // "Heute"
    // The picture sheets: a plain cache, not a widget.
    PictureImage image1;

    PlaceSetup places_;
    SystemZone system_;
    std::optional<Place> zone_place_;
    std::shared_ptr<const PlaceSource> source_;
    bool southern_marks_ = false;  // the phase line's marks are turned
    MonthModel* model_ = nullptr;
    DaySkyModel* day_sky_ = nullptr;
    SkyView* sky_view_ = nullptr;  // made when first opened
    SheetImage sheet_;
    bool refresh_queued_ = false;
    bool activated_ = false;
    FailureReport* failures_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer status_timer_;
};

// What tests and benchmarks reach inside the window, and nothing of the
// program uses: its components by their classic names, its model, and the
// hooks that replace the astronomy, the zone or the place.
class TForm1Parts {
public:
    explicit TForm1Parts(TForm1& form)
        : label1(form.label1), mc1(form.mc1), Paintbox1(form.Paintbox1), Panel1(form.Panel1),
          phases1(form.phases1), button1(form.button1), image1(&form.image1), form_(form) {}

    QLabel* const label1;
    DatePicker* const mc1;
    PaintBox* const Paintbox1;
    QWidget* const Panel1;
    PhaseLine* const phases1;
    QPushButton* const button1;
    const PictureImage* const image1;

    // The model of the shown month, which follows mc1.
    MonthModel* model() const { return form_.model_; }
    // The view "Am Himmel", null until first opened.
    SkyView* sky_view() const { return form_.sky_view_; }
    // The age function the sheet uses; moon_age unless replaced.
    void set_age_function(AgeFunction age) const { form_.model_->set_age_function(std::move(age)); }
    // The source of the principal phases; principal_phases unless replaced.
    void set_phase_function(PhaseFunction phases) const { form_.model_->set_phase_function(std::move(phases)); }
    void set_time_zone(const QTimeZone& zone) const { form_.set_time_zone(zone); }
    void pick_place(const Place& place) const { form_.pick_place(place); }
    void use_zone_place() const { form_.use_zone_place(); }

private:
    TForm1& form_;
};

inline TForm1Parts parts(TForm1& form) { return TForm1Parts(form); }

}  // namespace quendar
