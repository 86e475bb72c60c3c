#include "export/exportdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "accessibility/announcement.h"
#include "accessibility/sheetaccessible.h"
#include "export/exportjob.h"
#include "export/icalexport.h"
#include "model/germantexts.h"
#include "model/shield.h"
#include "phases.h"

namespace quendar {

namespace {

const QString title = QStringLiteral("Mondphasen exportieren");

QSpinBox* year_box(int year, const QString& accessible_name, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    // Any year a TDateTime has, so that a typed year outside the calendar is
    // kept and refused with a reason rather than silently replaced.
    box->setRange(1, 9999);
    box->setValue(year);
    box->setAccessibleName(accessible_name);
    return box;
}

QString documents_folder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace

QShortcut* add_export_shortcut(QWidget* window, std::function<void()> open) {
    auto* shortcut = new QShortcut(export_key, window);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(open));
    return shortcut;
}

ExportYearsDialog::ExportYearsDialog(int shown_year, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    add_intro(layout);
    add_years(layout, shown_year);
    add_choices(layout);
    add_message(layout);
    add_buttons(layout);
    wire_and_focus();
}

void ExportYearsDialog::add_intro(QVBoxLayout* layout) {
    auto* intro = new QLabel(QStringLiteral("Die Hauptphasen des Mondes dieser Jahre werden als iCalendar-Datei "
                                            "gespeichert, mit den Finsternissen und Bahnpunkten, die unten "
                                            "gewählt sind:"),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // What a screen reader reads after the title: a whole sentence.
    setAccessibleDescription(QStringLiteral("Die Hauptphasen des Mondes der gewählten Jahre werden als "
                                            "iCalendar-Datei gespeichert, auf Wunsch mit den Finsternissen "
                                            "und mit Perigäum und Apogäum."));
}

void ExportYearsDialog::add_years(QVBoxLayout* layout, int shown_year) {
    auto* years = new QGridLayout;
    from = year_box(shown_year, QStringLiteral("Erstes Jahr"), this);
    to = year_box(shown_year, QStringLiteral("Letztes Jahr"), this);
    auto* from_label = new QLabel(QStringLiteral("&von"), this);
    auto* to_label = new QLabel(QStringLiteral("&bis"), this);
    from_label->setBuddy(from);
    to_label->setBuddy(to);
    years->addWidget(from_label, 0, 0);
    years->addWidget(from, 0, 1);
    years->addWidget(to_label, 0, 2);
    years->addWidget(to, 0, 3);
    years->setColumnStretch(4, 1);
    layout->addLayout(years);
}

void ExportYearsDialog::add_choices(QVBoxLayout* layout) {
    // Beside the phases: the eclipses seen at the place, from first to last
    // contact, and the Moon's nearest and farthest points.
    eclipses = new QCheckBox(QStringLiteral("&Finsternisse"), this);
    eclipses->setChecked(true);
    eclipses->setToolTip(QStringLiteral("Mond- und Sonnenfinsternisse, die am Ort zu sehen sind"));
    apsides = new QCheckBox(QStringLiteral("&Perigäum und Apogäum"), this);
    apsides->setToolTip(QStringLiteral("Erdnächster und erdfernster Punkt der Mondbahn"));
    layout->addWidget(eclipses);
    layout->addWidget(apsides);
}

void ExportYearsDialog::add_message(QVBoxLayout* layout) {
    // No accessible name of its own: a label's text is its name, so that a
    // screen reader reads the reason, not a heading.
    message = new QLabel(this);
    message->setWordWrap(true);
    QPalette warning_palette = message->palette();
    warning_palette.setColor(QPalette::WindowText, QColor(176, 0, 0));
    message->setPalette(warning_palette);
    message->hide();
    layout->addWidget(message);
}

void ExportYearsDialog::add_buttons(QVBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(this);
    ok = buttons->addButton(QStringLiteral("&Weiter…"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    ok->setAccessibleName(QStringLiteral("Weiter zum Speichern"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ExportYearsDialog::wire_and_focus() {
    // The reason shows while typing, and goes as soon as the range is good.
    connect(from, &QSpinBox::textChanged, this, &ExportYearsDialog::show_range_error);
    connect(to, &QSpinBox::textChanged, this, &ExportYearsDialog::show_range_error);

    // Wide enough for the longest reason on two lines, and for the whole
    // title as window managers draw it: in bold, with " — Quendar" after it
    // and room for the icon and three buttons on either side.
    QFont bold = font();
    bold.setBold(true);
    const int title_width = QFontMetrics(bold).horizontalAdvance(title + QStringLiteral(" — Quendar")) +
                            8 * QFontMetrics(bold).height();
    setMinimumWidth(std::max(fontMetrics().horizontalAdvance(QStringLiteral("M")) * 34, title_width));
    from->installEventFilter(this);
    to->installEventFilter(this);
    from->setFocus();
    from->selectAll();
}

QString ExportYearsDialog::range_error() const {
    // An emptied box keeps its last value in QSpinBox: it would export a
    // year the user no longer sees.
    if (from->cleanText().isEmpty()) return QStringLiteral("Bitte das erste Jahr eingeben.");
    if (to->cleanText().isEmpty()) return QStringLiteral("Bitte das letzte Jahr eingeben.");
    return export_range_error(first_year(), last_year());
}

void ExportYearsDialog::show_range_error() {
    const QString error = range_error();
    message->setText(error);
    message->setVisible(!error.isEmpty());
    adjustSize();
}

bool ExportYearsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter in an emptied box: QSpinBox would put its last year back before
    // the dialog sees the key, and export that year unseen.
    if (event->type() == QEvent::KeyPress && (watched == from || watched == to)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && static_cast<QSpinBox*>(watched)->cleanText().isEmpty()) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ExportYearsDialog::accept() {
    // Enter in a box takes the typed year first; not an emptied box's old
    // year.
    if (!from->cleanText().isEmpty() && !to->cleanText().isEmpty()) {
        from->interpretText();
        to->interpretText();
    }
    show_range_error();
    if (message->isVisible()) {
        // The focus stays in the box: the reason is told, not only shown.
        announce(this, message->text());
        return;
    }
    QDialog::accept();
}

QString default_export_name(int first_year, int last_year) {
    if (first_year == last_year) return QStringLiteral("Mondphasen-%1.ics").arg(first_year);
    return QStringLiteral("Mondphasen-%1-%2.ics").arg(first_year).arg(last_year);
}

// --- the flow ---

namespace {

// The flow under way, if any: one export at a time.
QPointer<ExportFlow>& running_flow() {
    static QPointer<ExportFlow> flow;
    return flow;
}

// How long a computation runs before its progress shows.
constexpr int progress_delay_ms = 400;

QMessageBox* open_warning(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

}  // namespace

SkyExportChoice ExportYearsDialog::choice() const {
    return SkyExportChoice{eclipses->isChecked(), apsides->isChecked()};
}

ExportFlow::ExportFlow(QWidget* parent, int shown_year, const QTimeZone& zone, PhaseFunction phases,
                       std::optional<ExportPlace> place, SkyFunctions sky)
    : QObject(parent),
      parent_(parent),
      shown_year_(shown_year),
      zone_(zone),
      phases_(std::move(phases)),
      sky_(std::move(sky)),
      place_(std::move(place)) {
    ask_years();
}

ExportFlow::~ExportFlow() = default;

void ExportFlow::ask_years() {
    auto* years = new ExportYearsDialog(shown_year_, parent_);
    years->setAttribute(Qt::WA_DeleteOnClose);
    connect(years, &QDialog::finished, this, [this, years](int result) {
        guarded([&] {
            if (result != QDialog::Accepted) return end();
            first_ = years->first_year();
            last_ = years->last_year();
            choice_ = years->choice();
            ask_file();
        });
    });
    years->open();
}

void ExportFlow::ask_file() {
    auto* save = new QFileDialog(parent_, QStringLiteral("Mondphasen speichern"),
                                 path_.isEmpty() ? documents_folder() : QFileInfo(path_).absolutePath(),
                                 QStringLiteral("iCalendar-Dateien (*.ics);;Alle Dateien (*)"));
    save->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog: the same on every desktop, and driven by the keyboard
    // as described above.  It asks before it replaces a file.
    save->setOption(QFileDialog::DontUseNativeDialog);
    save->setAcceptMode(QFileDialog::AcceptSave);
    save->setFileMode(QFileDialog::AnyFile);
    save->setDefaultSuffix(QStringLiteral("ics"));
    save->selectFile(path_.isEmpty() ? default_export_name(first_, last_) : QFileInfo(path_).fileName());
    // Qt focuses the file-name field of a save dialog; select the default
    // name in it too, so that a typed name or path replaces it.  Done once the
    // dialog is up, when the field has taken the focus.
    QTimer::singleShot(0, save, [save] {
        if (auto* field = qobject_cast<QLineEdit*>(save->focusWidget())) field->selectAll();
    });
    connect(save, &QDialog::finished, this, [this, save](int result) {
        guarded([&] {
            const QStringList files = save->selectedFiles();
            if (result != QDialog::Accepted || files.isEmpty()) return end();
            file_chosen(files.constFirst());
        });
    });
    save->open();
}

void ExportFlow::file_chosen(const QString& path) {
    path_ = path;
    // A new name after a failed write: what was computed is kept.
    if (computation_ && computation_->done()) return write();
    computation_ = std::make_unique<ExportComputation>(
        PhaseExport{first_, last_, zone_, QDateTime::currentDateTimeUtc(), choice_, place_, sky_}, phases_);
    connect(computation_.get(), &ExportComputation::finished, this, [this] { guarded([this] { computed(); }); });
    // A range that takes a moment shows its progress, which can cancel it.
    QTimer::singleShot(progress_delay_ms, this, [this] {
        guarded([this] {
            if (!ended_ && computation_ && !computation_->done()) show_progress();
        });
    });
}

void ExportFlow::show_progress() {
    auto* progress = new QDialog(parent_);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowTitle(title);
    auto* layout = new QVBoxLayout(progress);
    const QString years = first_ == last_ ? QStringLiteral("des Jahres %1").arg(first_)
                                          : QStringLiteral("der Jahre %1 bis %2").arg(first_).arg(last_);
    // What is computed, as chosen: the phases, and the eclipses and the
    // Moon's nearest and farthest points where asked.
    QStringList what{QStringLiteral("Mondphasen")};
    if (choice_.eclipses) what << QStringLiteral("Finsternisse");
    if (choice_.apsides) what << QStringLiteral("Perigäen und Apogäen");
    const QString kinds = what.size() == 1 ? what[0]
                                           : QStringList(what.begin(), what.end() - 1).join(QStringLiteral(", ")) +
                                                 QStringLiteral(" und ") + what.last();
    auto* label = new QLabel(QStringLiteral("Die %1 %2 werden berechnet …").arg(kinds, years), progress);
    layout->addWidget(label);
    bar_ = new QProgressBar(progress);
    bar_->setRange(0, computation_->years());
    bar_->setAccessibleName(label->text());
    layout->addWidget(bar_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, progress);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::rejected, progress, &QDialog::reject);
    layout->addWidget(buttons);
    connect(computation_.get(), &ExportComputation::progress, bar_, &QProgressBar::setValue);
    // Escape or "Abbrechen": the workers start no further year, and
    // nothing is written.
    connect(progress, &QDialog::rejected, this, [this] {
        if (computation_) computation_->cancel();
        end();
    });
    progress_ = progress;
    // Not modal: the window stays usable while the workers compute (the
    // wheel, the picker, PageDown, after a click into it or Alt+Tab); the
    // progress takes the keyboard when it shows, so that Escape cancels.
    progress->setWindowModality(Qt::NonModal);
    progress->show();
    progress->activateWindow();
}

void ExportFlow::computed() {
    if (progress_) {
        progress_->disconnect(this);
        progress_->close();
    }
    const ExportText& result = computation_->result();
    if (!result.error.isEmpty()) return fail(result.error);
    write();
}

void ExportFlow::write() {
    const std::optional<QString> failure = write_file_atomically(path_, computation_->result().text);
    if (!failure) {
        emit saved(path_);
        return end();
    }
    // The computation is kept: another name needs no new one.
    QMessageBox* box = open_warning(parent_, *failure);
    box->setInformativeText(QStringLiteral("Die berechneten Mondphasen lassen sich unter einem anderen Namen speichern."));
    QPushButton* other = box->addButton(QStringLiteral("&Anderer Name…"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("&Verwerfen"), QMessageBox::RejectRole);
    box->setDefaultButton(other);
    connect(box, &QMessageBox::finished, this, [this, box, other] {
        guarded([&] {
            if (box->clickedButton() == other) return ask_file();
            end();
        });
    });
    box->open();
}

void ExportFlow::fail(const QString& text) {
    QMessageBox* box = open_warning(parent_, text);
    box->setStandardButtons(QMessageBox::Ok);
    connect(box, &QMessageBox::finished, this, &ExportFlow::end);
    box->open();
}

void ExportFlow::guarded(const std::function<void()>& step) noexcept {
    // Qt calls the flow's steps: an exception ends the flow with a warning,
    // and goes no further; where not even the warning can be shown, the flow
    // simply ends.
    shielded_by(
        [this](const QString& message) {
            if (!ended_ && !shielded_by([](const QString&) {}, [&] { fail(message); })) end();
        },
        step);
}

void ExportFlow::end() {
    if (std::exchange(ended_, true)) return;
    if (running_flow() == this) running_flow() = nullptr;
    if (computation_) computation_->cancel();
    emit finished();
    deleteLater();
}

ExportFlow* export_phases(QWidget* parent, int shown_year, const QTimeZone& zone,
                          const std::optional<ExportPlace>& place) {
    return export_phases(
        parent, shown_year, zone, [](TDateTime from, TDateTime to) { return principal_phases(from, to); }, place,
        library_sky_functions());
}

void ExportFlow::bring_forward() {
    if (!progress_) return;
    progress_->raise();
    progress_->activateWindow();
}

ExportFlow* export_phases(QWidget* parent, int shown_year, const QTimeZone& zone, const PhaseFunction& phases,
                          const std::optional<ExportPlace>& place, const SkyFunctions& sky) {
    if (ExportFlow* running = running_flow()) {
        running->bring_forward();
        return nullptr;
    }
    auto* flow = new ExportFlow(parent, shown_year, zone, phases, place, sky);
    running_flow() = flow;
    return flow;
}

}  // namespace quendar
