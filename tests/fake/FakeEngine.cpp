/*
 * Plays the browser engine in memory: a loader that starts or fails on demand, browsers that load
 * pages from a table, and an engine that owns the loader and tracks the browsers. Navigation,
 * script, PDF, capture and search calls check Initialized(), record themselves and hand their
 * outcome to Post, which runs it from the event loop or keeps it until Flush. A load goes through
 * StartLoad to LoadPage, which asks the request policy first and then raises source, title and
 * completion events in that order. Browsers keep a plain reference to the engine and use it even
 * in their destructor, so the engine must outlive them.
 */
#include "FakeEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace lv::fake {

namespace {

constexpr qsizetype MaxInlineHtmlBytes = 1024 * 1024; // as the real engine

bool WorksOffline(const QString& uri)
{
    // The lv:: is needed: inside this namespace the plain name finds this wrapper first.
    return lv::WorksOffline(QUrl(uri));
}

bool GoesToNetwork(const QString& uri)
{
    const QString scheme = QUrl(uri).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

TWVResourceKind KindOfResource(const QString& uri)
{
    // Only the path is looked at, so "/a.css?v=2" still counts as a stylesheet.
    const QString path = QUrl(uri).path().toLower();
    if (path.endsWith(QLatin1String(".css")))
        return TWVResourceKind::rkStylesheet;
    if (path.endsWith(QLatin1String(".js")))
        return TWVResourceKind::rkScript;
    if (path.endsWith(QLatin1String(".png")) || path.endsWith(QLatin1String(".jpg"))
        || path.endsWith(QLatin1String(".gif")) || path.endsWith(QLatin1String(".ico")))
        return TWVResourceKind::rkImage;
    return TWVResourceKind::rkOther;
}

QString JsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString TitleOf(const QString& html)
{
    // The lazy match stops at the first closing tag, and the dot also takes line breaks, so a
    // title may span lines.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const auto match = title.match(html);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString TextOf(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    // The title element goes first, words included. The tag pattern removes only markup and would
    // leave the T of <title>T</title> in the page text.
    text.remove(QRegularExpression(QStringLiteral("<title>.*?</title>"),
                                   QRegularExpression::CaseInsensitiveOption));
    return text.remove(tags).simplified();
}

// The engine's stand-in title for a page without one: the address without scheme.
QString AddressTitle(const QString& uri)
{
    const QUrl url(uri);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return url.toString(QUrl::RemoveScheme | QUrl::FullyEncoded).mid(2);
    return uri;
}

} // namespace

// ---------------------------------------------------------------- loader

bool TFakeWVLoader::StartEngine()
{
    // Only the first call tries to start. Later calls just report the outcome, so a failed loader
    // stays failed until ResetLoader makes room for a new one.
    if (Status() != TWVLoaderStatus::lsCreated)
        return Status() == TWVLoaderStatus::lsStarted;
    if (!FailStartWith.isEmpty()) {
        SetStatus(TWVLoaderStatus::lsFailed, FailStartWith);
        return false;
    }
    // An empty path skips this check; a path that is set must name an existing file, not a folder.
    if (!HelperProcessPath.isEmpty() && !QFileInfo(HelperProcessPath).isFile()) {
        SetStatus(TWVLoaderStatus::lsFailed, QStringLiteral("File missing: ") + HelperProcessPath);
        return false;
    }
    ++StartCount;
    SetStatus(TWVLoaderStatus::lsStarted);
    return true;
}

bool TFakeWVLoader::ReleaseProfile()
{
    // Counts browsers that still exist, ready or not, so they must be destroyed before the profile
    // can be released.
    if (BrowserCount() > 0)
        return false;
    ++ReleaseCount;
    return true;
}

int TFakeWVLoader::BrowserCount() const
{
    return static_cast<int>(FEngine.Browsers().size());
}

// ---------------------------------------------------------------- browser

TFakeWVBrowser::TFakeWVBrowser(TFakeWVEngine& engine, QObject* owner)
    : TWVBrowser(owner), FEngine(engine)
{
}

TFakeWVBrowser::~TFakeWVBrowser()
{
    // The view is a child of the host widget, not of this object. If the host has already deleted
    // it, the QPointer is null and the delete does nothing.
    delete FView.data();
    if (!FStringPageName.isEmpty())
        FEngine.FakeLoader().SetInternalPage(FStringPageName, {});
    // This runs before the QObject base is torn down, so a new QPointer to this object still
    // matches its list entry.
    FEngine.FBrowsers.removeAll(QPointer<TFakeWVBrowser>(this));
}

bool TFakeWVBrowser::CreateBrowser(TWVWindowParent* host)
{
    // FCreated is never reset, so one browser can be created only once, and only after the loader
    // has started.
    if (FCreated || !host || FEngine.FakeLoader().Status() != TWVLoaderStatus::lsStarted)
        return false;
    FCreated = true;
    CreationArguments = AdditionalBrowserArguments;
    FView = new QWidget(host);
    FView->hide();
    // With 0, Initialized() is already true when this call returns, while the Ready signal still
    // waits for the event loop. A negative value leaves the browser unready until a test calls
    // MakeReady.
    if (FEngine.ReadyAfterMs == 0)
        MakeReady();
    else if (FEngine.ReadyAfterMs > 0)
        QTimer::singleShot(FEngine.ReadyAfterMs, this, [this] { MakeReady(); });
    return true;
}

void TFakeWVBrowser::MakeReady()
{
    // A test may call this before the timer fires; the second call then does nothing and Ready is
    // emitted once.
    if (FReady)
        return;
    FReady = true;
    // As the real engine: announced from the event loop, never inside the call.
    QMetaObject::invokeMethod(this, &TWVBrowser::Ready, Qt::QueuedConnection);
}

void TFakeWVBrowser::Post(std::function<void()> job)
{
    // Holding is decided when the job is posted: jobs already on the event loop run even if
    // holding is switched on later. Either way a job is dropped once its browser is gone, through
    // the QPointer or the timer's context object.
    if (FEngine.HoldCompletions)
        FEngine.FHeld.append({QPointer<TFakeWVBrowser>(this), std::move(job)});
    else
        QTimer::singleShot(0, this, std::move(job));
}

bool TFakeWVBrowser::Navigate(const QString& uri)
{
    if (!Initialized() || uri.isEmpty())
        return false;
    QString target = uri;
    if (uri.startsWith(QLatin1Char('/'))) {
        target = QUrl::fromLocalFile(uri).toString(QUrl::FullyEncoded);
    } else {
        const QUrl url(uri);
        // Text without a scheme, such as "a.test/x", parses as a relative URL and is refused.
        if (!url.isValid() || url.isRelative())
            return false;
        target = url.toString(QUrl::FullyEncoded);
    }
    Navigations << target;
    // A new navigation drops the forward entries: with [a, b, c] at index 0, going to d leaves [a,
    // d] at index 1. This happens on acceptance, before the load runs and whether or not it
    // succeeds.
    if (FHistoryIndex + 1 < FHistory.size())
        FHistory.erase(FHistory.begin() + FHistoryIndex + 1, FHistory.end());
    FHistory << target;
    FHistoryIndex = static_cast<int>(FHistory.size()) - 1;
    StartLoad(target);
    return true;
}

QString TFakeWVBrowser::InternalPageName()
{
    // The name is made once and kept, so a later large document replaces the earlier one in the
    // loader. The serial is shared by the whole process, so two browsers never get the same name.
    if (FStringPageName.isEmpty()) {
        static int serial = 0;
        FStringPageName = QStringLiteral("fake-document-%1").arg(++serial);
    }
    return FStringPageName;
}

bool TFakeWVBrowser::NavigateToString(const QString& html)
{
    if (!Initialized())
        return false;
    HtmlStrings << html;
    const QByteArray utf8 = html.toUtf8();
    QString target;
    // The limit is on UTF-8 bytes, not characters, and exactly 1 MiB still goes inline. The inline
    // form is registered as a page under its own data: address, where LoadPage will look it up.
    // Neither form enters FHistory.
    if (utf8.size() <= MaxInlineHtmlBytes) {
        target = QStringLiteral("data:text/html;charset=UTF-8,")
            + QString::fromLatin1(QUrl::toPercentEncoding(html));
        FEngine.AddPage(target, TFakePage{200, TitleOf(html), TextOf(html), {}});
    } else {
        FEngine.FakeLoader().SetInternalPage(InternalPageName(), utf8);
        target = QLatin1String(InternalScheme) + QLatin1Char(':') + InternalPageName();
    }
    Navigations << target;
    StartLoad(target);
    return true;
}

void TFakeWVBrowser::StartLoad(const QString& uri)
{
    SetLoading(true);
    Post([this, uri] {
        // A handler of an event raised in LoadPage may delete this browser; the guard keeps
        // SetLoading from touching a dead object.
        QPointer<TFakeWVBrowser> self(this);
        LoadPage(uri);
        if (self)
            SetLoading(false);
    });
}

void TFakeWVBrowser::SetLoading(bool loading)
{
    FLoading = loading;
    emit LoadingStateChanged();
}

void TFakeWVBrowser::RaiseLinkHovered(const QString& uri)
{
    emit LinkHovered(uri);
}

void TFakeWVBrowser::LoadPage(const QString& uri)
{
    const auto document = RaiseWebResourceRequested(uri, QStringLiteral("GET"), TWVResourceKind::rkDocument);
    // FOffline is read when the load runs, so a change made after Navigate still affects a load
    // that is waiting.
    const bool refused = document.Refused() || (FOffline && !WorksOffline(uri));
    RaiseSourceChanged(uri);
    // Cleared before the outcome is known, so after a failed load FindText has nothing to match.
    FPageText.clear();
    if (refused) {
        RaiseNavigationCompleted(false, 0);
        return;
    }
    // Logged before the page is looked up: an unknown http address counts as a request sent,
    // though its navigation then fails.
    if (GoesToNetwork(uri))
        FEngine.NetworkRequests.append({QStringLiteral("GET"), uri});

    TFakePage page;
    bool found = true;
    if (QUrl(uri).scheme() == QLatin1String(InternalScheme)) {
        const QString html = QString::fromUtf8(FEngine.FakeLoader().InternalPage(QUrl(uri).path(), QUrl(uri).query()));
        found = !html.isEmpty();
        page.Title = TitleOf(html);
        page.Text = TextOf(html);
    } else if (FEngine.Pages.contains(uri)) {
        // Keys are compared as exact text, so a page must be added under the fully encoded address
        // that Navigate produces.
        page = FEngine.Pages.value(uri);
    } else if (QUrl(uri).isLocalFile() && QFileInfo::exists(QUrl(uri).toLocalFile())) {
        // A local file shows as the engine shows it: its own title, else its address.
        page.Status = 200;
        QFile file(QUrl(uri).toLocalFile());
        // A folder or an unreadable file still counts as found; with no title or text it shows its
        // address.
        if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly)) {
            const QString html = QString::fromUtf8(file.read(MaxInlineHtmlBytes));
            page.Title = TitleOf(html);
            page.Text = TextOf(html);
        }
    } else {
        found = false;
    }
    if (!found) {
        RaiseNavigationCompleted(false, 0);
        return;
    }
    // Each resource is put to the policy separately. One that is refused or blocked offline is
    // only left out of NetworkRequests; the page itself still completes.
    for (const QString& resource : page.Resources) {
        const auto args = RaiseWebResourceRequested(resource, QStringLiteral("GET"), KindOfResource(resource));
        if (!args.Refused() && !(FOffline && !WorksOffline(resource)) && GoesToNetwork(resource))
            FEngine.NetworkRequests.append({QStringLiteral("GET"), resource});
    }
    FPageText = page.Text;
    // Forgetting the last search makes the next one start at an end of the new page's matches,
    // even for the same text.
    FFindText.clear();
    RaiseDocumentTitleChanged(page.Title.isEmpty() ? AddressTitle(uri) : page.Title);
    // Success means that a page was shown: one registered with status 404 completes with true and
    // 404.
    RaiseNavigationCompleted(true, page.Status);
}

bool TFakeWVBrowser::GoBack()
{
    if (!Initialized())
        return false;
    ++GoBackCount;
    // With nothing to go back to, the call is still counted and returns true, but no load starts.
    // Otherwise the index moves at once, ahead of the load.
    if (FHistoryIndex > 0) {
        const QString target = FHistory.at(--FHistoryIndex);
        StartLoad(target);
    }
    return true;
}

bool TFakeWVBrowser::GoForward()
{
    if (!Initialized())
        return false;
    ++GoForwardCount;
    if (FHistoryIndex + 1 < FHistory.size()) {
        const QString target = FHistory.at(++FHistoryIndex);
        StartLoad(target);
    }
    return true;
}

bool TFakeWVBrowser::Stop()
{
    if (!Initialized())
        return false;
    // Only counted: a posted load still runs, and the loading state does not change.
    ++StopCount;
    return true;
}

bool TFakeWVBrowser::Reload(bool BypassCache)
{
    if (!Initialized())
        return false;
    ++ReloadCount;
    LastReloadBypassedCache = BypassCache;
    // Uses the raw FSource, because Source() reports about:blank for documents given as HTML and
    // would lose what to load again.
    if (!FSource.isEmpty()) {
        const QString target = FSource;
        StartLoad(target);
    }
    return true;
}

bool TFakeWVBrowser::ExecuteScript(const QString& script, int executionId)
{
    if (!Initialized() || script.isEmpty())
        return false;
    ScriptCalls.append({script, executionId});
    // The result is fixed now, not when the job runs. An exact entry in ScriptResults wins, then
    // the current title, else null.
    QString json = QStringLiteral("null");
    if (FEngine.ScriptResults.contains(script))
        json = FEngine.ScriptResults.value(script);
    else if (script.trimmed() == QLatin1String("document.title"))
        json = JsonString(FTitle);
    Post([this, json, executionId] { RaiseScriptCompleted(true, json, executionId); });
    return true;
}

bool TFakeWVBrowser::PrintToPdfStream()
{
    if (!Initialized())
        return false;
    ++PdfCount;
    Post([this] {
        // Unlike script results, the PDF settings are read when the job runs, so a test can still
        // change them before Flush.
        if (FEngine.PdfFails) {
            RaisePdfCompleted(false, {});
            return;
        }
        QByteArray pdf = FEngine.PdfBytes;
        if (pdf.isEmpty()) {
            // A source with no entry in Pages, such as a local file, yields a default page and so
            // a PDF with empty text.
            const TFakePage page = FEngine.Pages.value(FSource);
            pdf = "%PDF-1.4\n% fake engine\nBT (" + page.Text.toUtf8() + ") Tj ET\n%%EOF\n";
        }
        RaisePdfCompleted(true, pdf);
    });
    return true;
}

bool TFakeWVBrowser::ShowPrintUI()
{
    if (!Initialized())
        return false;
    ++PrintUICount;
    return true;
}

bool TFakeWVBrowser::CapturePreview(int imageFormat, QIODevice* stream)
{
    if (!Initialized() || imageFormat != 0 || !stream || !stream->isWritable())
        return false;
    ++CaptureCount;
    // The caller may delete the stream before the job runs; the capture then reports failure
    // instead of writing to it.
    QPointer<QIODevice> target(stream);
    Post([this, target] {
        if (FEngine.CaptureFails || !target) {
            RaiseCaptureCompleted(false);
            return;
        }
        if (!FEngine.CaptureBytes.isEmpty()) {
            target->write(FEngine.CaptureBytes);
        } else {
            // An image with a zero side would be null and could not be saved, so a missing or
            // empty view gives one pixel.
            const QSize size = FView && !FView->size().isEmpty() ? FView->size() : QSize(1, 1);
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            image.save(target.data(), "PNG");
        }
        RaiseCaptureCompleted(true);
    });
    return true;
}

bool TFakeWVBrowser::SetOffline(bool offline)
{
    if (!Initialized())
        return false;
    ++OfflineCalls;
    FOffline = offline;
    return true;
}

bool TFakeWVBrowser::SetIsScriptEnabled(bool enabled)
{
    if (!Initialized())
        return false;
    ++ScriptEnabledCalls;
    FScriptEnabled = enabled;
    return true;
}

bool TFakeWVBrowser::ClearCache()
{
    if (!Initialized())
        return false;
    ++ClearCacheCount;
    return true;
}

bool TFakeWVBrowser::DeleteAllCookies()
{
    if (!Initialized())
        return false;
    ++DeleteCookiesCount;
    return true;
}

bool TFakeWVBrowser::MoveFocus()
{
    if (!Initialized())
        return false;
    ++MoveFocusCount;
    if (FView)
        FView->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TFakeWVBrowser::FindText(const QString& text, bool backward)
{
    if (!Initialized())
        return false;
    FindCalls << (backward ? QLatin1Char('<') + text : text);
    // Raised before the empty check, so clearing the search also silences a result still waiting.
    // An empty search itself reports nothing.
    const int serial = ++FFindSerial;
    if (text.isEmpty()) {
        FFindText.clear();
        return true;
    }
    int count = 0;
    // Moving on by one character counts overlapping matches: "aa" is found twice in "aaa".
    for (int at = FPageText.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
         at = FPageText.indexOf(text, at + 1, Qt::CaseInsensitive))
        ++count;
    // A new text starts at the first match (backward: the last); the same
    // text again moves on, wrapping around.
    if (count == 0)
        FFindIndex = -1;
    else if (text.compare(FFindText, Qt::CaseInsensitive) != 0 || FFindIndex < 0)
        FFindIndex = backward ? count - 1 : 0;
    else
        FFindIndex = (FFindIndex + (backward ? count - 1 : 1)) % count;
    // The backward step above adds count - 1 instead of subtracting 1, so the sum never turns
    // negative: with 3 matches, index 0 goes to (0 + 2) % 3 = 2.
    FFindText = text;
    // Reported 1-based; no match gives -1 + 1 = 0.
    const TWVFindTextCompletedEventArgs args{text, FFindIndex + 1, count};
    Post([this, serial, args] {
        // A newer search has begun since, so only the latest one reports.
        if (serial != FFindSerial)
            return;
        emit FindTextCompleted(args);
    });
    return true;
}

bool TFakeWVBrowser::SetZoomFactor(double factor)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!Initialized() || !(factor >= MinZoomFactor && factor <= MaxZoomFactor))
        return false;
    FZoom = factor;
    return true;
}

bool TFakeWVBrowser::SetAllowExternalDrop(bool allow)
{
    if (!Initialized())
        return false;
    AllowExternalDrop = allow;
    if (FView)
        FView->setAcceptDrops(allow);
    return true;
}

TRequestVerdict TFakeWVBrowser::RaiseWebResourceRequested(const QString& uri, const QString& method,
                                                          TWVResourceKind kind)
{
    return DecideRequest({QUrl(uri), method.toLatin1(), kind});
}

void TFakeWVBrowser::RaiseSourceChanged(const QString& uri)
{
    // Compares raw addresses: a reload raises nothing, while two different HTML documents do,
    // though Source() says about:blank for both.
    if (FSource == uri)
        return;
    FSource = uri;
    emit SourceChanged();
}

void TFakeWVBrowser::RaiseDocumentTitleChanged(const QString& title)
{
    if (FTitle == title)
        return;
    // Stored before the signal, so a handler that asks DocumentTitle() gets the new one.
    FTitle = title;
    emit DocumentTitleChanged();
}

void TFakeWVBrowser::RaiseNavigationCompleted(bool success, int httpStatus)
{
    TWVNavigationCompletedEventArgs args;
    args.IsSuccess = success;
    args.HttpStatusCode = httpStatus;
    args.Uri = Source();
    emit NavigationCompleted(args);
}

bool TFakeWVBrowser::RaiseNewWindowRequested(const QString& uri)
{
    TWVNewWindowRequestedEventArgs args;
    args.Uri = uri;
    // The arguments live on this stack frame, so a handler must set Handled during the emit; a
    // queued connection would come too late.
    emit NewWindowRequested(&args);
    return args.Handled;
}

bool TFakeWVBrowser::RaiseKey(TWVKeyEventKind kind, int key, Qt::KeyboardModifiers modifiers)
{
    TWVAcceleratorKeyPressedEventArgs args;
    args.KeyEventKind = kind;
    args.Key = key;
    args.Modifiers = modifiers;
    emit AcceleratorKeyPressed(args);
    return args.Handled;
}

void TFakeWVBrowser::RaiseScriptCompleted(bool ok, const QString& resultJson, int executionId)
{
    emit ExecuteScriptCompleted(ok, resultJson, executionId);
}

void TFakeWVBrowser::RaisePdfCompleted(bool ok, const QByteArray& pdf)
{
    if (!ok) {
        emit PrintToPdfStreamCompleted(ok, nullptr);
        return;
    }
    // The buffer dies when this method returns, so receivers must read the stream inside their
    // slot. On failure they get a null stream instead.
    QBuffer stream;
    stream.setData(pdf);
    stream.open(QIODevice::ReadOnly);
    emit PrintToPdfStreamCompleted(ok, &stream);
}

void TFakeWVBrowser::RaiseCaptureCompleted(bool ok)
{
    emit CapturePreviewCompleted(ok);
}

// ---------------------------------------------------------------- engine

TFakeWVEngine::TFakeWVEngine() : HelperPath(QCoreApplication::applicationFilePath())
{
}

TFakeWVEngine::~TFakeWVEngine() = default;

TFakeWVLoader& TFakeWVEngine::FakeLoader()
{
    // Made on first use and again after ResetLoader, with all test controls back at their
    // defaults. References taken before a reset are then invalid.
    if (!FLoader)
        FLoader = std::make_unique<TFakeWVLoader>(*this);
    return *FLoader;
}

TWVBrowser* TFakeWVEngine::NewBrowser(QObject* owner)
{
    auto* browser = new TFakeWVBrowser(*this, owner);
    // The list holds only QPointers and never deletes a browser.
    FBrowsers.append(browser);
    return browser;
}

TWVWindowParent* TFakeWVEngine::NewWindowParent(QWidget* parent)
{
    return new TWVWindowParent(parent);
}

void TFakeWVEngine::Flush()
{
    // Jobs may queue further jobs while holding stays on; run until none is left.
    while (!FHeld.isEmpty()) {
        // The batch is moved out first because a job may append to FHeld, which must not change
        // while it is being walked. A browser deleted by an earlier job in the batch is skipped.
        auto held = std::move(FHeld);
        FHeld.clear();
        for (auto& [browser, job] : held)
            if (browser)
                job();
    }
}

QList<TFakeWVBrowser*> TFakeWVEngine::Browsers() const
{
    QList<TFakeWVBrowser*> alive;
    for (const auto& browser : FBrowsers)
        if (browser)
            alive << browser.data();
    return alive;
}

TFakeWVBrowser* TFakeWVEngine::LastBrowser() const
{
    const auto alive = Browsers();
    return alive.isEmpty() ? nullptr : alive.last();
}

TFakeEngineScope::TFakeEngineScope() : FEngine(std::make_unique<TFakeWVEngine>())
{
    SetWVEngine(FEngine.get());
}

TFakeEngineScope::~TFakeEngineScope()
{
    // Uninstalled before the member is destroyed, so the installed pointer never refers to a dead
    // engine.
    SetWVEngine(nullptr);
}

} // namespace lv::fake
