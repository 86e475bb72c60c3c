#include "print/printdialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <exception>

#include "accessibility/announcement.h"
#include "model/germantexts.h"
#include "print/printpages.h"

namespace quendar {

namespace {

const QString title = QStringLiteral("Drucken");
// How long the computation runs before its progress shows.
constexpr int progress_delay_ms = 400;

QMessageBox* open_warning(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

}  // namespace

QShortcut* add_print_shortcut(QWidget* window, std::function<void()> open) {
    auto* shortcut = new QShortcut(print_key, window);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(open));
    return shortcut;
}

PrintChoiceDialog::PrintChoiceDialog(QDate shown, PrintRange range, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    setAccessibleDescription(QStringLiteral("Den gezeigten Monat oder sein ganzes Jahr drucken oder als PDF-Datei "
                                            "speichern."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Was soll gedruckt werden?"), this));
    // The shown month and year in the choices' texts, so that a screen
    // reader says what each prints.
    month = new QRadioButton(QStringLiteral("&Monat: %1").arg(sheet_title(shown.year(), shown.month())), this);
    month->setAccessibleDescription(QStringLiteral("Eine Seite: das Blatt des Monats, seine Hauptphasen, "
                                                   "Finsternisse und die Zeiten von Mondaufgang und Monduntergang"));
    year = new QRadioButton(QStringLiteral("&Jahr: %1").arg(shown.year()), this);
    year->setAccessibleDescription(QStringLiteral("Zwei Seiten: die zwölf Monate und die Hauptphasen des Jahres "
                                                  "mit Finsternissen und Supermonden"));
    layout->addWidget(month);
    layout->addWidget(year);
    QRadioButton* chosen = range == PrintRange::Year ? year : month;
    chosen->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    preview_button = buttons->addButton(QStringLiteral("&Vorschau…"), QDialogButtonBox::ActionRole);
    print_button = buttons->addButton(QStringLiteral("&Drucken…"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    print_button->setDefault(true);
    print_button->setAutoDefault(true);
    preview_button->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(preview_button, &QPushButton::clicked, this, [this] {
        preview_ = true;
        accept();
    });
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("M")) * 24);
    chosen->setFocus();
}

// --- the computation ---

struct PrintComputation::Work {
    std::atomic<bool> cancelled{false};
    QThreadPool pool;
    QFutureWatcher<void> watcher;
    QFutureWatcher<void> writer;
    std::optional<QString> write_failure;
    std::optional<PrintDocument> document;
    QString error;
};

PrintComputation::PrintComputation(const PrintRequest& request, const PrintSources& sources, QObject* parent)
    : QObject(parent), work_(std::make_shared<Work>()) {
    work_->pool.setMaxThreadCount(1);
    connect(&work_->watcher, &QFutureWatcher<void>::finished, this, [this] {
        if (work_->cancelled.load()) return;
        done_ = true;
        document_ = std::move(work_->document);
        error_ = work_->error;
        emit finished();
    });
    Work* work = work_.get();
    work_->watcher.setFuture(QtConcurrent::run(&work_->pool, [work, request, sources] {
        try {
            work->document = compute_print_document(request, sources, &work->cancelled);
        } catch (...) {
            work->error = QStringLiteral("Die Seiten konnten nicht berechnet werden: ") +
                          message_of(std::current_exception());
        }
    }));
}

PrintComputation::~PrintComputation() {
    cancel();
    work_->watcher.disconnect(this);
    work_->writer.disconnect(this);
    work_->pool.waitForDone();
}

void PrintComputation::cancel() {
    work_->cancelled.store(true);
}

void PrintComputation::write_pdf(const QString& path, const QPageLayout& layout, int resolution, int first_page,
                                 int last_page) {
    if (!done_ || !document_ || writing_) return;
    writing_ = true;
    connect(&work_->writer, &QFutureWatcher<void>::finished, this, [this] {
        writing_ = false;
        if (work_->cancelled.load()) return;
        emit written(work_->write_failure);
    });
    Work* work = work_.get();
    const PrintDocument* document = &*document_;
    work_->writer.setFuture(QtConcurrent::run(&work_->pool, [=] {
        try {
            // A cancel leaves no file, and an older one as it was.
            work->write_failure =
                write_pdf_file(path, *document, layout, resolution, first_page, last_page, &work->cancelled);
        } catch (...) {
            work->write_failure = message_of(std::current_exception());
        }
    }));
}

// --- the flow ---

PrintFlow::PrintFlow(QWidget* parent, PrintRequest request, PrintSources sources)
    : QObject(parent), parent_(parent), request_(std::move(request)), sources_(std::move(sources)) {
    ask();
}

PrintFlow::~PrintFlow() = default;

void PrintFlow::ask() {
    auto* dialog = new PrintChoiceDialog(request_.date, request_.range, parent_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        guarded([&] {
            if (result != QDialog::Accepted) return end();
            request_.range = dialog->range();
            preview_ = dialog->preview();
            compute();
        });
    });
    dialog->open();
}

void PrintFlow::compute() {
    computation_ = std::make_unique<PrintComputation>(request_, sources_);
    connect(computation_.get(), &PrintComputation::finished, this, [this] { guarded([this] { computed(); }); });
    QTimer::singleShot(progress_delay_ms, this, [this] {
        guarded([this] {
            if (!ended_ && computation_ && !computation_->done()) show_progress();
        });
    });
}

void PrintFlow::show_progress() {
    auto* progress = new QDialog(parent_);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowTitle(title);
    // Titled like the dialogs before and after it; its role (WM_WINDOW_ROLE
    // on X11) tells it apart for a window manager's rules and for tools.
    progress->setWindowRole(QStringLiteral("progress"));
    auto* layout = new QVBoxLayout(progress);
    auto* label = new QLabel(computation_->writing() ? QStringLiteral("Die PDF-Datei wird geschrieben …")
                                                     : QStringLiteral("Die Seiten werden vorbereitet …"),
                             progress);
    layout->addWidget(label);
    auto* bar = new QProgressBar(progress);
    bar->setRange(0, 0);
    bar->setAccessibleName(label->text());
    layout->addWidget(bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, progress);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::rejected, progress, &QDialog::reject);
    layout->addWidget(buttons);
    connect(progress, &QDialog::rejected, this, [this] {
        if (computation_) computation_->cancel();
        end();
    });
    progress_ = progress;
    progress->open();
}

void PrintFlow::computed() {
    if (progress_) {
        progress_->disconnect(this);
        progress_->close();
    }
    if (!computation_->document()) return fail(computation_->error());
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageLayout(default_page_layout());
    // The job's name in the printer's queue, and the name of the PDF file
    // Qt's dialog proposes.
    printer_->setDocName(QFileInfo(default_pdf_name(request_)).completeBaseName());
    printer_->setCreator(QStringLiteral("Quendar"));
    if (preview_) return open_preview();
    open_print_dialog();
}

void PrintFlow::open_print_dialog() {
    auto* dialog = new QPrintDialog(printer_.get(), parent_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, computation_->document()->page_count() > 1);
    dialog->setMinMax(1, computation_->document()->page_count());
    connect(dialog, &QDialog::finished, this, [this](int result) {
        guarded([&] {
            if (result != QDialog::Accepted) return end();
            print();
        });
    });
    dialog->open();
}

void PrintFlow::open_preview() {
    auto* preview = new QPrintPreviewDialog(printer_.get(), parent_);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(QStringLiteral("Druckvorschau"));
    connect(preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        guarded([&] {
            // Printed from the preview into a PDF file: through the one
            // writer that leaves no half file, not the printer's own.  (The
            // preview itself paints on a picture engine, never on Pdf.)
            const QPaintEngine* engine = printer->paintEngine();
            if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty() && engine &&
                engine->type() == QPaintEngine::Pdf)
                return write_pdf(printer->outputFileName());
            if (!paint_print_document(*printer, *computation_->document(), printer->fromPage(), printer->toPage()))
                fail(QStringLiteral("Der Druck ist fehlgeschlagen."));
        });
    });
    // The flow ends with the preview, unless a PDF file printed from it is
    // still being written: then when it is.
    connect(preview, &QDialog::finished, this, [this] {
        guarded([this] {
            if (!computation_->writing()) end();
        });
    });
    preview->open();
}

void PrintFlow::print() {
    const PrintDocument& document = *computation_->document();
    QPrinter& printer = *printer_;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return write_pdf(printer.outputFileName());
    // A printer of the system: painted here, on the thread its dialog set
    // it up on (Qt's CUPS printer makes a PDF and hands it to CUPS).
    if (!paint_print_document(printer, document, printer.fromPage(), printer.toPage()) ||
        printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("Der Druck auf „%1“ ist fehlgeschlagen.").arg(printer.printerName()));
    emit printed(QString());
    end();
}

void PrintFlow::write_pdf(const QString& path) {
    // A file: written whole through a QSaveFile, never half, on the worker.
    connect(computation_.get(), &PrintComputation::written, this, [this, path](const std::optional<QString>& failure) {
        guarded([&] {
            if (progress_) {
                progress_->disconnect(this);
                progress_->close();
            }
            if (failure) return fail(*failure);
            emit printed(path);
            end();
        });
    });
    computation_->write_pdf(path, printer_->pageLayout(), printer_->resolution(), printer_->fromPage(),
                            printer_->toPage());
    QTimer::singleShot(progress_delay_ms, this, [this] {
        guarded([this] {
            if (!ended_ && computation_ && computation_->writing() && !progress_) show_progress();
        });
    });
}

void PrintFlow::fail(const QString& text) {
    QMessageBox* box = open_warning(parent_, text);
    connect(box, &QMessageBox::finished, this, &PrintFlow::end);
    box->open();
    announce(box, text);
}

void PrintFlow::guarded(const std::function<void()>& step) noexcept {
    try {
        step();
    } catch (...) {
        try {
            if (!ended_) fail(message_of(std::current_exception()));
        } catch (...) {
            end();
        }
    }
}

void PrintFlow::end() {
    if (std::exchange(ended_, true)) return;
    if (computation_) computation_->cancel();
    emit finished();
    deleteLater();
}

PrintFlow* print_calendar(QWidget* parent, const PrintRequest& request) {
    return print_calendar(parent, request, library_print_sources());
}

PrintFlow* print_calendar(QWidget* parent, const PrintRequest& request, const PrintSources& sources) {
    return new PrintFlow(parent, request, sources);
}

}  // namespace quendar
