#include "ui/TabBarFrame.h"

#include <algorithm>

#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "core/Strings.h"
#include "core/ShortenText.h"
#include "core/StateMarkers.h"
#include "core/TabLayout.h"
#include "ui/WebViewSimpleFrame.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace lv {

namespace {

// Longest wait of a closed tab for a PDF its page is still printing.
constexpr int PrintingFrameWaitMs = 60000;

// Frees a closed frame from the event loop. Qt WebEngine does not survive a
// page freed while it prints to PDF: a frame whose page is printing goes once
// the engine has delivered the PDF (or the wait is given up).
void FreeClosedFrame(TWebViewSimpleFrame* frame)
{
    const auto printing = [frame] { return frame->Browser() && frame->Browser()->PdfPending(); };
    if (!printing()) {
        frame->deleteLater();
        return;
    }
    auto* check = new QTimer(frame);
    check->setInterval(50);
    QObject::connect(check, &QTimer::timeout, frame,
                     [frame, check, printing, deadline = QDeadlineTimer(PrintingFrameWaitMs)] {
                         if (printing() && !deadline.hasExpired())
                             return;
                         check->stop();
                         frame->deleteLater();
                     });
    check->start();
}

// Page titles come from outside; a tooltip that looks like markup would be
// rendered as such, so such a title is shown escaped.
QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped()
        + QStringLiteral("</p>");
}

// The identity a dragged tab carries: the process, its bar and itself. The
// addresses are only compared with the bar's own, never followed, so data
// from another process or window cannot name a tab of this bar.
QByteArray TabIdentity(const TTabBarFrame* bar, const TTabButton* button)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ' '
        + QByteArray::number(reinterpret_cast<quintptr>(bar), 16) + ' '
        + QByteArray::number(reinterpret_cast<quintptr>(button), 16);
}

} // namespace

const char TTabBarFrame::TabMimeType[] = "application/x-lanternview-tab";

// --- TTabButton ---

TTabButton::TTabButton(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    resize(120, 28);
    // Shows the bar's background until it is marked as the active tab.
    setAutoFillBackground(false);
    setBackgroundRole(QPalette::Button);

    CaptionLabel = new QLabel(this);
    CaptionLabel->setTextFormat(Qt::PlainText);
    CaptionLabel->setText(QStringLiteral("Tab"));
    CaptionLabel->adjustSize();
    CaptionLabel->move(8, 6);
    CaptionLabel->installEventFilter(this);

    CloseButton = new QToolButton(this);
    CloseButton->setText(QString(QChar(0x00D7)));
    CloseButton->setAutoRaise(true);
    CloseButton->resize(20, 20);
    CloseButton->setToolTip(QStringLiteral("close tab"));
    connect(CloseButton, &QToolButton::clicked, this, &TTabButton::CloseButtonClick);

    // Laid out as a tab that has no bar yet, whatever parent it was given, so
    // every tab starts at least as wide as 120 pixels of text need.
    LayoutButtonMeasured(false);
}

void TTabButton::SetTabCaption(const QByteArray& Title, int Blocked, bool Loading)
{
    QByteArray title = Title;
    TrimInPlace(title);
    setToolTip(PlainToolTip(DecodeUtf8(TabToolTipText(title, Blocked))));
    const QString shown = (Loading ? QStringLiteral("\u21BB ") : QString()) + DecodeUtf8(ShortenText(title, 25));
    if (Caption() == shown)
        return;
    FElided.clear();
    CaptionLabel->setText(shown);
    CaptionLabel->adjustSize();
    LayoutButton();
    if (auto* bar = qobject_cast<TTabBarFrame*>(parentWidget()))
        bar->LayoutTabs();
}

void TTabButton::LayoutButton()
{
    LayoutButtonMeasured(true);
}

QString TTabButton::Caption() const
{
    // A caption put on the label directly replaces a cut one.
    if (!FElided.isEmpty() && CaptionLabel->text() == FElided)
        return FCaption;
    return CaptionLabel->text();
}

void TTabButton::SetShownWidth(int Width)
{
    FShrunk = Width < FNaturalWidth;
    if (width() != Width)
        resize(Width, height());
    else
        LayoutButton();
}

void TTabButton::LayoutButtonMeasured(bool measure)
{
    // A width given from outside counts as the tab's own, unless the bar cut it.
    if (!FShrunk)
        FNaturalWidth = std::max(FNaturalWidth, width());
    int textWidth = TabDefaultTextWidth;
    int closeWidth = 0;
    if (CloseButton) {
        closeWidth = CloseButton->width();
        CloseButton->move(width() - closeWidth - 6, CenteredTop(height(), CloseButton->height()));
    }
    const QString caption = CaptionLabel ? Caption() : QString();
    if (CaptionLabel) {
        // Only a bar that sits on something measures with its final font.
        const QWidget* bar = parentWidget();
        if (measure && bar && bar->parentWidget())
            textWidth = bar->fontMetrics().horizontalAdvance(caption);
        CaptionLabel->move(8, CenteredTop(height(), CaptionLabel->height()));
    }
    const int needed = TabNeededWidth(textWidth, closeWidth);
    FNaturalWidth = TabWidthAfterLayout(FNaturalWidth, needed);
    if (CaptionLabel) {
        // A cut tab shows as much of its caption as fits before the close
        // button, ending in "…".
        const int room = std::max(0, width() - TabPadding - closeWidth + 6);
        const QString text =
            FShrunk ? CaptionLabel->fontMetrics().elidedText(caption, Qt::ElideRight, room) : caption;
        FCaption = caption;
        FElided = text == caption ? QString() : text;
        if (CaptionLabel->text() != text) {
            CaptionLabel->setText(text);
            CaptionLabel->adjustSize();
        }
        if (CaptionLabel->width() > room && FShrunk)
            CaptionLabel->resize(room, CaptionLabel->height());
    }
    if (!FShrunk && width() < FNaturalWidth)
        resize(FNaturalWidth, height());
}

void TTabButton::Click()
{
    if (!Frame || !Frame->isHidden())
        return;
    if (auto* bar = qobject_cast<TTabBarFrame*>(parentWidget()))
        bar->changeToFrame(Frame, false);
    else
        ShowMessageBox(QStringLiteral("not TTabBarFrame"), window());
}

void TTabButton::LabelMouseDown(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QPointer<TTabButton> self(this);
    Click();
    if (self)
        BeginDrag(CaptionLabel->mapTo(this, event->position().toPoint()));
}

void TTabButton::CloseButtonClick()
{
    if (!Frame)
        return;
    if (auto* bar = qobject_cast<TTabBarFrame*>(parentWidget()))
        bar->CloseFrame(Frame);
}

QMimeData* TTabButton::CreateDragData() const
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(TTabBarFrame::TabMimeType),
                  TabIdentity(qobject_cast<const TTabBarFrame*>(parentWidget()), this));
    return data;
}

void TTabButton::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutButton();
}

void TTabButton::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        BeginDrag(event->position().toPoint());
}

void TTabButton::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    DragMoved(event->position().toPoint(), event->buttons());
}

void TTabButton::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    const bool clicked = FDragArmed && !FDragStarted && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    FDragArmed = false;
    FDragStarted = false;
    if (clicked)
        Click();
}

bool TTabButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != CaptionLabel)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        LabelMouseDown(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        DragMoved(CaptionLabel->mapTo(this, me->position().toPoint()), me->buttons());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The press already switched tabs; the release does nothing more.
        FDragArmed = false;
        FDragStarted = false;
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

void TTabButton::BeginDrag(const QPoint& pos)
{
    FDragArmed = true;
    FDragStarted = false;
    FDragStart = pos;
}

void TTabButton::DragMoved(const QPoint& pos, Qt::MouseButtons buttons)
{
    if (!FDragArmed || FDragStarted || !(buttons & Qt::LeftButton))
        return;
    if ((pos - FDragStart).manhattanLength() < QApplication::startDragDistance())
        return;
    FDragStarted = true;
    QPointer<TTabButton> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(CreateDragData());
    drag->setPixmap(grab());
    drag->setHotSpot(FDragStart);
    // Runs its own event loop until the drop; the bar reorders on the drop.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    if (self) {
        FDragArmed = false;
        FDragStarted = false;
    }
}

// --- TTabBarFrame ---

TTabBarFrame::TTabBarFrame(QWidget* Owner)
    : TTabBarFrame_Base(Owner)
    , FOwner(Owner)
{
    resize(661, TabBarHeight);
    setFixedHeight(TabBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setAcceptDrops(true);
    Spacing = TabSpacing;

    DropMark = new QFrame(this);
    DropMark->hide();
    DropMark->setAutoFillBackground(true);
    QPalette pal = DropMark->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    DropMark->setPalette(pal);
    DropMark->resize(2, height() - TabBarVerticalInset);

    // Shown only while the tabs do not fit; they lie over the strip's ends.
    for (QToolButton** button : {&ScrollLeftBtn, &ScrollRightBtn}) {
        *button = new QToolButton(this);
        (*button)->setAutoRepeat(true);
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->setAutoFillBackground(true);
        (*button)->hide();
    }
    ScrollLeftBtn->setObjectName(QStringLiteral("ScrollLeftBtn"));
    ScrollLeftBtn->setArrowType(Qt::LeftArrow);
    ScrollLeftBtn->setToolTip(QStringLiteral("Tabs nach links"));
    ScrollRightBtn->setObjectName(QStringLiteral("ScrollRightBtn"));
    ScrollRightBtn->setArrowType(Qt::RightArrow);
    ScrollRightBtn->setToolTip(QStringLiteral("Tabs nach rechts"));
    connect(ScrollLeftBtn, &QToolButton::clicked, this, [this] { ScrollTabs(-120); });
    connect(ScrollRightBtn, &QToolButton::clicked, this, [this] { ScrollTabs(120); });
}

TTabBarFrame::~TTabBarFrame() = default;

TTabButton* TTabBarFrame::AddTab(const QByteArray& Caption)
{
    auto* button = new TTabButton(this);
    const int h = TabHeight(height());
    button->setGeometry(button->x(), CenteredTop(height(), h), button->width(), h);
    button->CaptionLabel->setText(DecodeUtf8(Caption));
    button->CaptionLabel->adjustSize();
    button->show();
    Buttons.append(button);
    LayoutTabs();
    return button;
}

qint32 TTabBarFrame::TabCount() const
{
    return static_cast<qint32>(Buttons.size());
}

qint32 TTabBarFrame::LayoutTabs()
{
    const int h = TabHeight(height());
    const int top = CenteredTop(height(), h);
    // Heights first: a height change can widen a tab, which moves the ones after it.
    for (TTabButton* b : std::as_const(Buttons))
        b->resize(b->width(), h);
    QList<int> natural;
    natural.reserve(Buttons.size());
    for (const TTabButton* b : std::as_const(Buttons))
        natural.append(b->NaturalWidth());
    // Tabs that do not fit first get narrower, down to a minimum; only then
    // does the strip scroll.
    const QList<int> widths = FitTabWidths(natural, Spacing, width(), TabMinimumWidth);
    for (int i = 0; i < Buttons.size(); ++i)
        Buttons[i]->SetShownWidth(widths[i]);
    QList<int> lefts;
    const int end = LayoutTabLefts(widths, Spacing, lefts);
    FContentWidth = end;
    // While everything fits the strip stands as it always did; otherwise it
    // scrolls between the two arrow buttons.
    const bool scrolls = end > width();
    const int view = scrolls ? std::max(0, width() - 2 * TabScrollButtonWidth) : width();
    ScrollOffset = scrolls ? std::clamp(ScrollOffset, 0, std::max(0, end - view)) : 0;
    const int shift = scrolls ? TabScrollButtonWidth - ScrollOffset : 0;
    for (int i = 0; i < Buttons.size(); ++i)
        Buttons[i]->move(lefts[i] + shift, top);
    ScrollLeftBtn->setVisible(scrolls);
    ScrollRightBtn->setVisible(scrolls);
    if (scrolls) {
        ScrollLeftBtn->setGeometry(0, 0, TabScrollButtonWidth, height());
        ScrollRightBtn->setGeometry(width() - TabScrollButtonWidth, 0, TabScrollButtonWidth, height());
        ScrollLeftBtn->setEnabled(ScrollOffset > 0);
        ScrollRightBtn->setEnabled(ScrollOffset < end - view);
        ScrollLeftBtn->raise();
        ScrollRightBtn->raise();
    }
    return end;
}

void TTabBarFrame::ScrollTabs(int Delta)
{
    ScrollOffset += Delta;
    LayoutTabs();
}

void TTabBarFrame::ScrollToTab(const TTabButton* Button)
{
    if (!Button || !Buttons.contains(const_cast<TTabButton*>(Button)))
        return;
    LayoutTabs();
    if (FContentWidth <= width())
        return;
    const int view = std::max(0, width() - 2 * TabScrollButtonWidth);
    // The button's place on the strip, as if it were not scrolled; its gap
    // before it comes into view with it.
    const int left = Button->x() - TabScrollButtonWidth + ScrollOffset;
    ScrollOffset = ScrollToShow(ScrollOffset, left - Spacing, Button->width() + 2 * Spacing, view, FContentWidth);
    LayoutTabs();
}

TTabButton* TTabBarFrame::NeighbourTab(int Step) const
{
    if (Buttons.isEmpty())
        return nullptr;
    int index = 0;
    for (int i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->Frame == ActiveFrame)
            index = i;
    const int n = static_cast<int>(Buttons.size());
    return Buttons[((index + Step) % n + n) % n];
}

void TTabBarFrame::RemoveTab(TTabButton* Button)
{
    if (!Button || !Buttons.contains(Button))
        return;
    Buttons.removeOne(Button);
    // The button may be the one whose close button is being handled right
    // now; it goes once that handling has returned.
    Button->hide();
    Button->Frame = nullptr;
    Button->deleteLater();
    LayoutTabs();
}

TTabButton* TTabBarFrame::MarkActiveTab(const TFrameBase* Frame)
{
    if (!Frame)
        return nullptr;
    TTabButton* found = nullptr;
    for (TTabButton* b : std::as_const(Buttons)) {
        if (b->Frame == Frame) {
            b->setBackgroundRole(QPalette::Highlight);
            b->setAutoFillBackground(true);
            found = b;
            ScrollToTab(b);
        } else {
            b->setAutoFillBackground(false);
            b->setBackgroundRole(QPalette::Button);
        }
    }
    return found;
}

void TTabBarFrame::UpdateTabCaption(TFrameBase* Frame)
{
    const auto* frame = qobject_cast<const TWebViewSimpleFrame*>(Frame);
    if (!frame)
        return;
    if (TTabButton* b = FindTab(frame)) {
        b->SetTabCaption(frame->DocumentTitle, frame->WebView ? frame->WebView->BlockedCount() : 0,
                         frame->Loading);
        // A longer caption widens the tab; the active one stays wholly in view.
        if (frame == ActiveFrame)
            ScrollToTab(b);
    }
}

qint32 TTabBarFrame::DropIndexAt(int X) const
{
    QList<TTabSpan> spans;
    spans.reserve(Buttons.size());
    for (const TTabButton* b : Buttons)
        spans.append({b->x(), b->width()});
    return lv::DropIndexAt(spans, X);
}

void TTabBarFrame::ShowDropMark(qint32 Index)
{
    QList<TTabSpan> spans;
    spans.reserve(Buttons.size());
    for (const TTabButton* b : std::as_const(Buttons))
        spans.append({b->x(), b->width()});
    int x = 0;
    if (!DropMarkX(spans, Index, Spacing, x)) {
        DropMark->hide();
        return;
    }
    DropMark->setGeometry(x, 4, 2, height() - TabBarVerticalInset);
    DropMark->show();
    DropMark->raise();
}

TTabButton* TTabBarFrame::DraggedTab(const QMimeData* data) const
{
    const QString format = QString::fromLatin1(TabMimeType);
    if (!data || !data->hasFormat(format))
        return nullptr;
    const QByteArray identity = data->data(format);
    for (TTabButton* b : Buttons) {
        if (TabIdentity(this, b) == identity)
            return b;
    }
    return nullptr;
}

void TTabBarFrame::TabDragOver(QDragMoveEvent* event)
{
    if (!DraggedTab(event->mimeData())) {
        DropMark->hide();
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    ShowDropMark(DropIndexAt(event->position().toPoint().x()));
}

void TTabBarFrame::TabDragDrop(QDropEvent* event)
{
    DropMark->hide();
    TTabButton* source = DraggedTab(event->mimeData());
    if (!source) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const int from = static_cast<int>(Buttons.indexOf(source));
    const int to = DropTargetIndex(from, DropIndexAt(event->position().toPoint().x()));
    if (to < 0 || from == to)
        return;
    Buttons.move(from, to);
    LayoutTabs();
}

void TTabBarFrame::resizeEvent(QResizeEvent* event)
{
    TTabBarFrame_Base::resizeEvent(event);
    LayoutTabs();
}

void TTabBarFrame::dragEnterEvent(QDragEnterEvent* event)
{
    TabDragOver(event);
}

void TTabBarFrame::dragMoveEvent(QDragMoveEvent* event)
{
    TabDragOver(event);
}

void TTabBarFrame::dragLeaveEvent(QDragLeaveEvent* event)
{
    DropMark->hide();
    TTabBarFrame_Base::dragLeaveEvent(event);
}

void TTabBarFrame::dropEvent(QDropEvent* event)
{
    TabDragDrop(event);
}

// --- the frame registry ---

bool TTabBarFrame::changeToFrame(TFrameBase* Frame, bool NoReturn)
{
    if (!Frame)
        return false;
    if (!FrameExists(Frame)) {
        ShowMessageBox(QStringLiteral("changeToFrame() NOT bFrameExists"), window());
        return false;
    }
    QPointer<TWebViewSimpleFrame> frame = qobject_cast<TWebViewSimpleFrame*>(Frame);
    QPointer<TFrameBase> old = ActiveFrame;
    if (old == Frame)
        return true;
    if (old) {
        if (auto* oldFrame = qobject_cast<TWebViewSimpleFrame*>(old.data()))
            oldFrame->SetFrameVisible(false);
        else
            old->hide();
    }
    const bool barShown = TabCount() > 1;
    setVisible(barShown);
    ActiveFrame = Frame;
    auto* form = qobject_cast<TWebViewForm*>(FOwner.data());
    if (form) {
        form->ActiveFrame = Frame;
        form->ShowDocumentTitle(Frame, frame ? frame->DocumentTitle : QByteArray());
    }
    if (!frame)
        return false;
    if (old && !NoReturn)
        frame->PreviousFrame = qobject_cast<TWebViewSimpleFrame*>(old.data());
    frame->AttachTabBar(this);
    // Moving into another widget hides a widget in Qt; keep what was decided.
    setVisible(barShown);
    frame->SetFrameVisible(true);
    MarkActiveTab(frame);
    if (form)
        form->FocusBrowser();
    return true;
}

bool TTabBarFrame::CloseFrame(TFrameBase* Frame)
{
    if (!Frame)
        return true;
    if (!FOwner) {
        ShowMessageBox(QStringLiteral("TTabBarFrame.Owner=nil"), window());
        return false;
    }
    // Events processed below may ask to close the same frame again.
    if (IsClosing(Frame))
        return true;
    if (!FrameExists(Frame)) {
        ShowMessageBox(QStringLiteral("NOT bFrameExists"), window());
        return true;
    }
    QPointer<TWebViewSimpleFrame> frame = qobject_cast<TWebViewSimpleFrame*>(Frame);
    FClosing.removeAll(nullptr);
    FClosing.append(frame.data());
    if (ActiveFrame == Frame)
        ActiveFrame = nullptr;

    QPointer<TTabButton> button = frame->TabButton;
    TFrameBase* next = frame->PreviousFrame;
    frame->PreviousFrame = nullptr;
    if (next == Frame || !FrameExists(next))
        next = nullptr;
    if (!next)
        next = FindNeighbourFrame(Frame);
    if (next)
        changeToFrame(next, true);

    const bool wasLast = TabCount() == 1;
    if (frame)
        frame->TabButton = nullptr;
    if (button) {
        button->Frame = nullptr;
        RemoveTab(button);
    }
    // The closing frame is out of the bar already, so a close asked for again
    // meanwhile finds it in FClosing; the new frame is made at once.
    auto* form = qobject_cast<TWebViewForm*>(FOwner.data());
    if (wasLast && form)
        form->NewBrowserFrame();

    if (!frame)
        return true;
    // With no successor the bar still sits in the closing frame; it belongs
    // to the window and must outlive the frame.
    if (frame->isAncestorOf(this) && FOwner) {
        setParent(FOwner);
        hide();
    }
    if (form && form->ActiveFrame.data() == frame.data())
        form->ActiveFrame = nullptr;
    // The close may have been asked for from inside the frame (its toolbar's
    // close button), so the frame goes once the current event has returned.
    frame->SetFrameVisible(false);
    FreeClosedFrame(frame);
    return true;
}

bool TTabBarFrame::IsClosing(const TFrameBase* Frame) const
{
    for (const auto& f : FClosing) {
        if (f && f == Frame)
            return true;
    }
    return false;
}

bool TTabBarFrame::FrameExists(const TFrameBase* Frame) const
{
    if (!FOwner || !Frame)
        return false;
    // Frame is compared, never followed, until it is found among the
    // window's own frames: it may have been freed meanwhile.
    const auto frames = FOwner->findChildren<TFrameBase*>();
    for (TFrameBase* f : frames) {
        if (f != Frame)
            continue;
        return f->window() == FOwner->window() && qobject_cast<TWebViewSimpleFrame*>(f)
            && !IsClosing(f);
    }
    return false;
}

TTabButton* TTabBarFrame::FindTab(const TFrameBase* Frame) const
{
    if (!Frame)
        return nullptr;
    for (TTabButton* b : Buttons) {
        if (b->Frame == Frame)
            return b;
    }
    return nullptr;
}

TFrameBase* TTabBarFrame::FindNeighbourFrame(const TFrameBase* Frame) const
{
    const int n = static_cast<int>(Buttons.indexOf(FindTab(Frame)));
    const int count = TabCount();
    auto usable = [&](int i) -> TFrameBase* {
        TFrameBase* f = Buttons[i]->Frame;
        return f && f != Frame && FrameExists(f) ? f : nullptr;
    };
    for (int i = n + 1; i < count; ++i) {
        if (TFrameBase* f = usable(i))
            return f;
    }
    for (int i = n - 1; i >= 0; --i) {
        if (TFrameBase* f = usable(i))
            return f;
    }
    return nullptr;
}

} // namespace lv
