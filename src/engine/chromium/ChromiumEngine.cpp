/*
 * Runs one headless Chromium process and drives it over a DevTools pipe for all pages of the
 * engine. The first NewPage starts it: guard, process, version query, auto-attach, and then
 * BrowserReady tells the waiting pages. After that OnEvent sorts what the browser reports: new
 * targets are tied to a page through FSessions, paused requests are put to the policy, and other
 * events of a page's own session go on to that page. FState leaves Idle once and ends in Failed or
 * Ended, so a browser that died is not started again.
 */
#include "engine/chromium/ChromiumEngine.h"

#include "engine/EngineStart.h"
#include "engine/chromium/ChromiumPage.h"
#include "engine/chromium/DevToolsPipe.h"
#include "net/HostRules.h"
#include "net/NetworkGuard.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace lv::chromium {

namespace {

constexpr char kShellVariable[] = "LANTERNVIEW_HEADLESS_SHELL";
constexpr char kDistributionShell[] = "/usr/lib/chromium/chromium-headless-shell";

// Beyond what every engine of the program switches off: no crash reports,
// no GPU (a page is only printed), no sound, no first-run work.
const char* const kHeadlessSwitches[] = {
    "--no-first-run",
    "--disable-breakpad",
    "--disable-crash-reporter",
    "--disable-gpu",
    "--hide-scrollbars",
    "--mute-audio",
};

bool Executable(const QString& path)
{
    const QFileInfo info(path);
    // A directory can carry the execute bit too, hence the test for a file.
    return info.isFile() && info.isExecutable();
}

// Maps the DevTools resource type, matched exactly, to the kind the policy decides by. Only
// "Document" depends on mainFrame: the page's own document gives rkDocument, the one in an iframe
// rkSubFrame. A type not listed, such as "Manifest", becomes rkOther, so it still reaches the
// policy.
TWVResourceKind KindOf(const QString& type, bool mainFrame)
{
    if (type == QLatin1String("Document"))
        return mainFrame ? TWVResourceKind::rkDocument : TWVResourceKind::rkSubFrame;
    if (type == QLatin1String("Stylesheet"))
        return TWVResourceKind::rkStylesheet;
    if (type == QLatin1String("Script"))
        return TWVResourceKind::rkScript;
    if (type == QLatin1String("Image"))
        return TWVResourceKind::rkImage;
    if (type == QLatin1String("Font"))
        return TWVResourceKind::rkFont;
    if (type == QLatin1String("Media") || type == QLatin1String("TextTrack"))
        return TWVResourceKind::rkMedia;
    if (type == QLatin1String("XHR") || type == QLatin1String("Fetch")
        || type == QLatin1String("EventSource") || type == QLatin1String("Prefetch"))
        return TWVResourceKind::rkXhr;
    if (type == QLatin1String("Ping") || type == QLatin1String("CSPViolationReport"))
        return TWVResourceKind::rkPing;
    if (type == QLatin1String("WebSocket"))
        return TWVResourceKind::rkWebSocket;
    return TWVResourceKind::rkOther;
}

bool IsWorker(const QString& type)
{
    return type == QLatin1String("worker") || type == QLatin1String("service_worker")
        || type == QLatin1String("shared_worker");
}

} // namespace

QString HeadlessShellPath()
{
    // A variable that is set is final, even when empty: if it names no executable file the result
    // is empty, and neither the distribution's path nor PATH is tried.
    if (qEnvironmentVariableIsSet(kShellVariable)) {
        const QString given = qEnvironmentVariable(kShellVariable);
        return Executable(given) ? QFileInfo(given).absoluteFilePath() : QString();
    }
    if (Executable(QString::fromLatin1(kDistributionShell)))
        return QString::fromLatin1(kDistributionShell);
    return QStandardPaths::findExecutable(QStringLiteral("chromium-headless-shell"));
}

QString HeadlessShellVersion(const QString& path)
{
    if (path.isEmpty())
        return {};
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(path, {QStringLiteral("--version")});
    // False also when the program could not be started, not only after ten seconds. The second
    // wait lets the killed process end before the QProcess object is destroyed.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // "Chromium 156.0.8078.149 built on Debian ..." or "HeadlessChrome 156..."
    const QList<QByteArray> words = process.readAllStandardOutput().simplified().split(' ');
    // The version is the first word that starts with 1 to 9 and has exactly three dots:
    // "156.0.8078.149" fits, while "Chromium" and "built" do not. A line without such a word gives
    // an empty result.
    for (const QByteArray& word : words)
        if (!word.isEmpty() && word.at(0) >= '1' && word.at(0) <= '9' && word.count('.') == 3)
            return QStringLiteral("Chromium ") + QString::fromLatin1(word);
    return {};
}

TChromiumEngine::TChromiumEngine(TConversionPolicy& policy, const QString& program,
                                 const TConversionEngineSettings& settings, QObject* parent)
    : TConversionEngine(policy, parent), FProgram(program), FSettings(settings)
{
}

TChromiumEngine::~TChromiumEngine()
{
    // Pages belong to their callers but cannot live without the engine.
    const QList<QPointer<TChromiumPage>> pages = FPages;
    // The loop runs over a copy because PageGone edits FPages; a page already deleted by its
    // caller is a null QPointer here, and deleting null does nothing.
    for (const QPointer<TChromiumPage>& page : pages)
        delete page.data();
    delete FPipe; // ends the browser's processes
    FPipe = nullptr;
    // Stopped after the pipe is gone, in the same order as in Shutdown: the browser was started
    // with the guard's switches and should not outlast it.
    if (FGuard)
        FGuard->Stop();
}

QString TChromiumEngine::VersionText() const
{
    return FVersion.isEmpty() ? QStringLiteral("Chromium") : FVersion;
}

TConversionPage* TChromiumEngine::NewPage(const TConversionPageSettings& settings, QObject* parent)
{
    auto* page = new TChromiumPage(*this, settings, parent);
    // Listed before the state is looked at, so that BrowserReady or the deferred part of Fail
    // finds this page too, even when the start fails at once.
    FPages.append(page);
    switch (FState) {
    case TState::Idle: {
        QString error;
        if (!StartBrowser(error))
            Fail(QStringLiteral("the browser engine did not start: ") + error);
        break;
    }
    case TState::Running: {
        QPointer<TChromiumPage> p(page);
        // Deferred so that the caller has the page, and can connect to it, before the page reports
        // anything. The QPointer covers a page deleted before the timer fires.
        QTimer::singleShot(0, this, [p] {
            if (p)
                p->EngineRunning();
        });
        break;
    }
    case TState::Failed:
    case TState::Ended: {
        QPointer<TChromiumPage> p(page);
        // FFailure is empty when the engine was ended by Shutdown and had not failed before.
        const QString why = FFailure.isEmpty() ? QStringLiteral("the browser ended") : FFailure;
        QTimer::singleShot(0, this, [p, why] {
            if (p)
                p->EngineFailed(why);
        });
        break;
    }
    // Nothing to do: the page is in FPages and hears from BrowserReady or Fail.
    case TState::Starting:
        break;
    }
    return page;
}

// True means only that the process was launched; the engine is ready when the replies to the calls
// at the end have come in and BrowserReady has run. On false the caller passes error to Fail,
// which also kills a pipe that was already made.
bool TChromiumEngine::StartBrowser(QString& error)
{
    FState = TState::Starting;
    if (const QString refusal = SandboxRefusal(); !refusal.isEmpty()) {
        error = refusal;
        return false;
    }
    // The guard has to run before the browser, since its switches go on the browser's command line
    // further down. Its rules and offline state are set before Start, so no connection meets it
    // half configured.
    FGuard = std::make_unique<net::TNetworkGuard>();
    FGuard->SetResolverRules(
        net::THostResolverRules::Parse(net::HostResolverRulesSwitch(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))));
    FGuard->SetOffline(FSettings.Offline);
    if (!FGuard->Start()) {
        error = QStringLiteral("the network guard could not be started");
        return false;
    }
    // The lambda holds a plain pointer, so the policy must stay alive for as long as the guard can
    // ask it.
    TConversionPolicy* policy = &Policy();
    FGuard->SetPolicy(this, [policy](const net::TGuardRequest& request) {
        TWVConnectionRequest asked;
        asked.Host = request.Host;
        asked.Port = request.Port;
        asked.Offline = request.Offline;
        // The policy is asked even while offline, so it sees the attempt, but its yes does not
        // count then.
        const bool allowed = policy->AllowConnection(asked);
        return allowed && !request.Offline;
    });

    // A copy: the switches added below must not end up in the list shared by all engines.
    QStringList arguments = QuietEngineSwitches();
    // Chromium keeps one --disable-features, the last: the shared list gets
    // the spare renderer added, which it would start for its default
    // profile, where no page of ours ever runs (each has a context of its
    // own), so every one made would be work thrown away.
    for (QString& s : arguments)
        if (s.startsWith(QLatin1String("--disable-features=")))
            s += QStringLiteral(",SpareRendererForSitePerProcess");
    for (const char* s : kHeadlessSwitches)
        arguments << QString::fromLatin1(s);
    arguments << QStringLiteral("--user-data-dir=") + FSettings.UserDataFolder;
    if (!FSettings.Language.isEmpty())
        arguments << QStringLiteral("--lang=") + FSettings.Language;
    if (!FSettings.AcceptLanguage.isEmpty())
        arguments << QStringLiteral("--accept-lang=") + FSettings.AcceptLanguage;
    // The guard gives its switches as one string. It is cut at spaces, so no single switch may
    // contain one; the empty pieces that split leaves would reach Chromium as empty arguments.
    for (const QByteArray& s : FGuard->EngineSwitches().split(' '))
        if (!s.isEmpty())
            arguments << QString::fromLatin1(s);
    // As root only with the user's QTWEBENGINE_DISABLE_SANDBOX=1 (SandboxRefusal).
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    arguments << QStringLiteral("about:blank");

    // The browser's home, caches and certificate store live in this run's
    // folder, so nothing of it is left in the user's home.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = FSettings.UserDataFolder;
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));

    FPipe = new TDevToolsPipe(this);
    // Connected before Start, so that neither an early event nor an early end of the process is
    // lost.
    connect(FPipe, &TDevToolsPipe::Event, this, &TChromiumEngine::OnEvent);
    connect(FPipe, &TDevToolsPipe::Ended, this, [this](const QString& why) {
        if (FState == TState::Ended)
            return;
        Fail(why);
    });
    if (!FPipe->Start(FProgram, arguments, environment, error))
        return false;
    // The first call doubles as the test that the browser answers at all. Auto-attach is asked for
    // only in its reply, and the pages are told only in the reply after that, so no page creates a
    // target before targets are being held.
    Call(QStringLiteral("Browser.getVersion"), {}, {}, [this](const QJsonObject& result, const QString& failure) {
        if (!failure.isEmpty()) {
            Fail(QStringLiteral("the browser did not answer: ") + failure);
            return;
        }
        const QString product = result.value(QStringLiteral("product")).toString();
        // Keeps what follows the first slash: "HeadlessChrome/156.0.8078.149" becomes "Chromium
        // 156.0.8078.149".
        FVersion = QStringLiteral("Chromium ") + product.section(QLatin1Char('/'), 1);
        // Every target is held at its start until its requests are intercepted.
        Call(QStringLiteral("Target.setAutoAttach"),
             {{QStringLiteral("autoAttach"), true},
              {QStringLiteral("waitForDebuggerOnStart"), true},
              {QStringLiteral("flatten"), true}},
             {}, [this](const QJsonObject&, const QString& failure) {
                 if (!failure.isEmpty())
                     Fail(QStringLiteral("the browser refused to attach to its pages: ") + failure);
                 else
                     BrowserReady();
             });
    });
    return true;
}

void TChromiumEngine::BrowserReady()
{
    // The reply can arrive after Fail or Shutdown; a late one must not set the state back to
    // Running.
    if (FState != TState::Starting)
        return;
    FState = TState::Running;
    // A copy, as a page may be added or removed while the others are told. One added now finds
    // Running and is told through NewPage's timer, not by this loop.
    const QList<QPointer<TChromiumPage>> pages = FPages;
    for (const QPointer<TChromiumPage>& page : pages)
        if (page)
            page->EngineRunning();
}

void TChromiumEngine::Fail(const QString& why)
{
    if (FState == TState::Failed || FState == TState::Ended)
        return;
    // Set before Kill: if the pipe reports its end in return, that call of Fail stops at the test
    // above, and the first reason is kept.
    FState = TState::Failed;
    FFailure = why;
    if (FPipe)
        FPipe->Kill();
    // From the event loop: the page may not be in its caller's hands yet.
    QTimer::singleShot(0, this, [this, why] {
        const QList<QPointer<TChromiumPage>> pages = FPages;
        for (const QPointer<TChromiumPage>& page : pages)
            if (page)
                page->EngineFailed(why);
    });
}

void TChromiumEngine::Shutdown()
{
    if (FState == TState::Ended)
        return;
    // Set before Kill, so that the end of the process is not taken for a failure. A second call
    // returns early and emits no second ShutDownDone.
    FState = TState::Ended;
    if (FPipe)
        FPipe->Kill();
    if (FGuard)
        FGuard->Stop();
    // Emitted from the event loop, so a caller may connect after calling Shutdown.
    QTimer::singleShot(0, this, [this] { emit ShutDownDone(); });
}

void TChromiumEngine::Call(const QString& method, const QJsonObject& params, const QString& session,
                           std::function<void(const QJsonObject&, const QString&)> reply)
{
    // Without a pipe the call is dropped and reply does not run, so nothing may count on reply for
    // cleanup.
    if (FPipe)
        FPipe->Call(method, params, session, std::move(reply));
}

TChromiumPage* TChromiumEngine::PageOfContext(const QString& contextId) const
{
    // An empty id matches no page; otherwise a target without a context would be given to a page
    // whose FContextId is still empty.
    for (const QPointer<TChromiumPage>& page : FPages)
        if (page && !contextId.isEmpty() && page->FContextId == contextId)
            return page;
    return nullptr;
}

// Drops the page with all its sessions, those of its frames and workers included, and clears
// entries whose page is already gone. Later events of these sessions are then ignored by OnEvent,
// but a request paused in one is still decided, without a page.
void TChromiumEngine::PageGone(TChromiumPage* page)
{
    FPages.removeAll(page);
    FPages.removeAll(nullptr);
    for (auto it = FSessions.begin(); it != FSessions.end();)
        it = it->Page == page || !it->Page ? FSessions.erase(it) : std::next(it);
}

void TChromiumEngine::OnEvent(const QString& method, const QJsonObject& params, const QString& session)
{
    // Looked at before the session is, because a paused request needs an answer even when its
    // session is unknown.
    if (method == QLatin1String("Fetch.requestPaused")) {
        RequestPaused(params, session);
        return;
    }
    if (method == QLatin1String("Target.attachedToTarget")) {
        Attached(params, session);
        return;
    }
    if (method == QLatin1String("Browser.downloadWillBegin")) {
        const QString frame = params.value(QStringLiteral("frameId")).toString();
        for (const QPointer<TChromiumPage>& page : std::as_const(FPages))
            if (page && page->FTargetId == frame)
                page->DownloadBegan(params.value(QStringLiteral("url")).toString());
        return;
    }
    if (method == QLatin1String("Target.detachedFromTarget")) {
        FSessions.remove(params.value(QStringLiteral("sessionId")).toString());
        return;
    }
    const auto it = FSessions.constFind(session);
    if (it == FSessions.constEnd() || !it->Page)
        return;
    // Frames and workers have sessions of their own, and a context can hold a second page target;
    // their events stop here, so the page sees only those of its main target.
    if (it->Type == QLatin1String("page") && it->TargetId == it->Page->FTargetId)
        it->Page->SessionEvent(method, params);
}

void TChromiumEngine::Attached(const QJsonObject& params, const QString& parentSession)
{
    const QString session = params.value(QStringLiteral("sessionId")).toString();
    const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
    const QString type = info.value(QStringLiteral("type")).toString();
    const QString targetId = info.value(QStringLiteral("targetId")).toString();
    TChromiumPage* page = nullptr;
    // A target attached to the browser is matched by its context, so the page's FContextId must be
    // set before its target appears, or the target is let go below as a foreign one. A target
    // inside another session takes over that session's page, which is how nested frames find
    // theirs.
    if (parentSession.isEmpty())
        page = PageOfContext(info.value(QStringLiteral("browserContextId")).toString());
    else if (const auto parent = FSessions.constFind(parentSession); parent != FSessions.constEnd())
        page = parent->Page;
    const bool waiting = params.value(QStringLiteral("waitingForDebugger")).toBool();
    if (!page) {
        // Not a page of ours (the browser's own first tab): it may go on,
        // it holds nothing and loads nothing.
        if (waiting)
            Call(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, session);
        return;
    }
    TSession entry;
    entry.Type = type;
    entry.TargetId = targetId;
    entry.Page = page;
    // Service and shared workers are attached to the browser as well as to
    // the page that started them; their requests are decided once, in the
    // browser's session. Dedicated workers' requests reach the page's own.
    entry.Intercepts = parentSession.isEmpty() ? (type == QLatin1String("page") || IsWorker(type))
                                               : type == QLatin1String("iframe");
    FSessions.insert(session, entry);
    // The page's main target is handed over still waiting; it is not resumed here.
    if (type == QLatin1String("page") && parentSession.isEmpty()) {
        page->TargetAttached(session, targetId);
        return;
    }
    // A frame or worker: held until its requests are intercepted, and with
    // scripts off a frame runs none either.
    QPointer<TChromiumEngine> self(this);
    // Used both as the reply to Fetch.enable and directly for targets that do not intercept.
    auto release = [self, session](const QJsonObject&, const QString&) {
        if (self)
            self->Call(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, session);
    };
    // Auto-attach does not reach into a frame's own session, so it is turned on again there for
    // nested frames and workers. This and the script switch are sent before Fetch.enable, whose
    // reply lets the frame run.
    if (type == QLatin1String("iframe"))
        Call(QStringLiteral("Target.setAutoAttach"),
             {{QStringLiteral("autoAttach"), true},
              {QStringLiteral("waitForDebuggerOnStart"), true},
              {QStringLiteral("flatten"), true}},
             session);
    if (type == QLatin1String("iframe") && !page->Settings().JavaScript)
        Call(QStringLiteral("Emulation.setScriptExecutionDisabled"), {{QStringLiteral("value"), true}}, session);
    // For example, a service worker attached to the browser is intercepted first and released by
    // the reply, while a dedicated worker under a page's session is released at once.
    if (entry.Intercepts)
        Call(QStringLiteral("Fetch.enable"),
             {{QStringLiteral("patterns"),
               QJsonArray{QJsonObject{{QStringLiteral("urlPattern"), QStringLiteral("*")},
                                      {QStringLiteral("requestStage"), QStringLiteral("Request")}}}}},
             session, release);
    else if (waiting)
        release({}, {});
}

// Puts one paused request to the policy and answers it. The browser holds the request until then,
// so each path must end in failRequest or continueRequest, sent on the session the event came
// from.
void TChromiumEngine::RequestPaused(const QJsonObject& params, const QString& session)
{
    const QString requestId = params.value(QStringLiteral("requestId")).toString();
    const auto it = FSessions.constFind(session);
    const QJsonObject asked = params.value(QStringLiteral("request")).toObject();
    QString address = asked.value(QStringLiteral("url")).toString();
    // DevTools reports the fragment apart from the address and with its "#", so "/x" and "#top"
    // are simply joined.
    if (asked.value(QStringLiteral("urlFragment")).isString())
        address += asked.value(QStringLiteral("urlFragment")).toString();
    TWVRequest request;
    request.Url = QUrl(address);
    request.Method = asked.value(QStringLiteral("method")).toString().toLatin1();
    // Stays null for a session that is unknown or whose page is gone; the policy then decides
    // without a page.
    TConversionPage* page = nullptr;
    bool mainFrame = false;
    if (it != FSessions.constEnd() && it->Page) {
        page = it->Page;
        // The main frame's id equals the id of its page target. A frame with a session of its own
        // has type "iframe" and so does not count, even for its own top document.
        mainFrame = it->Type == QLatin1String("page")
            && params.value(QStringLiteral("frameId")).toString() == it->TargetId;
    }
    request.Kind = KindOf(params.value(QStringLiteral("resourceType")).toString(), mainFrame);
    const bool refuse = Policy().DecideRequest(request, page).Refused();
    if (refuse)
        Call(QStringLiteral("Fetch.failRequest"),
             {{QStringLiteral("requestId"), requestId}, {QStringLiteral("errorReason"), QStringLiteral("BlockedByClient")}},
             session);
    else
        Call(QStringLiteral("Fetch.continueRequest"), {{QStringLiteral("requestId"), requestId}}, session);
}

} // namespace lv::chromium
