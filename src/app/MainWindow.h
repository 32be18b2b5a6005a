#pragma once

#include "app/InternalPages.h"
#include "app/StartOptions.h"
#include "core/Placement.h"
#include "core/BrowserConfig.h"
#include "ui/MainActions.h"
#include "ui/WebViewForm.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// The program's one browser window: menus, tabs, exports, start page and the
// hidden PDF conversion. The window is split over several files of app/:
// MainWindowLifeCycle.cpp (creation, start-up, messages, closing),
// MainWindowActions.cpp (commands, keys, full screen), MainWindowCommands.cpp
// (menu commands, hooks, addresses), MainWindowTabs.cpp (new, closed and
// reopened tabs, switching), MainWindowExports.cpp (PDF, PNG, HTML) and
// MainWindowStartPage.cpp (start page, folder listing).

class QAction;
class QFileDialog;
class QMenu;
class QStackedWidget;

namespace lv {

class TTabBarFrame;
class TTextPanel;
class TWebViewFrame;
class TWebViewSimpleFrame;
class TWVBrowser;
struct TScriptExecutionRec;
struct TWVAcceleratorKeyPressedEventArgs;
class TWVNewWindowRequestedEventArgs;

class TMainWindow : public TWebViewForm {
    Q_OBJECT
public:
    // Builds the window as its form description has it and runs FormCreate.
    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override;

    // ---- Window hooks
    bool EnsureBrowser() override;
    TFrameBase* NewBrowserFrame() override;
    void CloseBrowserFrame() override;
    void ShowNavigationArea() override;
    void FocusBrowser() override;
    void ShowDocumentTitle(TFrameBase* Frame, const QByteArray& Title) override;
    bool GoToAddress(const QByteArray& Text) override;
    bool ShowStartPage(bool TemplateOnly) override;

    // ---- Life cycle (MainWindowLifeCycle.cpp)
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void FormResize();
    // The window: start-up first where it needs no answer, then the show.
    void ShowAfterStartUp();
    void RunStartUp();
    void ShowStatusMessage(const QByteArray& Text);
    // A success shown like a status message that goes away by itself after
    // ConfirmationMs, unless another message has taken its place.
    void ShowConfirmation(const QByteArray& Text);
    // Ctrl+F: the active tab's find bar.
    void FindInPage();
    // Ctrl++ / Ctrl+- / Ctrl+0: the active tab's zoom one level up (Step 1),
    // down (-1) or back to 100 % (0).
    void ZoomPage(int Step);
    int ConfirmationMs = 4000;
    void HideStatusMessage();
    void BrowserNewWindowRequested(QObject* Sender, TWVBrowser* Browser,
                                   TWVNewWindowRequestedEventArgs* Args);
    void BrowserAcceleratorKeyPressed(TWVBrowser* Sender, TWVAcceleratorKeyPressedEventArgs& Args);

    // ---- Tabs (MainWindowTabs.cpp)
    // Makes the tab bar, and a frame with its tab when none is active.
    void EnsureTabBarAndFrame();
    // Activates the next (Step 1) or previous (-1) tab, wrapping around.
    void SwitchTab(int Step);
    // Activates tab Number (1 to 8, counted from the left) or, for 9, the
    // last tab; nothing for a tab that does not exist.
    void SelectTab(int Number);
    // Opens the address of the tab closed last in a new tab; each call goes
    // one closed tab further back. Nothing when no closed tab is left.
    void ReopenClosedTab();
    // The tab bar's active frame as a browser frame; null when none.
    TWebViewSimpleFrame* ActiveBrowserFrame() const;
    // Every frame shows its state afresh (after a switch changed).
    void ShowFramesState();

    // ---- Menu commands (MainWindowCommands.cpp)
    void OpenFileMenuClick();
    void PrintMenuClick();
    void TerminatePgmMenuClick();
    void BrowserMainMenuClick();
    void NavigationVisibleMenuClick();
    void FocusAdressMenuClick();
    void HistoryMenuClick();
    // The administrator's policy on the window's commands: locked switches
    // (SwitchLocked) are disabled with their tooltip saying why, commands it
    // does not offer (CommandOffered) are hidden and disabled.
    void ApplyPolicyToActions();
    static bool SwitchLocked(TCommand Command);
    static bool CommandOffered(TCommand Command);
    void OnlineEnabledMenuClick();
    void ScriptEnabledMenuClick();
    void EditorMenuClick();
    void DeleteCookiesMenuClick();
    void ClearCacheMenuClick();
    void RemoveBrowserMenuClick();
    void NewTabMenuClick();
    void NewWindowMenuClick();
    void DirDesktopMenuClick();
    void DirDocsMenuClick();
    void SpecialMainMenuClick();
    void ShowLogMenuClick();
    void ClearLogMenuClick();
    void ExportLogMenuClick();
    void AdBlockerMenuClick();
    void FullScreenMenuClick();
    void ScreenLeftMenuClick();
    void ScreenRightMenuClick();
    void MidScreenMenuClick();
    void InfoMenuClick();
    void PolicyMenuClick();
    void EngineLicenceMenuClick();
    void FormDropFiles(const QStringList& FileNames);
    void NewTabTimerTimer();
    void QueueNewTab(const QString& Address);

    bool OpenLocalFile(const QByteArray& Path);
    // Loads the log page into Frame; false (nothing loaded) without entries,
    // unless Frame shows the log already.
    bool ShowLog(TWebViewSimpleFrame* Frame);
    // Writes the request log to FileName: HAR for a ".har" name, else CSV.
    // A failed write leaves the old file and says so in the message panel.
    bool ExportLogTo(const QByteArray& FileName);
    // Address resolution on a frame: true when a navigation was started.
    bool OpenAddress(TWebViewSimpleFrame* Frame, const QByteArray& Text);
    bool SearchWeb(TWebViewSimpleFrame* Frame, const QByteArray& Text);

    // ---- Exports (MainWindowExports.cpp)
    void SavePdfMenuClick();
    void SaveScreenshotMenuClick();
    void SaveHtmlMenuClick();
    void ScreenshotClipboardMenuClick();
    // The HTML export's document has arrived: written to FileName with Address
    // in its header, both as they were when the export started.
    void HtmlSourceReceived(TScriptExecutionRec* Slot, const QByteArray& FileName, const QByteArray& Address);
    // The HTML export after the dialog: reads the page and writes FileName.
    bool SaveHtmlTo(const QByteArray& FileName);
    // Prints the frame's page into FileName; a failure shows as the window's message.
    void SavePdfTo(TWebViewSimpleFrame* Frame, const QByteArray& FileName);
    // Starts the frame's screenshot into FileName (empty: the clipboard);
    // FailedMessage is shown when the image cannot be stored, DoneMessage
    // (going away by itself) when it is.
    void StartScreenshot(TWebViewSimpleFrame* Frame, const QByteArray& FileName,
                         const QByteArray& FailedMessage, const QByteArray& DoneMessage);

    // ---- Start page (MainWindowStartPage.cpp)
    // Full paths of the start-page files when they exist, else empty; looked
    // up at every call.
    QString StartPageTemplatePath() const;
    QString StartPagePath() const;
    void SelectFolderMenuClick();

    // ---- Fields
    // Where the program's files are looked up (block list, start pages);
    // the executable's folder, with a trailing "/".
    QString ProgramFolderPath = ProgramFolder();
    TWebViewConfigRec WebViewConfig;
    TStartOptions Options;          // the command line as read by FormCreate
    bool ShowWindowAtStart = true;
    int OutputMode = omInteractive;
    QByteArray StartAddress;
    QByteArray Command;
    QByteArray OutputFile;
    QByteArray SearchEndpoint;      // scheme and host of the web search
    QPointer<TTextPanel> MessagePanel;
    QPointer<TTabBarFrame> TabBar;
    // Where the frames live, below the tab bar; the bar picks the one shown.
    QStackedWidget* FrameStack = nullptr;
    // Addresses of closed tabs, the one closed last at the end; at most
    // ClosedTabMemory of them.
    QList<QByteArray> ClosedTabAddresses;
    QStringList PendingTabAddresses; // new tabs asked for, oldest first; empty = the start page
    bool Closing = false;            // the window is closing: no new tabs
    bool StartUpDone = false;
    TVisitHistory VisitHistory;     // what lanternview:history lists

    QTimer NewTabTimer;
    // Whether the engine is still making a PDF of one of the window's pages.
    bool PdfPending() const;
    // The window's file dialogs, made at their first use: building them
    // costs more than the rest of the window, and most runs need none.
    QFileDialog* OpenFileDialog();
    QFileDialog* ExportFileDialog();
    QFileDialog* ListFolderDialog();
    QFileDialog* LogExportDialog();

    // The window's commands: one action each, shared by the menu bar, the
    // tabs' toolbars and the keys a page hands over.
    QAction* Action(TCommand Command) const;
    TMainActions* Actions() const { return FActions; }
    // Whether the window is in full screen (F11), as the window asked for it.
    bool InFullScreen() const { return FFullScreen; }

    // The area below the menu where frames and window messages live.
    QWidget* ClientArea = nullptr;

private:
    QFileDialog* FOpenFileDialog = nullptr;
    QFileDialog* FExportFileDialog = nullptr;
    QFileDialog* FListFolderDialog = nullptr;
    QFileDialog* FLogExportDialog = nullptr;

public:

    // ---- What the window asks of the machine; tests replace these.
    // Runs a file dialog; the chosen path, or empty when cancelled.
    virtual QString RunFileDialog(QFileDialog* Dialog);
    // RunFileDialog started in the folder used last (else the documents
    // folder); a chosen file's folder is the next dialog's.
    QString AskForFile(QFileDialog* Dialog);
    virtual void Beep();
    // Starts a second process of the program; true when it started.
    virtual bool StartSecondInstance();
    // Its command line: this window's switches (and search endpoint).
    QString SecondInstanceParameters() const;
    // Geometry of the primary screen, and its work area.
    virtual QRect PrimaryScreenRect() const;
    virtual QRect PrimaryWorkArea() const;

    // The window's outer bounds (frame included), as the placement commands
    // read and set them.
    TBoundsRect WindowBounds() const;
    void SetWindowBounds(const TBoundsRect& Bounds);

signals:
    // The window's close was accepted: once no PDF of its pages was still
    // being made (or the wait for it was given up).
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // ---- Commands and keys (MainWindowActions.cpp)
    void CreateActions();
    // A new tab's frame: the window's commands in its toolbar, which is shown
    // as the other tabs' are; its page's state drives Stop, Back and Forward.
    void PrepareFrame(TWebViewFrame* Frame);
    // A command that acts on the active tab's page.
    void RunPageCommand(TCommand Command);
    // Stop, Back and Forward as the active tab's page allows them.
    void UpdateNavigationActions();
    // Another tab is shown: the actions follow its page; in full screen the
    // tab strip stays away.
    void FrameActivated();
    // Every tab's toolbar shown while the navigation area is on and the
    // window is not in full screen.
    void ApplyToolbarVisibility();
    // The menu bar takes the keyboard, its first menu open.
    void ActivateMenuBar();
    // Full screen ends by another way than F11 or Escape (the window manager).
    void WindowStateChanged(Qt::WindowStates OldState);
    bool eventFilter(QObject* watched, QEvent* event) override;
    TMainActions* FActions = nullptr;
    bool FFullScreen = false;
    bool FMenuBarBeforeFullScreen = true;
    bool FTabBarBeforeFullScreen = false;
    // A closing tab's address for ReopenClosedTab.
    void RememberClosedTab(TFrameBase* Frame);
    // Frame events the window listens to beside the frame itself.
    void WatchBrowser(TWebViewSimpleFrame* Frame);
    void ForceJavaScriptOn();
    // The window's online and JavaScript switches (WebViewConfig) hold for
    // every tab; the network guard follows the online switch.
    void ApplyWindowSwitches();
    QList<TWebViewSimpleFrame*> BrowserFrames() const;
    void PlaceWindow(TWindowPlacement Placement);
    void StartDialogConversion();
    // Serves the log page ("lanternview:log", "lanternview:log?page=N") from
    // WebViewConfig as it is when the engine asks; an empty log is a table
    // without rows.
    void ServeLogPages();
    // The first tab that shows the log page, null for none.
    TWebViewSimpleFrame* LogFrame() const;
    QByteArray LastStatusMessage;
    bool FServesLogPages = false;
    // A close waits for the PDFs still being made, up to the deadline.
    QTimer FPdfCloseTimer;
    QDeadlineTimer FPdfCloseDeadline{QDeadlineTimer::Forever};
};

// How many closed tabs the window remembers for ReopenClosedTab.
inline constexpr int ClosedTabMemory = 20;

// Longest wait of a closing window for a PDF the engine is still making.
inline constexpr int PdfCloseWaitMs = DefaultPdfTimeoutMs;

// The smallest client area of the main window: the toolbar keeps its
// address field at its smallest width with the buttons before it, and the
// window with its frame still takes exactly half of a 1280 pixel wide screen.
inline constexpr int MinimumWindowWidth = 620;
inline constexpr int MinimumWindowHeight = 360;

// The start-size rule applied to a window on the monitor it is on, or, for a
// valid Place (window=X,Y,W,H: the frame's top-left corner, the inside's
// size), that place kept on the work area of the screen it names.
void AdjustStartSize(QWidget* Window, const QRect& Place = {});

// A failure message with the system's reason for the last failed file write
// of this thread in brackets, when there is one.
QByteArray WithReason(const QByteArray& message);

} // namespace lv
