// "Drucken…": what to print (the shown month or its year), the pages'
// computation off the GUI thread, Qt's print preview or print dialog (the
// system's printers through CUPS, and a PDF file), the printing.
//
// As the export's flow (exportdialog.h), it never blocks the window: its
// dialogs are window-modal and opened with open(), the pages are computed on
// a worker of the flow's own behind a progress that cancels at once, and a
// failure is told in a German warning; a PDF file is written whole or not at
// all (printpages.h).
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QPageLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "print/printdocument.h"

class QPrinter;

namespace quendar {

// What to print.  Opens with the focus on the chosen range ("Monat"), so
// that Down picks "Jahr" and Enter prints.
class PrintChoiceDialog : public QDialog {
    Q_OBJECT
public:
    PrintChoiceDialog(QDate shown, PrintRange range = PrintRange::Month, QWidget* parent = nullptr);

    PrintRange range() const { return year->isChecked() ? PrintRange::Year : PrintRange::Month; }
    // Whether "Vorschau…" ended the dialog (else "Drucken…").
    bool preview() const { return preview_; }

    QRadioButton* month;  // "Monat"
    QRadioButton* year;   // "Jahr"
    QPushButton* preview_button;  // "Vorschau…"
    QPushButton* print_button;    // "Drucken…", the default

private:
    bool preview_ = false;
};

// The pages of one print being computed on a worker thread of its own (not
// Qt's global pool, which the raster painting of the window waits for).
// Destroying it cancels it and waits for the month being computed.
class PrintComputation : public QObject {
    Q_OBJECT
public:
    PrintComputation(const PrintRequest& request, const PrintSources& sources, QObject* parent = nullptr);
    ~PrintComputation() override;

    bool done() const { return done_; }
    // After done(): the pages, or why they could not be computed.
    const std::optional<PrintDocument>& document() const { return document_; }
    const QString& error() const { return error_; }
    void cancel();

    // After done(): writes the pages as a PDF file on the worker
    // (write_pdf_file; painting the photographs without loss takes a good
    // part of a second) and reports written.  A cancel before the end leaves
    // no file.
    void write_pdf(const QString& path, const QPageLayout& layout, int resolution, int first_page, int last_page);
    bool writing() const { return writing_; }

signals:
    void finished();
    // The file was written (nullopt) or why not.
    void written(const std::optional<QString>& failure);

private:
    struct Work;
    std::shared_ptr<Work> work_;
    bool done_ = false;
    bool writing_ = false;
    std::optional<PrintDocument> document_;
    QString error_;
};

// One run of "Drucken…"; deletes itself when it ends.
class PrintFlow : public QObject {
    Q_OBJECT
public:
    PrintFlow(QWidget* parent, PrintRequest request, PrintSources sources);
    ~PrintFlow() override;

signals:
    // The pages went to the printer, or into the PDF file at path (empty
    // for a printer).
    void printed(const QString& path);
    void finished();

private:
    void ask();
    void compute();
    void computed();
    void show_progress();
    void open_print_dialog();
    void open_preview();
    void print();
    // Writes the PDF file at path on the worker; ends the flow when written.
    void write_pdf(const QString& path);
    void fail(const QString& text);
    void end();
    void guarded(const std::function<void()>& step) noexcept;

    QWidget* parent_;
    PrintRequest request_;
    PrintSources sources_;
    bool preview_ = false;
    std::unique_ptr<PrintComputation> computation_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<QDialog> progress_;
    bool ended_ = false;
};

// Starts "Drucken…" over parent for the month or year of request.date and
// returns at once.
PrintFlow* print_calendar(QWidget* parent, const PrintRequest& request);
PrintFlow* print_calendar(QWidget* parent, const PrintRequest& request, const PrintSources& sources);

// The key of "Drucken…".
inline const QKeySequence print_key{Qt::CTRL | Qt::Key_P};

// A shortcut for print_key in window that calls open.
QShortcut* add_print_shortcut(QWidget* window, std::function<void()> open);

}  // namespace quendar
