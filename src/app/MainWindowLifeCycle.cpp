// TMainWindow: creation, start-up, the window's messages and closing.
#include "app/MainWindow.h"

#include "browser/MessageBoxes.h"
#include "browser/NetworkPolicy.h"
#include "browser/WebView.h"
#include "core/BlockList.h"
#include "core/Localization.h"
#include "core/Policy.h"
#include "core/AddressResolution.h"
#include "core/Strings.h"
#include "engine/EngineLoader.h"
#include "ui/FrameBase.h"
#include "ui/FileDialogs.h"
#include "ui/ToolkitSetup.h"
#include "app/RunProgram.h"
#include "ui/TabBarFrame.h"
#include "ui/TextPanel.h"
#include "ui/WebViewFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace lv {

namespace {

// The dialog of a command is titled with the command's name as its menu
// item reads, without the access letter and the trailing " ...".
void TitleAfterCommand(QFileDialog* Dialog, const QAction* Command)
{
    if (Command)
        Dialog->setWindowTitle(ActionToolTip(Command->text(), {}));
}

} // namespace

TMainWindow::TMainWindow(QWidget* parent)
    : TWebViewForm(parent)
{
    setWindowTitle(QStringLiteral("Lanternview"));
    resize(980, 600);
    // Below this the toolbar loses its address field; the title line stays
    // clear of the buttons down to it.
    setMinimumSize(MinimumWindowWidth, MinimumWindowHeight);
    setAcceptDrops(true);

    // The client area holds the tab bar (made with the first frame) above
    // the stack of frames; the registry decides which frame is shown.
    ClientArea = new QWidget(this);
    auto* column = new QVBoxLayout(ClientArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FrameStack = new QStackedWidget(ClientArea);
    column->addWidget(FrameStack, 1);
    setCentralWidget(ClientArea);

    // Before any file dialog exists: their state stays in memory.
    KeepToolkitSettingsInMemory();

    NewTabTimer.setInterval(50);
    connect(&NewTabTimer, &QTimer::timeout, this, &TMainWindow::NewTabTimerTimer);
    FPdfCloseTimer.setInterval(50);
    connect(&FPdfCloseTimer, &QTimer::timeout, this, [this] {
        if (!PdfPending() || FPdfCloseDeadline.hasExpired())
            close();
    });

    CreateActions();
    FormCreate();
}

TMainWindow::~TMainWindow()
{
    // Freeing a browser lets events through (the profile is let go); no tab
    // may be made on the window while it goes.
    Closing = true;
    NewTabTimer.stop();
    PendingTabAddresses.clear();
    // The frames' browser controls point at WebViewConfig, a member that dies
    // before the base class frees the children: free them while it lives.
    // Freeing a browser lets events through while the frame around it is
    // half gone: what was posted to the frames and to the window (a polish
    // request of a frame made since the event loop last ran) must not reach
    // them then.
    const QList<QObject*> parts = ClientArea->findChildren<QObject*>();
    for (QObject* part : parts)
        QCoreApplication::removePostedEvents(part);
    QCoreApplication::removePostedEvents(ClientArea);
    QCoreApplication::removePostedEvents(this);
    // The bar first: nothing a freed browser lets through reaches it then.
    delete TabBar.data();
    delete ClientArea;
    ClientArea = nullptr;
    FrameStack = nullptr;
    if (FServesLogPages)
        WVEngine().Loader()->SetInternalPageSource(QStringLiteral("log"), {});
    delete MessagePanel.data();
    DetachNetworkPolicy(WebViewConfig);
}

QFileDialog* TMainWindow::OpenFileDialog()
{
    if (!FOpenFileDialog) {
        FOpenFileDialog = new QFileDialog(this);
        PrepareFileDialog(FOpenFileDialog);
        FOpenFileDialog->setFileMode(QFileDialog::ExistingFile);
        FOpenFileDialog->setAcceptMode(QFileDialog::AcceptOpen);
        TitleAfterCommand(FOpenFileDialog, FActions ? Action(TCommand::OpenFile) : nullptr);
    }
    return FOpenFileDialog;
}

QFileDialog* TMainWindow::ExportFileDialog()
{
    if (!FExportFileDialog) {
        FExportFileDialog = new QFileDialog(this);
        PrepareFileDialog(FExportFileDialog);
        FExportFileDialog->setAcceptMode(QFileDialog::AcceptSave);
        FExportFileDialog->setFileMode(QFileDialog::AnyFile);
    }
    return FExportFileDialog;
}

QFileDialog* TMainWindow::LogExportDialog()
{
    if (!FLogExportDialog) {
        FLogExportDialog = new QFileDialog(this);
        PrepareFileDialog(FLogExportDialog);
        FLogExportDialog->setAcceptMode(QFileDialog::AcceptSave);
        FLogExportDialog->setFileMode(QFileDialog::AnyFile);
        TitleAfterCommand(FLogExportDialog, FActions ? Action(TCommand::ExportLog) : nullptr);
        FLogExportDialog->setNameFilters(
            {tr("CSV-Datei (*.csv)"), tr("HAR-Datei (*.har)")});
        FLogExportDialog->setDefaultSuffix(QStringLiteral("csv"));
        QFileDialog* dialog = FLogExportDialog;
        connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
            dialog->setDefaultSuffix(filter.contains(QLatin1String("*.har")) ? QStringLiteral("har")
                                                                              : QStringLiteral("csv"));
        });
    }
    return FLogExportDialog;
}

QFileDialog* TMainWindow::ListFolderDialog()
{
    if (!FListFolderDialog) {
        FListFolderDialog = new QFileDialog(this);
        PrepareFileDialog(FListFolderDialog);
        FListFolderDialog->setFileMode(QFileDialog::Directory);
        FListFolderDialog->setOption(QFileDialog::ShowDirsOnly, true);
        TitleAfterCommand(FListFolderDialog, FActions ? Action(TCommand::SelectFolder) : nullptr);
    }
    return FListFolderDialog;
}

void TMainWindow::FormCreate()
{
    const QString blockListPath = ProgramFolderPath + QLatin1String("libs/Blocklist.htm");
    LoadBlockList(WebViewConfig, blockListPath.toUtf8());
    WebViewConfig.AdBlockEnabled = WebViewConfig.BlockList != nullptr;
    ApplyPolicy(ProgramPolicy(), WebViewConfig);
    // Connections the engine opens outside any page (workers, redirects,
    // printing) are decided and logged with this window's list and log.
    AttachNetworkPolicy(WebViewConfig);
    // lanternview:policy shows the policy the program runs under, however it is reached.
    WVEngine().Loader()->SetInternalPageSource(QStringLiteral("policy"),
                                               [](const QString&) { return BuildPolicyPage(ProgramPolicy()); });

    TitleInCaption = true;
    OutputMode = omInteractive;
    ShowWindowAtStart = true;

    // main() refused wrong parameters before the window existed; what is read
    // here is the same, so a failure leaves the interactive defaults.
    QByteArray error;
    if (ReadStartOptions(PgmParams(), DisplayAvailable(), Options, error)) {
        OutputMode = Options.OutputMode;
        ShowWindowAtStart = Options.ShowWindowAtStart;
    }
    ApplyPolicyToOptions(ProgramPolicy(), Options);
    StartAddress = Options.StartAddress;
    Command = Options.Command;
    OutputFile = Options.OutputFile;
    SearchEndpoint = Options.SearchEndpoint.isEmpty() ? DefaultSearchEndpoint : Options.SearchEndpoint;
    ApplyStartSwitches(Options, WebViewConfig);
    // The guard holds the offline state of the process from its first connection.
    WVEngine().Loader()->SetNetworkOffline(WebViewConfig.Offline);

    const QString userData = UserDataFolderFromEnvironment();
    if (!userData.isEmpty()) {
        WebViewConfig.UserDataFolder = userData;
        WebViewConfig.UserDataFolderSet = true;
    }
}

void TMainWindow::showEvent(QShowEvent* event)
{
    TWebViewForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TMainWindow::changeEvent(QEvent* event)
{
    TWebViewForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    else if (event->type() == QEvent::WindowStateChange)
        WindowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState());
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    FormClose();
    // Qt WebEngine does not survive a page freed while it prints to PDF. The
    // window is hidden at once but goes only once the engine has delivered
    // the PDF (and it is written, as it was asked for);
    // a stuck print is waited for no longer than a conversion waits.
    if (PdfPending() && !FPdfCloseDeadline.hasExpired()) {
        if (!FPdfCloseTimer.isActive()) {
            FPdfCloseDeadline.setRemainingTime(PdfCloseWaitMs);
            FPdfCloseTimer.start();
        }
        event->ignore();
        return;
    }
    FPdfCloseTimer.stop();
    event->accept();
    emit Closed();
}

bool TMainWindow::PdfPending() const
{
    const QList<TWebViewSimpleFrame*> frames = BrowserFrames();
    return std::any_of(frames.begin(), frames.end(), [](TWebViewSimpleFrame* frame) {
        return frame->Browser() && frame->Browser()->PdfPending();
    });
}

void TMainWindow::resizeEvent(QResizeEvent* event)
{
    TWebViewForm::resizeEvent(event);
    FormResize();
}

void TMainWindow::FormShow()
{
    if (!ShowWindowAtStart) {
        hide();
        RunStartUp();
        return;
    }
    // Start-up belongs to the first activation, but waits for none: the
    // engine starts on the first turn of the event loop after the window is
    // shown, also where no window manager ever activates a new window.
    QTimer::singleShot(0, this, [this] {
        if (!StartUpDone)
            RunStartUp();
    });
}

void TMainWindow::ShowAfterStartUp()
{
    // The browsing window starts its engine and asks for its first page
    // before it shows: it is then painted once, with the page's view in
    // place, instead of first without it and again, composed anew, when the
    // view arrives. Where start-up may ask something (the save dialog of a
    // conversion), the window shows first, and start-up follows.
    if (OutputMode == omInteractive)
        RunStartUp();
    // A kiosk starts in full screen, without menu bar or address field.
    if (ProgramPolicy().Kiosk && OutputMode == omInteractive && !FFullScreen)
        FullScreenMenuClick();
    show();
}

void TMainWindow::FormActivate()
{
    RunStartUp();
}

void TMainWindow::FormClose()
{
    // Tabs asked for but not made yet would be made on a window that goes.
    Closing = true;
    NewTabTimer.stop();
    PendingTabAddresses.clear();
    hide();
}

void TMainWindow::FormResize()
{
}

void TMainWindow::RunStartUp()
{
    // A window closed before its start-up came round makes no browser.
    if (StartUpDone || Closing)
        return;
    StartUpDone = true;

    EnsureTabBarAndFrame();
    // Making the browser may have let a close through: a closing window asks
    // for no page.
    if (!EnsureBrowser() || Closing)
        return;

    if (StartAddress.isEmpty())
        ShowStartPage(false);
    else
        OpenAddress(ActiveBrowserFrame(), StartAddress);
    if (OutputMode == omPdfWithDialog)
        StartDialogConversion();
}

void TMainWindow::StartDialogConversion()
{
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    if (!frame || !frame->WebView)
        return;
    const QString file = AskForFile(GetPdfSaveDialog(QByteArray()));
    if (file.isEmpty())
        return;
    SavePdfTo(frame, file.toUtf8());
}

bool TMainWindow::EnsureBrowser()
{
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame(); frame && frame->Browser())
        return true;
    if (WebViewConfig.HelperProcessPath.isEmpty()) {
        const QString path = WVEngine().DefaultHelperProcessPath();
        if (!QFileInfo::exists(path)) {
            ShowStatusMessage(tr("File missing: %1").arg(path).toUtf8());
            return false;
        }
        WebViewConfig.HelperProcessPath = path;
    }
    EnsureTabBarAndFrame();
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    const bool created = frame && frame->CreateBrowser(&WebViewConfig);
    if (created && frame->Browser()) {
        WatchBrowser(frame);
    } else if (!created) {
        ShowStatusMessage(tr("WebView konnte nicht geladen werden.").toUtf8());
    }
    return created;
}

void TMainWindow::WatchBrowser(TWebViewSimpleFrame* Frame)
{
    TWVBrowser* browser = Frame ? Frame->Browser() : nullptr;
    if (!browser)
        return;
    // The window is the receiver: a closed window hears nothing more.
    connect(browser, &TWVBrowser::AcceleratorKeyPressed, this,
            [this, browser](TWVAcceleratorKeyPressedEventArgs& args) { BrowserAcceleratorKeyPressed(browser, args); });
    connect(browser, &TWVBrowser::NewWindowRequested, this,
            [this, browser](TWVNewWindowRequestedEventArgs* args) { BrowserNewWindowRequested(browser, browser, args); });
    // Completed navigations of every tab make up the window's history.
    connect(browser, &TWVBrowser::NavigationCompleted, this, [this](const TWVNavigationCompletedEventArgs& args) {
        if (args.IsSuccess)
            VisitHistory.Add(args.Uri.toUtf8());
    });
}

void TMainWindow::ShowStatusMessage(const QByteArray& Text)
{
    LastStatusMessage = Text;
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame()) {
        delete MessagePanel.data();
        frame->ShowFrameMessage(Text);
        return;
    }
    // Without a frame the message is a bar at the top of the window's client
    // area, above whatever the window shows.
    if (!MessagePanel) {
        MessagePanel = new TTextPanel(ClientArea);
        MessagePanel->hide();
        static_cast<QBoxLayout*>(ClientArea->layout())->insertWidget(0, MessagePanel);
    }
    MessagePanel->hide();
    MessagePanel->SetMessage(Text, false);
    MessagePanel->DockedWidth = 0;
    MessagePanel->DockTo(ClientArea->width());
    MessagePanel->show();
}

void TMainWindow::ShowConfirmation(const QByteArray& Text)
{
    ShowStatusMessage(Text);
    // The panel that shows it now; a later message replaces its text (or the
    // panel), and then stays.
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    const QPointer<TTextPanel> panel = frame ? QPointer<TTextPanel>(frame->MessagePanel) : MessagePanel;
    QTimer::singleShot(ConfirmationMs, this, [panel, Text] {
        if (panel && panel->MessageText == Text)
            panel->hide();
    });
}

void TMainWindow::HideStatusMessage()
{
    delete MessagePanel.data();
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->HideFrameMessage();
}

QString TMainWindow::AskForFile(QFileDialog* Dialog)
{
    // A dialog made without a window (the PDF dialog, shared by the program)
    // belongs to this one while it asks: the window system places it over
    // the window, not in the middle of the screen.
    if (Dialog && Dialog->parentWidget() != this)
        Dialog->setParent(this, Dialog->windowFlags());
    StartDialogInFolder(Dialog);
    const QString chosen = RunFileDialog(Dialog);
    RememberDialogFolder(chosen);
    return chosen;
}

QString TMainWindow::RunFileDialog(QFileDialog* Dialog)
{
    if (!Dialog || Dialog->exec() != QDialog::Accepted)
        return {};
    return Dialog->selectedFiles().value(0);
}

void TMainWindow::Beep()
{
    QApplication::beep();
}

QString TMainWindow::SecondInstanceParameters() const
{
    // The new window starts as this one is now: a window switched offline
    // must not open one that is online again.
    // It speaks this window's language too, also when that came from lang=
    // and not from the desktop.
    QString parameters = QStringLiteral("online=%1 javascript=%2 adblock=%3 lang=%4")
                             .arg(WebViewConfig.Offline ? 0 : 1)
                             .arg(WebViewConfig.ScriptDisabled ? 0 : 1)
                             .arg(WebViewConfig.AdBlockEnabled ? 1 : 0)
                             .arg(QString::fromLatin1(ProgramLanguageTag()));
    // A switch the policy locked is the policy's to set in the new window too.
    for (const char* name : {"online", "javascript", "adblock"})
        if (const TPolicySwitch* locked = PolicySwitch(ProgramPolicy(), name); locked && locked->Locked)
            parameters.remove(QRegularExpression(QStringLiteral("\\b%1=\\d ").arg(QLatin1String(name))));
    if (!Options.SearchEndpoint.isEmpty())
        parameters += QStringLiteral(" \"searchEndpoint=%1\"").arg(DecodeUtf8(Options.SearchEndpoint));
    // As large as this one, a step down and right of it: both stay visible.
    const QRect frame = frameGeometry();
    const QScreen* screen = this->screen();
    const QPoint corner = NextWindowPosition(frame, screen ? screen->availableGeometry() : PrimaryWorkArea());
    parameters += QStringLiteral(" window=%1,%2,%3,%4").arg(corner.x()).arg(corner.y()).arg(width()).arg(height());
    return parameters;
}

bool TMainWindow::StartSecondInstance()
{
    return RunProgram(QCoreApplication::applicationFilePath(), SecondInstanceParameters(), false);
}

QRect TMainWindow::PrimaryScreenRect() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect TMainWindow::PrimaryWorkArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

TBoundsRect TMainWindow::WindowBounds() const
{
    const QRect f = frameGeometry();
    return {f.x(), f.y(), f.x() + f.width(), f.y() + f.height()};
}

void TMainWindow::SetWindowBounds(const TBoundsRect& Bounds)
{
    // The bounds include the window's frame; Qt sizes the client area.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const int extraWidth = outer.width() - inner.width();
    const int extraHeight = outer.height() - inner.height();
    move(Bounds.Left, Bounds.Top);
    resize(qMax(0, Bounds.Width() - extraWidth), qMax(0, Bounds.Height() - extraHeight));
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    for (const QUrl& url : event->mimeData()->urls())
        if (!url.isLocalFile())
            return;
    event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event)
{
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    event->acceptProposedAction();
    FormDropFiles(names);
}

void AdjustStartSize(QWidget* Window, const QRect& Place)
{
    if (!Window)
        return;
    if (Place.isValid()) {
        const QScreen* screen = QGuiApplication::screenAt(Place.topLeft());
        if (!screen)
            screen = Window->screen();
        if (screen) {
            const QRect place = PlaceOnWorkArea(Place, screen->availableGeometry());
            Window->resize(place.size());
            Window->move(place.topLeft());
            return;
        }
    }
    const QScreen* screen = Window->screen();
    if (!screen)
        return;
    Window->resize(AdjustedStartSize(Window->size(), screen->availableGeometry().size()));
    // Wholly on the screen, wherever the window manager would have put it (a
    // second window may be asked for from one at the screen's edge).
    Window->move(StartPosition(Window->size(), screen->availableGeometry()));
}

} // namespace lv
