#include "ui/WebViewFrame.h"

#include "browser/WebView.h"
#include "core/ShortenText.h"
#include "core/StateMarkers.h"
#include "core/ZoomLevels.h"
#include "core/BrowserConfig.h"
#include "engine/EngineBrowser.h"
#include "ui/TabBarFrame.h"
#include "ui/WebViewForm.h"
#include "ui/TextPanel.h"
#include "ui/Downloads.h"
#include "ui/PageRequests.h"
#include "ui/RepaintHold.h"
#include "core/Strings.h"

#include <QAction>
#include <QApplication>

#include <algorithm>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace lv {

namespace {

// Verdana where installed, else the system's sans-serif face.
QFont VerdanaFont(int pixelHeight, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setFixedPitch(false);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

// The thin bar above the script panel: dragging it changes the panel's height.
class TSplitterBar : public QFrame {
public:
    TSplitterBar(QWidget* parent, QWidget* target) : QFrame(parent), FTarget(target)
    {
        setCursor(Qt::SplitVCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !FTarget)
            return QFrame::mousePressEvent(event);
        FStartY = event->globalPosition().toPoint().y();
        FStartHeight = FTarget->height();
        FDragging = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!FDragging || !FTarget)
            return QFrame::mouseMoveEvent(event);
        const int dy = event->globalPosition().toPoint().y() - FStartY;
        const int room = parentWidget() ? parentWidget()->height() - height() : FStartHeight - dy;
        FTarget->resize(FTarget->width(), qBound(0, FStartHeight - dy, qMax(0, room)));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        FDragging = false;
        QFrame::mouseReleaseEvent(event);
    }

private:
    QPointer<QWidget> FTarget;
    bool FDragging = false;
    int FStartY = 0;
    int FStartHeight = 0;
};

} // namespace

// ---- TWebViewFrame -----------------------------------------------------------

TWebViewFrame::TWebViewFrame(QWidget* parent) : TWebViewSimpleFrame(parent)
{
    resize(1058, 630);
    setFont(VerdanaFont(13));
    // The message panel is centred when shown, not on every resize.
    FrameResizeBound = false;
    BrowserPanel->setFrameStyle(QFrame::Box | QFrame::Plain);

    CreateTopPanel();
    HeaderControl = TopPanel;
    CreateScriptPanel();
    CreateFindBar();
    AlignControls();
}

TWebViewFrame::~TWebViewFrame()
{
    // This frame's parts go first; the browser reports nothing to them on its way out.
    if (TWVBrowser* browser = Browser())
        browser->disconnect(this);
}

void TWebViewFrame::CreateTopPanel()
{
    // The toolbar holds the window's commands (AddToolbarActions) around the
    // address field; the field takes the spare width, and when even its
    // smallest width does not fit, the buttons at the end move into the
    // toolbar's overflow menu.
    TopPanel = new QToolBar(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setMovable(false);
    TopPanel->setFloatable(false);
    TopPanel->setIconSize(QSize(22, 22));
    TopPanel->setToolButtonStyle(Qt::ToolButtonIconOnly);
    TopPanel->setEnabled(false);

    auto* addressBox = new QWidget(TopPanel);
    addressBox->setObjectName(QStringLiteral("AddressBox"));
    auto* column = new QVBoxLayout(addressBox);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(1);
    AddressEdit = new QLineEdit(addressBox);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    AddressEdit->setPlaceholderText(tr("Adresse, Datei oder Suchbegriff"));
    // A file dropped here belongs to the window, which opens it; as text it
    // would only land in the field.
    AddressEdit->setAcceptDrops(false);
    AddressEdit->installEventFilter(this);
    // Empty until there is a title, a marker, a load or a link to show; it
    // keeps the height of one line meanwhile, so the toolbar does not jump.
    DocTitleLabel = new QLabel(addressBox);
    DocTitleLabel->setObjectName(QStringLiteral("DocTitleLabel"));
    DocTitleLabel->setMinimumHeight(DocTitleLabel->fontMetrics().height());
    // Page titles are shown as they are, never as markup.
    DocTitleLabel->setTextFormat(Qt::PlainText);
    // The label never widens the toolbar; a long line is cut to its room.
    DocTitleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    DocTitleLabel->installEventFilter(this);
    column->addWidget(AddressEdit);
    column->addWidget(DocTitleLabel);
    addressBox->setMinimumWidth(MinimumAddressWidth);
    addressBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FAddressAction = TopPanel->addWidget(addressBox);
    TopPanel->setFixedHeight(TopPanel->sizeHint().height());

    connect(AddressEdit, &QLineEdit::returnPressed, this, &TWebViewFrame::GoToTypedAddress);
}

void TWebViewFrame::AddToolbarActions(const QList<QAction*>& Leading, const QList<QAction*>& Trailing)
{
    TopPanel->insertActions(FAddressAction, Leading);
    TopPanel->addActions(Trailing);
    // The frame places the toolbar at the height it has.
    TopPanel->setFixedHeight(TopPanel->sizeHint().height());
    AlignControls();
}

void TWebViewFrame::CreateScriptPanel()
{
    ScriptPanel = new QFrame(this);
    ScriptPanel->setObjectName(QStringLiteral("ScriptPanel"));
    ScriptPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ScriptPanel->resize(width(), 254);
    ScriptPanel->setEnabled(false);

    ScriptPanelSplitter = new TSplitterBar(this, ScriptPanel);
    ScriptPanelSplitter->setObjectName(QStringLiteral("ScriptPanelSplitter"));
    ScriptPanelSplitter->resize(width(), 12);

    ScriptMemo = new QPlainTextEdit(ScriptPanel);
    ScriptMemo->setObjectName(QStringLiteral("ScriptMemo"));
    ExecuteJsBtn = new QPushButton(tr("JavaScript ausführen"), ScriptPanel);
    CatchFocusBtn = new QPushButton(tr("Fokus zur Seite"), ScriptPanel);
    FirstSpareBtn = new QPushButton(tr("Funktion 1"), ScriptPanel);
    SecondSpareBtn = new QPushButton(tr("Funktion 2"), ScriptPanel);
    ScriptResultMemo = new QPlainTextEdit(ScriptPanel);
    ScriptResultMemo->setObjectName(QStringLiteral("ScriptResultMemo"));
    ScriptResultMemo->setReadOnly(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {ExecuteJsBtn, CatchFocusBtn, FirstSpareBtn, SecondSpareBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(ScriptPanel);
    row->addWidget(ScriptMemo, 1);
    row->addLayout(buttons);
    row->addWidget(ScriptResultMemo, 1);

    connect(ExecuteJsBtn, &QPushButton::clicked, this, &TWebViewFrame::ExecuteJsBtnClick);
    connect(CatchFocusBtn, &QPushButton::clicked, this, &TWebViewFrame::CatchFocusBtnClick);

    AddBottomAligned(ScriptPanel);
    AddBottomAligned(ScriptPanelSplitter);
}

void TWebViewFrame::CreateFindBar()
{
    FindBar = new QFrame(this);
    FindBar->setObjectName(QStringLiteral("FindBar"));
    FindBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FindBar->setFixedHeight(34);
    FindBar->setVisible(false);
    auto* row = new QHBoxLayout(FindBar);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);

    FindEdit = new QLineEdit(FindBar);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(tr("Suchen"));
    FindEdit->setFixedWidth(240);
    const auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QToolButton(FindBar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    FindPreviousBtn = button("FindPreviousBtn", QStringLiteral("\u25B2"),
                             tr("Vorheriger Treffer (Umschalt+Eingabe)"));
    FindNextBtn = button("FindNextBtn", QStringLiteral("\u25BC"), tr("Nächster Treffer (Eingabe)"));
    FindCountLabel = new QLabel(FindBar);
    FindCountLabel->setObjectName(QStringLiteral("FindCountLabel"));
    FindCountLabel->setTextFormat(Qt::PlainText);
    FindCloseBtn = button("FindCloseBtn", QStringLiteral("\u00D7"), tr("Suchleiste schließen (Esc)"));
    row->addWidget(FindEdit);
    row->addWidget(FindPreviousBtn);
    row->addWidget(FindNextBtn);
    row->addSpacing(8);
    row->addWidget(FindCountLabel);
    row->addStretch(1);
    row->addWidget(FindCloseBtn);
    // Enter, Shift+Enter and Escape, wherever the focus is in the bar.
    for (QWidget* w : {static_cast<QWidget*>(FindEdit), static_cast<QWidget*>(FindPreviousBtn),
                       static_cast<QWidget*>(FindNextBtn), static_cast<QWidget*>(FindCloseBtn)})
        w->installEventFilter(this);

    // As the user types, the page shows the matches of what is there.
    connect(FindEdit, &QLineEdit::textEdited, this, [this] { StartFind(false); });
    connect(FindPreviousBtn, &QToolButton::clicked, this, [this] { FindAgain(true); });
    connect(FindNextBtn, &QToolButton::clicked, this, [this] { FindAgain(false); });
    connect(FindCloseBtn, &QToolButton::clicked, this, &TWebViewFrame::CloseFindBar);
    AddBottomAligned(FindBar);
}

void TWebViewFrame::OpenFindBar()
{
    const bool wasOpen = FindBar->isVisibleTo(this);
    FindBar->setVisible(true);
    FindEdit->setFocus(Qt::ShortcutFocusReason);
    FindEdit->selectAll();
    // Opened again, the bar shows the marks of the text it kept.
    if (!wasOpen && !FindEdit->text().isEmpty())
        StartFind(false);
}

void TWebViewFrame::CloseFindBar()
{
    if (!FindBar->isVisibleTo(this))
        return;
    const bool hadFocus = FindBar->isAncestorOf(QApplication::focusWidget());
    FindBar->setVisible(false);
    FindCountLabel->clear();
    if (TWVBrowser* browser = Browser())
        browser->FindText(QString(), false);
    if (hadFocus)
        FocusBrowserControl();
}

void TWebViewFrame::FindAgain(bool Backward)
{
    if (!FindBar->isVisibleTo(this))
        OpenFindBar();
    else
        StartFind(Backward);
}

void TWebViewFrame::StartFind(bool Backward)
{
    const QString text = FindEdit->text();
    if (text.isEmpty())
        FindCountLabel->clear();
    TWVBrowser* browser = Browser();
    if (!browser)
        return;
    browser->FindText(text, Backward);
}

void TWebViewFrame::FindTextCompleted(const TWVFindTextCompletedEventArgs& Args)
{
    // An answer for a text that is no longer in the field, or for a bar
    // closed meanwhile, is old news.
    if (!FindBar->isVisibleTo(this) || Args.Text != FindEdit->text())
        return;
    if (Args.NumberOfMatches <= 0)
        FindCountLabel->setText(tr("Keine Treffer"));
    else
        FindCountLabel->setText(tr("%1 von %2").arg(Args.ActiveMatch).arg(Args.NumberOfMatches));
}

void TWebViewFrame::ChangeZoom(int Step)
{
    TWVBrowser* browser = Browser();
    if (!browser)
        return;
    browser->SetZoomFactor(NextZoomFactor(browser->ZoomFactor(), Step));
    ShowTitleLine(false);
}

bool TWebViewFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Escape closes the find bar before it could stop a load.
    if (event->type() == QEvent::ShortcutOverride && FindBar && FindBar->isAncestorOf(qobject_cast<QWidget*>(watched))
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && FindBar && FindBar->isAncestorOf(qobject_cast<QWidget*>(watched))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            CloseFindBar();
            return true;
        }
        if (watched == FindEdit && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            FindAgain(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    if (watched == DocTitleLabel && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        FitTitleLine();
    else if (watched == AddressEdit && event->type() == QEvent::FocusIn)
        AddressEditEnter();
    return TWebViewSimpleFrame::eventFilter(watched, event);
}

bool TWebViewFrame::CreateBrowser(TWebViewConfigRec* Config)
{
    if (Browser())
        return true;
    bool connectTried = false;
    const bool ok = StartBrowser(Config, connectTried);
    if (connectTried) {
        TopPanel->setEnabled(true);
        ScriptPanel->setEnabled(true);
    }
    return ok;
}

void TWebViewFrame::ConnectBrowserSignals(TWVBrowser* browser)
{
    // This frame's own handlers for source and title replace the simple frame's.
    connect(browser, &TWVBrowser::SourceChanged, this, [this, browser] { FrameSourceChanged(browser); });
    connect(browser, &TWVBrowser::DocumentTitleChanged, this, [this, browser] { FrameTitleChanged(browser); });
    connect(browser, &TWVBrowser::NavigationCompleted, this,
            [this, browser] { BrowserNavigationCompleted(browser); });
    connect(browser, &TWVBrowser::LoadingStateChanged, this, &TWebViewFrame::FrameLoadingStateChanged);
    connect(browser, &TWVBrowser::LinkHovered, this, &TWebViewFrame::FrameLinkHovered);
    connect(browser, &TWVBrowser::FindTextCompleted, this, &TWebViewFrame::FindTextCompleted);
    // A navigation that became a download leaves the tab on its page; the
    // field may still hold the download's address (typed, or announced while
    // it started), so it shows the page's again once the engine is done.
    connect(browser, &TWVBrowser::DownloadStarting, this, [this, browser](TWVDownloadStartingEventArgs&) {
        QTimer::singleShot(0, this, [this, browser] {
            if (Browser() == browser)
                FrameSourceChanged(browser);
        });
    });
    WatchPageRequests(*browser, this, [this](const QByteArray& text) { ShowFrameMessage(text); });
    // A running download makes Stop usable; Stop, or closing the message
    // that shows its progress, cancels it.
    if (TDownloadList* downloads = DownloadsOf(*browser))
        connect(downloads, &TDownloadList::Changed, this, &TWebViewFrame::NavigationStateChanged);
}

void TWebViewFrame::FrameLoadingStateChanged()
{
    TWVBrowser* browser = Browser();
    const bool loading = browser && browser->IsLoading();
    const bool changed = loading != Loading;
    Loading = loading;
    if (changed) {
        if (loading)
            TRepaintHold::HoldForLoadStart(this);
        ShowTitleLine(false);
        if (TabBar)
            TabBar->UpdateTabCaption(this);
    }
    // Stop only while loading, the arrows only where the history goes on.
    emit NavigationStateChanged();
}

void TWebViewFrame::FrameLinkHovered(const QString& Uri)
{
    FHoveredLink = Uri;
    ShowTitleLine(false);
}

void TWebViewFrame::DiscardBrowser()
{
    TWebViewSimpleFrame::DiscardBrowser();
    FHoveredLink.clear();
    FindCountLabel->clear();
    FrameLoadingStateChanged();
    FTitleLine.clear();
    FTitleLineShown = false;
    DocTitleLabel->setText(QString());
    AddressEdit->clear();
    FocusIfPossible(AddressEdit);
}

bool TWebViewFrame::Navigate(const QByteArray& Address)
{
    if (!TWebViewSimpleFrame::Navigate(Address))
        return false;
    AddressEdit->selectAll();
    return true;
}

void TWebViewFrame::ShowAddress(const QByteArray& Address)
{
    if (Address.left(5).toLower() == "file:") {
        const QString path = QUrl(DecodeUtf8(Address)).toLocalFile();
        if (!path.isEmpty()) {
            AddressEdit->setText(path);
            AddressEdit->selectAll();
            return;
        }
    }
    AddressEdit->setText(DecodeUtf8(Address));
    AddressEdit->selectAll();
}

void TWebViewFrame::FrameSourceChanged(QObject* Sender)
{
    auto* browser = dynamic_cast<TWVBrowser*>(Sender);
    if (!browser)
        return;
    Address = browser->Source().toUtf8();
    ShowAddress(Address);
    // A new page has no marks; the count would speak of the old one.
    FindCountLabel->clear();
}

void TWebViewFrame::ShowTitleLine(bool TitleChanged)
{
    TFrameState state;
    TWVBrowser* browser = Browser();
    state.Blocked = WebView ? WebView->BlockedCount() : 0;
    state.Offline = browser && browser->Offline();
    state.ScriptOff = browser && !browser->IsScriptEnabled();
    const TWebViewConfigRec* config = WebView ? WebView->Config : nullptr;
    state.BlockerOff = config && config->BlockList && !config->AdBlockEnabled;
    state.ZoomPercent = browser ? ZoomPercent(browser->ZoomFactor()) : 100;
    state.Editing = browser && DesignMode;
    const QByteArray markers = FrameStateMarkers(state);
    // Before the first title the label stays empty unless there is a
    // marker, a load or a link to show.
    if (!FTitleLineShown && !TitleChanged && markers.isEmpty() && DocumentTitle.isEmpty() && !Loading
        && FHoveredLink.isEmpty())
        return;
    QString line = DecodeUtf8(FrameTitleLine(ShortenText(DocumentTitle, 60), markers));
    // As a status line does elsewhere: the link under the pointer, else the load.
    if (!FHoveredLink.isEmpty())
        line = FHoveredLink;
    else if (Loading)
        line = QStringLiteral("\u21BB ") + tr("Lädt …") + QLatin1Char(' ') + line;
    if (FTitleLineShown && FTitleLine == line)
        return;
    FTitleLine = line;
    FTitleLineShown = true;
    FitTitleLine();
}

void TWebViewFrame::FitTitleLine()
{
    if (!FTitleLineShown)
        return;
    // The label has the address field's width; a longer line is cut with
    // "…" and shown whole as the label's tooltip. Until it is laid out on
    // screen the label has no width to speak of: the line stays whole.
    const QString shown = DocTitleLabel->isVisible()
        ? DocTitleLabel->fontMetrics().elidedText(FTitleLine, Qt::ElideRight, std::max(0, DocTitleLabel->width()))
        : FTitleLine;
    DocTitleLabel->setText(shown);
    DocTitleLabel->setToolTip(shown == FTitleLine ? QString() : FTitleLine);
}

void TWebViewFrame::ShowFrameState()
{
    ShowTitleLine(false);
    TWebViewSimpleFrame::ShowFrameState();
}

void TWebViewFrame::FrameTitleChanged(QObject* Sender)
{
    auto* browser = dynamic_cast<TWVBrowser*>(Sender);
    if (!browser)
        return;
    DocumentTitle = ShownTitle(browser->DocumentTitle().toUtf8(), browser->Source().toUtf8());
    ShowTitleLine(true);
    if (TWebViewForm* form = ParentForm())
        form->ShowDocumentTitle(this, DocumentTitle);
}

void TWebViewFrame::AddressEditEnter()
{
    AddressEdit->selectAll();
    // A click places the cursor after the focus arrived; select once it has.
    QTimer::singleShot(0, AddressEdit, &QLineEdit::selectAll);
}

void TWebViewFrame::GoToTypedAddress()
{
    const QString text = AddressEdit->text();
    if (text.trimmed().isEmpty()) {
        ShowAddress(Address);
        return;
    }
    TWebViewForm* form = OwnerWindow();
    if (!form)
        return;
    QPointer<TWebViewFrame> self(this);
    // Once the page loads, the keys are the page's again (Page Down scrolls);
    // an address that went nowhere stays in the field to be corrected.
    if (form->GoToAddress(text.toUtf8()) && self && Browser())
        FocusBrowserControl();
}

void TWebViewFrame::Reload(bool BypassCache)
{
    if (TWVBrowser* browser = Browser())
        browser->Reload(BypassCache);
}

void TWebViewFrame::StopLoading()
{
    TWVBrowser* browser = Browser();
    if (!browser)
        return;
    if (Loading)
        browser->Stop();
    CancelDownloads(*browser);
}

bool TWebViewFrame::DownloadsRunning() const
{
    const TWVBrowser* browser = Browser();
    const TDownloadList* downloads = browser ? DownloadsOf(*browser) : nullptr;
    return downloads && !downloads->Names.isEmpty();
}

void TWebViewFrame::FrameMessageDismissed()
{
    // While a download runs the panel shows its progress: its "×" stops it.
    if (TWVBrowser* browser = Browser(); browser && DownloadsRunning())
        CancelDownloads(*browser);
}

void TWebViewFrame::GoBack()
{
    if (TWVBrowser* browser = Browser())
        browser->GoBack();
}

void TWebViewFrame::GoForward()
{
    if (TWVBrowser* browser = Browser())
        browser->GoForward();
}

bool TWebViewFrame::CanGoBack() const
{
    const TWVBrowser* browser = Browser();
    return browser && browser->CanGoBack();
}

bool TWebViewFrame::CanGoForward() const
{
    const TWVBrowser* browser = Browser();
    return browser && browser->CanGoForward();
}

void TWebViewFrame::CloseFrame()
{
    // A frame that was never shown in the tab bar is not registered: it only
    // lets go of its browser.
    if (TabBar) {
        if (TWebViewForm* form = ParentForm())
            form->CloseBrowserFrame();
    } else {
        DiscardBrowser();
    }
}

void TWebViewFrame::ExecuteJsBtnClick()
{
    if (!WebView)
        return;
    QPointer<QPlainTextEdit> result(ScriptResultMemo);
    WebView->RunScript(ScriptMemo->toPlainText(), [result](TScriptExecutionRec* slot) {
        if (result)
            result->setPlainText(slot->ResultJson);
    });
}

void TWebViewFrame::CatchFocusBtnClick()
{
    FocusBrowserControl();
}

} // namespace lv
