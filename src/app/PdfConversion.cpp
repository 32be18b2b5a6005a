#include "app/PdfConversion.h"

#include "core/BrowserConfig.h"
#include "core/Files.h"
#include "core/LogExport.h"
#include "core/Strings.h"
#include "engine/ConversionEngine.h"

namespace lv {

namespace {
// How long a failed navigation waits for the download that may have ended it.
constexpr int DownloadGraceMs = 1500;
} // namespace

TPdfConversion::TPdfConversion(const TStartOptions& options, QObject* parent)
    : QObject(parent), FOptions(options)
{
    for (QTimer* timer : {&FLoadTimer, &FSettleTimer, &FPdfTimer, &FWaitForTimer, &FRendererTimer})
        timer->setSingleShot(true);
    connect(&FLoadTimer, &QTimer::timeout, this, [this] {
        if (FLoaded)
            Finish(ecTimeOut, "waitFor was not true within " + Seconds(FOptions.LoadTimeoutMs)
                       + " (loadTimeout): " + FOptions.WaitFor);
        else
            Finish(ecTimeOut, "the page did not finish loading within "
                       + Seconds(FOptions.LoadTimeoutMs) + " (loadTimeout)");
    });
    connect(&FWaitForTimer, &QTimer::timeout, this, &TPdfConversion::PollWaitFor);
    connect(&FSettleTimer, &QTimer::timeout, this, &TPdfConversion::PrintPdf);
    connect(&FPdfTimer, &QTimer::timeout, this, [this] {
        Finish(ecTimeOut, "the PDF was not ready within " + Seconds(FOptions.PdfTimeoutMs)
                   + " (pdfTimeout)");
    });
}

TPdfConversion::~TPdfConversion() = default;

bool TPdfConversion::GEngineLeftBusy = false;

QByteArray TPdfConversion::Seconds(int ms)
{
    if (ms % 1000 == 0)
        return QByteArray::number(ms / 1000) + " s";
    return QByteArray::number(ms) + " ms";
}

void TPdfConversion::Start(TConversionPage* page)
{
    if (FFinished)
        return;
    FPage = page;
    if (!page) {
        Finish(ecEngineNotStarted, "the browser could not be started");
        return;
    }
    connect(page, &TConversionPage::Loaded, this, &TPdfConversion::Loaded);
    connect(page, &TConversionPage::Evaluated, this, [this](bool truthy) {
        if (FFinished)
            return;
        if (truthy) {
            FLoadTimer.stop();
            Settle();
        } else {
            FWaitForTimer.start(WaitForIntervalMs);
        }
    });
    connect(page, &TConversionPage::Printed, this, &TPdfConversion::PdfPrinted);
    connect(page, &TConversionPage::PrintFailed, this, [this](const QString& why) {
        Finish(ecPdfFailed, "no PDF: " + (why.isEmpty() ? QByteArray("unknown failure") : why.toUtf8()));
    });
    // The hidden conversion asks nothing: a download is not saved, and a
    // refused certificate or an ended renderer ends it with the reason
    // instead of printing a local page about it.
    connect(page, &TConversionPage::DownloadStarted, this, [this](const QString& url) {
        Finish(ecLoadFailed, "the address is a download, not a page: " + url.toUtf8());
    });
    connect(page, &TConversionPage::CertificateRefused, this,
            [this](const QString& why) { Finish(ecLoadFailed, why.toUtf8()); });
    connect(page, &TConversionPage::RendererEnded, this,
            [this](const QString& why) { Finish(ecLoadFailed, why.toUtf8()); });
    connect(page, &TConversionPage::Failed, this,
            [this](const QString& why) { Finish(ecEngineNotStarted, why.toUtf8()); });
    FLoadTimer.start(FOptions.LoadTimeoutMs);
}

void TPdfConversion::AddressRefused(const QByteArray& why)
{
    Finish(ecLoadFailed, why);
}

void TPdfConversion::Fail(int exitCode, const QByteArray& why)
{
    Finish(exitCode, why);
}

void TPdfConversion::Abort(int exitCode, const QByteArray& why)
{
    if (FFinished)
        return;
    FAbandon = true;
    Finish(exitCode, why);
}

void TPdfConversion::Loaded(const QString& url, bool ok, int httpStatus, const QString& error)
{
    if (FFinished || FLoaded)
        return;
    FLoaded = true;
    // With waitFor the load time-out also bounds the wait for the expression.
    if (FOptions.WaitFor.isEmpty())
        FLoadTimer.stop();
    const QByteArray uri = url.toUtf8();
    if (!ok && !error.isEmpty()) {
        Finish(ecLoadFailed, "the page could not be loaded: " + uri + " (" + error.toUtf8() + ")");
        return;
    }
    if (!ok) {
        // An engine that does not say why may end the load of an address that
        // turns out to be a download as failed before it announces the
        // download; give that a moment so the conversion says what happened.
        QTimer::singleShot(DownloadGraceMs, this, [this, uri] {
            Finish(ecLoadFailed, "the page could not be loaded: " + uri);
        });
        return;
    }
    if (httpStatus >= 400 && FOptions.FailOnStatus) {
        Finish(ecLoadFailed, "the server answered with HTTP status " + QByteArray::number(httpStatus) + ": " + uri);
        return;
    }
    if (FOptions.WaitFor.isEmpty())
        Settle();
    else
        PollWaitFor();
}

void TPdfConversion::Settle()
{
    if (FOptions.SettleMs > 0)
        FSettleTimer.start(FOptions.SettleMs);
    else
        PrintPdf();
}

void TPdfConversion::PollWaitFor()
{
    if (FFinished)
        return;
    if (!FPage) {
        Finish(ecEngineNotStarted, "the browser went away before the PDF was made");
        return;
    }
    // The caller's expression, evaluated as it is: running it is the point.
    // A throw counts as not yet; the line break ends a trailing // comment.
    FPage->Evaluate(QStringLiteral("(function(){try{return !!(") + DecodeUtf8(FOptions.WaitFor)
                    + QStringLiteral("\n);}catch(e){return false;}})()"));
}

void TPdfConversion::PrintPdf()
{
    if (FFinished || FPrinting)
        return;
    if (!FPage) {
        Finish(ecEngineNotStarted, "the browser went away before the PDF was made");
        return;
    }
    FPrinting = true;
    FPdfTimer.start(FOptions.PdfTimeoutMs);
    FPage->Print(FOptions.Page);
}

void TPdfConversion::PdfPrinted(const QByteArray& pdf)
{
    if (FFinished)
        return;
    // Written whole or not at all: an existing file stays as it was when
    // the disk is full or the folder refuses.
    if (WriteStringToFile(DecodeUtf8(FOptions.OutputFile), pdf) != rOk) {
        const QByteArray why = LastWriteErrorText();
        Finish(ecNotWritable, "the PDF could not be written: " + FOptions.OutputFile
                   + (why.isEmpty() ? QByteArray() : ": " + why));
        return;
    }
    Finish(ecOk, {});
}

void TPdfConversion::Finish(int exitCode, const QByteArray& message)
{
    if (FFinished)
        return;
    FFinished = true;
    FExitCode = exitCode;
    FMessage = message;
    FLoadTimer.stop();
    FSettleTimer.stop();
    FPdfTimer.stop();
    FWaitForTimer.stop();
    // The log tells what the page loaded and what was refused, also when
    // the conversion failed; only a success turns into a failure for it.
    if (!FOptions.LogFile.isEmpty() && !WriteRequestLog(LogSource, FOptions.LogFile) && exitCode == ecOk) {
        FExitCode = exitCode = ecNotWritable;
        FMessage = "the request log could not be written: " + FOptions.LogFile;
    }
    auto report = [this] {
        if (FReported)
            return;
        FReported = true;
        FRendererTimer.stop();
        emit Finished(FExitCode, FMessage);
    };
    // A page that did not answer in time may be stuck in its own script:
    // its renderer is ended first, and the end is reported once the engine
    // has let go of it (or after a bounded wait).
    if ((exitCode == ecTimeOut || FAbandon) && FPage) {
        disconnect(FPage, nullptr, this, nullptr);
        connect(FPage, &TConversionPage::Abandoned, this, report);
        FPage->Abandon();
        if (FPage && FPage->MustOutliveEngine()) {
            FPageLeftRunning = true;
            GEngineLeftBusy = true;
        }
        connect(&FRendererTimer, &QTimer::timeout, this, report);
        FRendererTimer.start(RendererEndWaitMs);
        return;
    }
    if (FPage)
        disconnect(FPage, nullptr, this, nullptr);
    report();
}

bool WriteRequestLog(const TWebViewConfigRec* Source, const QByteArray& FileName)
{
    const TRequestLog* log = Source ? Source->RequestLog.get() : nullptr;
    const QByteArray content = IsHarFileName(FileName) ? BuildLogHar(log, LV_PROGRAM_VERSION) : BuildLogCsv(log);
    return WriteStringToFile(DecodeUtf8(FileName), content) == rOk;
}

} // namespace lv
