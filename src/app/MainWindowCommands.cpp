// TMainWindow: the menu commands, dropped files, new tabs asked for by pages,
// window placement, the window hooks and address resolution.
#include "app/MainWindow.h"

#include "browser/WebView.h"
#include "core/AddressResolution.h"
#include "core/Files.h"
#include "core/FileKinds.h"
#include "core/LogExport.h"
#include "core/Policy.h"
#include "core/RequestLog.h"
#include "engine/EngineLoader.h"
#include "ui/FrameBase.h"
#include "ui/TabBarFrame.h"
#include "ui/WebViewFrame.h"
#include "ui/RepaintHold.h"
#include "core/Strings.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

namespace lv {

namespace {

// Must stay in lower case: GoToAddress compares it with the typed text after TrimmedLower.
const char HistoryAddress[] = "lanternview:history";
// Comes from the build as a macro and is written into exported HAR logs.
const char LanternviewVersion[] = LV_PROGRAM_VERSION;
const char EngineLicenceAddress[] = "lanternview:engine-licence";
const char PolicyAddress[] = "lanternview:policy";

// Changes only A to Z, so the bytes of UTF-8 characters outside ASCII stay intact. "
// Lanternview:History " becomes "lanternview:history".
QByteArray TrimmedLower(const QByteArray& text)
{
    QByteArray out = text.trimmed();
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace

// ---- Datei

void TMainWindow::OpenFileMenuClick()
{
    if (!CommandOffered(TCommand::OpenFile))
        return;
    HideStatusMessage();
    const QString file = AskForFile(OpenFileDialog());
    // Empty when no file was chosen, which is not an error and gets no message.
    if (file.isEmpty())
        return;
    OpenLocalFile(file.toUtf8());
}

void TMainWindow::PrintMenuClick()
{
    if (!CommandOffered(TCommand::Print))
        return;
    HideStatusMessage();
    // No browser is made just for printing; without an active frame the command does nothing.
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->ShowPrintDialog();
}

void TMainWindow::TerminatePgmMenuClick()
{
    // Goes through the window's close event, like the button in its frame, so the same closing
    // steps apply.
    close();
}

// ---- Browser

void TMainWindow::BrowserMainMenuClick()
{
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    // DesignMode belongs to a single tab, so this mark can change with a mere tab switch. Online
    // and Script come from the window's configuration, which stores the opposite: Offline and
    // ScriptDisabled.
    Action(TCommand::Editor)->setChecked(frame && frame->DesignMode);
    Action(TCommand::Online)->setChecked(!WebViewConfig.Offline);
    Action(TCommand::Script)->setChecked(!WebViewConfig.ScriptDisabled);
    ShowFramesState();
}

void TMainWindow::ForceJavaScriptOn()
{
    // JavaScript is one switch of the window: on for this page, on for all.
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    TWVBrowser* browser = frame ? frame->Browser() : nullptr;
    if (SwitchLocked(TCommand::Script))
        return;
    // The second test catches a browser whose own setting is still off although the window's
    // switch is on. When both are on already, neither the switches nor the status line are
    // touched.
    if (browser && (WebViewConfig.ScriptDisabled || !browser->IsScriptEnabled())) {
        WebViewConfig.ScriptDisabled = false;
        ApplyWindowSwitches();
        ShowStatusMessage(tr("JavaScript aktiviert").toUtf8());
    }
}

QList<TWebViewSimpleFrame*> TMainWindow::BrowserFrames() const
{
    return findChildren<TWebViewSimpleFrame*>();
}

// Carries the window's configuration to all browsers, the network guard and the check marks. Code
// that changes Offline or ScriptDisabled has to call this afterwards, or the tabs keep their old
// setting.
void TMainWindow::ApplyWindowSwitches()
{
    for (TWebViewSimpleFrame* frame : BrowserFrames()) {
        TWVBrowser* browser = frame->Browser();
        if (!browser)
            continue;
        if (browser->Offline() != WebViewConfig.Offline)
            browser->SetOffline(WebViewConfig.Offline);
        // One value says enabled and the other disabled, so equal means they disagree: enabled =
        // true with ScriptDisabled = true switches the browser's scripts off.
        if (browser->IsScriptEnabled() == WebViewConfig.ScriptDisabled)
            browser->SetIsScriptEnabled(!WebViewConfig.ScriptDisabled);
    }
    // The guard is the process's, and the process has this one window.
    WVEngine().Loader()->SetNetworkOffline(WebViewConfig.Offline);
    // Set here and not only when a menu opens, since ForceJavaScriptOn changes a switch without
    // any click on it.
    Action(TCommand::Online)->setChecked(!WebViewConfig.Offline);
    Action(TCommand::Script)->setChecked(!WebViewConfig.ScriptDisabled);
    ShowFramesState();
}

void TMainWindow::HistoryMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    // Comes before the navigation, because the script setting takes hold when a page loads. If the
    // policy locks the switch, it stays as it is.
    ForceJavaScriptOn();
    // The page is a snapshot of VisitHistory and has to be with the loader before its address is
    // opened. GoToAddress sends a typed history address through here for the same reason.
    WVEngine().Loader()->SetInternalPage(QString::fromLatin1(HistoryPageName),
                                         BuildHistoryPage(VisitHistory, LocaleTimeSeparator()));
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->Navigate(HistoryAddress);
}

void TMainWindow::OnlineEnabledMenuClick()
{
    if (SwitchLocked(TCommand::Online))
        return;
    WebViewConfig.Offline = !WebViewConfig.Offline;
    ApplyWindowSwitches();
}

void TMainWindow::ScriptEnabledMenuClick()
{
    if (SwitchLocked(TCommand::Script))
        return;
    WebViewConfig.ScriptDisabled = !WebViewConfig.ScriptDisabled;
    ApplyWindowSwitches();
    // Only switching off goes on to the reloads.
    if (!WebViewConfig.ScriptDisabled)
        return;
    // The engine stops scripts only at a page's next load: the scripts of a
    // page already shown (timers, workers' callbacks) would go on under "JS
    // aus". Every tab with a page loads it again, and the user is told why.
    int reloaded = 0;
    // Tabs without a browser or an address are passed over, and only reloads the engine accepted
    // are counted. With three tabs, one of them without an address, the count is 2 and the message
    // is the plural one.
    for (TWebViewSimpleFrame* frame : BrowserFrames()) {
        TWVBrowser* browser = frame->Browser();
        if (browser && !frame->Address.isEmpty() && browser->Reload(false))
            ++reloaded;
    }
    if (reloaded == 1)
        ShowStatusMessage(tr("JavaScript ist ausgeschaltet. Die Seite wurde neu geladen, damit ihre Skripte nicht "
                             "weiterlaufen.").toUtf8());
    else if (reloaded > 1)
        ShowStatusMessage(tr("JavaScript ist ausgeschaltet. %1 Seiten wurden neu geladen, damit ihre Skripte nicht "
                             "weiterlaufen.").arg(reloaded).toUtf8());
}

void TMainWindow::EditorMenuClick()
{
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    TWVBrowser* browser = frame ? frame->Browser() : nullptr;
    if (!browser)
        return;
    // Straight to the engine with id 0: no slot, no result wanted.
    if (frame->DesignMode) {
        // The flag follows only when the engine took the script, so after a failure it keeps its
        // old value, and so does the check mark set from it below.
        if (browser->ExecuteScript(QStringLiteral("document.designMode=\"off\";"), 0))
            frame->DesignMode = false;
    } else {
        if (browser->ExecuteScript(QStringLiteral("document.designMode=\"on\";"), 0))
            frame->DesignMode = true;
    }
    Action(TCommand::Editor)->setChecked(frame->DesignMode);
    // The title line says so while the page can be edited.
    frame->ShowFrameState();
}

void TMainWindow::DeleteCookiesMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    // Relies on a successful EnsureBrowser having left an active frame; the same holds in
    // ClearCacheMenuClick.
    if (TWVBrowser* browser = ActiveBrowserFrame()->Browser()) {
        if (browser->DeleteAllCookies())
            ShowConfirmation(tr("Alle Cookies gelöscht").toUtf8());
        else
            ShowStatusMessage(tr("Die Cookies konnten nicht gelöscht werden.").toUtf8());
    }
}

void TMainWindow::ClearCacheMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    if (TWVBrowser* browser = ActiveBrowserFrame()->Browser()) {
        if (browser->ClearCache())
            ShowConfirmation(tr("Cache gelöscht").toUtf8());
        else
            ShowStatusMessage(tr("Der Cache konnte nicht gelöscht werden.").toUtf8());
    }
}

void TMainWindow::RemoveBrowserMenuClick()
{
    HideStatusMessage();
    CloseBrowserFrame();
}

void TMainWindow::NewTabMenuClick()
{
    NewBrowserFrame();
}

void TMainWindow::NewWindowMenuClick()
{
    if (!CommandOffered(TCommand::NewWindow))
        return;
    StartSecondInstance();
}

void TMainWindow::DirDesktopMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    // The word takes the same way through ResolveAddress as typed text, so the choice of folder
    // stays in OpenAddress. "Docs" below works alike.
    OpenAddress(ActiveBrowserFrame(), "Desk");
}

void TMainWindow::DirDocsMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    OpenAddress(ActiveBrowserFrame(), "Docs");
}

// ---- Spezial

void TMainWindow::SpecialMainMenuClick()
{
    Action(TCommand::AdBlocker)->setChecked(WebViewConfig.AdBlockEnabled);
}

// Gives the first tab, in the tab bar's order, that has a browser and shows a log page, or null.
// ShowLogMenuClick uses it to avoid opening a second log tab.
TWebViewSimpleFrame* TMainWindow::LogFrame() const
{
    if (!TabBar)
        return nullptr;
    for (TFrameBase* base : TabBar->Frames()) {
        auto* frame = qobject_cast<TWebViewSimpleFrame*>(base);
        if (frame && TabBar->FrameExists(frame) && frame->Browser() && IsLogPageAddress(frame->Address))
            return frame;
    }
    return nullptr;
}

void TMainWindow::ShowLogMenuClick()
{
    // An open log tab is shown again, with the log as it is now.
    if (TWebViewSimpleFrame* frame = LogFrame()) {
        HideStatusMessage();
        // The tab comes to the front first, so it is in view even when ShowLog refuses and only
        // the beep follows.
        TabBar->changeToFrame(frame, false);
        if (!ShowLog(frame))
            Beep();
        return;
    }
    // The new tab's browser exists once NewBrowserFrame returns.
    NewBrowserFrame();
    // A close may have come through while the tab was made. GoToAddress works on the active frame,
    // so this counts on the new tab being the active one.
    if (!Closing)
        GoToAddress("Lanternview:Log");
}

void TMainWindow::ClearLogMenuClick()
{
    // Dropped before the tabs navigate, because log pages are built at the moment the engine asks
    // for them.
    WebViewConfig.RequestLog.reset();
    // Open log tabs show the log as it is now: empty.
    for (TWebViewSimpleFrame* frame : BrowserFrames())
        if (TWVBrowser* browser = frame->Browser(); browser && IsLogPageAddress(frame->Address))
            browser->Navigate(QString::fromLatin1(LogAddress));
    ShowConfirmation(tr("Log gelöscht").toUtf8());
}

void TMainWindow::ExportLogMenuClick()
{
    if (!CommandOffered(TCommand::ExportLog))
        return;
    HideStatusMessage();
    QFileDialog* dialog = LogExportDialog();
    // Filter, suffix and name are set on each call, so nothing chosen in an earlier export carries
    // over.
    dialog->selectNameFilter(dialog->nameFilters().value(0)); // CSV, the first
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->selectFile(DecodeUtf8(ProposedLogFileName(NowLocalDateTime())));
    const QString file = AskForFile(dialog);
    if (file.isEmpty())
        return;
    ExportLogTo(file.toUtf8());
}

bool TMainWindow::ExportLogTo(const QByteArray& FileName)
{
    // Null after ClearLogMenuClick has dropped the log; the builders are handed it all the same.
    const TRequestLog* log = WebViewConfig.RequestLog.get();
    // The file name alone decides the format, whatever filter was selected in the dialog.
    const QByteArray content = IsHarFileName(FileName) ? BuildLogHar(log, LanternviewVersion) : BuildLogCsv(log);
    if (WriteStringToFile(DecodeUtf8(FileName), content) != rOk) {
        ShowStatusMessage(
            WithReason(tr("Das Log konnte nicht gespeichert werden: %1").arg(DecodeUtf8(FileName)).toUtf8()));
        return false;
    }
    // Shows only the part after the last slash: "/tmp/log.csv" gives "log.csv". Without a slash
    // lastIndexOf returns -1, and -1 + 1 = 0 keeps the whole name.
    ShowConfirmation(
        tr("Log gespeichert: %1").arg(DecodeUtf8(FileName.mid(FileName.lastIndexOf('/') + 1))).toUtf8());
    return true;
}

void TMainWindow::AdBlockerMenuClick()
{
    HideStatusMessage();
    if (SwitchLocked(TCommand::AdBlocker))
        return;
    WebViewConfig.AdBlockEnabled = !WebViewConfig.AdBlockEnabled;
    if (!WebViewConfig.AdBlockEnabled) {
        ShowStatusMessage(tr("Ad-Blocker abgeschaltet").toUtf8());
    } else if (!WebViewConfig.BlockList) {
        // Without a block list there is nothing to filter with, so the switch goes straight back
        // to off; turning it on here succeeds only with a list.
        WebViewConfig.AdBlockEnabled = false;
        ShowStatusMessage(tr("Error, File not found: /libs/Blocklist.htm").toUtf8());
    }
    Action(TCommand::AdBlocker)->setChecked(WebViewConfig.AdBlockEnabled);
    // Told after the switch has its final value, including the case where it was just put back.
    WVEngine().Loader()->ConnectionPolicyChanged();
    ShowFramesState();
}

// ---- Fenster

void TMainWindow::PlaceWindow(TWindowPlacement Placement)
{
    HideStatusMessage();
    // Full screen is left first, so that the new bounds apply to a normal window.
    if (FFullScreen)
        FullScreenMenuClick();
    const QRect area = PrimaryWorkArea();
    // The right and bottom edges are exclusive: x = 0 and width = 1920 give 1920, where
    // QRect::right() would give 1919.
    const TBoundsRect workArea{area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
    SetWindowBounds(PlacementBounds(Placement, workArea));
}

void TMainWindow::ScreenLeftMenuClick()
{
    PlaceWindow(TWindowPlacement::wpScreenLeft);
}

void TMainWindow::ScreenRightMenuClick()
{
    PlaceWindow(TWindowPlacement::wpScreenRight);
}

void TMainWindow::MidScreenMenuClick()
{
    PlaceWindow(TWindowPlacement::wpMidScreen);
}

// ---- Info

void TMainWindow::InfoMenuClick()
{
    ShowStartPage(true);
}

void TMainWindow::EngineLicenceMenuClick()
{
    HideStatusMessage();
    EnsureTabBarAndFrame();
    // The page is handed over before the navigation that asks for it.
    WVEngine().Loader()->SetInternalPage(QString::fromLatin1(EngineLicencePageName),
                                         BuildEngineLicencePage(EngineToolkitVersion(), EngineChromiumVersion(),
                                                                EngineChromiumPatchVersion()));
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->Navigate(EngineLicenceAddress);
}

void TMainWindow::PolicyMenuClick()
{
    HideStatusMessage();
    EnsureTabBarAndFrame();
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->Navigate(PolicyAddress);
}

// ---- Files, new tabs, keys

bool TMainWindow::OpenLocalFile(const QByteArray& Path)
{
    HideStatusMessage();
    // Nothing to open does not count as a failure.
    if (Path.isEmpty())
        return true;
    // The kind is checked before EnsureBrowser, so a refused file does not leave a new, empty tab
    // behind.
    const int kind = GetFileKind(Path, DefaultPathStyle);
    if (kind != fkViewable && kind != fkFolder) {
        ShowStatusMessage(tr("Kann diesen Datei-Typ nicht öffnen.").toUtf8());
        return false;
    }
    if (!EnsureBrowser())
        return false;
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    return frame && frame->OpenFileInBrowser(Path);
}

void TMainWindow::FormDropFiles(const QStringList& FileNames)
{
    // An empty list gets the same message as several files.
    if (FileNames.size() != 1) {
        ShowStatusMessage(tr("Nur 1 Datei möglich.").toUtf8());
        return;
    }
    OpenLocalFile(FileNames.first().toUtf8());
}

void TMainWindow::BrowserNewWindowRequested(QObject* /*Sender*/, TWVBrowser* Browser,
                                       TWVNewWindowRequestedEventArgs* Args)
{
    // Handled is left untouched here; from the next step on it is set, even when no tab follows,
    // so the engine does not open a window itself.
    if (!Args || Args->Uri.isEmpty())
        return;
    // The tab is made after the engine's event has returned, never inside it;
    // a closing window makes none.
    Args->Handled = true;
    if (Closing)
        return;
    // Where the policy allows no new windows, the page opens in its own tab.
    if (!ProgramPolicy().NewWindows) {
        if (Browser) {
            // The address is copied because the arguments belong to the event, which is over when
            // the timer fires. The browser may be gone by then too, hence the QPointer, and with
            // this as context the call is dropped if the window is destroyed.
            const QString address = Args->Uri;
            QPointer<TWVBrowser> browser(Browser);
            QTimer::singleShot(0, this, [browser, address] {
                if (browser)
                    browser->Navigate(address);
            });
        }
        return;
    }
    QueueNewTab(Args->Uri);
}

void TMainWindow::QueueNewTab(const QString& Address)
{
    // Kept in the order of asking, and an address asked for twice gets two tabs.
    PendingTabAddresses.append(Address);
    // Restarting a running timer would put the tabs off for as long as a
    // page keeps asking faster than one tick.
    if (!NewTabTimer.isActive())
        NewTabTimer.start();
}

void TMainWindow::NewTabTimerTimer()
{
    // Stopped first, and started again below only while addresses remain: three queued addresses
    // take three ticks, and after the third the timer rests.
    NewTabTimer.stop();
    if (PendingTabAddresses.isEmpty() || Closing)
        return;
    // One tab per tick, each with its own address; the rest waits for the next.
    const QByteArray address = PendingTabAddresses.takeFirst().toUtf8();
    if (!PendingTabAddresses.isEmpty())
        NewTabTimer.start();
    // The window itself may be gone when NewBrowserFrame returns, so self is tested before any
    // member is read.
    QPointer<TMainWindow> self(this);
    TFrameBase* created = NewBrowserFrame();
    auto* frame = qobject_cast<TWebViewSimpleFrame*>(created);
    // Making the browser may have let a close through.
    if (self && !self->Closing && frame && !address.isEmpty())
        frame->Navigate(address);
}

// ---- Hooks

void TMainWindow::ShowDocumentTitle(TFrameBase* Frame, const QByteArray& Title)
{
    TWebViewForm::ShowDocumentTitle(Frame, Title);
    if (TabBar)
        TabBar->UpdateTabCaption(Frame);
}

// Deals with the start page, the log and the history, which the window provides itself, and leaves
// other text to OpenAddress, which resolves it again with ResolveAddress. The start page comes
// first because it is shown without the EnsureBrowser step.
bool TMainWindow::GoToAddress(const QByteArray& Text)
{
    const TAddressDecision decision = ResolveGoToAddress(Text, DefaultPathStyle, SearchEndpoint);
    if (decision.Action == TAddressAction::aaShowStartPageTemplate)
        return ShowStartPage(true);
    HideStatusMessage();
    if (!EnsureBrowser()) {
        Beep();
        return false;
    }
    if (decision.Action == TAddressAction::aaShowLog) {
        if (ShowLog(ActiveBrowserFrame()))
            return true;
        Beep();
        return false;
    }
    // The history is made when it is asked for, whichever way that happens.
    if (TrimmedLower(Text) == HistoryAddress) {
        HistoryMenuClick();
        return true;
    }
    return OpenAddress(ActiveBrowserFrame(), Text);
}

bool TMainWindow::ShowLog(TWebViewSimpleFrame* Frame)
{
    TWVBrowser* browser = Frame ? Frame->Browser() : nullptr;
    if (!browser)
        return false;
    if (!Frame->WebView || !Frame->WebView->Config)
        return false;
    // Compared by address below: the frame must use this very window's configuration, since
    // ServeLogPages builds its pages from that. With an empty log a normal tab is refused, while a
    // tab already on the log page goes on and shows it empty.
    const TWebViewConfigRec& config = *Frame->WebView->Config;
    // Nothing to show in a tab that does not show the log already.
    if (&config != &WebViewConfig || (LogPageCount(config) == 0 && !IsLogPageAddress(Frame->Address)))
        return false;
    // The log page is served from the log whenever the engine asks for it,
    // so the address field says what it is, a reload shows the log as it is
    // then and the links to the other pages of a long log work.
    ServeLogPages();
    return browser->Navigate(QString::fromLatin1(LogAddress));
}

void TMainWindow::ServeLogPages()
{
    // One registration is enough, because the function reads the log anew at each request. It
    // stays with the loader and may outlive the window, so it holds a QPointer and answers with no
    // bytes once the window is gone.
    if (FServesLogPages)
        return;
    FServesLogPages = true;
    QPointer<TMainWindow> self(this);
    WVEngine().Loader()->SetInternalPageSource(QStringLiteral("log"), [self](const QString& query) {
        if (!self)
            return QByteArray();
        // The query picks the page of a long log. An empty result is replaced by the page for an
        // empty log, so the tab does not stay blank.
        const QByteArray page = BuildLogPage(self->WebViewConfig, LogPageFromQuery(query.toUtf8()),
                                             LocaleTimeSeparator());
        return page.isEmpty() ? BuildEmptyLogPage() : page;
    });
}

bool TMainWindow::OpenAddress(TWebViewSimpleFrame* Frame, const QByteArray& Text)
{
    if (!Frame)
        return false;
    // The browser is made through the window that owns the frame, then fetched again and tested,
    // since success for the window does not prove that this frame has one.
    if (!Frame->Browser()) {
        TWebViewForm* window = Frame->OwnerWindow();
        if (!window || !window->EnsureBrowser())
            return false;
    }
    TWVBrowser* browser = Frame->Browser();
    if (!browser)
        return false;
    const TAddressDecision decision = ResolveAddress(Text, DefaultPathStyle, SearchEndpoint);
    // Holds the repaint only when the engine accepted the navigation; after a refusal there would
    // be no load start to wait for. The result is passed through unchanged.
    const auto navigated = [Frame](bool ok) {
        if (ok)
            TRepaintHold::HoldForLoadStart(Frame);
        return ok;
    };
    switch (decision.Action) {
    case TAddressAction::aaRefuse:
        Frame->ShowFrameMessage(decision.Message);
        if (decision.Beep)
            Beep();
        return false;
    case TAddressAction::aaDesktopFolder:
        return navigated(browser->Navigate(DesktopFolder(false)));
    case TAddressAction::aaDocumentsFolder:
        return navigated(browser->Navigate(DocumentsFolder()));
    case TAddressAction::aaNavigate:
        // An empty target fails here without the engine being called.
        return !decision.Target.isEmpty() && navigated(browser->Navigate(DecodeUtf8(decision.Target)));
    case TAddressAction::aaSearch:
        return Frame->Navigate(decision.Target);
    // Decisions such as the start page or the log end here as false; GoToAddress carries those out
    // before it calls this method.
    default:
        return false;
    }
}

// Skips ResolveAddress, so text that looks like an address is searched for and not opened.
bool TMainWindow::SearchWeb(TWebViewSimpleFrame* Frame, const QByteArray& Text)
{
    if (!Frame)
        return false;
    return Frame->Navigate(BuildSearchURL(Text, SearchEndpoint));
}

} // namespace lv
