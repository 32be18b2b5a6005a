#include "engine/BrowserConversionEngine.h"

#include "core/ProblemPages.h"
#include "engine/CertificateErrors.h"
#include "engine/EngineBrowser.h"
#include "engine/EngineLoader.h"
#include "engine/EngineStart.h"

#include <QMetaMethod>
#include <QTimer>

#include <memory>

namespace lv {

namespace {

// Emits from the event loop, never inside the call that caused it.
template <typename Emit>
void Later(QObject* context, Emit emitNow)
{
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, context, [guard, emitNow] {
        if (guard)
            emitNow();
    });
}

} // namespace

TBrowserConversionEngine::TBrowserConversionEngine(TConversionPolicy& policy,
                                                   const TConversionEngineSettings& settings, QObject* parent)
    : TConversionEngine(policy, parent), FSettings(settings)
{
}

TBrowserConversionEngine::~TBrowserConversionEngine()
{
    TWVLoader* loader = WVEngine().Loader();
    if (loader->NetworkPolicy() == this)
        loader->SetNetworkPolicy(nullptr);
}

bool TBrowserConversionEngine::AllowConnection(const TWVConnectionRequest& request)
{
    return Policy().AllowConnection(request);
}

void TBrowserConversionEngine::UnattributedRequest(const TWVRequest& request)
{
    // Requests of workers, which no page claims: the guard decides their
    // connections; the policy logs them.
    Policy().DecideRequest(request, nullptr);
}

QString TBrowserConversionEngine::VersionText() const
{
    return EngineVersionText();
}

bool TBrowserConversionEngine::StartEngine(QString& error)
{
    if (FStarted || !FFailure.isEmpty()) {
        error = FFailure;
        return FStarted;
    }
    TWVLoader* loader = WVEngine().Loader();
    loader->UserDataFolder = FSettings.UserDataFolder;
    // Checked before the engine starts: without its helper process the
    // engine would end this process instead of failing.
    loader->HelperProcessPath = WVEngine().DefaultHelperProcessPath();
    loader->Language = FSettings.Language;
    loader->AcceptLanguage = FSettings.AcceptLanguage;
    loader->SetNetworkOffline(FSettings.Offline);
    loader->SetNetworkPolicy(this);
    loader->ConnectionPolicyChanged();
    if (!loader->StartEngine()) {
        FFailure = QStringLiteral("the browser engine did not start");
        if (!loader->ErrorMessage().isEmpty())
            FFailure += QStringLiteral(": ") + loader->ErrorMessage();
        error = FFailure;
        return false;
    }
    FStarted = true;
    return true;
}

TConversionPage* TBrowserConversionEngine::NewPage(const TConversionPageSettings& settings, QObject* parent)
{
    auto* page = new TBrowserConversionPage(Policy(), settings, parent);
    QString error;
    if (!StartEngine(error) || !page->Create(error))
        Later(page, [page, error] { emit page->Failed(error); });
    return page;
}

void TBrowserConversionEngine::Shutdown()
{
    Later(this, [this] { emit ShutDownDone(); });
}

TBrowserConversionPage::TBrowserConversionPage(TConversionPolicy& policy, const TConversionPageSettings& settings,
                                               QObject* parent)
    : TConversionPage(settings, parent), FPolicy(policy)
{
}

TBrowserConversionPage::~TBrowserConversionPage()
{
    // A page whose PDF is still in the making keeps its browser: the engine
    // does not survive losing it then, and the process ends around it.
    if (FBrowser)
        FBrowser->SetRequestPolicy(nullptr);
    if (FMustOutlive)
        return;
    delete FBrowser.data();
    delete FHost;
}

TRequestVerdict TBrowserConversionPage::DecideRequest(const TWVRequest& request)
{
    if (request.OwnPage)
        return TRequestVerdict::Allow(); // nothing the page asked for
    return FPolicy.DecideRequest(request, this);
}

bool TBrowserConversionPage::Create(QString& error)
{
    FHost = WVEngine().NewWindowParent(nullptr);
    FBrowser = WVEngine().NewBrowser(this);
    FBrowser->AdditionalBrowserArguments = QuietEngineSwitches().join(QLatin1Char(' '));
    // Its own profile in memory: nothing one page stores is seen by the next.
    FBrowser->OwnProfile = true;
    if (!FBrowser->CreateBrowser(FHost) || !FBrowser->Initialized()) {
        error = QStringLiteral("the browser could not be started");
        return false;
    }
    FHost->SetBrowser(FBrowser);
    if (Settings().Offline)
        FBrowser->SetOffline(true);
    if (!Settings().JavaScript)
        FBrowser->SetIsScriptEnabled(false);
    WatchBrowser();
    return true;
}

void TBrowserConversionPage::WatchBrowser()
{
    FBrowser->SetRequestPolicy(this);
    // The cause the network guard saw comes just before the failed load ends.
    auto failure = std::make_shared<TWVConnectionFailedEventArgs>();
    connect(FBrowser, &TWVBrowser::ConnectionFailed, this,
            [failure](const TWVConnectionFailedEventArgs& args) { *failure = args; });
    connect(FBrowser, &TWVBrowser::NavigationCompleted, this, [this, failure](const TWVNavigationCompletedEventArgs& args) {
        QString error;
        if (!args.IsSuccess && failure->Failure != TConnectionFailure::cfNone && failure->Uri == args.Uri)
            error = ConnectionFailureReason(failure->Failure);
        *failure = {};
        emit Loaded(args.Uri, args.IsSuccess, args.HttpStatusCode, error);
    });
    connect(FBrowser, &TWVBrowser::ExecuteScriptCompleted, this, [this](bool ok, const QString& json, int) {
        emit Evaluated(ok && json == QLatin1String("true"));
    });
    connect(FBrowser, &TWVBrowser::PrintToPdfStreamCompleted, this, [this](bool ok, QIODevice* stream) {
        const QByteArray pdf = ok && stream ? stream->readAll() : QByteArray();
        if (pdf.isEmpty())
            emit PrintFailed(QStringLiteral("The browser could not create the PDF."));
        else
            emit Printed(pdf);
    });
    // Nothing may wait for an answer while no one sees the page: an address
    // for another program is dropped, a log-in is cancelled (the server's
    // 401 page ends it), a download is not saved (no target: the engine
    // cancels it).
    connect(FBrowser, &TWVBrowser::DownloadStarting, this, [this](TWVDownloadStartingEventArgs& args) {
        emit DownloadStarted(args.Uri);
    });
    connect(FBrowser, &TWVBrowser::CertificateError, this, [this](const TWVCertificateErrorEventArgs& args) {
        // The converter speaks English: the error's name, not the engine's
        // description in the page language.
        const QString name = CertificateErrorName(args.ErrorCode);
        emit CertificateRefused(QStringLiteral("the certificate of ") + args.Host + QStringLiteral(" was refused: ")
                                + (name.isEmpty() ? QStringLiteral("net::ERR_CERT") : name)
                                + QStringLiteral(" (%1): ").arg(args.ErrorCode) + args.Uri);
    });
    connect(FBrowser, &TWVBrowser::RenderProcessEnded, this, [this](const TWVRenderProcessEndedEventArgs& args) {
        TRendererEnd end = TRendererEnd::reAbnormal;
        if (args.Kind == TWVRendererEndKind::rekCrashed)
            end = TRendererEnd::reCrashed;
        else if (args.Kind == TWVRendererEndKind::rekKilled)
            end = TRendererEnd::reKilled;
        emit RendererEnded(RendererEndReason(end, args.ExitCode) + QStringLiteral(": ") + args.Uri);
    });
}

void TBrowserConversionPage::Load(const QString& url)
{
    if (FBrowser && FBrowser->Navigate(url))
        return;
    Later(this, [this, url] { emit Loaded(url, false, 0, QStringLiteral("the browser refused the address")); });
}

void TBrowserConversionPage::Evaluate(const QString& expression)
{
    if (FBrowser && FBrowser->ExecuteScript(expression, ++FScriptId))
        return;
    Later(this, [this] { emit Evaluated(false); });
}

void TBrowserConversionPage::Print(const TPdfPageOptions& options)
{
    if (FBrowser) {
        FBrowser->PdfPageOptions = options;
        if (FBrowser->PrintToPdfStream())
            return;
    }
    Later(this, [this] { emit PrintFailed(QStringLiteral("the browser could not start making the PDF")); });
}

void TBrowserConversionPage::Abandon()
{
    QPointer<TBrowserConversionPage> self(this);
    const auto abandoned = [self] {
        if (self)
            emit self->Abandoned();
    };
    if (FBrowser) {
        // A page given up reports no result any more.
        for (const QMetaMethod& answer : {QMetaMethod::fromSignal(&TWVBrowser::PrintToPdfStreamCompleted),
                                          QMetaMethod::fromSignal(&TWVBrowser::NavigationCompleted),
                                          QMetaMethod::fromSignal(&TWVBrowser::ExecuteScriptCompleted)})
            disconnect(FBrowser, answer, this, QMetaMethod());
        // Ended once the engine has seen the renderer go. A page whose PDF
        // is in the making keeps its renderer (see MustOutliveEngine).
        if (FBrowser->EndRenderProcess(abandoned))
            return;
        FMustOutlive = FBrowser->PdfPending();
    }
    Later(this, abandoned);
}

} // namespace lv
