/*
 * Runs a list of conversion jobs, up to a set number at once, and reports each as one JSON line
 * and the whole batch as one exit code. Start fills the places, StartNext takes jobs in list order
 * until one runs, and StartJob checks a job, gets its page from the host and hands it to a
 * conversion. The conversion's report takes the job off FRunning and goes through JobFinished; a
 * zero timer then refills the place or ends the batch. FinishBatch may be called early, since it
 * returns while a job runs or, unless stopped, waits to start.
 */
#include "app/BatchConversion.h"

#include "app/PdfConversion.h"
#include "core/LogExport.h"
#include "core/Strings.h"
#include "engine/ConversionEngine.h"

#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace lv {

namespace {

QByteArray JsonString(const QByteArray& text)
{
    // Control characters are escaped, so the line is safe on a terminal.
    QByteArray out;
    PutJsonString(out, text);
    return out;
}

} // namespace

TBatchConversion::TBatchConversion(QList<TBatchJob> jobs, const TStartOptions& base, TBatchJobHost& host,
                                   QObject* parent)
    : QObject(parent), FJobs(std::move(jobs)), FBase(base), FHost(host)
{
    // The progress line redraws itself with a carriage return, which only works on a terminal; in
    // a file or pipe it would pile up.
    FProgress = ::isatty(STDERR_FILENO) == 1;
}

TBatchConversion::~TBatchConversion() = default;

QByteArray TBatchConversion::JsonLine(int line, const QByteArray& url, const QByteArray& toFile,
                                      int exitCode, qint64 ms, const QByteArray& reason, int tab,
                                      const QByteArray& engine, const QByteArray& engineVersion)
{
    return "{\"line\":" + QByteArray::number(line) + ",\"url\":" + JsonString(url)
        + ",\"toFile\":" + JsonString(toFile) + ",\"exit\":" + QByteArray::number(exitCode)
        + ",\"ms\":" + QByteArray::number(ms)
        + ",\"reason\":" + (reason.isEmpty() ? QByteArray("null") : JsonString(reason))
        + ",\"tab\":" + (tab > 0 ? QByteArray::number(tab) : QByteArray("null"))
        + (engine.isEmpty() ? QByteArray() : ",\"engine\":" + JsonString(engine))
        + (engineVersion.isEmpty() ? QByteArray() : ",\"engineVersion\":" + JsonString(engineVersion)) + "}";
}

void TBatchConversion::Start()
{
    FClock.start();
    // With 0 places no job would start and no report would ever come to end the batch, so there is
    // at least one.
    const int parallel = qMax(1, FBase.Parallel);
    for (int i = 0; i < parallel; ++i)
        StartNext();
    // Nothing runs when the list is empty or every job ended before StartNext returned. No later
    // report may come then, so the batch is ended from here.
    if (FRunning.isEmpty())
        FinishBatch();
}

void TBatchConversion::StartNext()
{
    // A job that fails before it starts frees its place at once; go on with
    // the next one until one runs or none is left.
    while (!FStopped && FNext < FJobs.size()) {
        // FNext moves on before the job starts, so no job is taken twice even if StartJob reports
        // before it returns.
        const int index = FNext++;
        const int running = int(FRunning.size());
        StartJob(index);
        // With two jobs running, a third whose target cannot be written leaves the count at 2 and
        // the loop goes on; a count of 3 means this place is filled.
        if (FRunning.size() > running)
            return;
    }
}

// Each check that fails reports through JobFinished with 0 ms and without options, so the line
// names no tab or engine. FRunning stays untouched, which tells StartNext that the place is still
// free.
void TBatchConversion::StartJob(int index)
{
    const TBatchJob& job = FJobs[index];
    if (!job.Error.isEmpty()) {
        JobFinished(index, ecBadParameters, job.Error, 0);
        return;
    }
    // A copy for each job, so an option one job sets does not carry over to the next.
    TStartOptions options = FBase;
    options.StartAddress = job.Url;
    options.OutputFile = job.ToFile;
    options.GivenOutputFile = job.ToFile;
    options.LogFile.clear(); // the batch writes one log for all its jobs
    QByteArray error;
    for (const auto& [name, value] : job.Options) {
        if (!ReadJobOption(name, value, options, error)) {
            JobFinished(index, ecBadParameters, error, 0);
            return;
        }
    }
    if (!CheckPdfPageOptions(options.Page, error)) {
        JobFinished(index, ecBadParameters, error, 0);
        return;
    }
    if (!CheckOutputTarget(DecodeUtf8(job.ToFile), error)) {
        JobFinished(index, ecNotWritable, error, 0);
        return;
    }
    if (!FHost.CheckJob(options, error)) {
        JobFinished(index, ecBadParameters, error, 0);
        return;
    }
    TConversionPage* page = FHost.NewPage(options);
    if (!page) {
        JobFinished(index, ecEngineNotStarted, "the browser could not be started", 0);
        return;
    }
    TRunning running;
    running.Index = index;
    running.Options = options;
    running.Page = page;
    running.Clock.start();
    // Copied because FRunning holds the page only weakly, and the job line needs the number even
    // if the page is gone.
    running.Tab = page->Settings().Tab;
    auto* conversion = new TPdfConversion(options, this);
    running.Conversion = conversion;
    // Must come before conversion->Start, which can finish at once: the handler below looks the
    // job up in this list and would otherwise report nothing.
    FRunning.append(running);

    QPointer<TBatchConversion> self(this);
    connect(conversion, &TPdfConversion::Finished, this, [self, index](int exitCode, const QByteArray& message) {
        for (qsizetype i = 0; i < self->FRunning.size(); ++i) {
            if (self->FRunning[i].Index != index)
                continue;
            const TRunning done = self->FRunning.takeAt(i);
            // Both may be on the call stack of this very report.
            if (done.Page && !(done.Conversion && done.Conversion->PageLeftRunning()))
                done.Page->deleteLater();
            if (done.Conversion)
                done.Conversion->deleteLater();
            self->JobFinished(index, exitCode, message, done.Clock.elapsed(), done.Tab, &done.Options);
            break;
        }
        // The next job starts from the event loop, with this one's stack gone.
        QTimer::singleShot(0, self.data(), [self] {
            if (!self)
                return;
            self->StartNext();
            if (self->FRunning.isEmpty())
                self->FinishBatch();
        });
    });
    conversion->Start(page);
    if (!conversion->IsFinished() && !FHost.OpenAddress(page, job.Url))
        conversion->AddressRefused("the address was refused: " + job.Url);
}

void TBatchConversion::JobFinished(int index, int exitCode, const QByteArray& reason, qint64 ms, int tab,
                                   const TStartOptions* ran)
{
    const TBatchJob& job = FJobs[index];
    ++FDone;
    if (exitCode != ecOk)
        ++FFailures;
    // Only a job that got a page names the engine that ran it.
    const auto [engine, version] = ran ? FHost.EngineOf(*ran) : std::pair<QByteArray, QByteArray>();
    emit JobLine(JsonLine(job.Line, job.Url, job.ToFile, exitCode, ms, reason, tab, engine, version));
    ShowProgress(false);
}

void TBatchConversion::ShowProgress(bool last)
{
    if (!FProgress)
        return;
    // At least 1 ms, so the rate never divides by zero. Three jobs after 1500 ms show as 2.0
    // pages/s; failed jobs count too.
    const double seconds = qMax<qint64>(1, FClock.elapsed()) / 1000.0;
    const QByteArray line = "\r" + QByteArray::number(FDone) + "/" + QByteArray::number(FJobs.size())
        + " done, " + QByteArray::number(FFailures) + " failed, "
        + QByteArray::number(FDone / seconds, 'f', 1) + " pages/s";
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    if (last)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

void TBatchConversion::FinishBatch()
{
    if (FFinished || !FRunning.isEmpty())
        return;
    // A stopped batch skips this test, because its unstarted jobs are dropped and waiting for them
    // would never end.
    if (!FStopped && FNext < FJobs.size())
        return;
    FFinished = true;
    ShowProgress(true);
    // The log tells what every job loaded and what was refused, also when
    // jobs failed; only a success turns into a failure for it.
    const bool logWritten = FBase.LogFile.isEmpty() || WriteRequestLog(LogSource, FBase.LogFile);
    if (FStopped)
        emit Finished(FStopCode, FStopWhy);
    else if (FFailures > 0)
        emit Finished(ecBatchFailures, QByteArray::number(FFailures) + " of "
                       + QByteArray::number(FJobs.size()) + " jobs failed");
    else if (!logWritten)
        emit Finished(ecNotWritable, "the request log could not be written: " + FBase.LogFile);
    else
        emit Finished(ecOk, {});
}

void TBatchConversion::Terminate(int exitCode, const QByteArray& why)
{
    if (FFinished || FStopped)
        return;
    // Set before the aborts below, so a report they cause cannot make StartNext take another job.
    FStopped = true;
    FStopCode = exitCode;
    FStopWhy = why + " after " + QByteArray::number(FDone) + " of " + QByteArray::number(FJobs.size())
        + " jobs";
    // Each stopped job reports once its renderer is gone; the last report
    // ends the batch (FinishBatch).
    QList<QPointer<TPdfConversion>> running;
    // The loop below needs its own list: an abort that reports at once removes its entry from
    // FRunning while the loop still runs.
    for (const TRunning& job : std::as_const(FRunning))
        running << job.Conversion;
    for (const QPointer<TPdfConversion>& conversion : running)
        if (conversion)
            conversion->Abort(exitCode, why);
    // Ends the batch right here if nothing is running any more; otherwise it returns, and the
    // timer after the last report calls it again.
    FinishBatch();
}

} // namespace lv
