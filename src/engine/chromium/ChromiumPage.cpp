/*
 * Drives one browser page from creation to PDF as a chain of asynchronous commands, where a reply
 * or an event triggers the next step. EngineRunning makes a context and a blank target,
 * TargetAttached configures the session while the target is held, and the navigation starts once
 * the target runs and an address was asked for. The navigation answer, frame commits and load
 * events can arrive in varying order, so each is recorded and the check for a finished load is
 * repeated after each of them. FLoadReported limits the load to one report, and FDone silences the
 * page after a failure, crash or Abandon. Replies hold a QPointer because the page may be deleted
 * before they come.
 */
#include "engine/chromium/ChromiumPage.h"

#include "engine/CertificateErrors.h"
#include "engine/chromium/ChromiumEngine.h"

#include <QHash>
#include <QJsonArray>
#include <QTimer>
#include <QUrl>

namespace lv::chromium {

namespace {

// The browser's print command takes paper and margins in inches: 210 mm become 210 / 25.4, about
// 8.27.
constexpr double MmPerInch = 25.4;

// Builds the protocol's range text in the order given: {1,3} and {5,5} become "1-3,5". Ranges are
// neither sorted nor checked here.
QString PageRanges(const QList<std::pair<int, int>>& pages)
{
    QStringList parts;
    for (const auto& [first, last] : pages)
        parts << (first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
    return parts.join(QLatin1Char(','));
}

// A template the engine shows instead of its own date and title line when
// only the other one of header and footer is given.
QString TemplateOrNothing(const QByteArray& html)
{
    return html.isEmpty() ? QStringLiteral("<span></span>") : QString::fromUtf8(html);
}

} // namespace

// Sends nothing yet: the browser side of the page begins with EngineRunning. The engine is kept by
// reference and is used again in the destructor, so it must outlive the page.
TChromiumPage::TChromiumPage(TChromiumEngine& engine, const TConversionPageSettings& settings,
                             QObject* parent)
    : TConversionPage(settings, parent), FEngine(engine)
{
}

TChromiumPage::~TChromiumPage()
{
    // The id is empty when no context was made or when Abandon has already given it up, so a
    // context is not disposed of twice. No reply is passed, as nobody would be left to take it.
    if (!FContextId.isEmpty())
        FEngine.Call(QStringLiteral("Target.disposeBrowserContext"),
                     {{QStringLiteral("browserContextId"), FContextId}}, {});
    FEngine.PageGone(this);
}

// Speaks to the page's own session, so it needs the FSession set by TargetAttached. Commands about
// contexts and targets go to FEngine.Call with an empty session instead.
void TChromiumPage::Call(const QString& method, const QJsonObject& params,
                         std::function<void(const QJsonObject&, const QString&)> reply)
{
    FEngine.Call(method, params, FSession, std::move(reply));
}

void TChromiumPage::EngineRunning()
{
    // A page that is over, or that has its context already, asks for none.
    if (FDone || !FContextId.isEmpty())
        return;
    QPointer<TChromiumPage> self(this);
    FEngine.Call(QStringLiteral("Target.createBrowserContext"), {{QStringLiteral("disposeOnDetach"), false}}, {},
                 [self](const QJsonObject& result, const QString& error) {
        if (!self || self->FDone)
            return;
        self->FContextId = result.value(QStringLiteral("browserContextId")).toString();
        // An answer without an id counts as a failure too, since the commands below need the id to
        // name this context.
        if (!error.isEmpty() || self->FContextId.isEmpty()) {
            self->EngineFailed(QStringLiteral("the browser made no page: ") + error);
            return;
        }
        // Nothing is saved: a download ends the job instead.
        self->FEngine.Call(QStringLiteral("Browser.setDownloadBehavior"),
                           {{QStringLiteral("behavior"), QStringLiteral("deny")},
                            {QStringLiteral("browserContextId"), self->FContextId},
                            {QStringLiteral("eventsEnabled"), true}},
                           {});
        // The target starts blank, because the real address may be loaded only after
        // TargetAttached has set up interception. The reply matters just for errors: success shows
        // itself when the engine attaches to the target and calls TargetAttached.
        self->FEngine.Call(QStringLiteral("Target.createTarget"),
                           {{QStringLiteral("url"), QStringLiteral("about:blank")},
                            {QStringLiteral("browserContextId"), self->FContextId}},
                           {}, [self](const QJsonObject&, const QString& error) {
            if (self && !error.isEmpty())
                self->EngineFailed(QStringLiteral("the browser made no page: ") + error);
        });
    });
}

// FDone is set before the signal, so a handler that calls back into the page finds it over, and a
// second failure is not reported. The context stays until Abandon or the destructor.
void TChromiumPage::EngineFailed(const QString& why)
{
    if (FDone)
        return;
    FDone = true;
    emit Failed(why);
}

void TChromiumPage::TargetAttached(const QString& session, const QString& targetId)
{
    // The first session is the page's for good; later attachments do not replace it.
    if (FDone || !FSession.isEmpty())
        return;
    FSession = session;
    // For a page target, Chromium uses the same id for the target and its main frame. SessionEvent
    // relies on this to tell main frame events from those of subframes.
    FTargetId = targetId;
    Call(QStringLiteral("Page.enable"), {});
    Call(QStringLiteral("Page.setLifecycleEventsEnabled"), {{QStringLiteral("enabled"), true}});
    Call(QStringLiteral("Network.enable"), {});
    Call(QStringLiteral("Inspector.enable"), {});
    // Has to come before the first document, or that document's scripts could already have run.
    if (!Settings().JavaScript)
        Call(QStringLiteral("Emulation.setScriptExecutionDisabled"), {{QStringLiteral("value"), true}});
    // Asks for the same hold on targets this page starts itself, such as workers, so that they too
    // wait to be set up.
    Call(QStringLiteral("Target.setAutoAttach"),
         {{QStringLiteral("autoAttach"), true},
          {QStringLiteral("waitForDebuggerOnStart"), true},
          {QStringLiteral("flatten"), true}});
    // The pattern matches any address, and the Request stage pauses a request before it is sent
    // rather than when its response arrives.
    Call(QStringLiteral("Fetch.enable"),
         {{QStringLiteral("patterns"),
           QJsonArray{QJsonObject{{QStringLiteral("urlPattern"), QStringLiteral("*")},
                                  {QStringLiteral("requestStage"), QStringLiteral("Request")}}}}});
    QPointer<TChromiumPage> self(this);
    // Must stay the last command of the setup: it releases the held target, which could otherwise
    // send requests before interception is on.
    Call(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, [self](const QJsonObject&, const QString& error) {
        if (!self || self->FDone)
            return;
        if (!error.isEmpty()) {
            self->EngineFailed(QStringLiteral("the browser's page did not start: ") + error);
            return;
        }
        // Load and this reply can come in either order. Whichever is second starts the navigation:
        // here if FLoadAsked is set, in Load if FReady is.
        self->FReady = true;
        if (self->FLoadAsked)
            self->Navigate();
    });
}

void TChromiumPage::Load(const QString& url)
{
    FPendingUrl = url;
    FLoadAsked = true;
    if (FReady)
        Navigate();
}

void TChromiumPage::Navigate()
{
    if (FDone)
        return;
    QPointer<TChromiumPage> self(this);
    Call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), FPendingUrl}},
         [self](const QJsonObject& result, const QString& error) {
        if (self)
            self->NavigationAnswered(result, error);
    });
}

void TChromiumPage::NavigationAnswered(const QJsonObject& result, const QString& error)
{
    // An event may have settled the load, or the whole page, before this answer came.
    if (FDone || FLoadReported)
        return;
    if (!error.isEmpty()) {
        FLoadReported = true;
        emit Loaded(FPendingUrl, false, 0, error);
        return;
    }
    // The address gave a file instead of a document, so no load event will follow to wait for.
    if (result.value(QStringLiteral("isDownload")).toBool()) {
        FLoadReported = true;
        emit DownloadStarted(FPendingUrl);
        return;
    }
    const QString errorText = result.value(QStringLiteral("errorText")).toString();
    if (!errorText.isEmpty()) {
        FLoadReported = true;
        // Certificate errors get a signal of their own instead of a failed Loaded. The number in
        // brackets is left out when CertificateErrorCode gives 0.
        if (errorText.startsWith(QLatin1String("net::ERR_CERT_"))) {
            const int code = CertificateErrorCode(errorText);
            emit CertificateRefused(QStringLiteral("the certificate of ") + QUrl(FPendingUrl).host()
                                    + QStringLiteral(" was refused: ") + errorText
                                    + (code ? QStringLiteral(" (%1)").arg(code) : QString()) + QStringLiteral(": ")
                                    + FPendingUrl);
            return;
        }
        emit Loaded(FPendingUrl, false, 0, errorText);
        return;
    }
    // Commits and load events may have arrived before this id was known, so both checks are made
    // now. FollowReplacement goes first: it may move FLoaderId to a later document, and
    // CheckLoaded must judge that one.
    FLoaderId = result.value(QStringLiteral("loaderId")).toString();
    FollowReplacement();
    CheckLoaded();
}

// Called whenever a fact it depends on changes, and does nothing until the awaited document is
// among the loaded ones. FDone stays false afterwards, because Evaluate and Print still need the
// page.
void TChromiumPage::CheckLoaded()
{
    if (FDone || FLoadReported || FLoaderId.isEmpty() || !FLoadedLoaders.contains(FLoaderId))
        return;
    FLoadReported = true;
    // The status is 0 when no main frame response was recorded for this document.
    emit Loaded(FDocumentUrl.isEmpty() ? FPendingUrl : FDocumentUrl, true, FStatusByLoader.value(FLoaderId, 0), {});
}

void TChromiumPage::FollowReplacement()
{
    // A script or form that navigates while the page loads replaces the
    // document before its load event: the load that counts is the one of
    // the document the main frame shows last, or the failure of its error
    // page (a refused address, as a server's redirect there is).
    if (FDone || FLoadReported || FLoaderId.isEmpty())
        return;
    // Finds the awaited document among the commits. With commits A, B, C and A awaited, own is 0,
    // so the wait moves straight to C and B is skipped. If it is not committed yet (-1), or is the
    // newest, there is nothing to follow.
    qsizetype own = -1;
    for (qsizetype i = 0; i < FCommits.size(); ++i)
        if (FCommits[i].Loader == FLoaderId)
            own = i;
    if (own < 0 || own == FCommits.size() - 1)
        return;
    const TCommit last = FCommits.last();
    FLoaderId = last.Loader;
    FDocumentUrl = last.Url;
    // An error page was committed in place of the address. The failure is reported under the
    // address that could not be reached, with the error text recorded for that navigation, or an
    // empty text if there is none.
    if (!last.Unreachable.isEmpty()) {
        FLoadReported = true;
        emit Loaded(last.Unreachable, false, 0, FDocumentErrors.value(last.Loader));
        return;
    }
    // The replacement's load event may be in FLoadedLoaders already, and it will not come again.
    CheckLoaded();
}

void TChromiumPage::SessionEvent(const QString& method, const QJsonObject& params)
{
    if (FDone)
        return;
    // False for Page.frameNavigated, which carries its ids inside "frame"; that branch does its
    // own comparison.
    const bool mainFrame = params.value(QStringLiteral("frameId")).toString() == FTargetId;
    if (method == QLatin1String("Page.lifecycleEvent")) {
        if (mainFrame && params.value(QStringLiteral("name")).toString() == QLatin1String("load")) {
            // Recorded for whichever document it belongs to, since the navigation answer that
            // names the awaited one may still be on its way.
            FLoadedLoaders.insert(params.value(QStringLiteral("loaderId")).toString());
            CheckLoaded();
        }
    } else if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        if (frame.value(QStringLiteral("id")).toString() == FTargetId
            && !frame.contains(QStringLiteral("parentId"))) {
            FCommits.append({frame.value(QStringLiteral("loaderId")).toString(),
                             frame.value(QStringLiteral("url")).toString(),
                             frame.value(QStringLiteral("unreachableUrl")).toString()});
            FollowReplacement();
        }
    } else if (method == QLatin1String("Network.loadingFailed")) {
        // Failures of subframe documents land here as well. They do no harm, because the table is
        // read just with the loader of a main frame commit.
        if (params.value(QStringLiteral("type")).toString() == QLatin1String("Document"))
            FDocumentErrors.insert(params.value(QStringLiteral("requestId")).toString(),
                                   params.value(QStringLiteral("errorText")).toString());
    } else if (method == QLatin1String("Network.responseReceived")) {
        // An embedded frame's document has type Document too, so the frame check keeps its status
        // out.
        if (mainFrame && params.value(QStringLiteral("type")).toString() == QLatin1String("Document"))
            FStatusByLoader.insert(params.value(QStringLiteral("loaderId")).toString(),
                                   params.value(QStringLiteral("response")).toObject().value(QStringLiteral("status")).toInt());
    } else if (method == QLatin1String("Inspector.targetCrashed")) {
        FDone = true;
        emit RendererEnded(QStringLiteral("the page's renderer ended unexpectedly"));
    } else if (method == QLatin1String("Page.javascriptDialogOpening")) {
        // Nobody is there to answer: the page goes on as if it was dismissed.
        Call(QStringLiteral("Page.handleJavaScriptDialog"), {{QStringLiteral("accept"), false}});
    }
}

// FLoadReported is not asked here: a download that a page starts after its load ends the job as
// well.
void TChromiumPage::DownloadBegan(const QString& url)
{
    if (FDone)
        return;
    FDone = true;
    emit DownloadStarted(url);
}

// Answers true for the JSON value true alone: 1, a non-empty string or a protocol error all give
// false. A promise is not awaited. Once the page is over, no Evaluated follows.
void TChromiumPage::Evaluate(const QString& expression)
{
    QPointer<TChromiumPage> self(this);
    Call(QStringLiteral("Runtime.evaluate"),
         {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}},
         [self](const QJsonObject& result, const QString& error) {
        if (!self || self->FDone)
            return;
        const QJsonObject value = result.value(QStringLiteral("result")).toObject();
        emit self->Evaluated(error.isEmpty() && value.value(QStringLiteral("value")) == QJsonValue(true));
    });
}

void TChromiumPage::Print(const TPdfPageOptions& options)
{
    // Printing uses the print style sheets by default, so the medium must be switched before the
    // print command goes out.
    if (options.ScreenMedia)
        Call(QStringLiteral("Emulation.setEmulatedMedia"), {{QStringLiteral("media"), QStringLiteral("screen")}});
    // The outline is built from the tagged structure, so asking for an outline turns tagging on
    // even when Tagged is false.
    QJsonObject params{
        {QStringLiteral("landscape"), options.Landscape},
        {QStringLiteral("printBackground"), options.Background},
        {QStringLiteral("scale"), options.Scale},
        {QStringLiteral("paperWidth"), options.WidthMm / MmPerInch},
        {QStringLiteral("paperHeight"), options.HeightMm / MmPerInch},
        {QStringLiteral("marginTop"), options.TopMm / MmPerInch},
        {QStringLiteral("marginRight"), options.RightMm / MmPerInch},
        {QStringLiteral("marginBottom"), options.BottomMm / MmPerInch},
        {QStringLiteral("marginLeft"), options.LeftMm / MmPerInch},
        {QStringLiteral("preferCSSPageSize"), options.PreferCssPageSize},
        {QStringLiteral("generateTaggedPDF"), options.Tagged || options.Outline},
        {QStringLiteral("generateDocumentOutline"), options.Outline},
    };
    if (!options.Pages.isEmpty())
        params.insert(QStringLiteral("pageRanges"), PageRanges(options.Pages));
    // This one switch shows both header and footer, so both templates are sent even if just one
    // was given.
    if (!options.HeaderHtml.isEmpty() || !options.FooterHtml.isEmpty()) {
        params.insert(QStringLiteral("displayHeaderFooter"), true);
        params.insert(QStringLiteral("headerTemplate"), TemplateOrNothing(options.HeaderHtml));
        params.insert(QStringLiteral("footerTemplate"), TemplateOrNothing(options.FooterHtml));
    }
    QPointer<TChromiumPage> self(this);
    Call(QStringLiteral("Page.printToPDF"), params, [self](const QJsonObject& result, const QString& error) {
        if (!self || self->FDone)
            return;
        // The PDF arrives as base64 text inside the JSON answer. An answer without data decodes to
        // nothing and is reported as a failure, not as an empty document.
        const QByteArray pdf = QByteArray::fromBase64(result.value(QStringLiteral("data")).toString().toLatin1());
        if (!error.isEmpty() || pdf.isEmpty())
            emit self->PrintFailed(error.isEmpty() ? QStringLiteral("the browser gave an empty PDF") : error);
        else
            emit self->Printed(pdf);
    });
}

void TChromiumPage::Abandon()
{
    // Nothing is left to dispose of. The signal still goes through the event loop, so the caller
    // is not called back while it is inside Abandon.
    if (FDone && FContextId.isEmpty()) {
        QTimer::singleShot(0, this, [this] { emit Abandoned(); });
        return;
    }
    FDone = true;
    if (FContextId.isEmpty()) {
        QTimer::singleShot(0, this, [this] { emit Abandoned(); });
        return;
    }
    // Disposing of the context ends its renderer, also one stuck in a script.
    QPointer<TChromiumPage> self(this);
    // The id is cleared before the command is sent, so the destructor does not dispose of the same
    // context again. Abandoned follows even if the command fails, for example because the browser
    // has ended, so whoever waits for it is not left hanging.
    const QString context = FContextId;
    FContextId.clear();
    FEngine.Call(QStringLiteral("Target.disposeBrowserContext"), {{QStringLiteral("browserContextId"), context}},
                 {}, [self](const QJsonObject&, const QString&) {
        if (self)
            emit self->Abandoned();
    });
}

} // namespace lv::chromium
