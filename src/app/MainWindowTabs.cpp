// TMainWindow: the tabs. The tab bar (ui/TabBarFrame) keeps the frames and
// their order; the window makes frames, picks the tab to show and remembers
// the addresses of closed tabs so they can be opened again.
#include "app/MainWindow.h"

#include "ui/TabBarFrame.h"
#include "ui/WebViewFrame.h"

#include <QBoxLayout>
#include <QStackedWidget>

namespace lv {

TWebViewSimpleFrame* TMainWindow::ActiveBrowserFrame() const
{
    if (!TabBar)
        return nullptr;
    return qobject_cast<TWebViewSimpleFrame*>(TabBar->ActiveFrame.data());
}

void TMainWindow::EnsureTabBarAndFrame()
{
    if (!TabBar) {
        // Above the frames, hidden until a second tab is activated.
        TabBar = new TTabBarFrame(this, FrameStack);
        TabBar->hide();
        static_cast<QBoxLayout*>(ClientArea->layout())->insertWidget(0, TabBar);
        connect(TabBar, &TTabBarFrame::FrameClosing, this, &TMainWindow::RememberClosedTab);
        connect(TabBar, &TTabBarFrame::FrameActivated, this, &TMainWindow::FrameActivated);
    }
    if (TabBar->ActiveFrame)
        return;
    auto* frame = new TWebViewFrame(FrameStack);
    frame->setObjectName(QString());
    frame->hide();
    if (frame->ScriptPanel)
        frame->ScriptPanel->hide();
    if (frame->ScriptPanelSplitter)
        frame->ScriptPanelSplitter->hide();
    PrepareFrame(frame);
    TabBar->AddFrame(frame, QByteArray());
    // The tab says what it shows from the start: "Neuer Tab" while it shows nothing.
    TabBar->UpdateTabCaption(frame);
    TabBar->changeToFrame(frame, false);
    FocusIfPossible(frame->AddressEdit);
}

TFrameBase* TMainWindow::NewBrowserFrame()
{
    HideStatusMessage();
    // Without an active frame the next EnsureBrowser makes a new one.
    if (TabBar && TabBar->ActiveFrame)
        TabBar->DeactivateFrame();
    EnsureBrowser();
    if (!TabBar)
        return nullptr;
    if (auto* frame = qobject_cast<TWebViewFrame*>(TabBar->ActiveFrame.data()))
        FocusIfPossible(frame->AddressEdit);
    return TabBar->ActiveFrame.data();
}

void TMainWindow::SwitchTab(int Step)
{
    if (!TabBar || TabBar->TabCount() < 2)
        return;
    HideStatusMessage();
    if (TFrameBase* frame = TabBar->NeighbourFrame(Step))
        TabBar->changeToFrame(frame, false);
}

void TMainWindow::SelectTab(int Number)
{
    if (!TabBar || Number < 1 || Number > 9)
        return;
    // 9 is the last tab, however many there are.
    const int index = Number == 9 ? TabBar->TabCount() - 1 : Number - 1;
    TFrameBase* frame = TabBar->FrameAt(index);
    if (!frame || frame == TabBar->ActiveFrame)
        return;
    HideStatusMessage();
    TabBar->changeToFrame(frame, false);
}

void TMainWindow::CloseBrowserFrame()
{
    if (TabBar)
        TabBar->CloseFrame(TabBar->ActiveFrame.data());
}

void TMainWindow::RememberClosedTab(TFrameBase* Frame)
{
    const auto* frame = qobject_cast<const TWebViewSimpleFrame*>(Frame);
    if (!frame || Closing)
        return;
    // A page given as HTML (start page template, log, history, problem
    // pages) has no address to go back to.
    const QByteArray& address = frame->Address;
    if (address.isEmpty() || address == "about:blank")
        return;
    ClosedTabAddresses.append(address);
    while (ClosedTabAddresses.size() > ClosedTabMemory)
        ClosedTabAddresses.removeFirst();
}

void TMainWindow::ReopenClosedTab()
{
    if (Closing || ClosedTabAddresses.isEmpty())
        return;
    const QByteArray address = ClosedTabAddresses.takeLast();
    auto* frame = qobject_cast<TWebViewSimpleFrame*>(NewBrowserFrame());
    // The address came from the engine as the page's own, so it is opened as
    // it is, not read as typed text (which could turn it into a search).
    if (!frame || !frame->Browser() || !frame->Navigate(address))
        ClosedTabAddresses.append(address);  // not opened: still there to reopen
}

void TMainWindow::ShowFramesState()
{
    if (!TabBar)
        return;
    for (TFrameBase* f : TabBar->Frames())
        if (auto* frame = qobject_cast<TWebViewSimpleFrame*>(f))
            frame->ShowFrameState();
}

} // namespace lv
