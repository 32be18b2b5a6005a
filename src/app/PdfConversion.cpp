#include "app/PdfConversion.h"

#include "browser/WebView.h"
#include "browser/PageProblems.h"
#include "core/BrowserConfig.h"
#include "core/Files.h"
#include "core/LogExport.h"
#include "core/Strings.h"
#include "engine/EngineBrowser.h"
#include "ui/SimpleBrowserFrame.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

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
    OnFinished = [](int exitCode, const QByteArray& message) {
        if (!message.isEmpty()) {
            // One line, whatever the message holds: it may quote the
            // caller's address or file name.
            std::fprintf(stderr, "lanternview: %s\n", EscapeControlChars(message).constData());
            std::fflush(stderr);
        }
        QCoreApplication::exit(exitCode);
    };
}

TPdfConversion::~TPdfConversion() = default;

bool TPdfConversion::GEngineLeftBusy = false;

QByteArray TPdfConversion::Seconds(int ms)
{
    if (ms % 1000 == 0)
        return QByteArray::number(ms / 1000) + " s";
    return QByteArray::number(ms) + " ms";
}

void TPdfConversion::Start(TWebViewSimpleFrame* frame)
{
    if (FFinished)
        return;
    FFrame = frame;
    FBrowser = frame ? frame->Browser() : nullptr;
    if (!FBrowser) {
        Finish(ecEngineNotStarted, "the browser could not be started");
        return;
    }
    // The frame keeps its own handler; the conversion listens alongside it to
    // learn whether the document really arrived, which the frame's navigation
    // state does not tell.
    QPointer<TPdfConversion> self(this);
    TWVNavigationCompletedEvent previous = FBrowser->OnNavigationCompleted;
    FBrowser->OnNavigationCompleted = [self, previous](TWVBrowser* sender,
                                                       const TWVNavigationCompletedEventArgs& args) {
        if (previous)
            previous(sender, args);
        if (self)
            self->NavigationCompleted(sender, args);
    };
    AnswerPageEvents();
    FLoadTimer.start(FOptions.LoadTimeoutMs);
}

void TPdfConversion::AnswerPageEvents()
{
    // The hidden conversion asks nothing: an address for another program is
    // dropped, a log-in is cancelled (the server's 401 page ends it).
    QPointer<TPdfConversion> self(this);
    FBrowser->OnExternalSchemeRequested = nullptr;
    FBrowser->OnAuthenticationRequested = nullptr;
    FBrowser->OnDownloadChanged = nullptr;
    FBrowser->OnDownloadStarting = [self](TWVBrowser*, TWVDownloadStartingEventArgs& args) {
        // No target: the engine cancels the download, nothing is written.
        if (self)
            self->Finish(ecLoadFailed, "the address is a download, not a page: " + args.Uri.toUtf8());
    };
    // The browser control shows a local page for these; a conversion must not
    // print that page, so it ends here with the reason.
    TWVCertificateErrorEvent certificate = FBrowser->OnCertificateError;
    FBrowser->OnCertificateError = [self, certificate](TWVBrowser* sender,
                                                       const TWVCertificateErrorEventArgs& args) {
        if (certificate)
            certificate(sender, args);
        if (self)
            self->Finish(ecLoadFailed, "the certificate of " + args.Host.toUtf8() + " was refused: "
                             + args.Description.toUtf8() + " (" + QByteArray::number(args.ErrorCode)
                             + "): " + args.Uri.toUtf8());
    };
    TWVRenderProcessEndedEvent ended = FBrowser->OnRenderProcessEnded;
    FBrowser->OnRenderProcessEnded = [self, ended](TWVBrowser* sender,
                                                   const TWVRenderProcessEndedEventArgs& args) {
        if (ended)
            ended(sender, args);
        if (self)
            self->Finish(ecLoadFailed,
                         RendererEndReason(RendererEndOf(args.Kind), args.ExitCode).toUtf8() + ": "
                             + args.Uri.toUtf8());
    };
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
    FEndRenderer = true;
    Finish(exitCode, why);
}

void TPdfConversion::NavigationCompleted(TWVBrowser* /*sender*/,
                                         const TWVNavigationCompletedEventArgs& args)
{
    if (FFinished || FLoaded)
        return;
    FLoaded = true;
    // With waitFor the load time-out also bounds the wait for the expression.
    if (FOptions.WaitFor.isEmpty())
        FLoadTimer.stop();
    const QByteArray uri = args.Uri.toUtf8();
    if (!args.IsSuccess) {
        // An address that turns out to be a download ends its navigation as
        // failed before the engine announces the download; give that a moment
        // so the conversion says what really happened.
        QPointer<TPdfConversion> self(this);
        QTimer::singleShot(DownloadGraceMs, this, [self, uri] {
            if (self)
                self->Finish(ecLoadFailed, "the page could not be loaded: " + uri);
        });
        return;
    }
    if (args.HttpStatusCode >= 400) {
        Finish(ecLoadFailed, "the server answered with HTTP status "
                   + QByteArray::number(args.HttpStatusCode) + ": " + uri);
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
    TWebView* webView = FFrame ? FFrame->WebView : nullptr;
    if (!webView) {
        Finish(ecEngineNotStarted, "the browser went away before the PDF was made");
        return;
    }
    // The caller's expression, evaluated as it is: running it is the point.
    // A throw counts as not yet; the line break ends a trailing // comment.
    const QString script = QStringLiteral("(function(){try{return !!(") + DecodeUtf8(FOptions.WaitFor)
        + QStringLiteral("\n);}catch(e){return false;}})()");
    QPointer<TPdfConversion> self(this);
    const bool started = webView->RunScript(script, [self](TScriptExecutionRec* slot) {
        if (!self || self->FFinished)
            return;
        if (slot->ErrorCode == 0 && slot->ResultJson == QLatin1String("true")) {
            self->FLoadTimer.stop();
            self->Settle();
        } else {
            self->FWaitForTimer.start(WaitForIntervalMs);
        }
    });
    if (!started)
        FWaitForTimer.start(WaitForIntervalMs);
}

void TPdfConversion::PrintPdf()
{
    if (FFinished || FPrinting)
        return;
    TWebView* webView = FFrame ? FFrame->WebView : nullptr;
    if (!webView || !FBrowser) {
        Finish(ecEngineNotStarted, "the browser went away before the PDF was made");
        return;
    }
    FPrinting = true;
    FBrowser->PdfPageOptions = FOptions.Page;
    QPointer<TPdfConversion> self(this);
    webView->OnPdfWritten = [self](bool ok, const QString& error) {
        if (self)
            self->PdfWritten(ok, error);
    };
    FPdfTimer.start(FOptions.PdfTimeoutMs);
    if (!webView->SaveAsPdf(FOptions.OutputFile))
        Finish(ecPdfFailed, "the browser could not start making the PDF");
}

void TPdfConversion::PdfWritten(bool ok, const QString& error)
{
    if (FFinished)
        return;
    if (ok) {
        if (QFileInfo(DecodeUtf8(FOptions.OutputFile)).size() > 0)
            Finish(ecOk, {});
        else
            Finish(ecNotWritable, "the PDF file is missing after writing: " + FOptions.OutputFile);
        return;
    }
    // The control clears the pending file name only once it tried to write
    // the file: a name still pending means the engine made no PDF.
    const TWebView* webView = FFrame ? FFrame->WebView : nullptr;
    const bool engineFailed = webView && !webView->PdfFileName.isEmpty();
    const QByteArray why = error.isEmpty() ? QByteArray("unknown failure") : error.toUtf8();
    Finish(engineFailed ? ecPdfFailed : ecNotWritable,
           (engineFailed ? "no PDF: " : "the PDF could not be written: ") + why);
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
    if (FFrame && FFrame->WebView) {
        FFrame->WebView->OnPdfWritten = nullptr;
        // A PDF that arrives after a time-out must not be written any more.
        FFrame->WebView->PdfFileName.clear();
    }
    // The log tells what the page loaded and what was refused, also when
    // the conversion failed; only a success turns into a failure for it.
    if (!FOptions.LogFile.isEmpty() && !WriteRequestLog(LogSource, FOptions.LogFile) && exitCode == ecOk) {
        FExitCode = exitCode = ecNotWritable;
        FMessage = "the request log could not be written: " + FOptions.LogFile;
    }
    // A page that did not answer in time may be stuck in its own script;
    // the engine does not survive tearing it down with its renderer running.
    // So the renderer is ended first, and the end is reported once the
    // engine has seen it go (or after a bounded wait).
    QPointer<TPdfConversion> self(this);
    auto report = [self] {
        if (!self || self->FReported)
            return;
        self->FReported = true;
        self->FRendererTimer.stop();
        if (self->OnFinished)
            self->OnFinished(self->FExitCode, self->FMessage);
    };
    if ((exitCode == ecTimeOut || FEndRenderer) && FBrowser) {
        if (FBrowser->EndRenderProcess(report)) {
            connect(&FRendererTimer, &QTimer::timeout, this, report);
            FRendererTimer.start(RendererEndWaitMs);
            return;
        }
        // A PDF still in the making: the renderer must stay, and the page
        // with it, until the process ends without tearing the engine down.
        if (FBrowser->PdfPending()) {
            FPageLeftRunning = true;
            GEngineLeftBusy = true;
        }
    }
    report();
}

bool WriteRequestLog(const TWebViewConfigRec* Source, const QByteArray& FileName)
{
    const TObjectOwnerList* log = Source ? Source->RequestLog.get() : nullptr;
    const QByteArray content = IsHarFileName(FileName) ? BuildLogHar(log, LV_PROGRAM_VERSION) : BuildLogCsv(log);
    return WriteStringToFile(DecodeUtf8(FileName), content) == rOk;
}

} // namespace lv
