#pragma once

#include "app/StartOptions.h"
#include "core/BatchJobs.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

// A batch of conversions on one engine (cmd=savetopdf jobs=FILE): up to
// `parallel` pages at once, each job in a browser of its own whose profile
// lives in memory and goes with it, so nothing of one job is seen by the
// next. Every finished job gives one JSON line on standard output; the batch
// ends with 0 when all jobs succeeded, else 8.

namespace lv {

class TConversionPage;
class TPdfConversion;
struct TWebViewConfigRec;

// What the owner of the engines does for a batch's jobs. Called on the
// batch's thread, each time for one job, while the batch runs.
class TBatchJobHost {
public:
    virtual ~TBatchJobHost() = default;

    // Whether a job's options can run on an engine the host has; false with
    // the line that says why (the job then fails with exit 2).
    virtual bool CheckJob(const TStartOptions& options, QByteArray& error) const = 0;
    // A new page of the job's own, with the given options; null when none
    // can be had. The batch deletes it.
    virtual TConversionPage* NewPage(const TStartOptions& options) = 0;
    // Resolves address as the address field would and opens it in page;
    // false when it is refused.
    virtual bool OpenAddress(TConversionPage* page, const QByteArray& address) = 0;
    // The engine that converted a job with these options ("chromium",
    // "qtwebengine") and its version, named in its job line; asked when the
    // job ends, since the version is known only once the engine runs. Empty
    // when there is none.
    virtual std::pair<QByteArray, QByteArray> EngineOf(const TStartOptions& options) = 0;
};

class TBatchConversion : public QObject {
    Q_OBJECT
public:
    // base: the command line's options, the defaults of every job; host
    // must outlive the batch.
    TBatchConversion(QList<TBatchJob> jobs, const TStartOptions& base, TBatchJobHost& host,
                     QObject* parent = nullptr);
    ~TBatchConversion() override;

    // The configuration whose request log goes to the options' LogFile when
    // the batch ends, whatever its outcome: the log of every job, each under
    // the tab number its JSON line names.
    const TWebViewConfigRec* LogSource = nullptr;

    void Start();
    // Ends the batch now (a signal): running jobs are stopped without writing
    // their files and reported with exitCode; jobs not started are dropped.
    void Terminate(int exitCode, const QByteArray& why);

    int Failures() const { return FFailures; }
    int Done() const { return FDone; }

    // A job's JSON line (without the line end); tab 0 (a job that got no
    // browser) is written as null; engine and its version are left out when
    // empty.
    static QByteArray JsonLine(int line, const QByteArray& url, const QByteArray& toFile, int exitCode,
                               qint64 ms, const QByteArray& reason, int tab = 0,
                               const QByteArray& engine = {}, const QByteArray& engineVersion = {});

signals:
    // A job finished: its JSON line (without the line end).
    void JobLine(const QByteArray& line);
    // The batch ended (once): the exit code and the summary for standard
    // error (empty when all went well).
    void Finished(int exitCode, const QByteArray& message);

private:
    struct TRunning {
        int Index = 0;
        TStartOptions Options;
        QPointer<TConversionPage> Page;
        QPointer<TPdfConversion> Conversion;
        QElapsedTimer Clock;
        int Tab = 0;
    };

    void StartNext();
    void StartJob(int index);
    // ran: the options of a job that got a page; none for one that failed
    // before.
    void JobFinished(int index, int exitCode, const QByteArray& reason, qint64 ms, int tab = 0,
                     const TStartOptions* ran = nullptr);
    void ShowProgress(bool last);
    void FinishBatch();

    QList<TBatchJob> FJobs;
    TStartOptions FBase;
    TBatchJobHost& FHost;
    QList<TRunning> FRunning;
    int FNext = 0;
    int FDone = 0;
    int FFailures = 0;
    bool FStopped = false;
    int FStopCode = 0;
    QByteArray FStopWhy;
    bool FFinished = false;
    bool FProgress = false; // standard error is a terminal
    QElapsedTimer FClock;
};

} // namespace lv
