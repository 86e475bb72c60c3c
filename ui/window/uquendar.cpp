#include "window/uquendar.h"

#include <QEvent>
#include <QMenu>
#include <QPalette>
#include <QShortcut>
#include <QTimer>

#include "model/civiltime.h"
#include "export/exportdialog.h"
#include "input/mousenavigation.h"
#include "place/placedialog.h"
#include "place/zoneplaces.h"
#include "window/clientsize.h"
#include "accessibility/announcement.h"
#include "accessibility/sheetaccessible.h"
#include "input/keyboardnavigation.h"

namespace quendar {

TForm1* Form1 = nullptr;

namespace {

// The first day the Gregorian calendar was in use in Britain and its colonies
// (the day after 1752-09-02); the picker offers no earlier date.
const QDate first_date(1752, 9, 14);
const QDate last_date(9999, 12, 31);

constexpr int client_width = 865, client_height = 622;
constexpr int panel_height = 41;
// The phase line, right of the picker (and of the button beside it).
constexpr int phase_line_left = 392, phase_line_right_margin = 8;

const QColor panel_color(240, 240, 240);
const QColor navy(0, 0, 128);

}  // namespace

TForm1::TForm1(QWidget* parent, PlaceSetup places) : QWidget(parent), places_(std::move(places)) {
    // Made here, not in the initializer list: as a child it sends this
    // window an event, whose handler reads members initialized by then.
    model_ = new MonthModel(this);
    install_accessibility_factory();

    // Form1: fixed client area, title bar with system menu and close button
    // only, white.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Quendar"));
    fix_client_size(this, QSize(client_width, client_height));
    move(192, 44);
    QPalette form_palette = palette();
    form_palette.setColor(QPalette::Window, Qt::white);
    setPalette(form_palette);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);

    // Paintbox1 fills the client area above Panel1.
    Paintbox1 = new PaintBox(this);
    Paintbox1->setObjectName(QStringLiteral("Paintbox1"));
    Paintbox1->setGeometry(0, 0, client_width, client_height - panel_height);
    make_sheet_accessible(Paintbox1, SheetCells{
        [this] { return model_->shown_day_count(); },
        [this](int day) { return day_cell(day); },
        [this](int day) { return model_->day_text(day); },
        [this] { return model_->date().day(); }});

    // image1 holds the picture sheets and is never shown.
    image1 = new PictureImage(this);
    image1->setObjectName(QStringLiteral("image1"));
    image1->setGeometry(12, 16, 602, 315);
    image1->hide();

    // Panel1: flat light grey strip along the bottom.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, client_height - panel_height, client_width, panel_height);
    QPalette panel_palette = Panel1->palette();
    panel_palette.setColor(QPalette::Window, panel_color);
    panel_palette.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(panel_palette);
    Panel1->setAutoFillBackground(true);
    Panel1->setFont(verdana_font(13));
    Panel1->setFocusPolicy(Qt::NoFocus);

    label1 = new QLabel(QStringLiteral("Gregorianischer Kalender"), Panel1);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setFont(verdana_font(12));
    QPalette label_palette = label1->palette();
    label_palette.setColor(QPalette::WindowText, navy);
    label1->setPalette(label_palette);
    label1->move(16, 14);
    label1->adjustSize();
    label1->setFocusPolicy(Qt::NoFocus);

    mc1 = new DatePicker(Panel1);
    mc1->setObjectName(QStringLiteral("mc1"));
    mc1->setDisplayFormat(picker_display_format(locale()));
    mc1->setDateRange(first_date, last_date);
    mc1->setDate(model_->date());
    mc1->setGeometry(184, 8, 129, 24);
    mc1->setFocusPolicy(Qt::StrongFocus);
    label1->setBuddy(mc1);
    mc1->setFocus();
    button1 = new_today_button(Panel1);

    phases1 = new PhaseLine(Panel1, QuarterMarks([this](qreal ratio) { return image1->ForRatio(ratio, false); }));
    phases1->setObjectName(QStringLiteral("phases1"));
    phases1->setGeometry(phase_line_left, 0, client_width - phase_line_left - phase_line_right_margin,
                         panel_height);

    // The place: the user's pick, else the time zone's place.  Set before
    // the views observe the model, so that nothing is computed for the
    // month the window is made with.
    if (!places_.source) {
        places_.source = [] { return std::make_shared<const GeonamesPlaceSource>(); };
    }
    // The place of the zone comes from a table made from the same
    // directory (tools/gen_zone_places): the directory itself takes tens of
    // milliseconds to load, and is loaded only for the dialog.
    if (!places_.zone_place) places_.zone_place = [](const QByteArray& zone_id) { return zone_place(zone_id); };
    system_ = places_.system_zone();
    zone_place_ = places_.zone_place(system_.zone.id());
    const std::optional<Place> picked = places_.settings.load();
    model_->set_clock(picked ? picked : zone_place_, system_.zone);
    show_place();

    failures_ = new FailureReport(this, mc1);
    Paintbox1->OnPaint = [this](QObject* sender) { Paintbox1Paint(sender); };
    Paintbox1->OnToolTip = [this](QPoint point) { return tooltip_at(point); };
    Paintbox1->setAccessibleName(model_->title());
    connect(mc1, &DatePicker::dateChanged, this, [this](QDate date) {
        // The title follows the picker at once, also while a burst of steps
        // puts off computing the month.
        Paintbox1->setAccessibleName(sheet_title(date.year(), date.month()));
        model_->set_date(date);
    });
    connect(model_, &MonthModel::month_changed, this, &TForm1::show_month);
    connect(model_, &MonthModel::failed, failures_, &FailureReport::report);
    wire_navigation(Paintbox1, mc1, button1, [this] { model_->defer_next_month(); });

    auto* place_key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_O), this);
    connect(place_key, &QShortcut::activated, this, &TForm1::choose_place);
    Paintbox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Paintbox1, &QWidget::customContextMenuRequested, this, &TForm1::show_sheet_menu);
    new SheetKeys(Paintbox1, mc1);
    connect(model_, &MonthModel::day_changed, this, &TForm1::show_day);
    chain_tab_order(mc1, Paintbox1, phases1);

    // Ctrl+E: "Mondphasen exportieren…", from the shown year, all-day
    // events on the place's clock.
    add_export_shortcut(this, [this] { export_shown_year(); });
}

void TForm1::export_shown_year() {
    export_phases(this, mc1->date().year(), model_->zone());
}

std::shared_ptr<const PlaceSource> TForm1::source() {
    if (!source_) source_ = places_.source();
    return source_;
}

void TForm1::show_sheet_menu(QPoint at) {
    QMenu menu(this);
    QAction* place = menu.addAction(QStringLiteral("&Ort wählen…"));
    place->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    connect(place, &QAction::triggered, this, &TForm1::choose_place);
    QAction* export_action = menu.addAction(QStringLiteral("Mondphasen &exportieren…"));
    export_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(export_action, &QAction::triggered, this, &TForm1::export_shown_year);
    menu.exec(Paintbox1->mapToGlobal(at));
}

void TForm1::choose_place() {
    PlaceDialog dialog(source(), zone_place_, system_.zone, this);
    dialog.exec();
    switch (dialog.outcome()) {
    case PlaceDialog::Outcome::Picked:
        if (dialog.picked()) pick_place(*dialog.picked());
        break;
    case PlaceDialog::Outcome::BackToZonePlace:
        use_zone_place();
        break;
    case PlaceDialog::Outcome::Cancelled:
        break;
    }
}

void TForm1::pick_place(const Place& place) {
    model_->set_place(place);
    show_place();
    announce_place(this, model_->place(), QString::fromUtf8(model_->zone().id()));
    // The pick holds for the session even where it cannot be kept.
    if (const std::optional<QString> problem = places_.settings.save(place)) failures_->report(*problem);
}

void TForm1::use_zone_place() {
    model_->set_place(zone_place_);
    show_place();
    announce_place(this, model_->place(), QString::fromUtf8(model_->zone().id()));
    if (const std::optional<QString> problem = places_.settings.remove()) failures_->report(*problem);
}

void TForm1::show_place() {
    QStringList lines;
    if (system_.fell_back()) lines << system_.notice();
    if (const std::optional<Place>& place = model_->place()) {
        lines << QStringLiteral("Ort: %1 · Zeitzone %2").arg(place->label.isEmpty() ? place->name : place->label,
                                                            QString::fromUtf8(place->zone.id()));
        lines << QStringLiteral("Einen anderen Ort wählen: Alt+O");
    } else {
        lines << QStringLiteral("Kein Ort: die Zeiten sind die der Zeitzone %1.")
                     .arg(QString::fromUtf8(model_->zone().id()));
        lines << QStringLiteral("Einen Ort wählen: Alt+O");
    }
    Panel1->setToolTip(lines.join(QLatin1Char('\n')));
    if (model_->southern() != southern_marks_) {
        southern_marks_ = model_->southern();
        const bool turned = southern_marks_;
        phases1->set_marks(QuarterMarks([this, turned](qreal ratio) { return image1->ForRatio(ratio, turned); }));
    }
}

TDateTime TForm1::picked_date() const {
    return to_datetime(mc1->date());
}

void TForm1::set_age_function(AgeFunction age) {
    model_->set_age_function(std::move(age));
}

void TForm1::set_phase_function(PhaseFunction phases) {
    model_->set_phase_function(std::move(phases));
}

void TForm1::set_time_zone(const QTimeZone& zone) {
    system_ = SystemZone{zone, {}};
    zone_place_ = places_.zone_place(zone.id());
    model_->set_clock(zone_place_, zone);
    show_place();
}

void TForm1::show_month() {
    phases1->set_phases(model_->title(), model_->phases());
    chain_tab_order(mc1, Paintbox1, phases1);
    Paintbox1->setAccessibleName(model_->title());
    if (Paintbox1->isVisible()) refresh_sheet();
    sheet_cells_changed(Paintbox1);
    sheet_day_picked(Paintbox1);
    // The picker describes the month it shows.  A new month is announced
    // wherever the focus is (typing or PageDown in the picker, the wheel),
    // but in the sheet, where its title and the new day are read instead.
    const QString month = month_announcement(model_->title(), model_->phases());
    mc1->setAccessibleDescription(month);
    announce_month(this, model_->title(), month, Paintbox1->hasFocus());
}

void TForm1::show_day() {
    // Only the focus ring moves: the kept sheet is blitted again.
    if (Paintbox1->hasFocus()) Paintbox1->update();
    sheet_day_picked(Paintbox1);
}

QRect TForm1::day_cell(int day) const {
    const int cell = model_->first_cell() + day - 1;
    return SheetGeometry(Paintbox1->size()).cell(cell % 7, cell / 7);
}

void TForm1::refresh_sheet() {
    refresh_queued_ = false;
    const QSize size = Paintbox1->size();
    const qreal ratio = Paintbox1->devicePixelRatioF();
    if (sheet_.holds(*model_, size, ratio)) return;
    try {
        sheet_.update(*model_, image1->ForRatio(ratio, model_->southern()), size, ratio);
    } catch (...) {
        failures_->report(message_of(std::current_exception()));
    }
    Paintbox1->update();
}

void TForm1::Paintbox1Paint(QObject*) {
    if (!refresh_queued_ && !sheet_.holds(*model_, Paintbox1->size(), Paintbox1->devicePixelRatioF())) {
        refresh_queued_ = true;
        QTimer::singleShot(0, this, &TForm1::refresh_sheet);
    }
    Paintbox1->Draw(0, 0, sheet_.image());
    // The focus ring on the picked day, over the sheet, never in it; only
    // on a sheet that shows the model's month.
    if (Paintbox1->hasFocus() && !sheet_.image().isNull() &&
        sheet_.holds(*model_, Paintbox1->size(), Paintbox1->devicePixelRatioF()))
        Paintbox1->DrawFocusRing(day_cell(model_->date().day()));
}

void TForm1::FormActivate(QObject*) {
    mc1->setDate(to_qdate(Date()));
}

bool TForm1::event(QEvent* event) {
    // Today's date is set once, when the window first comes up (shown, or
    // activated if that comes first); activating it again later must leave
    // the user's date alone.
    if (!activated_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)) {
        activated_ = true;
        FormActivate(this);
    }
    // The first frame shows the sheet: it is composed before the window is
    // painted.
    if (event->type() == QEvent::Show) refresh_sheet();
    return QWidget::event(event);
}

QString TForm1::tooltip_at(QPoint point) const {
    const int cell = SheetGeometry(Paintbox1->size()).cell_at(point);
    return cell < 0 ? QString() : model_->day_text(cell - model_->first_cell() + 1);
}

}  // namespace quendar
