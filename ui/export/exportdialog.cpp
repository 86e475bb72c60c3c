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
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

#include "export/icalexport.h"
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

void warn(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

// Declines the focus widget's claim on export_key (its ShortcutOverride) in
// one window, so that the key goes to the shortcut.
class ExportKeyClaim : public QObject {
public:
    ExportKeyClaim(QWidget* window, QObject* parent) : QObject(parent), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!widget || widget->window() != window_ || key->keyCombination() != export_key[0]) return false;
        event->ignore();
        return true;
    }

private:
    QWidget* window_;
};

}  // namespace

QShortcut* add_export_shortcut(QWidget* window, std::function<void()> open) {
    auto* shortcut = new QShortcut(export_key, window);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(open));
    QCoreApplication::instance()->installEventFilter(new ExportKeyClaim(window, shortcut));
    return shortcut;
}

ExportYearsDialog::ExportYearsDialog(int shown_year, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Die Hauptphasen des Mondes der Jahre"), this);
    layout->addWidget(intro);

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

    message = new QLabel(this);
    message->setWordWrap(true);
    message->setAccessibleName(QStringLiteral("Hinweis"));
    QPalette warning_palette = message->palette();
    warning_palette.setColor(QPalette::WindowText, QColor(176, 0, 0));
    message->setPalette(warning_palette);
    message->hide();
    layout->addWidget(message);

    auto* buttons = new QDialogButtonBox(this);
    ok = buttons->addButton(QStringLiteral("&Weiter…"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    ok->setAccessibleName(QStringLiteral("Weiter zum Speichern"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The reason shows while typing, and goes as soon as the range is good.
    connect(from, &QSpinBox::valueChanged, this, &ExportYearsDialog::show_range_error);
    connect(to, &QSpinBox::valueChanged, this, &ExportYearsDialog::show_range_error);

    // Wide enough for the title and for the longest reason on two lines.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("M")) * 34);
    from->setFocus();
    from->selectAll();
}

void ExportYearsDialog::show_range_error() {
    const QString error = export_range_error(first_year(), last_year());
    message->setText(error);
    message->setVisible(!error.isEmpty());
    adjustSize();
}

void ExportYearsDialog::accept() {
    // Enter in a box takes the typed year first.
    from->interpretText();
    to->interpretText();
    show_range_error();
    if (message->isVisible()) return;
    QDialog::accept();
}

QString default_export_name(int first_year, int last_year) {
    if (first_year == last_year) return QStringLiteral("Mondphasen-%1.ics").arg(first_year);
    return QStringLiteral("Mondphasen-%1-%2.ics").arg(first_year).arg(last_year);
}

void export_phases(QWidget* parent, int shown_year, const QTimeZone& zone) {
    export_phases(parent, shown_year, zone,
                  [](TDateTime from, TDateTime to) { return principal_phases(from, to); });
}

void export_phases(QWidget* parent, int shown_year, const QTimeZone& zone, const PhaseFunction& phases) {
    ExportYearsDialog years(shown_year, parent);
    if (years.exec() != QDialog::Accepted) return;
    const int first = years.first_year(), last = years.last_year();

    QFileDialog save(parent, QStringLiteral("Mondphasen speichern"), documents_folder(),
                     QStringLiteral("iCalendar-Dateien (*.ics);;Alle Dateien (*)"));
    // Qt's own dialog: the same on every desktop, and driven by the keyboard
    // as described above.  It asks before it replaces a file.
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setFileMode(QFileDialog::AnyFile);
    save.setDefaultSuffix(QStringLiteral("ics"));
    save.selectFile(default_export_name(first, last));
    // Qt focuses the file-name field of a save dialog; select the default
    // name in it too, so that a typed name or path replaces it.  Done once the
    // dialog is up, when the field has taken the focus.
    QTimer::singleShot(0, &save, [&save] {
        if (auto* field = qobject_cast<QLineEdit*>(save.focusWidget())) field->selectAll();
    });
    if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
    const QString path = save.selectedFiles().constFirst();

    QByteArray text;
    {
        // A long range takes seconds; it can be followed and cancelled.
        const QString years = first == last ? QStringLiteral("des Jahres %1").arg(first)
                                            : QStringLiteral("der Jahre %1 bis %2").arg(first).arg(last);
        QProgressDialog progress(QStringLiteral("Die Mondphasen %1 werden berechnet …").arg(years),
                                 QStringLiteral("Abbrechen"), first, last + 1, parent);
        progress.setWindowTitle(title);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        try {
            text = phases_icalendar(PhaseExport{first, last, zone, QDateTime::currentDateTimeUtc()}, phases,
                                    [&](int year) {
                                        progress.setValue(year);
                                        return !progress.wasCanceled();
                                    });
        } catch (const std::exception& e) {
            progress.cancel();
            warn(parent, QStringLiteral("Die Mondphasen konnten nicht berechnet werden: %1")
                             .arg(QString::fromUtf8(e.what())));
            return;
        }
        progress.setValue(last + 1);
    }
    if (text.isEmpty()) return;  // cancelled: nothing is written
    if (const auto failure = write_file_atomically(path, text)) warn(parent, *failure);
}

}  // namespace quendar
