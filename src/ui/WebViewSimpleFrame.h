#pragma once

#include "ui/FrameBase.h"

#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QPointer>

// The content of one tab: a panel holding the engine's view, the browser
// control that owns the engine browser, the page's address, title and
// navigation state, and the message panel laid over the page. The frame
// reaches its window only through the window hooks and the tab bar only
// through the registry fields below.

namespace lv {

class TWebView;
class TWebViewForm;
class TTextPanel;
class TTabBarFrame;
class TWVBrowser;
struct TWebViewConfigRec;

class TWebViewSimpleFrame : public TFrameBase {
    Q_OBJECT
public:
    explicit TWebViewSimpleFrame(QWidget* parent = nullptr);
    ~TWebViewSimpleFrame() override;

    // Starts this frame's browser with the window's shared configuration; true
    // when the browser already existed or was made (it is wired once ready).
    // The frame connects to a new browser's signals as soon as it exists.
    virtual bool CreateBrowser(TWebViewConfigRec* Config);
    // Frees the engine browser; the frame, its browser control and the page's
    // last address and title stay.
    virtual void DiscardBrowser();
    // Navigates to a complete address, starting a browser through the window
    // when there is none; true when the engine accepted it.
    virtual bool Navigate(const QByteArray& Address);

    // The engine browser of WebView, or null.
    TWVBrowser* Browser() const;
    // The window responsible for this frame: the window the frame sits in;
    // null when that is no browser window.
    TWebViewForm* OwnerWindow() const;
    // Shows a local file or folder; an empty name counts as done.
    bool OpenFileInBrowser(const QByteArray& FileName);
    void ShowFrameMessage(const QByteArray& Text);
    // The user closed the message panel.
    virtual void FrameMessageDismissed() {}
    void HideFrameMessage();
    // Opens the engine's print dialog; false without a browser.
    bool ShowPrintDialog();
    void FocusBrowserControl();

    // Registry side: shows or hides the frame together with the engine's view.
    void SetFrameVisible(bool Visible);

    void FrameResize();

    // Shows what the frame knows about its page's state (refused requests,
    // switches that are off) where the frame has room for it: here the tab's
    // tooltip; frames with a title line add it there. The window calls it
    // when it flips a switch; the browser control whenever its count changes.
    virtual void ShowFrameState();

    // Engine events, connected when the frame's browser is made. Sender is
    // the engine browser that raised the event; the events' other arguments
    // are not needed.
    void BrowserSourceChanged(QObject* Sender);
    void BrowserTitleChanged(QObject* Sender);
    void BrowserNavigationCompleted(QObject* Sender);

    QFrame* BrowserPanel = nullptr;
    TWebView* WebView = nullptr;
    QByteArray Address;          // UTF-8, as last reported by the browser
    QByteArray DocumentTitle;    // UTF-8, as last reported by the browser
    qint32 NavigationState = 0;  // 0 nothing yet, 1 source changed, 2 navigation completed
    bool Loading = false;        // a page is loading (the tab shows a marker)
    bool DesignMode = false;
    TTextPanel* MessagePanel = nullptr;

    // The bar placed on top of the frame (a frame's toolbar); not owned.
    QPointer<QWidget> HeaderControl;
    // Registry fields, set by the tab bar; neither owns what it points to.
    QPointer<TTabBarFrame> TabBar;
    QPointer<TWebViewSimpleFrame> PreviousFrame;

protected:
    // The window the frame is placed in, when it is a browser window.
    TWebViewForm* ParentForm() const;
    // Connects the frame to a new browser of its control (TWebView::BrowserCreated).
    virtual void ConnectBrowserSignals(TWVBrowser* browser);
    // The steps of CreateBrowser; ConnectTried tells whether the browser's
    // connection was attempted (the browser objects could be created).
    bool StartBrowser(TWebViewConfigRec* Config, bool& ConnectTried);
    // Makes BrowserPanel fill the room between the top and bottom bars.
    void AlignBrowserPanel();
    // Places the bars as frames align their children: HeaderControl on top,
    // the bottom bars from the bottom up, the browser panel (once aligned)
    // in between; heights stay as they are.
    void AlignControls();
    // Makes w a bottom bar, below those added before.
    void AddBottomAligned(QWidget* w);
    // Whether the resize event runs FrameResize.
    bool FrameResizeBound = true;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void WatchAligned(QWidget* w);
    QList<QPointer<QWidget>> FBottomAligned; // bottom-most first
    bool FBrowserPanelAligned = false;
    bool FAligning = false;
};

} // namespace lv
