#include "app/FrameConversionPage.h"

#include "browser/PageProblems.h"
#include "browser/WebView.h"
#include "core/PageProblems.h"
#include "engine/EngineBrowser.h"
#include "ui/SimpleBrowserFrame.h"

#include <QTimer>

namespace lv {

namespace {

TConversionPageSettings SettingsOf(TWebViewSimpleFrame* frame)
{
    TConversionPageSettings settings;
    if (frame && frame->WebView)
        settings.Tab = frame->WebView->TabNumber;
    if (TWVBrowser* browser = frame ? frame->Browser() : nullptr) {
        settings.JavaScript = browser->IsScriptEnabled();
        settings.Offline = browser->Offline();
    }
    return settings;
}

} // namespace

TFrameConversionPage::TFrameConversionPage(TWebViewSimpleFrame* frame, bool ownsFrame, QObject* parent)
    : TConversionPage(SettingsOf(frame), parent), FFrame(frame), FBrowser(frame ? frame->Browser() : nullptr),
      FOwnsFrame(ownsFrame)
{
    if (!FBrowser)
        return;
    // The frame keeps its own handlers; the page listens alongside them.
    QPointer<TFrameConversionPage> self(this);
    TWVNavigationCompletedEvent navigated = FBrowser->OnNavigationCompleted;
    FBrowser->OnNavigationCompleted = [self, navigated](TWVBrowser* sender,
                                                        const TWVNavigationCompletedEventArgs& args) {
        if (navigated)
            navigated(sender, args);
        if (self)
            emit self->Loaded(args.Uri, args.IsSuccess, args.HttpStatusCode, {});
    };
    // Nothing may wait for an answer while no one sees the page: an address
    // for another program is dropped, a log-in is cancelled (the server's 401
    // page ends it), a download is not saved.
    FBrowser->OnExternalSchemeRequested = nullptr;
    FBrowser->OnAuthenticationRequested = nullptr;
    FBrowser->OnDownloadChanged = nullptr;
    FBrowser->OnDownloadStarting = [self](TWVBrowser*, TWVDownloadStartingEventArgs& args) {
        // No target: the engine cancels the download, nothing is written.
        if (self)
            emit self->DownloadStarted(args.Uri);
    };
    TWVCertificateErrorEvent certificate = FBrowser->OnCertificateError;
    FBrowser->OnCertificateError = [self, certificate](TWVBrowser* sender, const TWVCertificateErrorEventArgs& args) {
        if (certificate)
            certificate(sender, args);
        if (self)
            emit self->CertificateRefused(QStringLiteral("the certificate of ") + args.Host
                                          + QStringLiteral(" was refused: ") + args.Description
                                          + QStringLiteral(" (%1): ").arg(args.ErrorCode) + args.Uri);
    };
    TWVRenderProcessEndedEvent ended = FBrowser->OnRenderProcessEnded;
    FBrowser->OnRenderProcessEnded = [self, ended](TWVBrowser* sender, const TWVRenderProcessEndedEventArgs& args) {
        if (ended)
            ended(sender, args);
        if (self)
            emit self->RendererEnded(RendererEndReason(RendererEndOf(args.Kind), args.ExitCode)
                                     + QStringLiteral(": ") + args.Uri);
    };
}

TFrameConversionPage::~TFrameConversionPage()
{
    if (FBrowser)
        FBrowser->OnPrintToPdfStreamCompleted = nullptr;
    // A page whose PDF is still in the making keeps its frame: the engine
    // does not survive losing it then.
    if (FFrame && FOwnsFrame && !FMustOutlive)
        FFrame->deleteLater();
}

void TFrameConversionPage::Load(const QString& url)
{
    if (!FBrowser || !FBrowser->Navigate(url)) {
        QPointer<TFrameConversionPage> self(this);
        QTimer::singleShot(0, this, [self, url] {
            if (self)
                emit self->Loaded(url, false, 0, QStringLiteral("refused by the browser"));
        });
    }
}

void TFrameConversionPage::Evaluate(const QString& expression)
{
    TWebView* webView = FFrame ? FFrame->WebView : nullptr;
    QPointer<TFrameConversionPage> self(this);
    const bool started = webView && webView->RunScript(expression, [self](TScriptExecutionRec* slot) {
        if (self)
            emit self->Evaluated(slot->ErrorCode == 0 && slot->ResultJson == QLatin1String("true"));
    });
    if (!started)
        QTimer::singleShot(0, this, [self] {
            if (self)
                emit self->Evaluated(false);
        });
}

void TFrameConversionPage::Print(const TPdfPageOptions& options)
{
    QPointer<TFrameConversionPage> self(this);
    if (FBrowser) {
        FBrowser->PdfPageOptions = options;
        FBrowser->OnPrintToPdfStreamCompleted = [self](TWVBrowser*, int errorCode, QIODevice* stream) {
            if (!self)
                return;
            const QByteArray pdf = errorCode == wvOk && stream ? stream->readAll() : QByteArray();
            if (pdf.isEmpty())
                emit self->PrintFailed(QStringLiteral("The browser could not create the PDF."));
            else
                emit self->Printed(pdf);
        };
        if (FBrowser->PrintToPdfStream())
            return;
    }
    QTimer::singleShot(0, this, [self] {
        if (self)
            emit self->PrintFailed(QStringLiteral("the browser could not start making the PDF"));
    });
}

void TFrameConversionPage::Abandon()
{
    QPointer<TFrameConversionPage> self(this);
    const auto abandoned = [self] {
        if (self)
            emit self->Abandoned();
    };
    if (FBrowser) {
        FBrowser->OnPrintToPdfStreamCompleted = nullptr;
        // Ended once the engine has seen the renderer go; a page whose PDF is
        // in the making keeps its renderer, and the process ends around it.
        if (FBrowser->EndRenderProcess(abandoned))
            return;
        FMustOutlive = FBrowser->PdfPending();
    }
    QTimer::singleShot(0, this, abandoned);
}

} // namespace lv
