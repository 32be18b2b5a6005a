#include "ui/WebViewFrame.h"
#include "ui/FileDialogs.h"

#include "browser/WebView.h"
#include "core/ExportNames.h"
#include "core/ShortenText.h"
#include "core/StateMarkers.h"
#include "core/ZoomLevels.h"
#include "core/BrowserConfig.h"
#include "engine/EngineBrowser.h"
#include "ui/TabBarFrame.h"
#include "ui/WebViewForm.h"
#include "ui/TextPanel.h"
#include "ui/PageRequests.h"
#include "ui/RepaintHold.h"
#include "core/Strings.h"

#include <QApplication>

#include <algorithm>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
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

QPushButton* ToolbarButton(QWidget* parent, const char* name, const QString& caption,
                           const QRect& place, const QString& hint = {})
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

} // namespace

// ---- TUpDown ---------------------------------------------------------------

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    FDownButton = new QToolButton(this);
    FDownButton->setArrowType(Qt::LeftArrow);
    FUpButton = new QToolButton(this);
    FUpButton->setArrowType(Qt::RightArrow);
    for (QToolButton* b : {FDownButton, FUpButton}) {
        // The pair is one tab stop; the buttons themselves take no focus.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    SetMinRepeatInterval(FMinRepeatInterval);
    connect(FDownButton, &QToolButton::clicked, this, [this] { Step(TUpDownDirection::updDown); });
    connect(FUpButton, &QToolButton::clicked, this, [this] { Step(TUpDownDirection::updUp); });
}

void TUpDown::SetPosition(qint16 Value)
{
    FPosition = qBound(Min, Value, Max);
}

void TUpDown::SetMinRepeatInterval(int ms)
{
    FMinRepeatInterval = ms;
    for (QToolButton* b : {FDownButton, FUpButton})
        b->setAutoRepeatInterval(ms);
}

void TUpDown::Step(TUpDownDirection Direction)
{
    qint16 newValue = FPosition;
    if (Direction == TUpDownDirection::updUp)
        newValue = qMin<int>(Max, FPosition + Increment);
    else if (Direction == TUpDownDirection::updDown)
        newValue = qMax<int>(Min, FPosition - Increment);
    bool allow = true;
    emit Changing(&allow, newValue, Direction);
    if (allow)
        SetPosition(newValue);
}

void TUpDown::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        Step(TUpDownDirection::updDown);
        return;
    case Qt::Key_Right:
    case Qt::Key_Up:
        Step(TUpDownDirection::updUp);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TUpDown::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int half = width() / 2;
    FDownButton->setGeometry(0, 0, half, height());
    FUpButton->setGeometry(half, 0, width() - half, height());
}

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
    TopPanel = new QFrame(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    TopPanel->setGeometry(0, 0, width(), 62);
    TopPanel->setEnabled(false);
    TopPanel->installEventFilter(this);

    BackForward = new TUpDown(TopPanel);
    BackForward->setObjectName(QStringLiteral("BackForward"));
    BackForward->setGeometry(16, 14, 65, 32);
    BackForward->Min = 0;
    BackForward->SetPosition(50);
    BackForward->SetMinRepeatInterval(25);
    connect(BackForward, &TUpDown::Changing, this, &TWebViewFrame::BackForwardChangingEx,
            Qt::DirectConnection);

    StopBtn = ToolbarButton(TopPanel, "StopBtn", QStringLiteral("\u2B1B"), {97, 14, 40, 32},
                            QStringLiteral("Stop"));
    ReloadBtn = ToolbarButton(TopPanel, "ReloadBtn", QStringLiteral("\u21BB"), {144, 14, 40, 32},
                              QStringLiteral("Reload"));
    ReloadBtn->setFont(VerdanaFont(19, true));
    HomeBtn = ToolbarButton(TopPanel, "HomeBtn", QStringLiteral("\U0001F3E0\uFE0E"), {192, 14, 40, 32},
                            QStringLiteral("Home"));
    HomeBtn->setFont(VerdanaFont(16));
    NewTabBtn = ToolbarButton(TopPanel, "NewTabBtn", QStringLiteral("+\uFE0E"), {240, 14, 40, 32},
                              QStringLiteral("New Tab"));
    NewTabBtn->setFont(VerdanaFont(16));

    AddressEdit = new QLineEdit(TopPanel);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    AddressEdit->setGeometry(304, 14, 336, 24);
    // A file dropped here belongs to the window, which opens it; as text it
    // would only land in the field.
    AddressEdit->setAcceptDrops(false);
    AddressEdit->installEventFilter(this);

    DocTitleLabel = new QLabel(QStringLiteral("-"), TopPanel);
    DocTitleLabel->setObjectName(QStringLiteral("DocTitleLabel"));
    // Page titles are shown as they are, never as markup.
    DocTitleLabel->setTextFormat(Qt::PlainText);
    DocTitleLabel->setGeometry(304, 40, 7, 16);

    GoBtn = ToolbarButton(TopPanel, "GoBtn", QStringLiteral("Go"), {640, 14, 51, 24});
    PrintBtn = ToolbarButton(TopPanel, "PrintBtn", QStringLiteral("\U0001F5B6"), {728, 14, 59, 33},
                             QStringLiteral("Print"));
    PrintBtn->setFont(VerdanaFont(24));
    PdfBtn = ToolbarButton(TopPanel, "PdfBtn", QStringLiteral("\U0001F4C4"), {800, 14, 59, 33},
                           QStringLiteral("PDF"));
    PdfBtn->setFont(VerdanaFont(19));
    CloseFrameBtn = ToolbarButton(TopPanel, "CloseFrameBtn", QStringLiteral("X"), {896, 14, 32, 26},
                                  QStringLiteral("Close Tab"));
    // Nothing to stop and nowhere to go until a page loads.
    StopBtn->setEnabled(false);
    BackForward->DownButton()->setEnabled(false);
    BackForward->UpButton()->setEnabled(false);

    setTabOrder(AddressEdit, GoBtn);
    setTabOrder(GoBtn, BackForward);
    setTabOrder(BackForward, StopBtn);
    setTabOrder(StopBtn, ReloadBtn);
    setTabOrder(ReloadBtn, HomeBtn);
    setTabOrder(HomeBtn, NewTabBtn);
    setTabOrder(NewTabBtn, PrintBtn);
    setTabOrder(PrintBtn, PdfBtn);
    setTabOrder(PdfBtn, CloseFrameBtn);

    connect(StopBtn, &QPushButton::clicked, this, &TWebViewFrame::StopBtnClick);
    connect(ReloadBtn, &QPushButton::clicked, this, &TWebViewFrame::ReloadBtnClick);
    connect(HomeBtn, &QPushButton::clicked, this, &TWebViewFrame::HomeBtnClick);
    connect(NewTabBtn, &QPushButton::clicked, this, &TWebViewFrame::NewTabBtnClick);
    connect(GoBtn, &QPushButton::clicked, this, &TWebViewFrame::GoBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TWebViewFrame::PrintBtnClick);
    connect(PdfBtn, &QPushButton::clicked, this, &TWebViewFrame::PdfBtnClick);
    connect(CloseFrameBtn, &QPushButton::clicked, this, &TWebViewFrame::CloseFrameBtnClick);
    connect(AddressEdit, &QLineEdit::returnPressed, this, [this] {
        if (FGoIsDefault)
            GoBtn->click();
    });
    TopPanelResize();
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
    ExecuteJsBtn = new QPushButton(QStringLiteral("Execute js"), ScriptPanel);
    CatchFocusBtn = new QPushButton(QStringLiteral("Catch Focus"), ScriptPanel);
    FirstSpareBtn = new QPushButton(QStringLiteral("Fct1"), ScriptPanel);
    SecondSpareBtn = new QPushButton(QStringLiteral("Fct2"), ScriptPanel);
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
    FindEdit->setPlaceholderText(QStringLiteral("Suchen"));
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
                             QStringLiteral("Vorheriger Treffer (Umschalt+Eingabe)"));
    FindNextBtn = button("FindNextBtn", QStringLiteral("\u25BC"), QStringLiteral("N\u00E4chster Treffer (Eingabe)"));
    FindCountLabel = new QLabel(FindBar);
    FindCountLabel->setObjectName(QStringLiteral("FindCountLabel"));
    FindCountLabel->setTextFormat(Qt::PlainText);
    FindCloseBtn = button("FindCloseBtn", QStringLiteral("\u00D7"), QStringLiteral("Suchleiste schlie\u00DFen (Esc)"));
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
        FindCountLabel->setText(QStringLiteral("Keine Treffer"));
    else
        FindCountLabel->setText(QStringLiteral("%1 von %2").arg(Args.ActiveMatch).arg(Args.NumberOfMatches));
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
    if (watched == TopPanel && event->type() == QEvent::Resize)
        TopPanelResize();
    else if (watched == AddressEdit && event->type() == QEvent::FocusIn)
        AddressEditEnter();
    else if (watched == AddressEdit && event->type() == QEvent::FocusOut)
        AddressEditExit();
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
    WatchPageRequests(*browser, this, [this](const QByteArray& text) { ShowFrameMessage(text); });
}

void TWebViewFrame::FrameLoadingStateChanged()
{
    TWVBrowser* browser = Browser();
    const bool loading = browser && browser->IsLoading();
    StopBtn->setEnabled(loading);
    BackForward->DownButton()->setEnabled(browser && browser->CanGoBack());
    BackForward->UpButton()->setEnabled(browser && browser->CanGoForward());
    if (loading == Loading)
        return;
    Loading = loading;
    if (loading)
        TRepaintHold::HoldForLoadStart(this);
    ShowTitleLine(false);
    if (TabBar)
        TabBar->UpdateTabCaption(this);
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
    DocTitleLabel->adjustSize();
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
    const QByteArray markers = FrameStateMarkers(state);
    // Before the first title the label keeps its "-" unless there is a
    // marker, a load or a link to show.
    if (!TitleChanged && markers.isEmpty() && DocumentTitle.isEmpty() && !Loading && FHoveredLink.isEmpty())
        return;
    QString line = DecodeUtf8(FrameTitleLine(ShortenText(DocumentTitle, 60), markers));
    // As a status line does elsewhere: the link under the pointer, else the load.
    if (!FHoveredLink.isEmpty())
        line = FHoveredLink;
    else if (Loading)
        line = QStringLiteral("\u21BB L\u00E4dt \u2026 ") + line;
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
    // The label grows with its text up to the print button; a longer line is
    // cut with "…" and shown whole as the label's tooltip.
    const int room = std::max(0, PrintBtn->x() - 8 - DocTitleLabel->x());
    const QString shown = DocTitleLabel->fontMetrics().elidedText(FTitleLine, Qt::ElideRight, room);
    DocTitleLabel->setText(shown);
    DocTitleLabel->adjustSize();
    if (DocTitleLabel->width() > room)
        DocTitleLabel->resize(room, DocTitleLabel->height());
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
    DocumentTitle = browser->DocumentTitle().toUtf8();
    ShowTitleLine(true);
    if (TWebViewForm* form = ParentForm())
        form->ShowDocumentTitle(this, DocumentTitle);
}

void TWebViewFrame::AddressEditEnter()
{
    AddressEdit->selectAll();
    // A click places the cursor after the focus arrived; select once it has.
    QTimer::singleShot(0, AddressEdit, &QLineEdit::selectAll);
    FGoIsDefault = true;
    GoBtn->setDefault(true);
}

void TWebViewFrame::AddressEditExit()
{
    FGoIsDefault = false;
    GoBtn->setDefault(false);
}

void TWebViewFrame::GoBtnClick()
{
    const QString text = AddressEdit->text();
    if (text.trimmed().isEmpty()) {
        ShowAddress(Address);
        return;
    }
    if (TWebViewForm* form = OwnerWindow())
        form->GoToAddress(text.toUtf8());
}

void TWebViewFrame::HomeBtnClick()
{
    if (TWebViewForm* form = ParentForm())
        form->ShowStartPage(false);
}

void TWebViewFrame::NewTabBtnClick()
{
    if (TWebViewForm* form = ParentForm())
        form->NewBrowserFrame();
}

void TWebViewFrame::ReloadBtnClick()
{
    if (TWVBrowser* browser = Browser())
        browser->ReloadBypassingCache();
}

void TWebViewFrame::StopBtnClick()
{
    if (TWVBrowser* browser = Browser())
        browser->Stop();
}

void TWebViewFrame::BackForwardChangingEx(bool* AllowChange, qint16, TUpDownDirection Direction)
{
    // The control stays in the middle and serves as a pair of repeating arrows.
    *AllowChange = false;
    TWVBrowser* browser = Browser();
    if (!browser)
        return;
    if (Direction == TUpDownDirection::updUp)
        browser->GoForward();
    else if (Direction == TUpDownDirection::updDown)
        browser->GoBack();
}

void TWebViewFrame::PrintBtnClick()
{
    if (Browser())
        ShowPrintDialog();
}

void TWebViewFrame::PdfBtnClick()
{
    HideFrameMessage();
    if (!Browser())
        return;
    QFileDialog* dialog = GetPdfSaveDialog(ProposedPdfFileName(DocumentTitle));
    StartDialogInFolder(dialog);
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QString fileName = dialog->selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    RememberDialogFolder(fileName);
    // Printing runs in the engine and reports from the event loop, so the
    // dialog is gone from the screen long before the PDF arrives.
    if (!WebView)
        return;
    const QByteArray target = fileName.toUtf8();
    QPointer<TWebViewFrame> self(this);
    const auto written = [self, target](bool ok, const QString&) {
        if (!self)
            return;
        if (!ok) {
            self->ShowFrameMessage("Die PDF-Datei konnte nicht gespeichert werden: " + target);
            return;
        }
        // A success goes away by itself unless another message took its place.
        const QByteArray done = "PDF gespeichert: " + target.mid(target.lastIndexOf('/') + 1);
        self->ShowFrameMessage(done);
        const QPointer<TTextPanel> panel(self->MessagePanel);
        QTimer::singleShot(self->ConfirmationMs, self, [panel, done] {
            if (panel && panel->MessageText == done)
                panel->hide();
        });
    };
    if (!WebView->SaveAsPdf(target, written))
        ShowFrameMessage("Die PDF-Datei konnte nicht erzeugt werden.");
}

void TWebViewFrame::CloseFrameBtnClick()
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

void TWebViewFrame::TopPanelResize()
{
    CloseFrameBtn->move(TopPanel->width() - CloseFrameBtn->width() - 14, CloseFrameBtn->y());
    PdfBtn->move(CloseFrameBtn->x() - PdfBtn->width() - 20, PdfBtn->y());
    PrintBtn->move(PdfBtn->x() - PrintBtn->width() - 8, PrintBtn->y());
    GoBtn->move(PrintBtn->x() - GoBtn->width() - 20, GoBtn->y());
    AddressEdit->resize(GoBtn->x() - AddressEdit->x() - 2, AddressEdit->height());
    FitTitleLine();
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
