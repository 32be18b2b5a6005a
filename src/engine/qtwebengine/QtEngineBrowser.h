// One engine browser on Qt WebEngine: a page, its view and its request
// interceptor, translated to the engine interface.
#pragma once

#include "engine/EngineBrowser.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineUrlRequestInfo;
class QWebEngineCertificateError;
class QWebEngineFullScreenRequest;
class QAuthenticator;
class QWebEngineDownloadRequest;
class QKeyEvent;
class QPageLayout;
class QPageRanges;

namespace lv::qtwebengine {

class TQtWVLoader;
class TRequestInterceptor;

// What a request fetches, as the engine tells it.
TWVResourceKind KindOfRequest(const QWebEngineUrlRequestInfo& info);

class TQtWVBrowser final : public TWVBrowser {
public:
    TQtWVBrowser(TQtWVLoader& loader, QObject* owner);
    ~TQtWVBrowser() override;

    bool CreateBrowser(TWVWindowParent* host) override;
    bool CreationStarted() const override { return FPage != nullptr; }
    bool Initialized() const override { return FPage != nullptr && FView != nullptr; }
    QWidget* View() const override;

    bool Navigate(const QString& uri) override;
    bool NavigateToString(const QString& html) override;
    bool NavigateToStringFor(const QString& html, const QString& Address) override;
    bool GoBack() override;
    bool GoForward() override;
    bool Stop() override;
    bool Reload(bool BypassCache) override;
    QString Source() const override;
    QString DocumentTitle() const override;

    bool ExecuteScript(const QString& script, int executionId) override;
    bool PrintToPdfStream() override;
    bool EndRenderProcess(std::function<void()> ended) override;
    bool PdfPending() const override { return FPdfPending > 0; }
    bool ShowPrintUI() override;
    bool CapturePreview(int imageFormat, QIODevice* stream) override;

    bool Offline() const override { return FOffline; }
    bool SetOffline(bool offline) override;
    bool IsScriptEnabled() const override;
    bool SetIsScriptEnabled(bool enabled) override;
    bool ClearCache() override;
    bool DeleteAllCookies() override;
    bool MoveFocus() override;
    bool SetAllowExternalDrop(bool allow) override;
    qint64 RenderProcessId() const override;
    bool CancelDownload(int id) override;
    bool FindText(const QString& text, bool backward) override;
    double ZoomFactor() const override;
    bool SetZoomFactor(double factor) override;
    bool IsLoading() const override { return FLoading; }
    bool CanGoBack() const override;
    bool CanGoForward() const override;

    // Called by the page's interceptor for every request, on the GUI thread.
    void InterceptRequest(QWebEngineUrlRequestInfo& info);
    // Called by the page for every navigation; false refuses it.
    bool AcceptNavigation(const QUrl& url, bool isMainFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadingChanged(const QWebEngineLoadingInfo& info);
    void PrintNow(const QPageLayout& layout, const QPageRanges& ranges);
    void PageNewWindowRequested(QWebEngineNewWindowRequest& request);
    void PageCertificateError(const QWebEngineCertificateError& error);
    // Tells ConnectionFailed when a failed load is the guard's failed connection.
    void ReportConnectionFailure(const QUrl& url, int errorCode);
    void RenderProcessTerminated(int status, int exitCode);
    void FullScreenRequested(QWebEngineFullScreenRequest& request);
    void DownloadRequested(QWebEngineDownloadRequest* download);
    void DownloadStateChanged(int id, QWebEngineDownloadRequest* download, const QString& target,
                              const QString& temporary);
    void AuthenticationRequired(const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost,
                                bool proxy);
    bool KeyEvent(QKeyEvent* event);
    void WatchViewChild(QObject* child);

    TQtWVLoader& FLoader;
    QWebEnginePage* FPage = nullptr;
    QWebEngineProfile* FOwnProfile = nullptr; // OwnProfile: this browser's, deleted after the page
    QPointer<QWebEngineView> FView;
    TRequestInterceptor* FInterceptor = nullptr;
    bool FOffline = false;
    bool FLoading = false;
    void SetLoading(bool loading);
    int FFindSerial = 0; // the last FindText; answers to earlier ones are dropped
    int FPdfPending = 0; // PrintToPdfStream calls whose result has not come back
    bool FAllowExternalDrop = true;
    bool FFullScreen = false;       // the page shows an element on the whole screen
    Qt::WindowStates FStateBeforeFullScreen;
    QHash<int, QPointer<QWebEngineDownloadRequest>> FDownloads; // running ones, by id
    QString FStringPageName; // internal page that holds a large NavigateToString document
    // The internal page that stands in for the last refused main document,
    // and the address it stands for (what callers see instead).
    QString FRefusalPageName;
    QUrl FRefusalPageUrl;
    QUrl FRefusedUrl;         // the refused navigation until its page has loaded
    int FRefusals = 0;
    QString FRefusedAddress;
    // The folder navigation replaced by the program's listing, until the
    // listing (FListingUrl) has loaded.
    QUrl FListedUrl;
    QUrl FListingUrl;
    QString SourceFor(const QUrl& url) const;
    // Documents given as HTML that the engine keeps in data: addresses: the
    // next such main-frame request is the program's own, and so are the
    // addresses seen that way (reload, back, forward). Each maps to the
    // address its page stands for, empty for none ("about:blank").
    bool FOwnDocumentPending = false;
    QString FPendingStandIn;
    QHash<size_t, QString> FOwnDocuments;
    bool IsOwnDocument(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type);
    static size_t DocumentKey(const QUrl& url);
};

} // namespace lv::qtwebengine
