// The engine browser (one per browser control) and the widget that hosts its
// view. The browser control talks to the engine only through these.
#pragma once

#include "core/PdfPageOptions.h"
#include "engine/EngineEvents.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QIODevice;

namespace lv {

class TWVWindowParent;

// One engine browser: a page and its view. Created by TWVEngine with an owner;
// deleting it deletes its page and view. Every operation does nothing and
// reports false until Initialized() is true.
class TWVBrowser : public QObject {
    Q_OBJECT

public:
    explicit TWVBrowser(QObject* owner) : QObject(owner) {}
    ~TWVBrowser() override = default;

    // Read when the browser is created. The engine's switches are process-wide:
    // the first browser of the process starts the engine with its arguments;
    // later browsers share that engine and their arguments change nothing.
    QString AdditionalBrowserArguments;
    // Read when the browser is created. True: the browser gets a profile of
    // its own, kept in memory and dropped with the browser, so nothing it
    // stores (cookies, storage, cache) is seen by another browser. False: the
    // process's shared profile.
    bool OwnProfile = false;

    // Starts creating page and view inside host (the loader must have started;
    // the first browser of the process starts Chromium); true when creation
    // started. A second call changes nothing and gives false.
    virtual bool CreateBrowser(TWVWindowParent* host) = 0;
    // True once CreateBrowser was called successfully, even before Initialized().
    virtual bool CreationStarted() const = 0;
    // True when page, view and settings exist and operations work.
    virtual bool Initialized() const = 0;
    // The view widget once created (none before); TWVWindowParent places it.
    virtual QWidget* View() const = 0;

    // Navigates to an absolute address. A plain absolute local path becomes a
    // file: address; text that is neither is refused. True when accepted.
    virtual bool Navigate(const QString& uri) = 0;
    // Shows the given HTML as a page with no base address (never file:); large
    // documents go through the program's internal scheme. True when accepted.
    virtual bool NavigateToString(const QString& html) = 0;
    // The same for a page the program shows in place of another: Source()
    // and the navigation's end name Address while it is shown (a page about
    // a failed load keeps the address that failed, so it can be corrected).
    virtual bool NavigateToStringFor(const QString& html, const QString& Address)
    {
        (void)Address;
        return NavigateToString(html);
    }
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual bool Stop() = 0;
    // Reloads the page; BypassCache fetches everything again instead of
    // taking it from the cache.
    virtual bool Reload(bool BypassCache) = 0;

    virtual QString Source() const = 0;        // current address; empty before the first navigation
    virtual QString DocumentTitle() const = 0; // current title; empty when none

    // Runs script in the main frame; ExecuteScriptCompleted follows later
    // with the same executionId and the value as JSON text ("null" for none,
    // also when the script throws). Runs even with the page's JavaScript off,
    // then seeing only the DOM, not the page's own variables. False for an
    // empty script or an uninitialized browser (then no signal).
    virtual bool ExecuteScript(const QString& script, int executionId) = 0;
    // Page of the PDFs PrintToPdfStream makes; the default is A4 portrait,
    // 10 mm margins, every page, backgrounds printed.
    TPdfPageOptions PdfPageOptions;
    // Prints the page into memory with PdfPageOptions;
    // PrintToPdfStreamCompleted follows with the PDF as a readable stream,
    // or a failure code and no stream. False when not started.
    virtual bool PrintToPdfStream() = 0;
    // Ends the page's renderer process at once: a page whose script never
    // returns answers nothing any more, and tearing the page down while its
    // renderer still runs (or before the engine has seen it go) breaks the
    // engine's shut-down. The page is dead afterwards; ended, when given, is
    // called from the event loop once the engine has seen the process go.
    // False (and no call) when the page has no renderer process.
    // Refused (false) while a PDF of the page is in the making: the engine
    // does not survive losing the renderer then (see PdfPending).
    virtual bool EndRenderProcess(std::function<void()> ended) = 0;
    // A PrintToPdfStream whose result has not come back yet. Such a page can
    // neither lose its renderer nor be destroyed without taking the engine
    // down; a program that has to give up on it leaves it alone and ends
    // without tearing the engine down.
    virtual bool PdfPending() const = 0;
    // Shows the print dialog for the page and prints what the user confirms.
    virtual bool ShowPrintUI() = 0;
    // Grabs the visible part of the view as PNG (format 0, the only one) into
    // stream, which must stay alive until CapturePreviewCompleted; that signal
    // always comes from the event loop, never inside this call. False when not
    // started (then no signal follows).
    virtual bool CapturePreview(int imageFormat, QIODevice* stream) = 0;

    // Offline: every request except file:, data:, blob: and internal pages is
    // refused (after the request policy is asked). Reading gives what was last set.
    virtual bool Offline() const = 0;
    virtual bool SetOffline(bool offline) = 0;
    virtual bool IsScriptEnabled() const = 0;
    virtual bool SetIsScriptEnabled(bool enabled) = 0;
    // Empties the HTTP cache / deletes every cookie of the process's profile.
    virtual bool ClearCache() = 0;
    virtual bool DeleteAllCookies() = 0;
    // Moves the keyboard focus into the page.
    virtual bool MoveFocus() = 0;
    // False: files dragged onto the view are refused there, so the drop reaches
    // the widgets around it and never navigates the page.
    virtual bool SetAllowExternalDrop(bool allow) = 0;
    // The process id of the page's renderer; 0 when there is none (or the
    // engine runs none of its own).
    virtual qint64 RenderProcessId() const { return 0; }
    // Searches the page for text, letter case ignored: every match is marked
    // and the one after the selected one (backward: before it) is selected,
    // wrapping around; the same text again moves on. FindTextCompleted
    // follows from the event loop, for the last search only when a later one
    // came before its answer. Empty text ends the search and removes the
    // marks (no signal). False (no signal) until Initialized().
    virtual bool FindText(const QString& text, bool backward) = 0;
    // The page's zoom, 1.0 for 100 %; kept across the browser's navigations
    // and independent of every other browser. Values outside MinZoomFactor ..
    // MaxZoomFactor are refused (false), as is every call before Initialized().
    virtual double ZoomFactor() const = 0;
    virtual bool SetZoomFactor(double factor) = 0;
    static constexpr double MinZoomFactor = 0.25;
    static constexpr double MaxZoomFactor = 5.0;
    // Whether a main-document navigation is under way, and whether the
    // history holds an entry before / after the current one.
    virtual bool IsLoading() const { return false; }
    virtual bool CanGoBack() const { return false; }
    virtual bool CanGoForward() const { return false; }

    // Who decides this browser's requests (see TWVRequestPolicy); none lets
    // every request go (offline still refuses what needs the network). The
    // policy must outlive the browser or be cleared first.
    void SetRequestPolicy(TWVRequestPolicy* policy) { FRequestPolicy = policy; }
    TWVRequestPolicy* RequestPolicy() const { return FRequestPolicy; }

    // Stops a running download; its file is removed. False when unknown.
    virtual bool CancelDownload(int id) { Q_UNUSED(id); return false; }

signals:
    // Every signal is emitted on the GUI thread, never from inside the call
    // that started the job. Signals whose argument is a pointer or a non-const
    // reference ask for an answer: the engine reads it as soon as emit
    // returns, so only direct connections (the default between objects of one
    // thread) can give one; a queued receiver sees a copy too late.

    // Emitted once, from the event loop, after Initialized() has become true
    // (also for a browser that is ready when CreateBrowser returns). Whoever
    // finds Initialized() true already does not wait for it.
    void Ready();
    // Source and title change with every change; navigation completed comes
    // once per main-document navigation, also for refused or failed ones.
    void SourceChanged();
    void DocumentTitleChanged();
    void NavigationCompleted(const TWVNavigationCompletedEventArgs& args);
    // The answer to ExecuteScript with its executionId.
    void ExecuteScriptCompleted(bool ok, const QString& resultJson, int executionId);
    // The answer to PrintToPdfStream: the stream is readable from position 0
    // and valid during the emit only (none on failure).
    void PrintToPdfStreamCompleted(bool ok, QIODevice* stream);
    // The answer to CapturePreview.
    void CapturePreviewCompleted(bool ok);
    // A page asks for a new window; a receiver that takes it sets Handled.
    // Qt WebEngine opens no window by itself, handled or not.
    void NewWindowRequested(TWVNewWindowRequestedEventArgs* args);
    // Key presses and releases that reach the view, before the page gets
    // them; a receiver sets Handled to keep the key from the page.
    void AcceleratorKeyPressed(TWVAcceleratorKeyPressedEventArgs& args);
    // A refused certificate (raised before the failed navigation completes)
    // and a renderer that ended abnormally (crash, killed, out of memory).
    void CertificateError(const TWVCertificateErrorEventArgs& args);
    void RenderProcessEnded(const TWVRenderProcessEndedEventArgs& args);
    // The host of a page's address could not be reached, with the cause the
    // network guard saw (raised before the failed navigation completes).
    void ConnectionFailed(const TWVConnectionFailedEventArgs& args);
    // A refused permission, once per request of the page (the page may ask
    // again). A full-screen request is granted without a signal; Escape leaves.
    void PermissionRequested(const TWVPermissionRequestedEventArgs& args);
    // A refused navigation to a scheme the engine does not show.
    void ExternalSchemeRequested(const TWVExternalSchemeRequestedEventArgs& args);
    // Runs while the engine waits (the receiver may show a dialog); unless a
    // receiver sets Accept, the request is cancelled.
    void AuthenticationRequested(TWVAuthenticationRequestedEventArgs& args);
    // Downloads of this browser's page: starting runs while the engine waits
    // (the receiver may show the save dialog and sets TargetPath); changes
    // follow with progress and once with the end (completed, cancelled or
    // failed).
    void DownloadStarting(TWVDownloadStartingEventArgs& args);
    void DownloadChanged(const TWVDownloadChangedEventArgs& args);
    // A load started or ended, or the history changed: IsLoading, CanGoBack
    // and CanGoForward may say something else now.
    void LoadingStateChanged();
    // The pointer is over a link (its address) or has left it (empty).
    void LinkHovered(const QString& uri);
    void FindTextCompleted(const TWVFindTextCompletedEventArgs& args);

protected:
    // The policy's verdict on request; Allow without a policy.
    TRequestVerdict DecideRequest(const TWVRequest& request) const
    {
        return FRequestPolicy ? FRequestPolicy->DecideRequest(request) : TRequestVerdict::Allow();
    }

private:
    TWVRequestPolicy* FRequestPolicy = nullptr;
};

// The widget that shows a browser's view, filling its own area. Owned by the
// widget it is created in; it does not own the browser.
class TWVWindowParent : public QWidget {
public:
    explicit TWVWindowParent(QWidget* parent);

    TWVBrowser* Browser() const { return FBrowser; }
    // Shows browser's view inside this widget, sized to it (none = nothing shown).
    void SetBrowser(TWVBrowser* browser);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitView();
    QPointer<TWVBrowser> FBrowser;
};

} // namespace lv
