#include "uquendar.h"

#include <QEvent>
#include <QPalette>

#include <cmath>
#include <exception>

#include "exportdialog.h"
#include "moon.h"
#include "navigation.h"
#include "sheetaccessible.h"

namespace quendar {

TForm1* Form1 = nullptr;

namespace {

// The first day the Gregorian calendar was in use in Britain and its colonies
// (the day after 1752-09-02); the picker offers no earlier date.
const QDate first_date(1752, 9, 14);
const QDate last_date(9999, 12, 31);
// TDateTime 0, 1899-12-30, counted back from std::chrono's epoch.
const QDate datetime_epoch = QDate(1970, 1, 1).addDays(-datetime_epoch_offset);

constexpr int client_width = 865, client_height = 622;
constexpr int panel_height = 41;
// The phase line, right of the picker (and of the button beside it).
constexpr int phase_line_left = 392, phase_line_right_margin = 8;

const QColor panel_color(240, 240, 240);
const QColor navy(0, 0, 128);

QString message_of(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        return message.isEmpty() ? QStringLiteral("Unbekannter Fehler.") : message;
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler.");
    }
}

}  // namespace

QString four_digit_year_format(const QString& format) {
    // Quoted text ('...', with '' for a quote) is literal; every run of 'y'
    // outside quotes is a year field.
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            result += ch;
            ++i;
        } else if (!quoted && ch == QLatin1Char('y')) {
            while (i < format.size() && format[i] == QLatin1Char('y')) ++i;
            result += QStringLiteral("yyyy");
        } else {
            result += ch;
            ++i;
        }
    }
    return result;
}

TDateTime to_datetime(QDate date) {
    return static_cast<TDateTime>(date.toJulianDay() - datetime_epoch.toJulianDay());
}

QDate to_qdate(TDateTime t) {
    return datetime_epoch.addDays(static_cast<qint64>(std::floor(t)));
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      age_([](TDateTime t) { return moon_age(t); }),
      phase_function_([](TDateTime from, TDateTime to) { return principal_phases(from, to); }) {
    install_accessibility_factory();

    // Form1: fixed client area, title bar with system menu and close button
    // only, white.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Quendar"));
    setFixedSize(client_width, client_height);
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
        [this] { return shown_ ? static_cast<int>(shown_->days.size()) : 0; },
        [this](int day) {
            const int cell = shown_->first_cell + day - 1;
            return SheetGeometry(Paintbox1->size()).cell(cell % 7, cell / 7);
        },
        [this](int day) {
            QString text;
            run_handler([&] { text = day_text(day); });
            return text;
        }});

    // image1 holds the picture sheets and is never shown.
    image1 = new PictureImage(this, load_picture_sheets());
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
    mc1->setCalendarPopup(true);
    mc1->setDisplayFormat(four_digit_year_format(locale().dateFormat(QLocale::ShortFormat)));
    mc1->setDateRange(first_date, last_date);
    mc1->setDate(QDate(2000, 1, 1));
    mc1->setGeometry(184, 8, 129, 24);
    mc1->setFocusPolicy(Qt::StrongFocus);
    label1->setBuddy(mc1);
    mc1->setFocus();
    button1 = new_today_button(Panel1);

    phases1 = new PhaseLine(Panel1, make_quarter_marks(image1->Picture().large));
    phases1->setObjectName(QStringLiteral("phases1"));
    phases1->setGeometry(phase_line_left, 0, client_width - phase_line_left - phase_line_right_margin,
                         panel_height);

    Paintbox1->OnPaint = [this](QObject* sender) { run_sheet_handler(sender); };
    Paintbox1->OnToolTip = [this](QPoint point) {
        QString text;
        run_handler([&] { text = tooltip_at(point); });
        return text;
    };
    connect(mc1, &QDateEdit::dateChanged, this, [this] {
        const bool new_month = update_month_phases();
        run_sheet_handler(mc1);
        if (new_month) sheet_cells_changed(Paintbox1);
    });
    wire_navigation(Paintbox1, mc1, button1);
    failures_ = new FailureReport(this, mc1);
    update_month_phases();

    // Ctrl+E: "Mondphasen exportieren…", from the shown year on the system's clock.
    add_export_shortcut(this, [this] { export_phases(this, mc1->date().year(), QTimeZone::systemTimeZone()); });
}

TDateTime TForm1::picked_date() const {
    return to_datetime(mc1->date());
}

void TForm1::set_age_function(AgeFunction age) {
    age_ = std::move(age);
}

void TForm1::set_phase_function(PhaseFunction phases) {
    phase_function_ = std::move(phases);
    update_month_phases(true);
}

void TForm1::set_time_zone(const QTimeZone& zone) {
    zone_ = zone;
    update_month_phases(true);
}

bool TForm1::update_month_phases(bool force) {
    const QDate date = mc1->date();
    if (!force && phases_ && phases_->year == date.year() && phases_->month == date.month()) return false;
    phases_ = MonthPhases{date.year(), date.month(), {}, std::vector<std::optional<DayFacts>>(31)};
    try {
        phases_->phases = month_phases(date.year(), date.month(), zone_ ? *zone_ : QTimeZone::systemTimeZone(),
                                       phase_function_);
    } catch (...) {
        phases_->phases.clear();
        report_month_failure(message_of(std::current_exception()));
    }
    phases1->set_phases(sheet_title(date.year(), date.month()), phases_->phases);
    return true;
}

void TForm1::Paintbox1Paint(QObject*) {
    const TDateTime date = picked_date();
    std::uint16_t year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    const QString title = sheet_title(year, month);
    if (Paintbox1->accessibleName() != title) Paintbox1->setAccessibleName(title);

    std::vector<DayPhase> days;
    const QImage sheet = compose_month_sheet(Paintbox1->size(), Paintbox1->devicePixelRatio(),
                                             date, image1->Picture(), age_, &days);
    shown_ = ShownMonth{year, month, first_cell_index(DayOfWeek(date), day), std::move(days)};
    Paintbox1->Draw(0, 0, sheet);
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
        run_handler([this] { FormActivate(this); });
    }
    return QWidget::event(event);
}

void TForm1::run_handler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        failures_->report(message_of(std::current_exception()));
    }
}

void TForm1::run_sheet_handler(QObject* sender) {
    try {
        Paintbox1Paint(sender);
        failed_sheet_.clear();
        return;
    } catch (...) {
        shown_.reset();
        report_month_failure(message_of(std::current_exception()));
    }
    // No part of the failed sheet is shown, and neither is the sheet of the
    // previous date: the paint box goes blank.
    if (sender != Paintbox1) Paintbox1->Draw(0, 0, QImage());
}

void TForm1::report_month_failure(const QString& message) {
    // A failing month fails again on every repaint (and the box itself
    // causes repaints): report it once, keyed on the month alone.
    QString month;
    try {
        std::uint16_t year = 0, month_number = 0, day = 0;
        DecodeDate(picked_date(), year, month_number, day);
        month = QStringLiteral("%1-%2").arg(year).arg(month_number);
    } catch (...) {
        month = QString::number(picked_date());
    }
    if (month != failed_sheet_) {
        failed_sheet_ = month;
        failures_->report(message);
    }
}

QString TForm1::tooltip_at(QPoint point) const {
    if (!shown_) return {};
    const int cell = SheetGeometry(Paintbox1->size()).cell_at(point);
    return cell < 0 ? QString() : day_text(cell - shown_->first_cell + 1);
}

QString TForm1::day_text(int day) const {
    if (!shown_ || day < 1 || day > static_cast<int>(shown_->days.size())) return {};
    const QDate date(shown_->year, shown_->month, day);
    const bool same_month = phases_ && phases_->year == shown_->year && phases_->month == shown_->month;
    std::optional<DayFacts> computed;
    std::optional<DayFacts>& facts = same_month ? phases_->facts[static_cast<std::size_t>(day - 1)] : computed;
    if (!facts)
        facts = day_facts(to_datetime(date) + 0.5, same_month ? phase_on(phases_->phases, date) : nullptr);
    return day_tooltip(shown_->year, shown_->month, day, shown_->days[static_cast<std::size_t>(day - 1)], *facts);
}

}  // namespace quendar
