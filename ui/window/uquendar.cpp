#include "window/uquendar.h"

#include <algorithm>

#include <QDir>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include "model/civiltime.h"
#include "export/exportdialog.h"
#include "print/printdialog.h"
#include "input/mousenavigation.h"
#include "place/placedialog.h"
#include "place/zoneplaces.h"
#include "sheet/tooltips.h"
#include "sky/skyview.h"
#include "window/clientsize.h"
#include "accessibility/announcement.h"
#include "accessibility/sheetaccessible.h"
#include "input/keyboardnavigation.h"

namespace quendar {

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
// How long a status shows over the phase line.
constexpr int status_duration_ms = 8000;
const QColor navy(0, 0, 128);

}  // namespace

TForm1::TForm1(QWidget* parent, PlaceSetup places) : QWidget(parent), places_(std::move(places)) {
    // Made here, not in the initializer list: as a child it sends this
    // window an event, whose handler reads members initialized by then.
    model_ = new MonthModel(this);
    day_sky_ = new DaySkyModel(model_, this);
    install_accessibility_factory();
    failures_ = new FailureReport(this);
    make_form();
    make_sheet();
    make_panel();
    take_place();
    wire();
}

void TForm1::make_form() {
    // Form1: fixed client area, title bar with system menu and close button
    // only, white.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Quendar"));
    fix_client_size(this, QSize(client_width, client_height));
    place_on_screen();
    QPalette form_palette = palette();
    form_palette.setColor(QPalette::Window, Qt::white);
    setPalette(form_palette);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void TForm1::place_on_screen() {
    // At (192, 44) where the screen has room; on a screen too small for the
    // window (a large scale factor: 1280 x 1024 at 2 is 640 x 512) the
    // bottom panel with the picker and the phase line stays on the screen,
    // and the top of the sheet goes off it instead.
    QPoint at(192, 44);
    if (const QScreen* shown_on = screen()) {
        const QRect room = shown_on->availableGeometry();
        constexpr int frame_bottom = 8;  // the window manager's frame below the client area, about
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - client_width)));
        at.setY(std::min(at.y(), room.bottom() + 1 - frame_bottom - client_height));
    }
    move(at);
}

void TForm1::make_sheet() {
    // Paintbox1 fills the client area above Panel1.
    Paintbox1 = new PaintBox(this);
    Paintbox1->setObjectName(QStringLiteral("Paintbox1"));
    Paintbox1->setGeometry(0, 0, client_width, client_height - panel_height);
    // Asked by the accessibility bridge: each answers, failing or not.
    make_sheet_accessible(Paintbox1, SheetCells{
        [this] {
            int count = 0;
            shielded(failures_, [&] { count = model_->shown_day_count(); });
            return count;
        },
        [this](int day) {
            QRect cell;
            shielded(failures_, [&] { cell = day_cell(day); });
            return cell;
        },
        [this](int day) {
            QString text;
            shielded(failures_, [&] { text = model_->day_text(day); });
            return text;
        },
        [this] { return model_->date().day(); }});
    Paintbox1->setAccessibleName(model_->title());
}

void TForm1::make_panel() {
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
    // Its tooltip names the place by the label from the settings file.
    keep_tooltip_in_window(Panel1);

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

    phases1 = new PhaseLine(Panel1, QuarterMarks([this](qreal ratio) { return image1.ForRatio(ratio, false); }));
    phases1->setObjectName(QStringLiteral("phases1"));
    phases1->setGeometry(phase_line_left, 0, client_width - phase_line_left - phase_line_right_margin,
                         panel_height);

    // A short status over the phase line (a saved export).
    status_ = new QLabel(Panel1);
    // A file name the user typed: shown as it is.
    status_->setTextFormat(Qt::PlainText);
    keep_tooltip_in_window(status_);
    status_->setObjectName(QStringLiteral("status1"));
    status_->setGeometry(phases1->geometry());
    status_->setAutoFillBackground(true);
    status_->setFocusPolicy(Qt::NoFocus);
    status_->hide();
    status_timer_.setSingleShot(true);
    status_timer_.setInterval(status_duration_ms);
    connect(&status_timer_, &QTimer::timeout, status_, &QWidget::hide);
}

void TForm1::take_place() {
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
    QString unreadable;
    const std::optional<Place> picked = places_.settings.load(&unreadable);
    if (!unreadable.isEmpty()) failures_->report(unreadable);
    model_->set_clock(picked ? picked : zone_place_, system_.zone);
    show_place();
}

void TForm1::wire() {
    failures_->watch(mc1);
    // Everything Qt calls below runs shielded: a failure is reported, and
    // what could be drawn stays.
    Paintbox1->OnPaint = [this](QObject* sender) { shielded(failures_, [&] { Paintbox1Paint(sender); }); };
    Paintbox1->OnToolTip = [this](QPoint point) {
        QString text;
        shielded(failures_, [&] { text = tooltip_at(point); });
        return text;
    };
    connect(mc1, &DatePicker::dateChanged, this, [this](QDate date) {
        shielded(failures_, [&] {
            // The title follows the picker at once, also while a burst of
            // steps puts off computing the month.
            Paintbox1->setAccessibleName(sheet_title(date.year(), date.month()));
            model_->set_date(date);
        });
    });
    connect(model_, &MonthModel::month_changed, this, [this] { shielded(failures_, [this] { show_month(); }); });
    connect(model_, &MonthModel::day_changed, this, [this] { shielded(failures_, [this] { show_day(); }); });
    connect(model_, &MonthModel::failed, failures_, &FailureReport::report);
    connect(phases1, &PhaseLine::failed, failures_, &FailureReport::report);
    wire_navigation(Paintbox1, mc1, button1, [this] { model_->defer_next_month(); });
    new SheetKeys(Paintbox1, mc1);
    chain_tab_order(mc1, Paintbox1, phases1);

    auto* place_key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_O), this);
    connect(place_key, &QShortcut::activated, this, [this] { shielded(failures_, [this] { choose_place(); }); });
    // The context menus by keyboard too: the Menu key (a context menu event
    // from the keyboard) and Shift+F10, in the sheet at the picked day, in
    // the picker at its text cursor (see eventFilter).
    Paintbox1->installEventFilter(this);
    mc1->installEventFilter(this);
    auto* menu_key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menu_key, &QShortcut::activated, this, [this] {
        QWidget* focus = focusWidget();
        if (focus != Paintbox1 && focus != mc1) return;
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        shielded(failures_, [&] { context_menu(focus, event); });
    });
    // Ctrl+E: "Mondphasen exportieren…", from the shown year, all-day
    // events on the place's clock.
    add_export_shortcut(this, [this] { shielded(failures_, [this] { export_shown_year(); }); });
    mc1->decline_shortcut(export_key);
    // Ctrl+P: "Drucken…", the shown month or its year.
    add_print_shortcut(this, [this] { shielded(failures_, [this] { print_shown_month(); }); });
    mc1->decline_shortcut(print_key);
}

void TForm1::print_shown_month() {
    print_calendar(this, PrintRequest{PrintRange::Month, mc1->date(), model_->zone(), model_->place()});
}

void TForm1::show_day_sky() {
    if (!sky_view_) {
        sky_view_ = new SkyView(day_sky_, this);
        connect(sky_view_, &SkyView::choose_place_requested, this,
                [this] { shielded(failures_, [this] { choose_place(); }); });
        connect(sky_view_, &SkyView::failed, failures_, &FailureReport::report);
    }
    sky_view_->open_beside(this);
}

void TForm1::export_shown_year() {
    // The eclipses are exported as the place sees them.
    std::optional<ExportPlace> place;
    if (const std::optional<Place>& shown = model_->place())
        place = ExportPlace{GeoPlace{shown->position.latitude, shown->position.longitude}, shown->name};
    // From the model's own sources of the phases and the sky.
    ExportFlow* flow = export_phases(this, mc1->date().year(), model_->zone(), model_->phase_function(), place,
                                     model_->sky_functions());
    if (!flow) return;  // one is running: its progress came forward
    connect(flow, &ExportFlow::saved, this, [this](const QString& path) {
        shielded(failures_, [&] {
            show_status(QStringLiteral("Gespeichert: %1").arg(QFileInfo(path).fileName()),
                        QDir::toNativeSeparators(path));
        });
    });
}

void TForm1::show_status(const QString& text, const QString& detail) {
    // Over the phase line, for a few seconds; the sheet is not touched.  A
    // screen reader hears it once.
    status_->setText(text);
    status_->setToolTip(detail);
    status_->setAccessibleDescription(detail);
    status_->show();
    status_->raise();
    status_timer_.start();
    announce(this, text);
}

std::shared_ptr<const PlaceSource> TForm1::source() {
    if (!source_) source_ = places_.source();
    return source_;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Paintbox1 && event->type() == QEvent::KeyPress) {
        // Enter or Space on the picked day: its sky.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        if (opens && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            shielded(failures_, [this] { show_day_sky(); });
            return true;
        }
    }
    if (watched == Paintbox1 && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a day (its first click picked it): its sky.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && model_->grid().day_at(SheetGeometry(Paintbox1->size()).cell_at(mouse->position().toPoint())) != 0) {
            shielded(failures_, [this] { show_day_sky(); });
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu && (watched == Paintbox1 || watched == mc1)) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // A right click into the picker reaches its line edit itself.
        if (watched == mc1 && menu->reason() != QContextMenuEvent::Keyboard) return false;
        shielded(failures_, [&] { context_menu(static_cast<QWidget*>(watched), *menu); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::context_menu(QWidget* widget, const QContextMenuEvent& event) {
    const bool keyboard = event.reason() == QContextMenuEvent::Keyboard;
    if (widget == Paintbox1) {
        // By keyboard at the picked day, not at the sheet's centre.
        show_sheet_menu(keyboard ? day_cell(model_->date().day()).center() : event.pos());
        return;
    }
    // The picker's line edit offers its own menu (cut, copy, paste …), at
    // its text cursor.
    QLineEdit* edit = mc1->lineEdit();
    const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent forwarded(QContextMenuEvent::Keyboard, at, edit->mapToGlobal(at));
    QCoreApplication::sendEvent(edit, &forwarded);
}

void TForm1::show_sheet_menu(QPoint at) {
    QMenu menu(this);
    QAction* place = menu.addAction(QStringLiteral("&Ort wählen…"));
    place->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    connect(place, &QAction::triggered, this, [this] { shielded(failures_, [this] { choose_place(); }); });
    QAction* export_action = menu.addAction(QStringLiteral("Mondphasen &exportieren…"));
    export_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(export_action, &QAction::triggered, this, [this] { shielded(failures_, [this] { export_shown_year(); }); });
    QAction* sky_action = menu.addAction(QStringLiteral("Am &Himmel…"));
    connect(sky_action, &QAction::triggered, this, [this] { shielded(failures_, [this] { show_day_sky(); }); });
    QAction* print_action = menu.addAction(QStringLiteral("&Drucken…"));
    print_action->setShortcut(print_key);
    connect(print_action, &QAction::triggered, this, [this] { shielded(failures_, [this] { print_shown_month(); }); });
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
        phases1->set_marks(QuarterMarks([this, turned](qreal ratio) { return image1.ForRatio(ratio, turned); }));
    }
}

void TForm1::set_time_zone(const QTimeZone& zone) {
    system_ = SystemZone{zone, {}};
    zone_place_ = places_.zone_place(zone.id());
    model_->set_clock(zone_place_, zone);
    show_place();
}

void TForm1::show_month() {
    phases1->set_phases(model_->title(), model_->phases(), model_->phase_notes());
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
    const int cell = model_->grid().cell_of(day);
    return SheetGeometry(Paintbox1->size()).cell(MonthGrid::column(cell), MonthGrid::row(cell));
}

void TForm1::refresh_sheet() {
    refresh_queued_ = false;
    const QSize size = Paintbox1->size();
    const qreal ratio = Paintbox1->devicePixelRatioF();
    if (sheet_.holds(*model_, size, ratio)) return;
    try {
        sheet_.update(*model_, image1.ForRatio(ratio, model_->southern()), size, ratio);
    } catch (...) {
        failures_->report(message_of(std::current_exception()));
    }
    Paintbox1->update();
}

void TForm1::Paintbox1Paint(QObject*) {
    if (!refresh_queued_ && !sheet_.holds(*model_, Paintbox1->size(), Paintbox1->devicePixelRatioF())) {
        refresh_queued_ = true;
        QTimer::singleShot(0, this, [this] { shielded(failures_, [this] { refresh_sheet(); }); });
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
        shielded(failures_, [this] { FormActivate(this); });
    }
    // The first frame shows the sheet: it is composed before the window is
    // painted.
    if (event->type() == QEvent::Show) shielded(failures_, [this] { refresh_sheet(); });
    // "Am Himmel" is a window of its own, which Qt leaves open when this one
    // closes: it closes with it, so that the program ends.
    if (event->type() == QEvent::Close && sky_view_) sky_view_->close();
    return QWidget::event(event);
}

QString TForm1::tooltip_at(QPoint point) const {
    const int day = model_->grid().day_at(SheetGeometry(Paintbox1->size()).cell_at(point));
    return day == 0 ? QString() : model_->day_text(day);
}

}  // namespace quendar
