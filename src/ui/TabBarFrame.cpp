#include "ui/TabBarFrame.h"

#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "core/ShortenText.h"
#include "core/StateMarkers.h"
#include "core/Strings.h"
#include "ui/WebViewSimpleFrame.h"

#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace lv {

namespace {

// Longest wait of a closed tab for a PDF its page is still printing.
constexpr int PrintingFrameWaitMs = 60000;

// Characters of a title a tab shows before it is cut with "...".
constexpr int TabCaptionChars = 25;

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

// QTabBar reads "&" as the mark of a keyboard shortcut; a title's own "&"
// must show as it is and must not become one.
QString StripText(QString caption)
{
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString CaptionFromStripText(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

using TFrameRef = QPointer<TFrameBase>;

} // namespace

TTabBarFrame::TTabBarFrame(QWidget* Owner, QStackedWidget* Stack)
    : TTabBarFrame_Base(Owner)
    , FOwner(Owner)
    , FStack(Stack)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FStrip = new QTabBar(this);
    FStrip->setObjectName(QStringLiteral("TabStrip"));
    FStrip->setTabsClosable(true);
    FStrip->setMovable(true);
    FStrip->setElideMode(Qt::ElideRight);
    FStrip->setUsesScrollButtons(true);
    FStrip->setExpanding(false);
    FStrip->setDocumentMode(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FStrip);

    FStrip->installEventFilter(this);
    connect(FStrip, &QTabBar::currentChanged, this, &TTabBarFrame::StripCurrentChanged);
    // The close button of a tab closes as the toolbar's close button does.
    connect(FStrip, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (TFrameBase* frame = FrameAt(index))
            CloseFrame(frame);
    });
}

TTabBarFrame::~TTabBarFrame()
{
    // The strip goes after this part of the bar; nothing it does on its way
    // out may reach the bar.
    FStrip->removeEventFilter(this);
    FStrip->disconnect(this);
}

// --- the strip ---

int TTabBarFrame::AddFrame(TFrameBase* Frame, const QByteArray& Caption)
{
    if (!Frame)
        return -1;
    if (const int index = IndexOf(Frame); index >= 0)
        return index;
    if (FStack && FStack->indexOf(Frame) < 0)
        FStack->addWidget(Frame);
    if (auto* frame = qobject_cast<TWebViewSimpleFrame*>(Frame))
        frame->TabBar = this;
    // The first tab of a strip becomes its current one; activating is
    // changeToFrame's business.
    const QScopedValueRollback<bool> updating(FUpdatingStrip, true);
    const int index = FStrip->addTab(StripText(DecodeUtf8(Caption)));
    FStrip->setTabData(index, QVariant::fromValue(TFrameRef(Frame)));
    // Qt's close button says "Close Tab" in English; it is the command the
    // menu calls "Tab schließen".
    const auto side = static_cast<QTabBar::ButtonPosition>(
        FStrip->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, FStrip));
    if (QWidget* close = FStrip->tabButton(index, side))
        close->setToolTip(tr("Tab schließen"));
    return index;
}

qint32 TTabBarFrame::TabCount() const
{
    return FStrip->count();
}

TFrameBase* TTabBarFrame::FrameAt(int Index) const
{
    if (Index < 0 || Index >= FStrip->count())
        return nullptr;
    return FStrip->tabData(Index).value<TFrameRef>().data();
}

int TTabBarFrame::IndexOf(const TFrameBase* Frame) const
{
    if (!Frame)
        return -1;
    for (int i = 0; i < FStrip->count(); ++i) {
        if (FrameAt(i) == Frame)
            return i;
    }
    return -1;
}

QList<TFrameBase*> TTabBarFrame::Frames() const
{
    QList<TFrameBase*> frames;
    for (int i = 0; i < FStrip->count(); ++i) {
        if (TFrameBase* frame = FrameAt(i))
            frames << frame;
    }
    return frames;
}

QString TTabBarFrame::Caption(const TFrameBase* Frame) const
{
    const int index = IndexOf(Frame);
    return index < 0 ? QString() : CaptionFromStripText(FStrip->tabText(index));
}

TFrameBase* TTabBarFrame::NeighbourFrame(int Step) const
{
    const int count = TabCount();
    if (count == 0)
        return nullptr;
    const int index = std::max(0, IndexOf(ActiveFrame));
    return FrameAt(((index + Step) % count + count) % count);
}

void TTabBarFrame::UpdateTabCaption(TFrameBase* Frame)
{
    const auto* frame = qobject_cast<const TWebViewSimpleFrame*>(Frame);
    const int index = IndexOf(Frame);
    if (!frame || index < 0)
        return;
    QByteArray title = frame->DocumentTitle;
    TrimInPlace(title);
    const int blocked = frame->WebView ? frame->WebView->BlockedCount() : 0;
    const QByteArray caption = TabCaptionText(title, frame->Address).toUtf8();
    const QString shown = (frame->Loading ? QStringLiteral("\u21BB ") : QString())
        + DecodeUtf8(ShortenText(caption, TabCaptionChars));
    // The strip lays itself out again only for a caption that changed.
    const QString text = StripText(shown);
    if (FStrip->tabText(index) != text)
        FStrip->setTabText(index, text);
    FStrip->setTabToolTip(index, PlainToolTip(DecodeUtf8(TabToolTipText(caption, blocked))));
}

void TTabBarFrame::DeactivateFrame()
{
    if (auto* frame = qobject_cast<TWebViewSimpleFrame*>(ActiveFrame.data()))
        frame->SetFrameVisible(false);
    else if (ActiveFrame)
        ActiveFrame->hide();
    ActiveFrame = nullptr;
}

void TTabBarFrame::SelectTabOf(const TFrameBase* Frame)
{
    const int index = IndexOf(Frame);
    if (index < 0 || index == FStrip->currentIndex())
        return;
    const QScopedValueRollback<bool> updating(FUpdatingStrip, true);
    FStrip->setCurrentIndex(index);
}

void TTabBarFrame::StripCurrentChanged(int Index)
{
    if (FUpdatingStrip)
        return;
    TFrameBase* frame = FrameAt(Index);
    if (frame && frame != ActiveFrame && FrameExists(frame))
        changeToFrame(frame, false);
}

bool TTabBarFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FStrip)
        return TTabBarFrame_Base::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return TTabBarFrame_Base::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    TFrameBase* frame = FrameAt(FStrip->tabAt(mouse->position().toPoint()));
    if (mouse->button() == Qt::MiddleButton) {
        // A tab closes when the middle button goes down and up on it.
        if (type == QEvent::MouseButtonPress) {
            FMiddlePressed = frame;
        } else {
            const bool close = frame && frame == FMiddlePressed;
            FMiddlePressed = nullptr;
            if (close)
                CloseFrame(frame);
        }
        return true;
    }
    // The current tab of a bar left without an active frame (a new frame is
    // being made) changes nothing on the strip when clicked: bring it back here.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && frame
        && frame != ActiveFrame && IndexOf(frame) == FStrip->currentIndex() && FrameExists(frame))
        changeToFrame(frame, false);
    return TTabBarFrame_Base::eventFilter(watched, event);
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
    // The strip shows from the second tab on; whether it does is decided
    // when a frame is activated.
    setVisible(TabCount() > 1);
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
    if (FStack && FStack->indexOf(frame) >= 0)
        FStack->setCurrentWidget(frame);
    frame->SetFrameVisible(true);
    // Selecting the tab also scrolls the strip until the tab is in view.
    SelectTabOf(frame);
    // Whoever goes from tab to tab with the strip's arrow keys keeps the focus there.
    if (form && !FStrip->hasFocus())
        form->FocusBrowser();
    emit FrameActivated(Frame);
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
    emit FrameClosing(frame.data());
    if (!frame)
        return true;
    if (ActiveFrame == Frame)
        ActiveFrame = nullptr;

    TFrameBase* next = frame->PreviousFrame;
    frame->PreviousFrame = nullptr;
    if (next == Frame || !FrameExists(next))
        next = nullptr;
    if (!next)
        next = FindNeighbourFrame(Frame);
    if (next)
        changeToFrame(next, true);

    const bool wasLast = TabCount() == 1;
    if (const int index = IndexOf(frame); index >= 0) {
        // The successor is the current tab already; the strip picks none itself.
        const QScopedValueRollback<bool> updating(FUpdatingStrip, true);
        FStrip->removeTab(index);
    }
    // Out of the stack, so the stack never shows it again; it stays the
    // stack's child until it is freed.
    if (FStack)
        FStack->removeWidget(frame);
    // The closing frame is out of the bar already, so a close asked for again
    // meanwhile finds it in FClosing; the new frame is made at once.
    auto* form = qobject_cast<TWebViewForm*>(FOwner.data());
    if (wasLast && form)
        form->NewBrowserFrame();

    if (!frame)
        return true;
    if (form && form->ActiveFrame.data() == frame.data())
        form->ActiveFrame = nullptr;
    // The close may have been asked for from inside the frame (its toolbar's
    // close button) or from its tab's close button, so the frame goes once
    // the current event has returned.
    frame->SetFrameVisible(false);
    FreeClosedFrame(frame);
    return true;
}

bool TTabBarFrame::IsClosing(const TFrameBase* Frame) const
{
    return std::any_of(FClosing.begin(), FClosing.end(), [Frame](const auto& f) { return f && f == Frame; });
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

TFrameBase* TTabBarFrame::FindNeighbourFrame(const TFrameBase* Frame) const
{
    const int n = IndexOf(Frame);
    const int count = TabCount();
    auto usable = [&](int i) -> TFrameBase* {
        TFrameBase* f = FrameAt(i);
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
