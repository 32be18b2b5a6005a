// TMainWindow: the main menu, dropped files, keys taken over from the browser,
// new tabs asked for by pages, window placement, the window hooks and
// address resolution.
#include "app/MainWindow.h"

#include "browser/WebView.h"
#include "core/AddressResolution.h"
#include "core/Files.h"
#include "core/FileKinds.h"
#include "core/LogExport.h"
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

const char HistoryAddress[] = "lanternview:history";
const char LanternviewVersion[] = LV_PROGRAM_VERSION;
const char EngineLicenceAddress[] = "lanternview:engine-licence";

QByteArray TrimmedLower(const QByteArray& text)
{
    QByteArray out = text.trimmed();
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace

QAction* TMainWindow::AddMenuItem(QMenu* Menu, const char* Caption, const QKeySequence& Shortcut,
                             void (TMainWindow::*Handler)(), bool Checkable)
{
    auto* action = new QAction(DecodeUtf8(Caption), this);
    action->setShortcut(Shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(Checkable);
    connect(action, &QAction::triggered, this, [this, action, Handler, Checkable] {
        // The handlers set their check marks themselves, from the state
        // before the click; Qt has already flipped it by now.
        if (Checkable)
            action->setChecked(!action->isChecked());
        (this->*Handler)();
    });
    Menu->addAction(action);
    return action;
}

void TMainWindow::CreateMenus()
{
    QMenuBar* bar = menuBar();
    const QKeySequence none;

    FileMenu = bar->addMenu(QStringLiteral("Datei"));
    OpenFileMenu = AddMenuItem(FileMenu, "Datei öffnen ...", QKeySequence(Qt::CTRL | Qt::Key_O),
                               &TMainWindow::OpenFileMenuClick);
    SelectFolderMenu = AddMenuItem(FileMenu, "Lokalen Ordner-Inhalt auflisten ...", none,
                                   &TMainWindow::SelectFolderMenuClick);
    FileMenu->addSeparator();
    PrintMenu = AddMenuItem(FileMenu, "Drucken ...", QKeySequence(Qt::CTRL | Qt::Key_P),
                            &TMainWindow::PrintMenuClick);
    SavePdfMenu = AddMenuItem(FileMenu, "PDF speichern unter ...", none, &TMainWindow::SavePdfMenuClick);
    SaveScreenshotMenu = AddMenuItem(FileMenu, "Screenshot speichern unter ...", none,
                                     &TMainWindow::SaveScreenshotMenuClick);
    SaveHtmlMenu = AddMenuItem(FileMenu, "HTML speichern unter ...", none, &TMainWindow::SaveHtmlMenuClick);
    FileMenu->addSeparator();
    TerminatePgmMenu = AddMenuItem(FileMenu, "Programm beenden", none, &TMainWindow::TerminatePgmMenuClick);

    BrowserMainMenu = bar->addMenu(QStringLiteral("Browser"));
    connect(BrowserMainMenu, &QMenu::aboutToShow, this, &TMainWindow::BrowserMainMenuClick);
    NavigationVisibleMenu = AddMenuItem(BrowserMainMenu, "Navigationsbereich sichtbar",
                                        QKeySequence(Qt::Key_F6), &TMainWindow::NavigationVisibleMenuClick,
                                        true);
    NavigationVisibleMenu->setChecked(true);
    FocusAdressMenu = AddMenuItem(BrowserMainMenu, "in Adressfeld springen",
                                  QKeySequence(Qt::CTRL | Qt::Key_L), &TMainWindow::FocusAdressMenuClick);
    BrowserMainMenu->addSeparator();
    HistoryMenu = AddMenuItem(BrowserMainMenu, "Verlauf aufrufen", none, &TMainWindow::HistoryMenuClick);
    ScreenshotClipboardMenu = AddMenuItem(BrowserMainMenu, "Screenshot in Zwischenablage kopieren",
                                          none, &TMainWindow::ScreenshotClipboardMenuClick);
    BrowserMainMenu->addSeparator();
    OnlineEnabledMenu = AddMenuItem(BrowserMainMenu, "Online-Zugriff zulassen", none,
                                    &TMainWindow::OnlineEnabledMenuClick, true);
    ScriptEnabledMenu = AddMenuItem(BrowserMainMenu, "JavaScript zulassen", none,
                                    &TMainWindow::ScriptEnabledMenuClick, true);
    EditorMenu = AddMenuItem(BrowserMainMenu, "Bearbeitungsmodus", none, &TMainWindow::EditorMenuClick, true);
    BrowserMainMenu->addSeparator();
    DeleteCookiesMenu = AddMenuItem(BrowserMainMenu, "Alle Cookies löschen", none,
                                    &TMainWindow::DeleteCookiesMenuClick);
    ClearCacheMenu = AddMenuItem(BrowserMainMenu, "Cache löschen", none, &TMainWindow::ClearCacheMenuClick);
    BrowserMainMenu->addSeparator();
    RemoveBrowserMenu = AddMenuItem(BrowserMainMenu, "Browser verwerfen",
                                    QKeySequence(Qt::CTRL | Qt::Key_F4), &TMainWindow::RemoveBrowserMenuClick);
    // Ctrl+W closes the tab from every child of the window, not only from the
    // page (which hands it over itself); many window managers take Ctrl+F4.
    RemoveBrowserMenu->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)});
    NewTabMenu = AddMenuItem(BrowserMainMenu, "Neuer Tab", QKeySequence(Qt::CTRL | Qt::Key_T),
                             &TMainWindow::NewTabMenuClick);
    NewWindowMenu = AddMenuItem(BrowserMainMenu, "Neues Fenster", QKeySequence(Qt::CTRL | Qt::Key_N),
                                &TMainWindow::NewWindowMenuClick);
    BrowserMainMenu->addSeparator();
    DirDesktopMenu = AddMenuItem(BrowserMainMenu, "Verzeichnis: Desktop", none,
                                 &TMainWindow::DirDesktopMenuClick);
    DirDocsMenu = AddMenuItem(BrowserMainMenu, "Verzeichnis: Dokumente", none, &TMainWindow::DirDocsMenuClick);

    SpecialMainMenu = bar->addMenu(QStringLiteral("Spezial"));
    connect(SpecialMainMenu, &QMenu::aboutToShow, this, &TMainWindow::SpecialMainMenuClick);
    ShowLogMenu = AddMenuItem(SpecialMainMenu, "Log anzeigen", none, &TMainWindow::ShowLogMenuClick);
    ClearLogMenu = AddMenuItem(SpecialMainMenu, "Log löschen", none, &TMainWindow::ClearLogMenuClick);
    ExportLogMenu = AddMenuItem(SpecialMainMenu, "Log exportieren ...", none, &TMainWindow::ExportLogMenuClick);
    AdBlockerMenu = AddMenuItem(SpecialMainMenu, "Werbe-Blocker", none, &TMainWindow::AdBlockerMenuClick, true);

    WindowMenu = bar->addMenu(QStringLiteral("Fenster"));
    FullScreenMenu = AddMenuItem(WindowMenu, "Vollbild", QKeySequence(Qt::Key_F11),
                                 &TMainWindow::FullScreenMenuClick, true);
    ScreenLeftMenu = AddMenuItem(WindowMenu, "Bildschirmhälfte links", none, &TMainWindow::ScreenLeftMenuClick);
    ScreenRightMenu = AddMenuItem(WindowMenu, "Bildschirmhälfte rechts", none,
                                  &TMainWindow::ScreenRightMenuClick);
    MidScreenMenu = AddMenuItem(WindowMenu, "Bildmitte", none, &TMainWindow::MidScreenMenuClick);

    // Tab switching has no menu item; the keys work from every child.
    for (const int step : {1, -1}) {
        auto* action = new QAction(this);
        action->setShortcuts(step > 0
            ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}
            : QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                  QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, step] { SwitchTab(step); });
        addAction(action);
    }

    // Find and zoom have no menu items either.
    const struct {
        QList<QKeySequence> Keys;
        std::function<void()> Run;
    } pageKeys[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { FindInPage(); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}, [this] { ZoomPage(1); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { ZoomPage(-1); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { ZoomPage(0); }},
    };
    for (const auto& k : pageKeys) {
        auto* action = new QAction(this);
        action->setShortcuts(k.Keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, k.Run);
        addAction(action);
    }

    InfoMainMenu = bar->addMenu(QStringLiteral("Info"));
    InfoMenu = AddMenuItem(InfoMainMenu, "Info zum Programm", QKeySequence(Qt::Key_F1),
                           &TMainWindow::InfoMenuClick);
    EngineLicenceMenu = AddMenuItem(InfoMainMenu, "Lizenzbedingungen der Browser-Engine", none,
                                &TMainWindow::EngineLicenceMenuClick);
}

// ---- Datei

void TMainWindow::OpenFileMenuClick()
{
    HideStatusMessage();
    const QString file = AskForFile(OpenFileDialog());
    if (file.isEmpty())
        return;
    OpenLocalFile(file.toUtf8());
}

void TMainWindow::PrintMenuClick()
{
    HideStatusMessage();
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->ShowPrintDialog();
}

void TMainWindow::TerminatePgmMenuClick()
{
    close();
}

// ---- Browser

void TMainWindow::BrowserMainMenuClick()
{
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    EditorMenu->setChecked(frame && frame->DesignMode);
    OnlineEnabledMenu->setChecked(!WebViewConfig.Offline);
    ScriptEnabledMenu->setChecked(!WebViewConfig.ScriptDisabled);
    ShowFramesState();
}

void TMainWindow::NavigationVisibleMenuClick()
{
    HideStatusMessage();
    if (NavigationVisibleMenu->isChecked()) {
        auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame());
        if (frame && frame->TopPanel && !frame->TopPanel->isHidden()) {
            frame->FocusBrowserControl();
            frame->TopPanel->hide();
        }
        NavigationVisibleMenu->setChecked(false);
        return;
    }
    NavigationVisibleMenu->setChecked(true);
    EnsureTabBarAndFrame();
    if (auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame())) {
        frame->TopPanel->show();
        FocusIfPossible(frame->AddressEdit);
    }
}

void TMainWindow::FocusAdressMenuClick()
{
    HideStatusMessage();
    ShowNavigationArea();
}

void TMainWindow::ForceJavaScriptOn()
{
    // JavaScript is one switch of the window: on for this page, on for all.
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    TWVBrowser* browser = frame ? frame->Browser() : nullptr;
    if (browser && (WebViewConfig.ScriptDisabled || !browser->IsScriptEnabled())) {
        WebViewConfig.ScriptDisabled = false;
        ApplyWindowSwitches();
        ShowStatusMessage("JavaScript aktiviert");
    }
}

QList<TWebViewSimpleFrame*> TMainWindow::BrowserFrames() const
{
    return findChildren<TWebViewSimpleFrame*>();
}

void TMainWindow::ApplyWindowSwitches()
{
    for (TWebViewSimpleFrame* frame : BrowserFrames()) {
        TWVBrowser* browser = frame->Browser();
        if (!browser)
            continue;
        if (browser->Offline() != WebViewConfig.Offline)
            browser->SetOffline(WebViewConfig.Offline);
        if (browser->IsScriptEnabled() == WebViewConfig.ScriptDisabled)
            browser->SetIsScriptEnabled(!WebViewConfig.ScriptDisabled);
    }
    // The guard is the process's, and the process has this one window.
    WVEngine().Loader()->SetNetworkOffline(WebViewConfig.Offline);
    OnlineEnabledMenu->setChecked(!WebViewConfig.Offline);
    ScriptEnabledMenu->setChecked(!WebViewConfig.ScriptDisabled);
    ShowFramesState();
}

void TMainWindow::HistoryMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    ForceJavaScriptOn();
    WVEngine().Loader()->SetInternalPage(QString::fromLatin1(HistoryPageName),
                                         BuildHistoryPage(VisitHistory, LocaleTimeSeparator()));
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->Navigate(HistoryAddress);
}

void TMainWindow::OnlineEnabledMenuClick()
{
    WebViewConfig.Offline = !WebViewConfig.Offline;
    ApplyWindowSwitches();
}

void TMainWindow::ScriptEnabledMenuClick()
{
    WebViewConfig.ScriptDisabled = !WebViewConfig.ScriptDisabled;
    ApplyWindowSwitches();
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
        if (browser->ExecuteScript(QStringLiteral("document.designMode=\"off\";"), 0))
            frame->DesignMode = false;
    } else {
        if (browser->ExecuteScript(QStringLiteral("document.designMode=\"on\";"), 0))
            frame->DesignMode = true;
    }
    EditorMenu->setChecked(frame->DesignMode);
}

void TMainWindow::DeleteCookiesMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    if (TWVBrowser* browser = ActiveBrowserFrame()->Browser()) {
        if (browser->DeleteAllCookies())
            ShowConfirmation("Alle Cookies gel\xC3\xB6scht");
        else
            ShowStatusMessage("Die Cookies konnten nicht gel\xC3\xB6scht werden.");
    }
}

void TMainWindow::ClearCacheMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    if (TWVBrowser* browser = ActiveBrowserFrame()->Browser()) {
        if (browser->ClearCache())
            ShowConfirmation("Cache gel\xC3\xB6scht");
        else
            ShowStatusMessage("Der Cache konnte nicht gel\xC3\xB6scht werden.");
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
    StartSecondInstance();
}

void TMainWindow::DirDesktopMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    ForceJavaScriptOn();
    OpenAddress(ActiveBrowserFrame(), "Desk");
}

void TMainWindow::DirDocsMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    ForceJavaScriptOn();
    OpenAddress(ActiveBrowserFrame(), "Docs");
}

// ---- Spezial

void TMainWindow::SpecialMainMenuClick()
{
    AdBlockerMenu->setChecked(WebViewConfig.AdBlockEnabled);
}

void TMainWindow::ShowLogMenuClick()
{
    // The new tab's browser exists once NewBrowserFrame returns.
    NewBrowserFrame();
    if (!Closing)
        GoToAddress("Lanternview:Log");
}

void TMainWindow::ClearLogMenuClick()
{
    WebViewConfig.RequestLog.reset();
    ShowConfirmation("Log gel\xC3\xB6scht");
}

void TMainWindow::ExportLogMenuClick()
{
    HideStatusMessage();
    QFileDialog* dialog = LogExportDialog();
    dialog->selectNameFilter(QStringLiteral("CSV-Datei (*.csv)"));
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->selectFile(DecodeUtf8(ProposedLogFileName(NowLocalDateTime())));
    const QString file = AskForFile(dialog);
    if (file.isEmpty())
        return;
    ExportLogTo(file.toUtf8());
}

bool TMainWindow::ExportLogTo(const QByteArray& FileName)
{
    const TRequestLog* log = WebViewConfig.RequestLog.get();
    const QByteArray content = IsHarFileName(FileName) ? BuildLogHar(log, LanternviewVersion) : BuildLogCsv(log);
    if (WriteStringToFile(DecodeUtf8(FileName), content) != rOk) {
        ShowStatusMessage(WithReason("Das Log konnte nicht gespeichert werden: " + FileName));
        return false;
    }
    ShowConfirmation("Log gespeichert: " + FileName.mid(FileName.lastIndexOf('/') + 1));
    return true;
}

void TMainWindow::AdBlockerMenuClick()
{
    HideStatusMessage();
    WebViewConfig.AdBlockEnabled = !WebViewConfig.AdBlockEnabled;
    if (!WebViewConfig.AdBlockEnabled) {
        ShowStatusMessage("Ad-Blocker abgeschaltet");
    } else if (!WebViewConfig.BlockList) {
        WebViewConfig.AdBlockEnabled = false;
        ShowStatusMessage("Error, File not found: /libs/Blocklist.htm");
    }
    AdBlockerMenu->setChecked(WebViewConfig.AdBlockEnabled);
    WVEngine().Loader()->ConnectionPolicyChanged();
    ShowFramesState();
}

// ---- Fenster

void TMainWindow::FullScreenMenuClick()
{
    HideStatusMessage();
    if (FullScreenMenu->isChecked()) {
        // Changing the stay-on-top flag hides a shown window; show it again.
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        SetWindowBounds(FullScreenRestoreBounds);
        show();
        FullScreenMenu->setChecked(false);
        return;
    }
    FullScreenRestoreBounds = WindowBounds();
    raise();
    activateWindow();
    const QRect screen = PrimaryScreenRect();
    TBoundsRect bounds = FullScreenBounds(screen.size());
    bounds.Left += screen.x();
    bounds.Right += screen.x();
    bounds.Top += screen.y();
    bounds.Bottom += screen.y();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetWindowBounds(bounds);
    show();
    if (auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame())) {
        frame->FocusBrowserControl();
        frame->TopPanel->hide();
        NavigationVisibleMenu->setChecked(false);
    }
    FullScreenMenu->setChecked(true);
}

void TMainWindow::PlaceWindow(TWindowPlacement Placement)
{
    HideStatusMessage();
    const QRect area = PrimaryWorkArea();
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
    WVEngine().Loader()->SetInternalPage(QString::fromLatin1(EngineLicencePageName),
                                         BuildEngineLicencePage(QString::fromLatin1(qVersion()), {}));
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->Navigate(EngineLicenceAddress);
}

// ---- Files, new tabs, keys

bool TMainWindow::OpenLocalFile(const QByteArray& Path)
{
    HideStatusMessage();
    if (Path.isEmpty())
        return true;
    const int kind = GetFileKind(Path, DefaultPathStyle);
    if (kind != fkViewable && kind != fkFolder) {
        ShowStatusMessage("Kann diesen Datei-Typ nicht öffnen.");
        return false;
    }
    if (!EnsureBrowser())
        return false;
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    return frame && frame->OpenFileInBrowser(Path);
}

void TMainWindow::FormDropFiles(const QStringList& FileNames)
{
    if (FileNames.size() != 1) {
        ShowStatusMessage("Nur 1 Datei möglich.");
        return;
    }
    OpenLocalFile(FileNames.first().toUtf8());
}

void TMainWindow::BrowserNewWindowRequested(QObject* /*Sender*/, TWVBrowser* /*Browser*/,
                                       TWVNewWindowRequestedEventArgs* Args)
{
    if (!Args || Args->Uri.isEmpty())
        return;
    // The tab is made after the engine's event has returned, never inside it;
    // a closing window makes none.
    Args->Handled = true;
    if (Closing)
        return;
    QueueNewTab(Args->Uri);
}

void TMainWindow::QueueNewTab(const QString& Address)
{
    PendingTabAddresses.append(Address);
    // Restarting a running timer would put the tabs off for as long as a
    // page keeps asking faster than one tick.
    if (!NewTabTimer.isActive())
        NewTabTimer.start();
}

void TMainWindow::NewTabTimerTimer()
{
    NewTabTimer.stop();
    if (PendingTabAddresses.isEmpty() || Closing)
        return;
    // One tab per tick, each with its own address; the rest waits for the next.
    const QByteArray address = PendingTabAddresses.takeFirst().toUtf8();
    if (!PendingTabAddresses.isEmpty())
        NewTabTimer.start();
    QPointer<TMainWindow> self(this);
    TFrameBase* created = NewBrowserFrame();
    auto* frame = qobject_cast<TWebViewSimpleFrame*>(created);
    // Making the browser may have let a close through.
    if (self && !self->Closing && frame && !address.isEmpty())
        frame->Navigate(address);
}

void TMainWindow::BrowserAcceleratorKeyPressed(TWVBrowser* /*Sender*/,
                                          TWVAcceleratorKeyPressedEventArgs& Args)
{
    if (Args.KeyEventKind != TWVKeyEventKind::kekKeyDown)
        return;
    bool ran = true;
    if (Args.Modifiers.testFlag(Qt::ControlModifier)) {
        switch (Args.Key) {
        case Qt::Key_L:
            ShowNavigationArea();
            break;
        case Qt::Key_N:
            NewWindowMenuClick();
            break;
        case Qt::Key_T:
            QueueNewTab(QString()); // a new tab, no address
            break;
        case Qt::Key_W:
        case Qt::Key_F4:
            RemoveBrowserMenuClick();
            break;
        case Qt::Key_Tab:
        case Qt::Key_PageDown:
            SwitchTab(Args.Modifiers.testFlag(Qt::ShiftModifier) ? -1 : 1);
            break;
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
            SwitchTab(-1);
            break;
        case Qt::Key_F:
            FindInPage();
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomPage(1);
            break;
        case Qt::Key_Minus:
            ZoomPage(-1);
            break;
        case Qt::Key_0:
            ZoomPage(0);
            break;
        default:
            ran = false;
        }
    } else {
        ran = Args.Key == Qt::Key_F11;
        if (ran)
            FullScreenMenuClick();
    }
    if (ran)
        Args.Handled = true;
}

// ---- Hooks

void TMainWindow::FindInPage()
{
    if (auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame()))
        frame->OpenFindBar();
}

void TMainWindow::ZoomPage(int Step)
{
    if (auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame()))
        frame->ChangeZoom(Step);
}

void TMainWindow::ShowNavigationArea()
{
    NavigationVisibleMenu->setChecked(true);
    EnsureTabBarAndFrame();
    if (auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame())) {
        frame->TopPanel->show();
        FocusIfPossible(frame->AddressEdit);
    }
}

void TMainWindow::FocusBrowser()
{
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    if (frame && frame->Browser())
        frame->Browser()->MoveFocus();
    else
        ShowNavigationArea();
}

void TMainWindow::ShowDocumentTitle(TFrameBase* Frame, const QByteArray& Title)
{
    TWebViewForm::ShowDocumentTitle(Frame, Title);
    if (TabBar)
        TabBar->UpdateTabCaption(Frame);
}

void TMainWindow::GoToAddress(const QByteArray& Text)
{
    const TAddressDecision decision = ResolveGoToAddress(Text, DefaultPathStyle, SearchEndpoint);
    if (decision.Action == TAddressAction::aaShowStartPageTemplate) {
        ShowStartPage(true);
        return;
    }
    HideStatusMessage();
    if (!EnsureBrowser()) {
        Beep();
        return;
    }
    if (decision.Action == TAddressAction::aaShowLog) {
        if (!ShowLog(ActiveBrowserFrame()))
            Beep();
        return;
    }
    // The history is made when it is asked for, whichever way that happens.
    if (TrimmedLower(Text) == HistoryAddress) {
        HistoryMenuClick();
        return;
    }
    OpenAddress(ActiveBrowserFrame(), Text);
}

bool TMainWindow::ShowLog(TWebViewSimpleFrame* Frame)
{
    TWVBrowser* browser = Frame ? Frame->Browser() : nullptr;
    if (!browser)
        return false;
    if (!Frame->WebView || !Frame->WebView->Config)
        return false;
    const TWebViewConfigRec& config = *Frame->WebView->Config;
    if (LogPageCount(config) > 1 && &config == &WebViewConfig) {
        // A long log opens on its newest page, served from the log when asked
        // for, so the links to the other pages work from there.
        ServeLogPages();
        return browser->Navigate(QString::fromLatin1(LogPageAddress(1)));
    }
    const QByteArray html = BuildLogPage(config, 1, LocaleTimeSeparator());
    if (html.isEmpty())
        return false;
    return browser->NavigateToString(DecodeUtf8(html));
}

void TMainWindow::ServeLogPages()
{
    if (FServesLogPages)
        return;
    FServesLogPages = true;
    QPointer<TMainWindow> self(this);
    WVEngine().Loader()->SetInternalPageSource(QStringLiteral("log"), [self](const QString& query) {
        if (!self)
            return QByteArray();
        return BuildLogPage(self->WebViewConfig, LogPageFromQuery(query.toUtf8()), LocaleTimeSeparator());
    });
}

bool TMainWindow::OpenAddress(TWebViewSimpleFrame* Frame, const QByteArray& Text)
{
    if (!Frame)
        return false;
    if (!Frame->Browser()) {
        TWebViewForm* window = Frame->OwnerWindow();
        if (!window || !window->EnsureBrowser())
            return false;
    }
    TWVBrowser* browser = Frame->Browser();
    if (!browser)
        return false;
    const TAddressDecision decision = ResolveAddress(Text, DefaultPathStyle, SearchEndpoint);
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
        return !decision.Target.isEmpty() && navigated(browser->Navigate(DecodeUtf8(decision.Target)));
    case TAddressAction::aaSearch:
        return Frame->Navigate(decision.Target);
    default:
        return false;
    }
}

bool TMainWindow::SearchWeb(TWebViewSimpleFrame* Frame, const QByteArray& Text)
{
    if (!Frame)
        return false;
    return Frame->Navigate(BuildSearchURL(Text, SearchEndpoint));
}

} // namespace lv
