// "Mondphasen exportieren…": the years, the file, the computation, the
// writing.  Works from the keyboard alone: the years' dialog opens with the
// shown year in both boxes and Enter accepts it; the save dialog opens with
// its file-name field focused and the default name selected, so that a typed
// path and Enter save.
//
// The flow never blocks the window: its dialogs are window-modal and opened
// with open(), not exec(), the phases are computed on worker threads
// (exportjob.h) behind a progress that cancels at once, and the window
// repaints and keeps its timers meanwhile.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <memory>

#include "export/skyexport.h"
#include "model/monthevents.h"

class QFileDialog;
class QMessageBox;
class QProgressBar;

class QVBoxLayout;

namespace quendar {

class ExportComputation;

// The range of years to export.  Accepting a range that export_range_error
// refuses, or a box left empty, keeps the dialog open with the reason shown
// in message (whose text is what screen readers read as its name) and told
// to screen readers.
class ExportYearsDialog : public QDialog {
    Q_OBJECT
public:
    ExportYearsDialog(int shown_year, QWidget* parent = nullptr);

    int first_year() const { return from->value(); }
    int last_year() const { return to->value(); }

    QSpinBox* from;  // "von"
    QSpinBox* to;    // "bis"
    QCheckBox* eclipses;  // "Finsternisse", checked
    QCheckBox* apsides;   // "Perigäum und Apogäum", not checked
    // What the boxes ask for beside the phases.
    SkyExportChoice choice() const;
    QLabel* message;  // why the range is refused; empty otherwise
    QPushButton* ok;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps of the constructor, top to bottom.
    void add_intro(QVBoxLayout* layout);
    void add_years(QVBoxLayout* layout, int shown_year);
    void add_choices(QVBoxLayout* layout);
    void add_message(QVBoxLayout* layout);
    void add_buttons(QVBoxLayout* layout);
    void wire_and_focus();

    // The reason the boxes' years cannot be exported; empty if they can.
    QString range_error() const;
    void show_range_error();
};

// "Mondphasen-2026.ics", or "Mondphasen-2026-2030.ics" for a range.
QString default_export_name(int first_year, int last_year);

// One run of "Mondphasen exportieren…": the years' dialog, the save dialog,
// the computation with its progress, the writing.  A failed write offers
// another name for what was computed.  Deletes itself when it ends.
class ExportFlow : public QObject {
    Q_OBJECT
public:
    // The principal phases (principal_phases unless given; called from
    // several threads at once), with the days of untimed phases in zone.
    // The eclipses are those seen from place (every lunar one without a place).
    // sky gives the eclipses and apsides (a search left empty is not made).
    ExportFlow(QWidget* parent, int shown_year, const QTimeZone& zone, PhaseFunction phases,
               std::optional<ExportPlace> place = std::nullopt, SkyFunctions sky = {});
    ~ExportFlow() override;

    // Raises the progress, where it shows (a second Ctrl+E while this one
    // computes).
    void bring_forward();

signals:
    // The file was written.
    void saved(const QString& path);
    // The flow ended, saved or not; it is deleted right after.
    void finished();

private:
    void ask_years();
    void ask_file();
    void file_chosen(const QString& path);
    void computed();
    void write();
    void show_progress();
    void fail(const QString& text);
    void end();
    // Runs a step that Qt calls (see exportdialog.cpp).
    void guarded(const std::function<void()>& step) noexcept;

    QWidget* parent_;
    int shown_year_;
    QTimeZone zone_;
    PhaseFunction phases_;
    SkyFunctions sky_;
    std::optional<ExportPlace> place_;
    int first_ = 0, last_ = 0;
    SkyExportChoice choice_;
    QString path_;
    std::unique_ptr<ExportComputation> computation_;
    QPointer<QDialog> progress_;
    QProgressBar* bar_ = nullptr;
    bool ended_ = false;
};

// Starts "Mondphasen exportieren…" over parent and returns at once (see
// ExportFlow); failures are shown in a warning box, and nothing is written
// then.  One export at a time: while one runs (its progress shows without
// blocking the window), this brings its progress forward and returns
// nullptr.
ExportFlow* export_phases(QWidget* parent, int shown_year, const QTimeZone& zone,
                          const std::optional<ExportPlace>& place = std::nullopt);
// The same with other sources of the phases and of the eclipses and
// apsides (for tests; none of the latter unless given).
ExportFlow* export_phases(QWidget* parent, int shown_year, const QTimeZone& zone, const PhaseFunction& phases,
                          const std::optional<ExportPlace>& place = std::nullopt, const SkyFunctions& sky = {});

// The key of "Mondphasen exportieren…".
inline const QKeySequence export_key{Qt::CTRL | Qt::Key_E};

// A shortcut for export_key in window that calls open.  A line edit of the
// window claims Ctrl+E as "end of line" on X11: the date picker declines it
// (DatePicker::decline_shortcut), so that the key reaches the shortcut.
QShortcut* add_export_shortcut(QWidget* window, std::function<void()> open);

}  // namespace quendar
