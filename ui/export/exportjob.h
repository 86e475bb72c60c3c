// The export's computation off the GUI thread.
//
// The years of a range are spread over a thread pool of the export's own, one
// worker per core, each taking the next year not yet taken until none
// is left.  The window stays live meanwhile, a cancel stops every worker
// before its next year (a year takes milliseconds), and a thousand years
// take about a second on two cores (bench/bench_export.cpp), where one thread
// needs about twice that.  The astronomy is pure functions of their
// arguments, with no state of their own, and the floating-point environment
// it relies on (the x87 unit's default: 64-bit significand, rounding to
// nearest) is the one every thread starts with, since Quendar never changes
// it: the workers compute the very bits the GUI thread would (test_export).
//
// Not Qt's global pool: Qt's raster painting hands work to that pool and
// waits for it, so workers that fill it would stall the window's repaint.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

#include "export/icalexport.h"

namespace quendar {

// The whole file (phases_icalendar's text), or why it could not be made
// (German: "Die Mondphasen konnten nicht berechnet werden: …").
struct ExportText {
    QByteArray text;
    QString error;
};

// The years of one export being computed.  phases is called from several
// threads at once.  The range must be one that export_range_error accepts.
class RunningExport {
public:
    RunningExport(const PhaseExport& request, const PhaseFunction& phases);
    // Waits for the workers (cancel first to have them stop).
    ~RunningExport();
    RunningExport(const RunningExport&) = delete;
    RunningExport& operator=(const RunningExport&) = delete;

    int years() const;
    // Years computed so far (from any thread).
    int years_done() const;
    // Every worker stops before its next year.
    void cancel();
    // The workers, each finished when it has run out of years, or cancelled.
    const QList<QFuture<void>>& workers() const { return workers_; }
    // Blocks until every worker has finished.
    void wait() const;
    // Once every worker has finished, uncancelled: the file or the error.
    ExportText result() const;

private:
    struct Work;
    std::shared_ptr<Work> work_;
    std::unique_ptr<QThreadPool> pool_;
    QList<QFuture<void>> workers_;
};

// One export's computation for the GUI thread: started at construction,
// reporting its progress and its end by signals.  Destroying it cancels it
// and waits for the years being computed.
class ExportComputation : public QObject {
    Q_OBJECT
public:
    ExportComputation(const PhaseExport& request, const PhaseFunction& phases, QObject* parent = nullptr);
    ~ExportComputation() override;

    int years() const { return running_.years(); }
    bool done() const { return done_; }
    // After done(): the file's text, or why it could not be computed.
    const ExportText& result() const { return result_; }
    // Stops at once: no year is started any more, finished() never comes.
    void cancel();

signals:
    // Years done so far, a few times a second.
    void progress(int years_done);
    void finished();

private:
    void worker_finished();

    RunningExport running_;
    std::vector<std::unique_ptr<QFutureWatcher<void>>> watchers_;
    int running_workers_ = 0;
    bool cancelled_ = false;
    bool done_ = false;
    ExportText result_;
    QTimer progress_;
};

}  // namespace quendar
