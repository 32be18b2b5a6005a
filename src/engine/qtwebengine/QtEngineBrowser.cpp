#include "engine/qtwebengine/QtEngineBrowser.h"

#include "engine/qtwebengine/QtEngineLoader.h"
#include "core/FolderListing.h"
#include "core/Strings.h"
#include "net/NetworkGuard.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QMetaMethod>
#include <QChildEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QKeyEvent>
#include <QWebEngineFindTextResult>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <sys/types.h>

namespace lv::qtwebengine {

namespace {

// The engine keeps in-memory documents in a data: address and refuses them
// above 2 MB; stay well below that and serve larger ones ourselves.
constexpr qsizetype MaxInlineHtmlBytes = 1024 * 1024;

// The address of a page as callers see it: encoded (punycode host, percent
// escapes), as the request filter sees it. Documents given as HTML live in a
// data: address of up to a megabyte that callers would show and store, or,
// when larger, at an internal "document-<n>" address; like the engine they
// know, such a page is "about:blank" whatever its size.
constexpr QLatin1StringView StringPagePrefix("document-");

QString SourceOf(const QUrl& url)
{
    if (url.scheme() == QLatin1String("data"))
        return QStringLiteral("about:blank");
    if (url.scheme() == QLatin1String(InternalScheme) && url.path().startsWith(StringPagePrefix))
        return QStringLiteral("about:blank");
    // The program's listing of a folder stands for the folder's own address.
    if (const QString folder = FolderOfListingAddress(url); !folder.isEmpty())
        return QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    return url.toString(QUrl::FullyEncoded);
}

TWVResourceKind KindOf(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
        return TWVResourceKind::rkDocument;
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
        return TWVResourceKind::rkSubFrame;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        return TWVResourceKind::rkStylesheet;
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
        return TWVResourceKind::rkScript;
    case QWebEngineUrlRequestInfo::ResourceTypeWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
        return TWVResourceKind::rkWorker;
    case QWebEngineUrlRequestInfo::ResourceTypeWebSocket:
        return TWVResourceKind::rkWebSocket;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        return TWVResourceKind::rkImage;
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        return TWVResourceKind::rkFont;
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        return TWVResourceKind::rkMedia;
    case QWebEngineUrlRequestInfo::ResourceTypeXhr:
        return TWVResourceKind::rkXhr;
    case QWebEngineUrlRequestInfo::ResourceTypePing:
    case QWebEngineUrlRequestInfo::ResourceTypeCspReport:
        return TWVResourceKind::rkPing;
    default:
        return TWVResourceKind::rkOther;
    }
}

// Schemes the engine shows itself; a navigation to any other goes to an
// outside program unless refused.
bool EngineShowsScheme(const QString& scheme)
{
    static const QStringList shown{
        QStringLiteral("http"),  QStringLiteral("https"),       QStringLiteral("file"),
        QStringLiteral("data"),  QStringLiteral("blob"),        QStringLiteral("about"),
        QStringLiteral("javascript"), QStringLiteral("filesystem"), QStringLiteral("ws"),
        QStringLiteral("wss"),   QStringLiteral("view-source"), QStringLiteral("chrome"),
        QStringLiteral("chrome-error"), QStringLiteral("qrc"),  QString::fromLatin1(InternalScheme)};
    return shown.contains(scheme);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Qt 6.8 asks through QWebEnginePermission and knows two more kinds:
// the clipboard and the machine's fonts.
TWVPermissionKind PermissionOf(QWebEnginePermission::PermissionType type)
{
    using TType = QWebEnginePermission::PermissionType;
    switch (type) {
    case TType::Notifications: return TWVPermissionKind::pkNotifications;
    case TType::Geolocation: return TWVPermissionKind::pkGeolocation;
    case TType::MediaAudioCapture: return TWVPermissionKind::pkMicrophone;
    case TType::MediaVideoCapture: return TWVPermissionKind::pkCamera;
    case TType::MediaAudioVideoCapture: return TWVPermissionKind::pkCameraAndMicrophone;
    case TType::MouseLock: return TWVPermissionKind::pkPointerLock;
    case TType::DesktopVideoCapture:
    case TType::DesktopAudioVideoCapture: return TWVPermissionKind::pkScreenSharing;
    case TType::ClipboardReadWrite: return TWVPermissionKind::pkClipboard;
    case TType::LocalFontsAccess: return TWVPermissionKind::pkLocalFonts;
    case TType::Unsupported: break;
    }
    return TWVPermissionKind::pkOther;
}
#else
TWVPermissionKind PermissionOf(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications: return TWVPermissionKind::pkNotifications;
    case QWebEnginePage::Geolocation: return TWVPermissionKind::pkGeolocation;
    case QWebEnginePage::MediaAudioCapture: return TWVPermissionKind::pkMicrophone;
    case QWebEnginePage::MediaVideoCapture: return TWVPermissionKind::pkCamera;
    case QWebEnginePage::MediaAudioVideoCapture: return TWVPermissionKind::pkCameraAndMicrophone;
    case QWebEnginePage::MouseLock: return TWVPermissionKind::pkPointerLock;
    case QWebEnginePage::DesktopVideoCapture:
    case QWebEnginePage::DesktopAudioVideoCapture: return TWVPermissionKind::pkScreenSharing;
    }
    return TWVPermissionKind::pkOther;
}
#endif

// A script's value as JSON text: strings quoted and escaped, nothing = null.
QString ToJson(const QVariant& value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    QByteArray text = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    return DecodeUtf8(text.mid(1, text.size() - 2)); // drop the wrapping [ ]
}

} // namespace

// The page asks the browser about every navigation: the only place where a
// link to a scheme the engine does not show can be stopped before Qt
// WebEngine hands it to the desktop.
class TPage final : public QWebEnginePage {
public:
    TPage(QWebEngineProfile* profile, TQtWVBrowser& browser) : QWebEnginePage(profile, &browser), FBrowser(browser) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return FBrowser.AcceptNavigation(url, isMainFrame);
    }

private:
    TQtWVBrowser& FBrowser;
};
TWVResourceKind KindOfRequest(const QWebEngineUrlRequestInfo& info)
{
    return KindOf(info.resourceType());
}

// One per page, so every request it sees belongs to that page's browser.
class TRequestInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    explicit TRequestInterceptor(TQtWVBrowser& browser) : FBrowser(browser) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override { FBrowser.InterceptRequest(info); }

private:
    TQtWVBrowser& FBrowser;
};

TQtWVBrowser::TQtWVBrowser(TQtWVLoader& loader, QObject* owner) : TWVBrowser(owner), FLoader(loader)
{
    FLoader.BrowserCreated();
}

TQtWVBrowser::~TQtWVBrowser()
{
    // The view goes before the page it shows, the page before its interceptor;
    // the profile is released separately once no browser is left.
    delete FView.data();
    delete FPage;
    delete FInterceptor;
    delete FOwnProfile;
    if (!FStringPageName.isEmpty())
        FLoader.SetInternalPage(FStringPageName, {});
    if (!FRefusalPageName.isEmpty())
        FLoader.SetInternalPage(FRefusalPageName, {});
    FLoader.BrowserDestroyed();
}

bool TQtWVBrowser::CreateBrowser(TWVWindowParent* host)
{
    if (FPage || !host)
        return false;
    QWebEngineProfile* profile = OwnProfile ? FLoader.NewOwnProfile(AdditionalBrowserArguments)
                                            : FLoader.Profile(AdditionalBrowserArguments);
    if (!profile)
        return false;
    if (OwnProfile)
        FOwnProfile = profile;

    FInterceptor = new TRequestInterceptor(*this);
    FPage = new TPage(profile, *this);
    FPage->setUrlRequestInterceptor(FInterceptor);
    // Pages may show an element on the whole screen (videos); Escape leaves.
    FPage->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // PDF files are shown in the tab by the engine's own viewer; without it
    // a PDF would only be offered for download.
    FPage->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    FPage->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);

    FView = new QWebEngineView(host);
    FView->hide(); // shown once the host takes this browser
    FView->installEventFilter(this);
    for (QObject* child : FView->children())
        WatchViewChild(child);
    FView->setPage(FPage);

    connect(FPage, &QWebEnginePage::urlChanged, this, &TWVBrowser::SourceChanged);
    connect(FPage, &QWebEnginePage::titleChanged, this, &TWVBrowser::DocumentTitleChanged);
    connect(FPage, &QWebEnginePage::loadingChanged, this, &TQtWVBrowser::LoadingChanged);
    connect(FPage, &QWebEnginePage::loadStarted, this, [this] { SetLoading(true); });
    connect(FPage, &QWebEnginePage::loadFinished, this, [this] { SetLoading(false); });
    connect(FPage, &QWebEnginePage::linkHovered, this, &TWVBrowser::LinkHovered);
    connect(FPage, &QWebEnginePage::newWindowRequested, this, &TQtWVBrowser::PageNewWindowRequested);
    connect(FPage, &QWebEnginePage::certificateError, this, &TQtWVBrowser::PageCertificateError);
    connect(FPage, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                RenderProcessTerminated(int(status), exitCode);
            });
    // Every permission is refused at once, before anyone hears of it.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(FPage, &QWebEnginePage::permissionRequested, this, [this](QWebEnginePermission permission) {
        permission.deny();
        // The engine keeps a page's refusal for as long as the page lives
        // and answers later requests of the same origin from it unseen (the
        // local fonts); forgotten, the next page asks, and is reported, anew.
        permission.reset();
        emit PermissionRequested({permission.origin().toString(QUrl::FullyEncoded), PermissionOf(permission.permissionType())});
    });
#else
    connect(FPage, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                FPage->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                emit PermissionRequested({origin.toString(QUrl::FullyEncoded), PermissionOf(feature)});
            });
#endif
    connect(FPage, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [this](QWebEngineRegisterProtocolHandlerRequest request) {
                request.reject();
                emit PermissionRequested({request.origin().toString(QUrl::FullyEncoded), TWVPermissionKind::pkProtocolHandler});
            });
    connect(FPage, &QWebEnginePage::fileSystemAccessRequested, this,
            [this](QWebEngineFileSystemAccessRequest request) {
                request.reject();
                emit PermissionRequested({request.origin().toString(QUrl::FullyEncoded), TWVPermissionKind::pkFileSystem});
            });
    connect(profile, &QWebEngineProfile::downloadRequested, this, &TQtWVBrowser::DownloadRequested);
    connect(FPage, &QWebEnginePage::fullScreenRequested, this,
            [this](QWebEngineFullScreenRequest request) { FullScreenRequested(request); });
    connect(FPage, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator) {
                AuthenticationRequired(url, authenticator, QString(), false);
            });
    connect(FPage, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost) {
                AuthenticationRequired(url, authenticator, proxyHost, true);
            });
    // Ready now; announced from the event loop, as the interface promises.
    QMetaObject::invokeMethod(this, &TWVBrowser::Ready, Qt::QueuedConnection);
    return true;
}

QWidget* TQtWVBrowser::View() const
{
    return FView.data();
}

bool TQtWVBrowser::Navigate(const QString& uri)
{
    if (!Initialized() || uri.isEmpty())
        return false;
    QUrl url;
    if (QDir::isAbsolutePath(uri)) {
        url = QUrl::fromLocalFile(uri);
    } else {
        // Relative text would be resolved against the working directory or the
        // current page; the callers always hand over complete addresses.
        url = QUrl(uri);
        if (!url.isValid() || url.isRelative())
            return false;
    }
    FPage->load(url);
    return true;
}

bool TQtWVBrowser::NavigateToString(const QString& html)
{
    return NavigateToStringFor(html, QString());
}

bool TQtWVBrowser::NavigateToStringFor(const QString& html, const QString& Address)
{
    if (!Initialized())
        return false;
    const QByteArray utf8 = html.toUtf8();
    if (utf8.size() <= MaxInlineHtmlBytes) {
        FOwnDocumentPending = true;
        FPendingStandIn = Address;
        FPage->setHtml(html, QUrl()); // no base address: the page gets no file: rights
        return true;
    }
    if (FStringPageName.isEmpty()) {
        static std::atomic<int> serial{0};
        FStringPageName = StringPagePrefix + QString::number(++serial);
    }
    FLoader.SetInternalPage(FStringPageName, utf8);
    FPage->load(QUrl(QLatin1String(InternalScheme) + QLatin1Char(':') + FStringPageName));
    return true;
}

bool TQtWVBrowser::GoBack()
{
    if (!Initialized())
        return false;
    FPage->triggerAction(QWebEnginePage::Back);
    return true;
}

bool TQtWVBrowser::GoForward()
{
    if (!Initialized())
        return false;
    FPage->triggerAction(QWebEnginePage::Forward);
    return true;
}

bool TQtWVBrowser::Stop()
{
    if (!Initialized())
        return false;
    FPage->triggerAction(QWebEnginePage::Stop);
    return true;
}

bool TQtWVBrowser::Reload(bool BypassCache)
{
    if (!Initialized())
        return false;
    // Reloading a refusal page asks for the refused address again (the
    // window may be online by now).
    if (!FRefusalPageName.isEmpty() && FPage->url() == FRefusalPageUrl) {
        FPage->load(QUrl(FRefusedAddress));
        return true;
    }
    FPage->triggerAction(BypassCache ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
    return true;
}

void TQtWVBrowser::SetLoading(bool loading)
{
    // The history has changed by the time a load starts or ends as well.
    FLoading = loading;
    emit LoadingStateChanged();
}

bool TQtWVBrowser::CanGoBack() const
{
    return FPage && FPage->history()->canGoBack();
}

bool TQtWVBrowser::CanGoForward() const
{
    return FPage && FPage->history()->canGoForward();
}

bool TQtWVBrowser::FindText(const QString& text, bool backward)
{
    if (!Initialized())
        return false;
    const int serial = ++FFindSerial;
    if (text.isEmpty()) {
        FPage->findText(QString());
        return true;
    }
    QPointer<TQtWVBrowser> self(this);
    const auto answered = [self, serial, text](const QWebEngineFindTextResult& result) {
        TWVFindTextCompletedEventArgs args{text, result.activeMatch(), result.numberOfMatches()};
        // Queued: the engine may answer inside the call (a search it
        // replaces is answered with nothing at once).
        QMetaObject::invokeMethod(
            self.data(),
            [self, serial, args] {
                if (!self || serial != self->FFindSerial)
                    return;
                emit self->FindTextCompleted(args);
            },
            Qt::QueuedConnection);
    };
    FPage->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(), answered);
    return true;
}

double TQtWVBrowser::ZoomFactor() const
{
    return FPage ? FPage->zoomFactor() : 1.0;
}

bool TQtWVBrowser::SetZoomFactor(double factor)
{
    if (!Initialized() || !(factor >= MinZoomFactor && factor <= MaxZoomFactor))
        return false;
    // The page keeps it and applies it again after every navigation.
    FPage->setZoomFactor(factor);
    return true;
}

QString TQtWVBrowser::Source() const
{
    return FPage ? SourceFor(FPage->url()) : QString();
}

QString TQtWVBrowser::DocumentTitle() const
{
    return FPage ? FPage->title() : QString();
}

bool TQtWVBrowser::ExecuteScript(const QString& script, int executionId)
{
    if (!Initialized() || script.isEmpty())
        return false;
    QPointer<TQtWVBrowser> self(this);
    // With the page's JavaScript off Chromium runs nothing in the page's own
    // world; the program's scripts (reading the HTML, styling a listing) only
    // need the DOM and run in a world of their own then.
    const quint32 world = IsScriptEnabled() ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld;
    FPage->runJavaScript(script, world, [self, executionId](const QVariant& value) {
        const QString json = ToJson(value);
        // Queued, so the completion never runs inside the caller's own call.
        QMetaObject::invokeMethod(
            self.data(),
            [self, executionId, json] {
                if (!self)
                    return;
                emit self->ExecuteScriptCompleted(true, json, executionId);
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool TQtWVBrowser::PrintToPdfStream()
{
    if (!Initialized())
        return false;
    QPointer<TQtWVBrowser> self(this);
    const TPdfPageOptions& page = PdfPageOptions;
    // A size close to a standard one becomes that one (Letter, A4, ...).
    const QPageSize size(QSizeF(page.WidthMm, page.HeightMm), QPageSize::Millimeter);
    const QPageLayout layout(size, page.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(page.LeftMm, page.TopMm, page.RightMm, page.BottomMm),
                             QPageLayout::Millimeter);
    QPageRanges ranges;
    for (const auto& [from, to] : page.Pages)
        ranges.addRange(from, to);
    if (page.Background) {
        PrintNow(layout, ranges);
        return true;
    }
    // Qt WebEngine 6.4 prints backgrounds whatever the settings say; a print
    // style sheet takes them away for the print only.
    static const QString noBackgrounds = QStringLiteral(
        "(function(){var s=document.createElement('style');"
        "s.textContent='@media print{*,*::before,*::after{background-color:transparent!important;"
        "background-image:none!important}}';"
        "(document.head||document.documentElement).appendChild(s);return true;})()");
    FPage->runJavaScript(noBackgrounds, QWebEngineScript::ApplicationWorld,
                         [self, layout, ranges](const QVariant&) {
                             if (self && self->FPage)
                                 self->PrintNow(layout, ranges);
                         });
    return true;
}

void TQtWVBrowser::PrintNow(const QPageLayout& layout, const QPageRanges& ranges)
{
    QPointer<TQtWVBrowser> self(this);
    ++FPdfPending;
    FPage->printToPdf(
        [self](const QByteArray& pdf) {
            if (self)
                --self->FPdfPending;
            QMetaObject::invokeMethod(
                self.data(),
                [self, pdf] {
                    if (!self)
                        return;
                    if (pdf.isEmpty()) {
                        emit self->PrintToPdfStreamCompleted(false, nullptr);
                        return;
                    }
                    QBuffer stream;
                    stream.setData(pdf);
                    stream.open(QIODevice::ReadOnly);
                    emit self->PrintToPdfStreamCompleted(true, &stream);
                },
                Qt::QueuedConnection);
        },
        layout, ranges);
}

bool TQtWVBrowser::EndRenderProcess(std::function<void()> ended)
{
    const qint64 pid = FPage ? FPage->renderProcessPid() : 0;
    if (pid <= 0 || PdfPending())
        return false;
    if (ended) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(FPage, &QWebEnginePage::renderProcessTerminated, this,
                              [connection, ended](QWebEnginePage::RenderProcessTerminationStatus, int) {
                                  QObject::disconnect(*connection);
                                  ended();
                              }, Qt::QueuedConnection);
    }
    // The engine sees its child die and frees the page's renderer side; a
    // gentler signal would wait for the script that blocks the process.
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

bool TQtWVBrowser::ShowPrintUI()
{
    if (!Initialized())
        return false;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), FView);
    if (dialog.exec() != QDialog::Accepted || !FView)
        return true;
    // The printer must live until the engine has finished with it.
    auto done = std::make_shared<QMetaObject::Connection>();
    *done = connect(FView, &QWebEngineView::printFinished, this, [printer, done](bool) {
        QObject::disconnect(*done);
    });
    FView->print(printer.get());
    return true;
}

bool TQtWVBrowser::CapturePreview(int imageFormat, QIODevice* stream)
{
    if (!Initialized() || imageFormat != 0 || !stream || !stream->isWritable())
        return false;
    QPointer<QIODevice> target(stream);
    QTimer::singleShot(0, this, [this, target] {
        bool result = false;
        if (target && FView) {
            const QImage image = FView->grab().toImage();
            if (!image.isNull() && image.save(target.data(), "PNG"))
                result = true;
        }
        emit CapturePreviewCompleted(result);
    });
    return true;
}

bool TQtWVBrowser::SetOffline(bool offline)
{
    if (!Initialized())
        return false;
    FOffline = offline;
    return true;
}

bool TQtWVBrowser::IsScriptEnabled() const
{
    return FPage && FPage->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
}

bool TQtWVBrowser::SetIsScriptEnabled(bool enabled)
{
    if (!Initialized())
        return false;
    FPage->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
    return true;
}

bool TQtWVBrowser::ClearCache()
{
    if (!Initialized())
        return false;
    FPage->profile()->clearHttpCache();
    return true;
}

bool TQtWVBrowser::DeleteAllCookies()
{
    if (!Initialized())
        return false;
    FPage->profile()->cookieStore()->deleteAllCookies();
    return true;
}

bool TQtWVBrowser::MoveFocus()
{
    if (!Initialized())
        return false;
    FView->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TQtWVBrowser::SetAllowExternalDrop(bool allow)
{
    if (!Initialized())
        return false;
    FAllowExternalDrop = allow;
    // A widget that takes no drops lets Qt hand the drop to the nearest parent
    // that does, so the frame around the view gets it.
    FView->setAcceptDrops(allow);
    for (QObject* child : FView->children())
        if (child->isWidgetType())
            static_cast<QWidget*>(child)->setAcceptDrops(allow);
    return true;
}

size_t TQtWVBrowser::DocumentKey(const QUrl& url)
{
    return qHash(url.toEncoded(), QHashSeed::globalSeed());
}

bool TQtWVBrowser::IsOwnDocument(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type)
{
    if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame || url.scheme() != QLatin1String("data"))
        return false;
    const size_t key = DocumentKey(url);
    if (FOwnDocumentPending) {
        FOwnDocumentPending = false;
        FOwnDocuments.insert(key, std::exchange(FPendingStandIn, QString()));
        return true;
    }
    return FOwnDocuments.contains(key);
}

void TQtWVBrowser::InterceptRequest(QWebEngineUrlRequestInfo& info)
{
    FLoader.ClaimRequest(info);
    const QUrl url = info.requestUrl();
    // The program's listing of a folder is no request of its own: it stands
    // for the folder, whose file: address is decided (and logged) instead,
    // unless this is the load that replaced that very request.
    if (const QString folder = FolderOfListingAddress(url); !folder.isEmpty()) {
        if (url == FListingUrl && !FListedUrl.isEmpty())
            return;
        if (DecideRequest({QUrl::fromLocalFile(folder), info.requestMethod(), KindOf(info.resourceType())}).Refused())
            info.block(true);
        return;
    }
    // The program's own pages and the engine's built-in ones are not what a
    // page asks of the network or of files: neither logged nor refused.
    if (IsInternalRequest(url) || IsOwnDocument(url, info.resourceType())) {
        // A new page of the program's own starts with nothing refused; the
        // refusal page stands for the refused one and keeps its count.
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
            && !(!FRefusalPageName.isEmpty() && url == FRefusalPageUrl)) {
            TWVRequest own{url, info.requestMethod(), TWVResourceKind::rkDocument};
            own.OwnPage = true;
            DecideRequest(own);
        }
        return;
    }
    const TRequestVerdict verdict = DecideRequest({url, info.requestMethod(), KindOf(info.resourceType())});
    // Qt WebEngine cannot answer a request with a made-up response; blocking
    // it (or sending it to a page of the program) keeps it off the network.
    bool refused = verdict.Refused();
    QByteArray refusalPage;
    if (refused && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        refusalPage = verdict.RefusalPage();
    if (!refused && FOffline && !WorksOffline(url))
        refused = true;
    if (!refused && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && url.isLocalFile()
        && QFileInfo(url.toLocalFile()).isDir()) {
        // A folder is shown as the program's own listing, which needs no
        // script; the engine's would list nothing with JavaScript off. As
        // with a refusal, the engine takes no redirect to the program's
        // pages from here: the navigation is replaced by a load of the
        // listing, which callers see under the folder's address.
        info.block(true);
        FListedUrl = url;
        FListingUrl = FolderListingAddress(url.toLocalFile());
        QTimer::singleShot(0, this, [this] {
            if (FPage && !FListedUrl.isEmpty())
                FPage->load(FListingUrl);
        });
        return;
    }
    if (!refused)
        return;
    if (refusalPage.isEmpty()) {
        info.block(true);
        return;
    }
    // The engine refuses to redirect a web address to one of the program's
    // pages, so the refused navigation is blocked and replaced by a load of
    // the page about it; the tab goes on showing the refused address.
    info.block(true);
    if (FRefusalPageName.isEmpty()) {
        static int serial = 0;
        FRefusalPageName = QStringLiteral("refused-%1").arg(++serial);
    }
    // A new address for every refusal, so the tab hears of each one.
    FRefusalPageUrl = QUrl(QLatin1String(InternalScheme) + QLatin1Char(':') + FRefusalPageName
                           + QStringLiteral("?%1").arg(++FRefusals));
    FLoader.SetInternalPage(FRefusalPageName, refusalPage);
    FRefusedUrl = url;
    FRefusedAddress = url.toString(QUrl::FullyEncoded);
    QTimer::singleShot(0, this, [this] {
        if (FPage && !FRefusedUrl.isEmpty())
            FPage->load(FRefusalPageUrl);
    });
}

QString TQtWVBrowser::SourceFor(const QUrl& url) const
{
    if (!FRefusalPageName.isEmpty() && url == FRefusalPageUrl)
        return FRefusedAddress;
    if (url.scheme() == QLatin1String("data") && (FOwnDocumentPending || !FOwnDocuments.isEmpty())) {
        // A page shown in place of another names that one; the engine may
        // report the new document before its request came by.
        const QString standIn = FOwnDocuments.value(DocumentKey(url), FOwnDocumentPending ? FPendingStandIn : QString());
        if (!standIn.isEmpty())
            return standIn;
    }
    return SourceOf(url);
}

void TQtWVBrowser::LoadingChanged(const QWebEngineLoadingInfo& info)
{
    // The refusal page and a folder's listing replace a blocked navigation.
    // Qt WebEngine 6.8 may count them as that navigation's error page when
    // they start before the engine has given the blocked one up; they are
    // the caller's navigation all the same.
    const bool refusalPage = !FRefusalPageName.isEmpty() && info.url() == FRefusalPageUrl;
    const bool listing = !FListedUrl.isEmpty() && info.url() == FListingUrl;
    // A failed load is reported together with its error page; the error page
    // on its own is no navigation of the caller.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus
        || (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && info.isErrorPage() && !refusalPage
            && !listing))
        return;
    // The blocked navigation that the refusal page replaces is no
    // navigation of the caller's; the page's own end reports it.
    if (!FRefusedUrl.isEmpty() && info.url() == FRefusedUrl)
        return;
    // Nor is the folder navigation that its listing replaces.
    if (!FListedUrl.isEmpty() && info.url() == FListedUrl)
        return;
    if (listing)
        FListedUrl.clear();
    if (refusalPage)
        FRefusedUrl.clear();
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        ReportConnectionFailure(info.url(), info.errorCode());
    TWVNavigationCompletedEventArgs args;
    args.Uri = SourceFor(info.url());
    const bool answered = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
    args.HttpStatusCode = answered ? info.errorCode() : 0;
    // A server's 4xx/5xx page is still a loaded document: success, with the
    // status telling the rest (the engine itself reports it as failed).
    args.IsSuccess = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus
        || (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && answered);
    // The program's page about a refused document: nothing was loaded.
    if (refusalPage) {
        args.IsSuccess = false;
        args.HttpStatusCode = 0;
    }
    emit NavigationCompleted(args);
}

void TQtWVBrowser::ReportConnectionFailure(const QUrl& url, int errorCode)
{
    // Every failed answer of the guard reaches the engine as one of these two
    // errors (Chromium's SOCKS client keeps no reply code), and its error
    // page then speaks of a proxy. The guard kept the cause.
    constexpr int SocksConnectionFailed = -120;
    constexpr int ProxyConnectionFailed = -130;
    if (errorCode != SocksConnectionFailed && errorCode != ProxyConnectionFailed)
        return;
    const net::TNetworkGuard* guard = FLoader.Guard();
    const QString scheme = url.scheme().toLower();
    if (!guard || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    TWVConnectionFailedEventArgs args;
    args.Uri = url.toString(QUrl::FullyEncoded);
    args.Host = url.host(QUrl::FullyEncoded);
    args.Port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    args.Failure = guard->LastFailure(args.Host.toLatin1(), quint16(args.Port));
    if (args.Failure != TConnectionFailure::cfNone)
        emit ConnectionFailed(args);
}

void TQtWVBrowser::PageNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    // Qt WebEngine opens nothing unless the request is taken up (openIn), so an
    // unhandled request is dropped as well; the handler decides what to open.
    TWVNewWindowRequestedEventArgs args;
    args.Uri = request.requestedUrl().toString(QUrl::FullyEncoded);
    emit NewWindowRequested(&args);
}

qint64 TQtWVBrowser::RenderProcessId() const
{
    return FPage ? FPage->renderProcessPid() : 0;
}

void TQtWVBrowser::PageCertificateError(const QWebEngineCertificateError& error)
{
    // Refused outright, whatever the engine would let the user override: a
    // controlled-use browser never shows a page over a connection it cannot
    // trust. The copy is what the engine answers through.
    QWebEngineCertificateError answer = error;
    answer.rejectCertificate();
    TWVCertificateErrorEventArgs args;
    args.Uri = error.url().toString(QUrl::FullyEncoded);
    args.Host = error.url().host(QUrl::FullyEncoded);
    args.ErrorCode = int(error.type());
    args.Description = error.description();
    emit CertificateError(args);
}

void TQtWVBrowser::RenderProcessTerminated(int status, int exitCode)
{
    TWVRenderProcessEndedEventArgs args;
    switch (QWebEnginePage::RenderProcessTerminationStatus(status)) {
    case QWebEnginePage::NormalTerminationStatus:
        return; // the engine ended it itself, e.g. for a navigation elsewhere
    case QWebEnginePage::CrashedTerminationStatus:
        args.Kind = TWVRendererEndKind::rekCrashed;
        break;
    case QWebEnginePage::KilledTerminationStatus:
        args.Kind = TWVRendererEndKind::rekKilled;
        break;
    default:
        args.Kind = TWVRendererEndKind::rekAbnormal;
        break;
    }
    args.ExitCode = exitCode;
    args.Uri = FPage ? SourceOf(FPage->url()) : QString();
    emit RenderProcessEnded(args);
}

bool TQtWVBrowser::AcceptNavigation(const QUrl& url, bool isMainFrame)
{
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || EngineShowsScheme(scheme))
        return true;
    TWVExternalSchemeRequestedEventArgs args;
    args.Uri = url.toString(QUrl::FullyEncoded);
    args.Scheme = scheme;
    args.MainFrame = isMainFrame;
    // Raised after the engine has its answer, so a question asked by the
    // receiver never runs inside the engine's navigation.
    QTimer::singleShot(0, this, [this, args] { emit ExternalSchemeRequested(args); });
    return false;
}

void TQtWVBrowser::FullScreenRequested(QWebEngineFullScreenRequest& request)
{
    QWidget* window = FView ? FView->window() : nullptr;
    if (!window) {
        request.reject();
        return;
    }
    request.accept();
    if (request.toggleOn() && !FFullScreen) {
        FFullScreen = true;
        FStateBeforeFullScreen = window->windowState();
        window->setWindowState(window->windowState() | Qt::WindowFullScreen);
    } else if (!request.toggleOn() && FFullScreen) {
        FFullScreen = false;
        window->setWindowState(FStateBeforeFullScreen);
    }
}

bool TQtWVBrowser::CancelDownload(int id)
{
    QWebEngineDownloadRequest* download = FDownloads.value(id);
    if (!download)
        return false;
    download->cancel();
    return true;
}

void TQtWVBrowser::DownloadRequested(QWebEngineDownloadRequest* download)
{
    // The profile is shared: every browser hears every download and takes
    // only its own page's.
    if (!download || !FPage || download->page() != FPage
        || download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    static std::atomic<int> serial{0};
    TWVDownloadStartingEventArgs args;
    args.Id = ++serial;
    args.Uri = download->url().toString(QUrl::FullyEncoded);
    args.SuggestedFileName = download->suggestedFileName();
    args.MimeType = download->mimeType();
    args.TotalBytes = download->totalBytes() > 0 ? download->totalBytes() : -1;
    QPointer<TQtWVBrowser> self(this);
    QPointer<QWebEngineDownloadRequest> guard(download);
    emit DownloadStarting(args);
    if (!self || !guard)
        return;
    const QFileInfo target(args.TargetPath);
    if (args.TargetPath.isEmpty() || !target.isAbsolute() || target.fileName().isEmpty()) {
        download->cancel(); // not accepting it would cancel it as well
        return;
    }
    // A hidden name of its own beside the target: the target appears only
    // whole, and a second download of the same name cannot meet this one.
    const QString temporary = QStringLiteral(".%1.%2.part")
                                  .arg(target.fileName())
                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(temporary);
    const int id = args.Id;
    const QString targetPath = target.absoluteFilePath();
    const QString temporaryPath = target.absolutePath() + QLatin1Char('/') + temporary;
    FDownloads.insert(id, download);
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, id, guard, targetPath] {
        if (!guard || guard->state() != QWebEngineDownloadRequest::DownloadInProgress)
            return;
        TWVDownloadChangedEventArgs changed;
        changed.Id = id;
        changed.TargetPath = targetPath;
        changed.ReceivedBytes = guard->receivedBytes();
        changed.TotalBytes = guard->totalBytes() > 0 ? guard->totalBytes() : -1;
        emit DownloadChanged(changed);
    });
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, id, guard, targetPath, temporaryPath] {
                if (guard)
                    DownloadStateChanged(id, guard.data(), targetPath, temporaryPath);
            });
    download->accept();
}

void TQtWVBrowser::DownloadStateChanged(int id, QWebEngineDownloadRequest* download, const QString& target,
                                        const QString& temporary)
{
    if (!FDownloads.contains(id))
        return; // ended and reported already
    TWVDownloadChangedEventArgs args;
    args.Id = id;
    args.TargetPath = target;
    args.ReceivedBytes = download->receivedBytes();
    args.TotalBytes = download->totalBytes() > 0 ? download->totalBytes() : -1;
    switch (download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        // rename() replaces a file the user chose to overwrite in one step.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0) {
            args.State = TWVDownloadState::dsCompleted;
        } else {
            args.State = TWVDownloadState::dsFailed;
            args.Reason = QStringLiteral("the file cannot be renamed to its name: ")
                + QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(temporary);
        }
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        args.State = TWVDownloadState::dsCancelled;
        QFile::remove(temporary);
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        args.State = TWVDownloadState::dsFailed;
        args.Reason = download->interruptReasonString();
        // An interrupted download could be resumed later; this browser keeps
        // no half files, so it ends here (reported once, as failed).
        FDownloads.remove(id);
        download->cancel();
        QFile::remove(temporary);
        break;
    default:
        return;
    }
    FDownloads.remove(id);
    emit DownloadChanged(args);
}

void TQtWVBrowser::AuthenticationRequired(const QUrl& url, QAuthenticator* authenticator,
                                          const QString& proxyHost, bool proxy)
{
    TWVAuthenticationRequestedEventArgs args;
    args.Uri = url.toString(QUrl::FullyEncoded);
    args.Host = proxy ? proxyHost : url.host(QUrl::FullyEncoded);
    args.Realm = authenticator->realm();
    args.Proxy = proxy;
    QPointer<TQtWVBrowser> self(this);
    emit AuthenticationRequested(args);
    if (!self)
        return; // the page went with the browser; the engine drops the request
    if (args.Accept) {
        authenticator->setUser(args.UserName);
        authenticator->setPassword(args.Password);
    } else {
        // A null authenticator is the engine's "cancelled".
        *authenticator = QAuthenticator();
    }
}

void TQtWVBrowser::WatchViewChild(QObject* child)
{
    // The view's focus proxy (where keys arrive) is replaced whenever the page
    // gets a new render process, so every child is watched as it comes.
    if (!child->isWidgetType())
        return;
    child->installEventFilter(this);
    if (!FAllowExternalDrop)
        static_cast<QWidget*>(child)->setAcceptDrops(false);
}

bool TQtWVBrowser::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == FView)
            WatchViewChild(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::ChildPolished:
        // The render widget turns drops on in its own constructor, after ChildAdded.
        if (watched == FView && !FAllowExternalDrop)
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                static_cast<QWidget*>(child)->setAcceptDrops(false);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (watched != FView)
            return KeyEvent(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (!FAllowExternalDrop) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

bool TQtWVBrowser::KeyEvent(QKeyEvent* event)
{
    if (FFullScreen && event->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress)
            FPage->triggerAction(QWebEnginePage::ExitFullScreen);
        return true;
    }
    if (!isSignalConnected(QMetaMethod::fromSignal(&TWVBrowser::AcceleratorKeyPressed)))
        return false;
    const bool down = event->type() == QEvent::KeyPress;
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    TWVAcceleratorKeyPressedEventArgs args;
    args.KeyEventKind = down ? (alt ? TWVKeyEventKind::kekSystemKeyDown : TWVKeyEventKind::kekKeyDown)
                             : (alt ? TWVKeyEventKind::kekSystemKeyUp : TWVKeyEventKind::kekKeyUp);
    args.Key = event->key();
    args.Modifiers = event->modifiers();
    QPointer<TQtWVBrowser> self(this);
    emit AcceleratorKeyPressed(args);
    // A receiver may close the tab and with it this browser and the receiver;
    // the event must then not be delivered any further.
    return !self || args.Handled;
}

} // namespace lv::qtwebengine
