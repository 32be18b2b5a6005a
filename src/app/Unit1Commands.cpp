// TForm1: the main menu, dropped files, keys taken over from the browser,
// new tabs asked for by pages, window placement, the window hooks and
// address resolution.
#include "app/Unit1.h"

#include "browser/WebViewUnit.h"
#include "core/AddressResolutionUnit.h"
#include "core/FileCtrl2.h"
#include "core/FileKindUnit.h"
#include "core/RequestLogUnit.h"
#include "engine/WVLoaderUnit.h"
#include "ui/BasicsWinUnit.h"
#include "ui/TabBarFrameUnit.h"
#include "ui/WebViewFrameUnit.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

namespace lv {

namespace {

// Must stay in lower case: GoToAddress compares it with text that TrimmedLower has lower-cased, so
// a capital letter here would never match.
const char HistoryAddress[] = "lanternview:history";
const char EngineLicenceAddress[] = "lanternview:engine-licence";

// Lower-cases the bytes A-Z in a trimmed copy and leaves every other byte alone, so the bytes of a
// UTF-8 umlaut pass through unchanged. " LanternView:History " becomes "lanternview:history".
QByteArray TrimmedLower(const QByteArray& text)
{
    QByteArray out = text.trimmed();
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace

// Makes one action, hooks its triggered signal to a member function and appends it to the menu.
// Click and shortcut both arrive through that signal, so a handler sees the same state either way.
// For a checkable entry the handler finds the mark as it was before the click and has to set the
// new one itself; a handler that sets nothing leaves the mark unchanged.
QAction* TForm1::AddMenuItem(QMenu* Menu, const char* Caption, const QKeySequence& Shortcut,
                             void (TForm1::*Handler)(), bool Checkable)
{
    // The window is the parent and deletes the action; QMenu::addAction below does not take
    // ownership.
    auto* action = new QAction(QString::fromUtf8(Caption), this);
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

// Builds the menu bar and stores each action in a member. The handlers read and set check marks
// through these members, so this has to run before any of them is called.
void TForm1::CreateMenus()
{
    QMenuBar* bar = menuBar();
    // An empty key sequence gives an entry without a shortcut.
    const QKeySequence none;

    MenuItem1 = bar->addMenu(QStringLiteral("Datei"));
    OpenFileMenu = AddMenuItem(MenuItem1, "Datei öffnen ...", QKeySequence(Qt::CTRL | Qt::Key_O),
                               &TForm1::OpenFileMenuClick);
    SelectFolderMenu = AddMenuItem(MenuItem1, "Lokalen Ordner-Inhalt auflisten ...", none,
                                   &TForm1::SelectFolderMenuClick);
    MenuItem1->addSeparator();
    PrintMenu = AddMenuItem(MenuItem1, "Drucken ...", QKeySequence(Qt::CTRL | Qt::Key_P),
                            &TForm1::PrintMenuClick);
    SavePdfMenu = AddMenuItem(MenuItem1, "PDF speichern unter ...", none, &TForm1::SavePdfMenuClick);
    SaveScreenshotMenu = AddMenuItem(MenuItem1, "Screenshot speichern unter ...", none,
                                     &TForm1::SaveScreenshotMenuClick);
    SaveHtmlMenu = AddMenuItem(MenuItem1, "HTML speichern unter ...", none, &TForm1::SaveHtmlMenuClick);
    MenuItem1->addSeparator();
    TerminatePgmMenu = AddMenuItem(MenuItem1, "Programm beenden", none, &TForm1::TerminatePgmMenuClick);

    BrowserMainMenu = bar->addMenu(QStringLiteral("Browser"));
    // The check marks are brought up to date just before the menu opens, because the browser's
    // switches can change without going through this menu, for example in ForceJavaScriptOn.
    connect(BrowserMainMenu, &QMenu::aboutToShow, this, &TForm1::BrowserMainMenuClick);
    NavigationVisibleMenu = AddMenuItem(BrowserMainMenu, "Navigationsbereich sichtbar",
                                        QKeySequence(Qt::Key_F6), &TForm1::NavigationVisibleMenuClick,
                                        true);
    // setChecked emits toggled but not triggered, so this sets the starting mark without running
    // NavigationVisibleMenuClick.
    NavigationVisibleMenu->setChecked(true);
    FocusAdressMenu = AddMenuItem(BrowserMainMenu, "in Adressfeld springen",
                                  QKeySequence(Qt::CTRL | Qt::Key_L), &TForm1::FocusAdressMenuClick);
    BrowserMainMenu->addSeparator();
    HistoryMenu = AddMenuItem(BrowserMainMenu, "Verlauf aufrufen", none, &TForm1::HistoryMenuClick);
    ScreenshotClipboardMenu = AddMenuItem(BrowserMainMenu, "Screenshot in Zwischenablage kopieren",
                                          none, &TForm1::ScreenshotClipboardMenuClick);
    BrowserMainMenu->addSeparator();
    OnlineEnabledMenu = AddMenuItem(BrowserMainMenu, "Online-Zugriff zulassen", none,
                                    &TForm1::OnlineEnabledMenuClick, true);
    ScriptEnabledMenu = AddMenuItem(BrowserMainMenu, "JavaScript zulassen", none,
                                    &TForm1::ScriptEnabledMenuClick, true);
    EditorMenu = AddMenuItem(BrowserMainMenu, "Bearbeitungsmodus", none, &TForm1::EditorMenuClick, true);
    BrowserMainMenu->addSeparator();
    DeleteCookiesMenu = AddMenuItem(BrowserMainMenu, "Alle Cookies löschen", none,
                                    &TForm1::DeleteCookiesMenuClick);
    ClearCacheMenu = AddMenuItem(BrowserMainMenu, "Cache löschen", none, &TForm1::ClearCacheMenuClick);
    BrowserMainMenu->addSeparator();
    RemoveBrowserMenu = AddMenuItem(BrowserMainMenu, "Browser verwerfen",
                                    QKeySequence(Qt::CTRL | Qt::Key_F4), &TForm1::RemoveBrowserMenuClick);
    NewTabMenu = AddMenuItem(BrowserMainMenu, "Neuer Tab", QKeySequence(Qt::CTRL | Qt::Key_T),
                             &TForm1::NewTabMenuClick);
    NewWindowMenu = AddMenuItem(BrowserMainMenu, "Neues Fenster", QKeySequence(Qt::CTRL | Qt::Key_N),
                                &TForm1::NewWindowMenuClick);
    BrowserMainMenu->addSeparator();
    DirDesktopMenu = AddMenuItem(BrowserMainMenu, "Verzeichnis: Desktop", none,
                                 &TForm1::DirDesktopMenuClick);
    DirDocsMenu = AddMenuItem(BrowserMainMenu, "Verzeichnis: Dokumente", none, &TForm1::DirDocsMenuClick);

    SpecialMainMenu = bar->addMenu(QStringLiteral("Spezial"));
    connect(SpecialMainMenu, &QMenu::aboutToShow, this, &TForm1::SpecialMainMenuClick);
    ShowLogMenu = AddMenuItem(SpecialMainMenu, "Log anzeigen", none, &TForm1::ShowLogMenuClick);
    ClearLogMenu = AddMenuItem(SpecialMainMenu, "Log löschen", none, &TForm1::ClearLogMenuClick);
    AdBlockerMenu = AddMenuItem(SpecialMainMenu, "Werbe-Blocker", none, &TForm1::AdBlockerMenuClick, true);

    MenuItem4 = bar->addMenu(QStringLiteral("Fenster"));
    FullScreenMenu = AddMenuItem(MenuItem4, "Vollbild", QKeySequence(Qt::Key_F11),
                                 &TForm1::FullScreenMenuClick, true);
    ScreenLeftMenu = AddMenuItem(MenuItem4, "Bildschirmhälfte links", none, &TForm1::ScreenLeftMenuClick);
    ScreenRightMenu = AddMenuItem(MenuItem4, "Bildschirmhälfte rechts", none,
                                  &TForm1::ScreenRightMenuClick);
    MidScreenMenu = AddMenuItem(MenuItem4, "Bildmitte", none, &TForm1::MidScreenMenuClick);

    InfoMainMenu = bar->addMenu(QStringLiteral("Info"));
    InfoMenu = AddMenuItem(InfoMainMenu, "Info zum Programm", QKeySequence(Qt::Key_F1),
                           &TForm1::InfoMenuClick);
    MsLicenseMenu = AddMenuItem(InfoMainMenu, "Lizenzbedingungen der Browser-Engine", none,
                                &TForm1::MsLicenseMenuClick);
}

// ---- Datei

void TForm1::OpenFileMenuClick()
{
    HideStatusMessage();
    const QString file = RunFileDialog(OpenDialog1);
    // An empty name means that no file was chosen; the current page stays as it is.
    if (file.isEmpty())
        return;
    // Lets pending events run, such as the repaint of the area the dialog covered, before the file
    // is opened.
    QCoreApplication::processEvents();
    OpenLocalFile(file.toUtf8());
}

void TForm1::PrintMenuClick()
{
    HideStatusMessage();
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->ShowPrintDialog();
}

void TForm1::TerminatePgmMenuClick()
{
    // Goes through the window's normal close event, which may still decline, instead of ending the
    // application directly.
    close();
}

// ---- Browser

void TForm1::BrowserMainMenuClick()
{
    // Copies the live switches of the active browser into WebViewConfig and sets the marks from
    // there. Without a browser WebViewConfig keeps its last values, and the marks show those. Both
    // switches are stored negated: a browser that is offline gives Offline = true and so an
    // unchecked "Online-Zugriff zulassen".
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    EditorMenu->setChecked(frame && frame->DesignMode);
    TWVBrowser* browser = frame ? frame->Browser() : nullptr;
    if (browser) {
        WebViewConfig.Offline = browser->Offline();
        WebViewConfig.ScriptDisabled = !browser->IsScriptEnabled();
    }
    OnlineEnabledMenu->setChecked(!WebViewConfig.Offline);
    ScriptEnabledMenu->setChecked(!WebViewConfig.ScriptDisabled);
}

void TForm1::NavigationVisibleMenuClick()
{
    HideStatusMessage();
    // AddMenuItem has undone Qt's flip, so a set mark here means that the area was visible before
    // the click and is now to be hidden.
    if (NavigationVisibleMenu->isChecked()) {
        auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame());
        // isHidden is true only for a panel that was itself hidden; isVisible would also be false
        // while a parent is not shown.
        if (frame && frame->TopPanel && !frame->TopPanel->isHidden()) {
            // The focus moves to the page before the panel goes; hiding a panel that holds the
            // focus would make Qt pass it on to some other widget.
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

void TForm1::FocusAdressMenuClick()
{
    HideStatusMessage();
    ShowNavigationArea();
}

// Switches scripts on in the active browser and reports it only when they were off. It does
// nothing without a browser, so callers run EnsureBrowser first. WebViewConfig is not touched
// here; BrowserMainMenuClick picks up the new state when the menu next opens.
void TForm1::ForceJavaScriptOn()
{
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    TWVBrowser* browser = frame ? frame->Browser() : nullptr;
    if (browser && !browser->IsScriptEnabled()) {
        browser->SetIsScriptEnabled(true);
        ShowStatusMessage("JavaScript aktiviert");
    }
}

void TForm1::HistoryMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    ForceJavaScriptOn();
    // The page is built anew from VisitHistory on each call and handed to the loader before the
    // navigation that asks for it; in the other order the load could meet an older page or none.
    WVEngine().Loader()->SetInternalPage(QString::fromLatin1(HistoryPageName),
                                         BuildHistoryPage(VisitHistory, LocaleTimeSeparator()));
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->Navigate(HistoryAddress);
}

void TForm1::OnlineEnabledMenuClick()
{
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    TWVBrowser* browser = frame ? frame->Browser() : nullptr;
    if (!browser) {
        WebViewConfig.Offline = !WebViewConfig.Offline;
    } else {
        // The browser's own state is what gets flipped, since WebViewConfig may still hold the
        // value of another tab. A browser that is online has Offline() = false, so
        // WebViewConfig.Offline becomes true, the browser goes offline and the mark is cleared.
        WebViewConfig.Offline = !browser->Offline();
        browser->SetOffline(WebViewConfig.Offline);
    }
    OnlineEnabledMenu->setChecked(!WebViewConfig.Offline);
}

void TForm1::ScriptEnabledMenuClick()
{
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    TWVBrowser* browser = frame ? frame->Browser() : nullptr;
    if (!browser) {
        WebViewConfig.ScriptDisabled = !WebViewConfig.ScriptDisabled;
    } else {
        // The two sides have opposite senses, so this assignment without a "!" is already the
        // toggle: scripts enabled (true) gives ScriptDisabled = true, and the next line passes
        // false to the browser.
        WebViewConfig.ScriptDisabled = browser->IsScriptEnabled();
        browser->SetIsScriptEnabled(!WebViewConfig.ScriptDisabled);
    }
    ScriptEnabledMenu->setChecked(!WebViewConfig.ScriptDisabled);
}

void TForm1::EditorMenuClick()
{
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    TWVBrowser* browser = frame ? frame->Browser() : nullptr;
    // AddMenuItem has already put the mark back, so leaving here keeps it as it was before the
    // click.
    if (!browser)
        return;
    // Straight to the engine with id 0: no slot, no result wanted.
    if (frame->DesignMode) {
        // DesignMode follows only when the browser accepts the script; after a false result the
        // flag and the mark set from it both stay at the old mode.
        if (browser->ExecuteScript(QStringLiteral("document.designMode=\"off\";"), 0))
            frame->DesignMode = false;
    } else {
        if (browser->ExecuteScript(QStringLiteral("document.designMode=\"on\";"), 0))
            frame->DesignMode = true;
    }
    EditorMenu->setChecked(frame->DesignMode);
}

void TForm1::DeleteCookiesMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    if (TWVBrowser* browser = ActiveBrowserFrame()->Browser())
        browser->DeleteAllCookies();
}

void TForm1::ClearCacheMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    if (TWVBrowser* browser = ActiveBrowserFrame()->Browser())
        browser->ClearCache();
}

void TForm1::RemoveBrowserMenuClick()
{
    HideStatusMessage();
    CloseBrowserFrame();
}

void TForm1::NewTabMenuClick()
{
    NewBrowserFrame();
}

void TForm1::NewWindowMenuClick()
{
    StartSecondInstance();
}

void TForm1::DirDesktopMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    ForceJavaScriptOn();
    // The word goes through ResolveAddress in OpenAddress, like other text that GoToAddress passes
    // on, so no folder path is put together here.
    OpenAddress(ActiveBrowserFrame(), "Desk");
}

void TForm1::DirDocsMenuClick()
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return;
    ForceJavaScriptOn();
    OpenAddress(ActiveBrowserFrame(), "Docs");
}

// ---- Spezial

void TForm1::SpecialMainMenuClick()
{
    AdBlockerMenu->setChecked(WebViewConfig.AdBlockEnabled);
}

void TForm1::ShowLogMenuClick()
{
    // The log gets a tab of its own, so the page in the current tab is not replaced.
    NewBrowserFrame();
    QCoreApplication::processEvents();
    GoToAddress("Lanternview:Log");
}

void TForm1::ClearLogMenuClick()
{
    WebViewConfig.RequestLog.reset();
}

void TForm1::AdBlockerMenuClick()
{
    HideStatusMessage();
    // The switch is flipped first and taken back if it cannot hold. With the blocker off and no
    // BlockList loaded it goes false, true, false again, and the mark stays cleared. Switching off
    // needs no list.
    WebViewConfig.AdBlockEnabled = !WebViewConfig.AdBlockEnabled;
    if (!WebViewConfig.AdBlockEnabled) {
        ShowStatusMessage("Ad-Blocker abgeschaltet");
    } else if (!WebViewConfig.BlockList) {
        WebViewConfig.AdBlockEnabled = false;
        ShowStatusMessage("Error, File not found: /libs/Blocklist.htm");
    }
    AdBlockerMenu->setChecked(WebViewConfig.AdBlockEnabled);
}

// ---- Fenster

void TForm1::FullScreenMenuClick()
{
    HideStatusMessage();
    // The check mark is the only record of full-screen mode. A menu click arrives with the mark
    // restored by AddMenuItem, and BrowserAcceleratorKeyPressed calls this directly without any
    // flip, so in both cases it tells the mode before the key or click.
    if (FullScreenMenu->isChecked()) {
        // Changing the stay-on-top flag hides a shown window; show it again.
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        SetWindowBounds(FullScreenRestoreBounds);
        show();
        FullScreenMenu->setChecked(false);
        return;
    }
    // Must be taken before the window is resized below, or leaving full screen would restore the
    // full-screen rectangle.
    FullScreenRestoreBounds = WindowBounds();
    raise();
    activateWindow();
    const QRect screen = PrimaryScreenRect();
    TBoundsRect bounds = FullScreenBounds(screen.size());
    // FullScreenBounds is given only the size of the screen, so its result is moved by the
    // screen's origin. On a screen that starts at x = 1920, a Left of 0 becomes 1920.
    bounds.Left += screen.x();
    bounds.Right += screen.x();
    bounds.Top += screen.y();
    bounds.Bottom += screen.y();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetWindowBounds(bounds);
    show();
    if (auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame())) {
        // Focus first, then hide, for the same reason as in NavigationVisibleMenuClick. The panel
        // stays hidden after full screen ends, until F6 or Ctrl+L shows it again.
        frame->FocusBrowserControl();
        frame->TopPanel->hide();
        NavigationVisibleMenu->setChecked(false);
    }
    FullScreenMenu->setChecked(true);
}

void TForm1::PlaceWindow(TWindowPlacement Placement)
{
    HideStatusMessage();
    const QRect area = PrimaryWorkArea();
    // Right and Bottom are computed as start plus length because QRect::right() is one less: for x
    // = 0 and width 1920 this gives 1920, where right() would give 1919.
    const TBoundsRect workArea{area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
    SetWindowBounds(PlacementBounds(Placement, workArea));
}

void TForm1::ScreenLeftMenuClick()
{
    PlaceWindow(TWindowPlacement::wpScreenLeft);
}

void TForm1::ScreenRightMenuClick()
{
    PlaceWindow(TWindowPlacement::wpScreenRight);
}

void TForm1::MidScreenMenuClick()
{
    PlaceWindow(TWindowPlacement::wpMidScreen);
}

// ---- Info

void TForm1::InfoMenuClick()
{
    ShowStartPage(true);
}

void TForm1::MsLicenseMenuClick()
{
    HideStatusMessage();
    EnsureTabBarAndFrame();
    // The page is registered before the navigation that loads it. qVersion() names the Qt library
    // in use at run time, which can differ from the one the program was compiled with.
    WVEngine().Loader()->SetInternalPage(QString::fromLatin1(EngineLicencePageName),
                                         BuildEngineLicencePage(QString::fromLatin1(qVersion()), {}));
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->Navigate(EngineLicenceAddress);
}

// ---- Files, new tabs, keys

bool TForm1::OpenLocalFile(const QByteArray& Path)
{
    HideStatusMessage();
    // An empty path counts as nothing to do, not as a failure, so there is no message.
    if (Path.isEmpty())
        return true;
    const int kind = GetFileKind(Path, DefaultPathStyle);
    // The kind is checked before EnsureBrowser, so a refused file does not bring up a browser just
    // to show the message.
    if (kind != fkViewable && kind != fkFolder) {
        ShowStatusMessage("Kann diesen Datei-Typ nicht öffnen.");
        return false;
    }
    if (!EnsureBrowser())
        return false;
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    return frame && frame->OpenFileInBrowser(Path);
}

void TForm1::FormDropFiles(const QStringList& FileNames)
{
    // Two or more files are refused as a whole; none of them is opened.
    if (FileNames.size() != 1) {
        ShowStatusMessage("Nur 1 Datei möglich.");
        return;
    }
    OpenLocalFile(FileNames.first().toUtf8());
}

void TForm1::BrowserNewWindowRequested(QObject* /*Sender*/, TWVBrowser* /*Browser*/,
                                       TWVNewWindowRequestedEventArgs* Args)
{
    // Without an address the request is left as it came, and Handled is not touched.
    if (!Args || Args->Uri.isEmpty())
        return;
    // The tab is made after the engine's event has returned, never inside it.
    Args->Handled = true;
    // The address waits in a member because this handler has returned by the time NewTabTimerTimer
    // needs it.
    PendingTabAddress = Args->Uri;
    NewTabTimer.start();
}

void TForm1::NewTabTimerTimer()
{
    // A QTimer repeats by default; stopping it first gives one tab for each start, even if events
    // are processed further down.
    NewTabTimer.stop();
    TFrameBase* created = NewBrowserFrame();
    auto* frame = qobject_cast<TWebViewSimpleFrame*>(created);
    // An empty address, as Ctrl+T leaves it, means a new tab without a navigation.
    if (frame && !PendingTabAddress.isEmpty()) {
        QCoreApplication::processEvents();
        QPointer<TWebViewSimpleFrame> guard(frame);
        const QByteArray address = PendingTabAddress.toUtf8();
        PendingTabAddress.clear();
        if (guard)
            guard->Navigate(address);
    }
}

// Runs the window's commands for keys pressed while the page has the focus, mostly by calling the
// same methods as the menu.
void TForm1::BrowserAcceleratorKeyPressed(TWVBrowser* /*Sender*/,
                                          TWVAcceleratorKeyPressedEventArgs& Args)
{
    // Acting on key-down alone keeps the release of the same key from running the command a second
    // time.
    if (Args.KeyEventKind != TWVKeyEventKind::kekKeyDown)
        return;
    bool ran = true;
    // Only Control is tested, so further modifiers do not matter: Ctrl+Shift+T counts as Ctrl+T.
    // Ctrl+F11 lands in this branch too and is not taken, since F11 is handled only without
    // Control.
    if (Args.Modifiers.testFlag(Qt::ControlModifier)) {
        switch (Args.Key) {
        case Qt::Key_L:
            ShowNavigationArea();
            break;
        case Qt::Key_N:
            NewWindowMenuClick();
            break;
        case Qt::Key_T:
            // Takes the same way over the timer as BrowserNewWindowRequested, so the tab is not
            // made inside the engine's key event. The address is cleared so that the tab opens
            // empty.
            PendingTabAddress.clear();
            NewTabTimer.start();
            break;
        case Qt::Key_W:
        case Qt::Key_F4:
            RemoveBrowserMenuClick();
            break;
        default:
            ran = false;
        }
    } else {
        ran = Args.Key == Qt::Key_F11;
        if (ran)
            FullScreenMenuClick();
    }
    // Handled is set only for keys that ran a command; for others the engine's value stays.
    if (ran)
        Args.Handled = true;
}

// ---- Hooks

TFrameBase* TForm1::NewBrowserFrame()
{
    HideStatusMessage();
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame()) {
        frame->SetFrameVisible(false);
        // With no active frame, EnsureBrowser below has to provide a new one; if the old frame
        // stayed active, its browser would satisfy the call and no tab would be added.
        TabBar->ActiveFrame = nullptr;
    }
    EnsureBrowser();
    // The result of EnsureBrowser is not needed: what counts is whether a tab bar exists and which
    // frame it now holds as active. Callers must expect null.
    if (!TabBar)
        return nullptr;
    if (auto* frame = qobject_cast<TWebViewFrame*>(TabBar->ActiveFrame.data()))
        FocusIfPossible(frame->AddressEdit);
    return TabBar->ActiveFrame.data();
}

void TForm1::CloseBrowserFrame()
{
    if (TabBar)
        TabBar->CloseFrame(TabBar->ActiveFrame.data());
}

// Shows the address area and puts the focus in it. Unlike NavigationVisibleMenuClick it does not
// toggle, so a repeated Ctrl+L leaves the area visible.
void TForm1::ShowNavigationArea()
{
    NavigationVisibleMenu->setChecked(true);
    EnsureTabBarAndFrame();
    if (auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame())) {
        frame->TopPanel->show();
        FocusIfPossible(frame->AddressEdit);
    }
}

void TForm1::FocusBrowser()
{
    // The page gets the focus when there is a browser; otherwise the address field does, so that
    // an address can be typed at once.
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    if (frame && frame->Browser())
        frame->Browser()->MoveFocus();
    else
        ShowNavigationArea();
}

void TForm1::ShowDocumentTitle(TFrameBase* Frame, const QByteArray& Title)
{
    TWebViewForm::ShowDocumentTitle(Frame, Title);
    // A title can be reported while there is no tab bar; then only the base class handles it.
    if (TabBar)
        TabBar->UpdateTabCaption(Frame);
}

void TForm1::GoToAddress(const QByteArray& Text)
{
    // This first decision only picks out the start page and the log. Other text is passed on
    // unchanged, and OpenAddress resolves it again with ResolveAddress.
    const TAddressDecision decision = ResolveGoToAddress(Text, DefaultPathStyle, SearchEndpoint);
    // Handled ahead of EnsureBrowser, so a browser that cannot be had does not stop the request
    // here.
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

bool TForm1::ShowLog(TWebViewSimpleFrame* Frame)
{
    // Builds the log page from the configuration of this frame's own WebView and hands the browser
    // the HTML directly, without an address. A missing browser, view or configuration, or an empty
    // page, gives false, on which GoToAddress beeps.
    TWVBrowser* browser = Frame ? Frame->Browser() : nullptr;
    if (!browser)
        return false;
    if (!Frame->WebView || !Frame->WebView->Config)
        return false;
    const QByteArray html = BuildLogPage(*Frame->WebView->Config);
    if (html.isEmpty())
        return false;
    return browser->NavigateToString(QString::fromUtf8(html));
}

bool TForm1::OpenAddress(TWebViewSimpleFrame* Frame, const QByteArray& Text)
{
    if (!Frame)
        return false;
    // The browser is asked of the window that owns the frame, which need not be this one. It is
    // then fetched from the frame again, because it did not exist before the call.
    if (!Frame->Browser()) {
        TWebViewForm* window = Frame->OwnerWindow();
        if (!window || !window->EnsureBrowser())
            return false;
    }
    TWVBrowser* browser = Frame->Browser();
    if (!browser)
        return false;
    const TAddressDecision decision = ResolveAddress(Text, DefaultPathStyle, SearchEndpoint);
    switch (decision.Action) {
    // The reason appears in the frame itself; the sound is added only when the decision asks for
    // it.
    case TAddressAction::aaRefuse:
        Frame->ShowFrameMessage(decision.Message);
        if (decision.Beep)
            Beep();
        return false;
    case TAddressAction::aaDesktopFolder:
        return browser->Navigate(DesktopFolder(false));
    case TAddressAction::aaDocumentsFolder:
        return browser->Navigate(DocumentsFolder());
    case TAddressAction::aaNavigate:
        // An empty target counts as a failure and never reaches the browser.
        return !decision.Target.isEmpty() && browser->Navigate(QString::fromUtf8(decision.Target));
    case TAddressAction::aaSearch:
        return Frame->Navigate(decision.Target);
    // Actions with no case here give false, among them aaShowLog and aaShowStartPageTemplate,
    // which GoToAddress deals with before it calls this method.
    default:
        return false;
    }
}

bool TForm1::SearchWeb(TWebViewSimpleFrame* Frame, const QByteArray& Text)
{
    if (!Frame)
        return false;
    // The text is not resolved first, so even something that looks like an address, such as
    // "example.org", is searched for and not opened.
    return Frame->Navigate(BuildSearchURL(Text, SearchEndpoint));
}

} // namespace lv
