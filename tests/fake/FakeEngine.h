// A deterministic stand-in for the browser engine, for tests of everything
// above the engine boundary. It behaves like the real engine in what callers
// can see (the contract suite runs against both) and adds what tests need:
// a small "web" of pages, a record of every call, and ways to raise events.
#pragma once

#include "engine/EngineLoader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace lv::fake {

// One page of the fake web.
struct TFakePage {
    int Status = 200;        // HTTP status of the document
    QString Title;           // empty: the engine shows the address instead
    QString Text;            // visible text; also what the fake PDF contains
    QStringList Resources;   // absolute addresses the page loads after the document
};

// A request that left the (fake) process, as a server would have seen it.
struct TFakeNetworkRequest {
    QString Method;
    QString Uri;
};

class TFakeWVEngine;

class TFakeWVLoader final : public TWVLoader {
public:
    explicit TFakeWVLoader(TFakeWVEngine& engine) : FEngine(engine) {}
    bool StartEngine() override;
    bool ReleaseProfile() override;
    int BrowserCount() const override;
    void ConnectionPolicyChanged() override { ++PolicyChanges; }

    // Test controls.
    QString FailStartWith;   // non-empty: StartEngine fails with this message
    int StartCount = 0;      // calls of StartEngine that did the start
    int ReleaseCount = 0;    // successful ReleaseProfile calls
    int PolicyChanges = 0;   // calls of ConnectionPolicyChanged

private:
    TFakeWVEngine& FEngine;
};

class TFakeWVBrowser final : public TWVBrowser {
public:
    TFakeWVBrowser(TFakeWVEngine& engine, QObject* owner);
    ~TFakeWVBrowser() override;

    bool CreateBrowser(TWVWindowParent* host) override;
    bool CreationStarted() const override { return FCreated; }
    bool Initialized() const override { return FCreated && FReady && FView; }
    QWidget* View() const override { return FView.data(); }

    bool Navigate(const QString& uri) override;
    bool NavigateToString(const QString& html) override;
    bool GoBack() override;
    bool GoForward() override;
    bool Stop() override;
    bool Reload(bool BypassCache) override;
    QString Source() const override
    {
        // Documents given as HTML are about:blank, whatever their size.
        const bool inMemory = FSource.startsWith(QLatin1String("data:"))
            || (!FStringPageName.isEmpty() && FSource.endsWith(QLatin1Char(':') + FStringPageName));
        return inMemory ? QStringLiteral("about:blank") : FSource;
    }
    QString DocumentTitle() const override { return FTitle; }

    bool ExecuteScript(const QString& script, int executionId) override;
    bool PrintToPdfStream() override;
    bool EndRenderProcess(std::function<void()>) override { return false; }
    bool PdfPending() const override { return false; }
    bool ShowPrintUI() override;
    bool CapturePreview(int imageFormat, QIODevice* stream) override;

    bool Offline() const override { return FOffline; }
    bool SetOffline(bool offline) override;
    bool IsScriptEnabled() const override { return FScriptEnabled; }
    bool SetIsScriptEnabled(bool enabled) override;
    bool ClearCache() override;
    bool DeleteAllCookies() override;
    bool MoveFocus() override;
    bool SetAllowExternalDrop(bool allow) override;
    bool FindText(const QString& text, bool backward) override;
    double ZoomFactor() const override { return FZoom; }
    bool SetZoomFactor(double factor) override;
    bool IsLoading() const override { return FLoading; }
    bool CanGoBack() const override { return FHistoryIndex > 0; }
    bool CanGoForward() const override { return FHistoryIndex + 1 < FHistory.size(); }

    // ---- What the browser was asked to do.
    struct TScriptCall { QString Script; int ExecutionId; };
    QStringList Navigations;          // every accepted Navigate / NavigateToString target
    QList<TScriptCall> ScriptCalls;   // every started script
    QStringList HtmlStrings;          // every NavigateToString document
    int GoBackCount = 0, GoForwardCount = 0, StopCount = 0, ReloadCount = 0;
    bool LastReloadBypassedCache = false;
    int PrintUICount = 0, PdfCount = 0, CaptureCount = 0;
    int ClearCacheCount = 0, DeleteCookiesCount = 0, MoveFocusCount = 0;
    int OfflineCalls = 0, ScriptEnabledCalls = 0;
    bool AllowExternalDrop = true;
    QString CreationArguments;        // AdditionalBrowserArguments at CreateBrowser
    QStringList FindCalls;            // every FindText: the text, "<" before it when backward

    // ---- Raising events as the engine would (synchronously, from the test).
    // Asks the request policy; returns its verdict (Allow without one).
    TRequestVerdict RaiseWebResourceRequested(
        const QString& uri, const QString& method = QStringLiteral("GET"),
        TWVResourceKind kind = TWVResourceKind::rkOther);
    void RaiseSourceChanged(const QString& uri);
    void RaiseDocumentTitleChanged(const QString& title);
    void RaiseNavigationCompleted(bool success, int httpStatus = 200);
    bool RaiseNewWindowRequested(const QString& uri);   // true when handled
    void RaiseLinkHovered(const QString& uri);
    bool RaiseKey(TWVKeyEventKind kind, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void RaiseScriptCompleted(bool ok, const QString& resultJson, int executionId);
    void RaisePdfCompleted(bool ok, const QByteArray& pdf);
    void RaiseCaptureCompleted(bool ok);

    // Makes a browser that is not ready at once (ReadyAfterMs < 0: never)
    // ready now; Ready follows from the event loop.
    void MakeReady();

private:
    friend class TFakeWVEngine;
    void Post(std::function<void()> job);
    void LoadPage(const QString& uri);
    // Loading from now until LoadPage has run for uri.
    void StartLoad(const QString& uri);
    void SetLoading(bool loading);
    QString InternalPageName();

    TFakeWVEngine& FEngine;
    QPointer<QWidget> FView;
    bool FCreated = false;
    bool FReady = false;
    bool FOffline = false;
    bool FScriptEnabled = true;
    bool FLoading = false;
    QString FSource;
    QString FTitle;
    QString FPageText;       // the shown page's text, which FindText searches
    QString FFindText;       // the last search and its selected match (0-based)
    int FFindIndex = -1;
    int FFindSerial = 0;
    double FZoom = 1.0;
    QStringList FHistory;
    int FHistoryIndex = -1;
    QString FStringPageName;
};

class TFakeWVEngine final : public TWVEngine {
public:
    TFakeWVEngine();
    ~TFakeWVEngine() override;

    TWVLoader* Loader() override { return &FakeLoader(); }
    TWVBrowser* NewBrowser(QObject* owner) override;
    TWVWindowParent* NewWindowParent(QWidget* parent) override;
    QString DefaultHelperProcessPath() const override { return HelperPath; }

    TFakeWVLoader& FakeLoader();
    // Forgets the process-wide loader, as a new process would start afresh.
    void ResetLoader() { FLoader.reset(); }

    // ---- The fake web and the test's knobs.
    void AddPage(const QString& uri, TFakePage page) { Pages.insert(uri, std::move(page)); }
    QHash<QString, TFakePage> Pages;
    QHash<QString, QString> ScriptResults;      // script text -> JSON result
    QByteArray PdfBytes;                        // empty: a small PDF with the page's text
    bool PdfFails = false;
    QByteArray CaptureBytes;                    // empty: a white PNG of the view's size
    bool CaptureFails = false;
    int ReadyAfterMs = 0;                       // 0 ready at creation; < 0 never by itself
    // Held completions (scripts, PDF, capture, navigations) wait for Flush().
    bool HoldCompletions = false;
    void Flush();
    QString HelperPath;                         // what DefaultHelperProcessPath reports

    // Requests that got past the request handler and offline state.
    QList<TFakeNetworkRequest> NetworkRequests;
    // Every browser made by this engine that still exists, oldest first.
    QList<TFakeWVBrowser*> Browsers() const;
    TFakeWVBrowser* LastBrowser() const;

private:
    friend class TFakeWVBrowser;
    std::unique_ptr<TFakeWVLoader> FLoader;
    QList<QPointer<TFakeWVBrowser>> FBrowsers;
    QList<std::pair<QPointer<TFakeWVBrowser>, std::function<void()>>> FHeld;
};

// Installs a fake engine for the lifetime of the object (and removes it after).
class TFakeEngineScope {
public:
    TFakeEngineScope();
    ~TFakeEngineScope();
    TFakeWVEngine& Engine() { return *FEngine; }

private:
    std::unique_ptr<TFakeWVEngine> FEngine;
};

} // namespace lv::fake
