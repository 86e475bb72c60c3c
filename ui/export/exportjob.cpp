#include "export/exportjob.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

#include "model/germantexts.h"

namespace quendar {

namespace {

// What one year gives: its events, or why they failed.
struct YearEvents {
    QByteArray text;
    QString error;
};

constexpr int progress_interval_ms = 100;

}  // namespace

struct RunningExport::Work {
    PhaseExport request;
    PhaseFunction phases;
    std::vector<YearEvents> years;  // each written by the one worker that took it
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> stop{false};

    void run() {
        // A zone of its own for each worker: a QTimeZone's copies share one
        // private object, which Qt does not promise to be safe from several
        // threads at once.
        PhaseExport own = request;
        if (const QTimeZone zone(request.zone.id()); zone.isValid()) own.zone = zone;
        const int count = static_cast<int>(years.size());
        while (!stop.load(std::memory_order_relaxed)) {
            const int i = next.fetch_add(1);
            if (i >= count) return;
            try {
                years[static_cast<std::size_t>(i)].text = year_icalendar_events(own, request.first_year + i, phases);
            } catch (...) {
                years[static_cast<std::size_t>(i)].error = message_of(std::current_exception());
                stop = true;  // the export has failed: no further year is needed
            }
            done.fetch_add(1, std::memory_order_release);
        }
    }
};

RunningExport::RunningExport(const PhaseExport& request, const PhaseFunction& phases)
    : work_(std::make_shared<Work>()), pool_(std::make_unique<QThreadPool>()) {
    work_->request = request;
    work_->phases = phases;
    work_->years.resize(static_cast<std::size_t>(std::max(0, request.last_year - request.first_year + 1)));
    const int workers = std::clamp(QThread::idealThreadCount(), 1, std::max(1, years()));
    pool_->setMaxThreadCount(workers);
    for (int i = 0; i < workers; ++i)
        workers_.append(QtConcurrent::run(pool_.get(), [work = work_] { work->run(); }));
}

RunningExport::~RunningExport() {
    wait();
}

int RunningExport::years() const { return static_cast<int>(work_->years.size()); }

int RunningExport::years_done() const { return work_->done.load(std::memory_order_acquire); }

void RunningExport::cancel() { work_->stop = true; }

void RunningExport::wait() const {
    for (QFuture<void> worker : workers_) worker.waitForFinished();
}

ExportText RunningExport::result() const {
    // What each worker wrote of its years happens before its count in done
    // (release); this load (acquire) makes it visible here by the atomics
    // alone, not only through Qt's locks in QFuture, which ThreadSanitizer
    // cannot see into.
    (void)work_->done.load(std::memory_order_acquire);
    ExportText out;
    out.text = icalendar_head();
    for (const YearEvents& year : work_->years) {
        if (!year.error.isEmpty())
            return ExportText{{}, QStringLiteral("Die Mondphasen konnten nicht berechnet werden: %1").arg(year.error)};
        out.text += year.text;
    }
    out.text += icalendar_foot();
    return out;
}

ExportComputation::ExportComputation(const PhaseExport& request, const PhaseFunction& phases, QObject* parent)
    : QObject(parent), running_(request, phases) {
    for (const QFuture<void>& worker : running_.workers()) {
        auto watcher = std::make_unique<QFutureWatcher<void>>();
        connect(watcher.get(), &QFutureWatcher<void>::finished, this, &ExportComputation::worker_finished);
        watcher->setFuture(worker);
        watchers_.push_back(std::move(watcher));
        ++running_workers_;
    }
    progress_.setInterval(progress_interval_ms);
    connect(&progress_, &QTimer::timeout, this, [this] { emit progress(running_.years_done()); });
    progress_.start();
}

ExportComputation::~ExportComputation() {
    cancel();
    running_.wait();
}

void ExportComputation::cancel() {
    cancelled_ = true;
    progress_.stop();
    running_.cancel();
}

void ExportComputation::worker_finished() {
    if (--running_workers_ > 0 || cancelled_) return;
    progress_.stop();
    result_ = running_.result();
    done_ = true;
    emit progress(running_.years());
    emit finished();
}

}  // namespace quendar
