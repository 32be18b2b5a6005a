// TMainWindow: the commands behind the window's actions, the keys a page
// hands over, the mouse's back and forward buttons, full screen and the
// navigation area.
#include "app/MainWindow.h"
#include "core/Policy.h"

#include "engine/EngineBrowser.h"
#include "engine/EngineEvents.h"
#include "ui/FrameBase.h"
#include "ui/TabBarFrame.h"
#include "ui/WebViewFrame.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QWindowStateChangeEvent>

namespace lv {

namespace {

// Alt pressed and released alone puts the keyboard into the menu bar, as
// on every desktop; not all styles do that by themselves.
class TAltKeyMenuStyle : public QProxyStyle {
public:
    // Only the Alt key hint is answered here; the other hints go on to the wrapped style. The
    // class is built without a base style, so QProxyStyle wraps the platform's default one and the
    // look stays as it was.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// Usable only after CreateActions has made FActions, and callers use the result without checking
// it.
QAction* TMainWindow::Action(TCommand Command) const
{
    return FActions->Action(Command);
}

void TMainWindow::CreateActions()
{
    // The style belongs to the whole application, which takes ownership of it. The cast keeps a
    // second call from installing another one.
    if (!dynamic_cast<TAltKeyMenuStyle*>(QApplication::style()))
        QApplication::setStyle(new TAltKeyMenuStyle);
    FActions = new TMainActions(this);
    // The menus must exist before the loop below, because findChildren finds only what is already
    // there, submenus included.
    FActions->FillMenuBar(menuBar());
    // The check marks follow the window's state whenever a menu opens.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, [this] {
            BrowserMainMenuClick();
            SpecialMainMenuClick();
        });

    using C = TCommand;
    using Handler = void (TMainWindow::*)();
    // Commands whose handler is a member function without arguments. Those that need an argument,
    // such as a command, a direction or a tab number, are connected one by one further down.
    const struct {
        TCommand Command;
        Handler Run;
    } commands[] = {
        {C::OpenFile, &TMainWindow::OpenFileMenuClick},
        {C::SelectFolder, &TMainWindow::SelectFolderMenuClick},
        {C::Print, &TMainWindow::PrintMenuClick},
        {C::SavePdf, &TMainWindow::SavePdfMenuClick},
        {C::SaveScreenshot, &TMainWindow::SaveScreenshotMenuClick},
        {C::SaveHtml, &TMainWindow::SaveHtmlMenuClick},
        {C::Quit, &TMainWindow::TerminatePgmMenuClick},
        {C::NavigationVisible, &TMainWindow::NavigationVisibleMenuClick},
        {C::FocusAddress, &TMainWindow::FocusAdressMenuClick},
        {C::History, &TMainWindow::HistoryMenuClick},
        {C::ScreenshotClipboard, &TMainWindow::ScreenshotClipboardMenuClick},
        {C::Online, &TMainWindow::OnlineEnabledMenuClick},
        {C::Script, &TMainWindow::ScriptEnabledMenuClick},
        {C::Editor, &TMainWindow::EditorMenuClick},
        {C::DeleteCookies, &TMainWindow::DeleteCookiesMenuClick},
        {C::ClearCache, &TMainWindow::ClearCacheMenuClick},
        {C::CloseTab, &TMainWindow::RemoveBrowserMenuClick},
        {C::NewTab, &TMainWindow::NewTabMenuClick},
        {C::NewWindow, &TMainWindow::NewWindowMenuClick},
        {C::DirDesktop, &TMainWindow::DirDesktopMenuClick},
        {C::DirDocs, &TMainWindow::DirDocsMenuClick},
        {C::ShowLog, &TMainWindow::ShowLogMenuClick},
        {C::ClearLog, &TMainWindow::ClearLogMenuClick},
        {C::ExportLog, &TMainWindow::ExportLogMenuClick},
        {C::AdBlocker, &TMainWindow::AdBlockerMenuClick},
        {C::FullScreen, &TMainWindow::FullScreenMenuClick},
        {C::ScreenLeft, &TMainWindow::ScreenLeftMenuClick},
        {C::ScreenRight, &TMainWindow::ScreenRightMenuClick},
        {C::MidScreen, &TMainWindow::MidScreenMenuClick},
        {C::Info, &TMainWindow::InfoMenuClick},
        {C::EngineLicence, &TMainWindow::EngineLicenceMenuClick},
        {C::Policy, &TMainWindow::PolicyMenuClick},
        {C::MenuBar, &TMainWindow::ActivateMenuBar},
    };
    // Action and handler are captured by value, since the table is gone when a click arrives.
    // Example: NavigationVisible is checked, the click makes it unchecked, the lambda checks it
    // again, and the handler's !isChecked() then gives false, so the area is hidden. Calling
    // setChecked does not emit triggered, so nothing loops.
    for (const auto& command : commands) {
        QAction* action = Action(command.Command);
        const Handler run = command.Run;
        connect(action, &QAction::triggered, this, [this, action, run] {
            // The handlers set their check marks themselves, from the state
            // before the click; Qt has already flipped it by now.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            (this->*run)();
        });
    }
    // These act on whichever tab is active when they are triggered; RunPageCommand looks it up at
    // that moment.
    for (C command : {C::Back, C::Forward, C::Reload, C::ReloadNoCache, C::Stop, C::Home, C::Go, C::Find,
                      C::ZoomIn, C::ZoomOut, C::ZoomReset})
        connect(Action(command), &QAction::triggered, this, [this, command] { RunPageCommand(command); });
    connect(Action(C::NextTab), &QAction::triggered, this, [this] { SwitchTab(1); });
    connect(Action(C::PreviousTab), &QAction::triggered, this, [this] { SwitchTab(-1); });
    connect(Action(C::ReopenTab), &QAction::triggered, this, &TMainWindow::ReopenClosedTab);
    // Relies on the nine tab commands following one another in TCommand: n = 1 gives Tab1, n = 9
    // gives Tab1 + 8.
    for (int n = 1; n <= 9; ++n)
        connect(Action(static_cast<C>(static_cast<int>(C::Tab1) + n - 1)), &QAction::triggered, this,
                [this, n] { SelectTab(n); });

    // The mouse's back and forward buttons, wherever the pointer is in the window.
    qApp->installEventFilter(this);
    // Has to come after the actions are made, because it changes them. A disabled QAction ignores
    // trigger(), so menu, key and mouse are all stopped by it.
    ApplyPolicyToActions();
}

// Three switches can be locked; any other command gives false. The switch handlers ask this again
// before they change anything, so a call that does not come through the disabled action has no
// effect either.
bool TMainWindow::SwitchLocked(TCommand Command)
{
    const TPolicy& policy = ProgramPolicy();
    switch (Command) {
    case TCommand::Online: return policy.Online.Locked;
    case TCommand::Script: return policy.JavaScript.Locked;
    case TCommand::AdBlocker: return policy.AdBlock.Locked;
    default: return false;
    }
}

// Exports is a set of bits, one for each way out of the program: with pePrint | pePdf, Print and
// SavePdf are offered and SaveHtml is not. A command without a case here is offered, so a new one
// that a policy should govern needs its own case. Several handlers ask again before they act.
bool TMainWindow::CommandOffered(TCommand Command)
{
    const TPolicy& policy = ProgramPolicy();
    switch (Command) {
    case TCommand::Print: return policy.Exports & pePrint;
    case TCommand::SavePdf: return policy.Exports & pePdf;
    case TCommand::SaveScreenshot: return policy.Exports & pePng;
    case TCommand::ScreenshotClipboard: return policy.Exports & peClipboard;
    case TCommand::SaveHtml: return policy.Exports & peHtml;
    case TCommand::ExportLog: return policy.Exports & peLog;
    case TCommand::NewWindow: return policy.NewWindows && !policy.Kiosk;
    // A kiosk stays in full screen without an address field or menu bar.
    case TCommand::NavigationVisible:
    case TCommand::FocusAddress:
    case TCommand::FullScreen:
    case TCommand::MenuBar:
    case TCommand::ScreenLeft:
    case TCommand::ScreenRight:
    case TCommand::MidScreen: return !policy.Kiosk;
    case TCommand::OpenFile:
    case TCommand::SelectFolder:
    case TCommand::DirDesktop:
    case TCommand::DirDocs: return policy.LocalFiles;
    default: return true;
    }
}

// This only takes away: it disables and hides, and never turns an action back on.
void TMainWindow::ApplyPolicyToActions()
{
    // A locked switch shows its state and cannot be changed; a command the
    // policy does not offer is not in the menus, the toolbar or the keys.
    for (TCommand command : {TCommand::Online, TCommand::Script, TCommand::AdBlocker}) {
        if (!SwitchLocked(command))
            continue;
        QAction* action = Action(command);
        // The check mark is left alone and the action stays visible, unlike the commands hidden
        // below, so the user can still read the fixed state.
        action->setEnabled(false);
        action->setToolTip(tr("vom Administrator festgelegt"));
        action->setStatusTip(action->toolTip());
    }
    // Goes by number from 0 to Count - 1, so TCommand must have no gaps, Count must stay last, and
    // each command that is not offered must have an action.
    for (int i = 0; i < static_cast<int>(TCommand::Count); ++i) {
        const auto command = static_cast<TCommand>(i);
        if (CommandOffered(command))
            continue;
        Action(command)->setEnabled(false);
        Action(command)->setVisible(false);
    }
    // Hiding the action is not enough: PrepareFrame and ApplyToolbarVisibility read its check mark
    // to decide whether the toolbars are shown.
    if (ProgramPolicy().Kiosk)
        Action(TCommand::NavigationVisible)->setChecked(false);
}

// Gives a frame the shared toolbar actions and the current toolbar state; its TopPanel must exist
// by now. The signal of a background tab is ignored, since the actions describe the active tab;
// FrameActivated brings them up to date after a switch.
void TMainWindow::PrepareFrame(TWebViewFrame* Frame)
{
    Frame->AddToolbarActions(FActions->ToolbarLeading(), FActions->ToolbarTrailing());
    Frame->TopPanel->setVisible(Action(TCommand::NavigationVisible)->isChecked() && !FFullScreen);
    connect(Frame, &TWebViewFrame::NavigationStateChanged, this, [this, Frame] {
        if (Frame == ActiveBrowserFrame())
            UpdateNavigationActions();
    });
}

void TMainWindow::RunPageCommand(TCommand Command)
{
    // Handled before the frame is looked up, so the start page can be reached with no web tab
    // active.
    if (Command == TCommand::Home) {
        HideStatusMessage();
        ShowStartPage(false);
        return;
    }
    // Null both when there is no active frame and when it is of another kind; the command is then
    // dropped silently.
    auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame());
    if (!frame)
        return;
    switch (Command) {
    case TCommand::Back:
        frame->GoBack();
        break;
    case TCommand::Forward:
        frame->GoForward();
        break;
    case TCommand::Reload:
    case TCommand::ReloadNoCache:
        HideStatusMessage();
        frame->Reload(Command == TCommand::ReloadNoCache);
        break;
    case TCommand::Stop:
        frame->StopLoading();
        break;
    case TCommand::Go:
        frame->GoToTypedAddress();
        break;
    case TCommand::Find:
        frame->OpenFindBar();
        break;
    case TCommand::ZoomIn:
        // The argument is a direction, not a factor: 1 is larger, -1 smaller and 0 the reset.
        frame->ChangeZoom(1);
        break;
    case TCommand::ZoomOut:
        frame->ChangeZoom(-1);
        break;
    case TCommand::ZoomReset:
        frame->ChangeZoom(0);
        break;
    default:
        break;
    }
}

// Without an active web frame all three are disabled. Stop stays enabled after a page has loaded
// for as long as a download is still running.
void TMainWindow::UpdateNavigationActions()
{
    auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame());
    Action(TCommand::Stop)->setEnabled(frame && (frame->Loading || frame->DownloadsRunning()));
    Action(TCommand::Back)->setEnabled(frame && frame->CanGoBack());
    Action(TCommand::Forward)->setEnabled(frame && frame->CanGoForward());
}

void TMainWindow::FrameActivated()
{
    UpdateNavigationActions();
    // Repeated at each activation, so that a tab bar made or shown in the meantime does not stay
    // on the full screen.
    if (FFullScreen && TabBar)
        TabBar->hide();
}

void TMainWindow::FindInPage()
{
    RunPageCommand(TCommand::Find);
}

// Only the sign of Step counts: 3 zooms in by a single step, just as 1 does.
void TMainWindow::ZoomPage(int Step)
{
    RunPageCommand(Step > 0 ? TCommand::ZoomIn : Step < 0 ? TCommand::ZoomOut : TCommand::ZoomReset);
}

void TMainWindow::BrowserAcceleratorKeyPressed(TWVBrowser* /*Sender*/, TWVAcceleratorKeyPressedEventArgs& Args)
{
    // Key releases are dropped, otherwise one keystroke would run its action twice.
    if (Args.KeyEventKind != TWVKeyEventKind::kekKeyDown && Args.KeyEventKind != TWVKeyEventKind::kekSystemKeyDown)
        return;
    // The page's keys go to the same actions as the window's own.
    const Qt::KeyboardModifiers modifiers =
        Args.Modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    // The mask drops other modifier bits, such as the one for the number pad, which would keep a
    // key from matching its shortcut.
    QAction* action = FActions->ActionForKey(QKeySequence(QKeyCombination(modifiers, Qt::Key(Args.Key))));
    if (!action)
        return;
    // Set only when an action was found; other keys are left to the page.
    Args.Handled = true;
    // The command runs once the page is done with its key: it may close the
    // very tab the key came from, or open another one.
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
}

// The filter sits on the application and sees the events of all its objects. The type test makes
// the cast to QWidget valid, and comparing window() leaves out dialogs, which are windows of their
// own.
bool TMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            QAction* action = Action(button == Qt::BackButton ? TCommand::Back : TCommand::Forward);
            if (action->isEnabled())
                action->trigger();
            // The press is swallowed even when the action is disabled, so it does not reach the
            // widget underneath.
            return true;
        }
    }
    return TWebViewForm::eventFilter(watched, event);
}

void TMainWindow::ActivateMenuBar()
{
    QMenuBar* bar = menuBar();
    // A hidden bar cannot take the keyboard, and constFirst below needs at least one entry.
    if (bar->isHidden() || bar->actions().isEmpty())
        return;
    bar->setFocus(Qt::ShortcutFocusReason);
    bar->setActiveAction(bar->actions().constFirst());
}

// ---- Navigation area

void TMainWindow::ApplyToolbarVisibility()
{
    // Full screen overrides the check mark without changing it, so the user's choice is still
    // there afterwards. Tabs in the background are set as well.
    const bool shown = Action(TCommand::NavigationVisible)->isChecked() && !FFullScreen;
    for (TWebViewFrame* frame : findChildren<TWebViewFrame*>())
        if (frame->TopPanel)
            frame->TopPanel->setVisible(shown);
}

void TMainWindow::NavigationVisibleMenuClick()
{
    if (!CommandOffered(TCommand::NavigationVisible))
        return;
    HideStatusMessage();
    // The click's own flip has been undone by the time this runs, so the opposite of the mark is
    // the wanted state.
    const bool show = !Action(TCommand::NavigationVisible)->isChecked();
    Action(TCommand::NavigationVisible)->setChecked(show);
    auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame());
    // The focus moves to the page before the panel goes, while the field still has it.
    if (!show && frame && frame->AddressEdit->hasFocus())
        frame->FocusBrowserControl();
    if (show)
        EnsureTabBarAndFrame();
    ApplyToolbarVisibility();
    // Looked up again, because EnsureTabBarAndFrame may just have made the frame.
    if (show)
        if (auto* active = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame()))
            FocusIfPossible(active->AddressEdit);
}

void TMainWindow::FocusAdressMenuClick()
{
    HideStatusMessage();
    ShowNavigationArea();
}

void TMainWindow::ShowNavigationArea()
{
    if (!CommandOffered(TCommand::NavigationVisible))
        return;
    // In full screen the toolbar stays away; the field still gets the keys
    // when it is there to get them.
    Action(TCommand::NavigationVisible)->setChecked(true);
    // Comes before ApplyToolbarVisibility, so that a frame made here gets its panel set too.
    EnsureTabBarAndFrame();
    ApplyToolbarVisibility();
    if (auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame())) {
        // ApplyToolbarVisibility has just hidden all panels because of full screen; the active
        // frame's is shown again so that its field can take the focus.
        if (FFullScreen)
            frame->TopPanel->show();
        FocusIfPossible(frame->AddressEdit);
    }
}

void TMainWindow::FocusBrowser()
{
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    // Without a browser the address field is the next best place for the keys; in a kiosk
    // ShowNavigationArea does nothing.
    if (frame && frame->Browser())
        frame->Browser()->MoveFocus();
    else
        ShowNavigationArea();
}

// ---- Full screen

void TMainWindow::FullScreenMenuClick()
{
    HideStatusMessage();
    const bool enter = !FFullScreen;
    // A kiosk never leaves full screen.
    if (!enter && ProgramPolicy().Kiosk)
        return;
    // Noted before anything is hidden, and only on the way in; on the way out both bars are
    // already hidden and the notes would be lost.
    if (enter) {
        FMenuBarBeforeFullScreen = !menuBar()->isHidden();
        FTabBarBeforeFullScreen = TabBar && !TabBar->isHidden();
    }
    // Set before the window state changes. On leaving, WindowStateChanged then finds it false and
    // does not call this method a second time; ApplyToolbarVisibility reads it too.
    FFullScreen = enter;
    // The same native window all along: only its state changes, so the
    // window manager keeps its place and size for the way back.
    if (enter) {
        menuBar()->hide();
        if (TabBar)
            TabBar->hide();
        ApplyToolbarVisibility();
        setWindowState(windowState() | Qt::WindowFullScreen);
        if (auto* frame = qobject_cast<TWebViewFrame*>(ActiveBrowserFrame()))
            frame->FocusBrowserControl();
    } else {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        menuBar()->setVisible(FMenuBarBeforeFullScreen);
        // A bar hidden before can come back visible: with one tab on entering and a second opened
        // in full screen, TabCount() is 2 and the bar is needed.
        if (TabBar)
            TabBar->setVisible(FTabBarBeforeFullScreen || TabBar->TabCount() > 1);
        ApplyToolbarVisibility();
    }
    Action(TCommand::FullScreen)->setChecked(enter);
    FActions->SetFullScreenKeys(enter);
}

void TMainWindow::WindowStateChanged(Qt::WindowStates OldState)
{
    // True only when full screen ended without FullScreenMenuClick, for instance through the
    // window manager, since that method clears FFullScreen first. Because the flag is still set
    // here, the call below takes the leaving branch and restores the bars.
    if (FFullScreen && OldState.testFlag(Qt::WindowFullScreen) && !windowState().testFlag(Qt::WindowFullScreen)) {
        // A kiosk goes back to full screen whatever ended it.
        if (ProgramPolicy().Kiosk)
            setWindowState(windowState() | Qt::WindowFullScreen);
        else
            FullScreenMenuClick();
    }
}

} // namespace lv
