#include "ui/WebViewSimpleFrame.h"

#include "browser/WebView.h"
#include "core/Files.h"
#include "core/FileKinds.h"
#include "core/BrowserConfig.h"
#include "engine/EngineBrowser.h"
#include "ui/TabBarFrame.h"
#include "ui/TextPanel.h"
#include "ui/PageRequests.h"
#include "ui/RepaintHold.h"
#include "ui/WebViewForm.h"
#include "core/StateMarkers.h"
#include "core/Strings.h"

#include <QApplication>
#include <QVBoxLayout>

namespace lv {

namespace {

TWVBrowser* SenderBrowser(QObject* Sender)
{
    return qobject_cast<TWVBrowser*>(Sender);
}

} // namespace

TWebViewSimpleFrame::TWebViewSimpleFrame(QWidget* parent) : TFrameBase(parent)
{
    resize(767, 668);
    // Until a browser is created the panel keeps its own place; then it
    // fills the room between the bars.
    BrowserPanel = new QFrame(this);
    BrowserPanel->setObjectName(QStringLiteral("BrowserPanel"));
    BrowserPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    BrowserPanel->setGeometry(164, 91, 404, 250);
    auto* panelLayout = new QVBoxLayout(BrowserPanel);
    panelLayout->setSpacing(0);
}

TWebViewSimpleFrame::~TWebViewSimpleFrame()
{
    // The browser goes with the browser panel after this frame's own parts
    // are gone; whatever it reports on its way out must not reach them.
    if (TWVBrowser* browser = Browser())
        browser->disconnect(this);
    if (WebView)
        WebView->disconnect(this);
}

TWebViewForm* TWebViewSimpleFrame::ParentForm() const
{
    // A frame sits in its window's client area, so the window is the nearest
    // top-level widget; a frame placed on no window has none.
    QWidget* w = window();
    if (w == this)
        return nullptr;
    return qobject_cast<TWebViewForm*>(w);
}

TWVBrowser* TWebViewSimpleFrame::Browser() const
{
    if (!WebView)
        return nullptr;
    return WebView->Browser.data();
}

TWebViewForm* TWebViewSimpleFrame::OwnerWindow() const
{
    return ParentForm();
}

void TWebViewSimpleFrame::AlignBrowserPanel()
{
    FBrowserPanelAligned = true;
    AlignControls();
}

void TWebViewSimpleFrame::AddBottomAligned(QWidget* w)
{
    if (!w)
        return;
    FBottomAligned.append(w);
    AlignControls();
}

void TWebViewSimpleFrame::WatchAligned(QWidget* w)
{
    // Installing again only moves the filter to the front.
    if (w)
        w->installEventFilter(this);
}

void TWebViewSimpleFrame::AlignControls()
{
    if (FAligning)
        return;
    FAligning = true;
    const int w = width();
    int top = 0;
    int bottom = height();
    const auto placeTop = [&](QWidget* c) {
        if (!c || c->parentWidget() != this)
            return;
        WatchAligned(c);
        if (!c->isVisibleTo(this))
            return;
        c->setGeometry(0, top, w, c->height());
        top += c->height();
    };
    placeTop(HeaderControl.data());
    // A message is a bar below the toolbar: the page makes room for it.
    if (MessagePanel && MessagePanel->parentWidget() == this) {
        WatchAligned(MessagePanel);
        if (MessagePanel->isVisibleTo(this)) {
            MessagePanel->DockTo(w);
            MessagePanel->setGeometry(0, top, w, MessagePanel->height());
            top += MessagePanel->height();
        }
    }
    for (const QPointer<QWidget>& c : std::as_const(FBottomAligned)) {
        if (!c || c->parentWidget() != this)
            continue;
        WatchAligned(c);
        if (!c->isVisibleTo(this))
            continue;
        bottom -= c->height();
        c->setGeometry(0, bottom, w, c->height());
    }
    if (FBrowserPanelAligned)
        BrowserPanel->setGeometry(0, top, w, qMax(0, bottom - top));
    FAligning = false;
}

bool TWebViewSimpleFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Resize:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->parentWidget() == this)
            AlignControls();
        break;
    default:
        break;
    }
    return TFrameBase::eventFilter(watched, event);
}

void TWebViewSimpleFrame::showEvent(QShowEvent* event)
{
    TFrameBase::showEvent(event);
    AlignControls();
}

bool TWebViewSimpleFrame::StartBrowser(TWebViewConfigRec* Config, bool& ConnectTried)
{
    ConnectTried = false;
    AlignBrowserPanel();
    if (!WebView) {
        WebView = new TWebView(this);
        connect(WebView, &TWebView::BlockedCountChanged, this, &TWebViewSimpleFrame::ShowFrameState);
        // Each new browser of this frame is connected once, as soon as it exists.
        connect(WebView, &TWebView::BrowserCreated, this, &TWebViewSimpleFrame::ConnectBrowserSignals);
    }
    if (!WebView->StartLoader(Config))
        return false;
    if (!WebView->CreateBrowserObjects(BrowserPanel))
        return false;
    if (TWVWindowParent* host = WebView->WindowParent.data()) {
        auto* panelLayout = static_cast<QVBoxLayout*>(BrowserPanel->layout());
        const int border = BrowserPanel->frameWidth();
        panelLayout->setContentsMargins(border, border, border, border);
        if (panelLayout->indexOf(host) < 0)
            panelLayout->addWidget(host);
    }
    ConnectTried = true;
    // A browser that is not ready yet is wired when it is; a navigation
    // asked for meanwhile waits for it (TWebView::Navigate).
    if (!WebView->ConnectBrowser())
        return false;
    ShowFrameState();
    return true;
}

void TWebViewSimpleFrame::ConnectBrowserSignals(TWVBrowser* browser)
{
    // The frame is the receiver: once it is gone, its browser reaches nothing of it.
    connect(browser, &TWVBrowser::SourceChanged, this, [this, browser] { BrowserSourceChanged(browser); });
    connect(browser, &TWVBrowser::DocumentTitleChanged, this, [this, browser] { BrowserTitleChanged(browser); });
    connect(browser, &TWVBrowser::NavigationCompleted, this,
            [this, browser] { BrowserNavigationCompleted(browser); });
    WatchPageRequests(*browser, this, [this](const QByteArray& text) { ShowFrameMessage(text); });
}

bool TWebViewSimpleFrame::CreateBrowser(TWebViewConfigRec* Config)
{
    if (Browser())
        return true;
    bool connectTried = false;
    return StartBrowser(Config, connectTried);
}

void TWebViewSimpleFrame::DiscardBrowser()
{
    if (!WebView || !Browser())
        return;
    WebView->FreeBrowser();
    if (TWebViewForm* form = ParentForm())
        form->ShowDocumentTitle(this, QByteArray());
    ShowFrameMessage(tr("Browser verworfen").toUtf8());
}

bool TWebViewSimpleFrame::Navigate(const QByteArray& Address)
{
    if (!Browser()) {
        TWebViewForm* form = ParentForm();
        if (!form || !form->EnsureBrowser())
            return false;
    }
    // The window makes its active frame's browser; this frame may not be it.
    if (Browser() && WebView->Navigate(DecodeUtf8(Address))) {
        TRepaintHold::HoldForLoadStart(this);
        FocusBrowserControl();
        return true;
    }
    QApplication::beep();
    return false;
}

bool TWebViewSimpleFrame::OpenFileInBrowser(const QByteArray& FileName)
{
    if (FileName.isEmpty())
        return true;
    HideFrameMessage();
    const int kind = GetFileKind(FileName, DefaultPathStyle);
    if (kind != fkViewable && kind != fkFolder) {
        ShowFrameMessage(tr("Kann diesen Datei-Typ nicht öffnen.").toUtf8());
        return false;
    }
    if (!Browser()) {
        TWebViewForm* form = ParentForm();
        if (!form || !form->EnsureBrowser())
            return false;
    }
    if (!WebView)
        return false;
    return WebView->OpenFile(FileName);
}

void TWebViewSimpleFrame::ShowFrameMessage(const QByteArray& Text)
{
    if (!MessagePanel) {
        MessagePanel = new TTextPanel(this);
        MessagePanel->setVisible(false);
        connect(MessagePanel, &TTextPanel::Dismissed, this, &TWebViewSimpleFrame::FrameMessageDismissed);
    }
    MessagePanel->setVisible(false);
    MessagePanel->SetMessage(Text, false);
    MessagePanel->DockedWidth = 0; // wrapped anew at the frame's width
    MessagePanel->setVisible(true);
    AlignControls();
}

void TWebViewSimpleFrame::HideFrameMessage()
{
    if (MessagePanel)
        MessagePanel->setVisible(false);
}

bool TWebViewSimpleFrame::ShowPrintDialog()
{
    TWVBrowser* browser = Browser();
    return browser && browser->ShowPrintUI();
}

void TWebViewSimpleFrame::FocusBrowserControl()
{
    if (TWVBrowser* browser = Browser())
        browser->MoveFocus();
}

void TWebViewSimpleFrame::SetFrameVisible(bool Visible)
{
    if (WebView && WebView->WindowParent)
        WebView->WindowParent->setVisible(Visible);
    setVisible(Visible);
}

void TWebViewSimpleFrame::FrameResize()
{
}

void TWebViewSimpleFrame::resizeEvent(QResizeEvent* event)
{
    TFrameBase::resizeEvent(event);
    AlignControls();
    if (FrameResizeBound)
        FrameResize();
}

void TWebViewSimpleFrame::BrowserSourceChanged(QObject* Sender)
{
    NavigationState = 1;
    if (TWVBrowser* browser = SenderBrowser(Sender)) {
        Address = browser->Source().toUtf8();
        DesignMode = false;
    }
}

void TWebViewSimpleFrame::BrowserTitleChanged(QObject* Sender)
{
    TWVBrowser* browser = SenderBrowser(Sender);
    if (!browser)
        return;
    DocumentTitle = ShownTitle(browser->DocumentTitle().toUtf8(), browser->Source().toUtf8());
    if (TWebViewForm* form = ParentForm())
        form->ShowDocumentTitle(this, DocumentTitle);
}

void TWebViewSimpleFrame::ShowFrameState()
{
    if (TabBar)
        TabBar->UpdateTabCaption(this);
}

void TWebViewSimpleFrame::BrowserNavigationCompleted(QObject* Sender)
{
    if (!WebView || !WebView->Browser || SenderBrowser(Sender) != WebView->Browser.data())
        return;
    NavigationState = 2;
    // A new document is never in edit mode; its marker goes with the old one.
    if (DesignMode) {
        DesignMode = false;
        ShowFrameState();
    }
}

} // namespace lv
