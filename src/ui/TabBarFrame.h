#pragma once

#include "ui/WebViewForm.h"

#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>

// The strip of tabs with which the user switches between the frames of a
// window, and the frame registry it holds: which frames the window has, which
// one is shown, and which one takes over when a frame is closed.
//
// The tab bar belongs to its window (Owner) but sits inside the active frame,
// below its toolbar, and moves along when another frame is activated. Frames,
// tab buttons and the bar refer to each other without owning one another.

class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QToolButton;

namespace lv {

class TTabBarFrame;
class TWebViewSimpleFrame;

// One tab: the shortened document title and a close button. A click on a
// hidden frame's tab activates that frame; a drag along the bar reorders.
class TTabButton : public QFrame {
    Q_OBJECT
public:
    explicit TTabButton(QWidget* parent = nullptr);

    // Shows Title (trimmed) on the tab, shortened to 25 characters, with the
    // full title as tooltip, and below it "N blockiert" when the page had
    // refused requests (Blocked above 0). Lays the bar out only when the
    // caption changed.
    // Loading puts a marker in front of the caption.
    void SetTabCaption(const QByteArray& Title, int Blocked = 0, bool Loading = false);
    // Places the caption and the close button and widens the tab to fit them;
    // a tab never gets narrower by itself (NaturalWidth), only when the bar
    // shrinks it to share the strip.
    void LayoutButton();
    // The caption as set; the label shows it cut with "…" while the tab is
    // narrower than its natural width.
    QString Caption() const;
    // The width the tab has when the strip has room for it.
    int NaturalWidth() const { return FNaturalWidth; }
    // The width the bar gives the tab: its natural width, or less while the
    // tabs share a strip too narrow for them (the caption is cut then).
    void SetShownWidth(int Width);
    // Activates the tab's frame unless it is the one shown.
    virtual void Click();
    // A press on the caption switches tabs at once, without waiting for the
    // release, and may start a drag like a press on the tab itself.
    void LabelMouseDown(QMouseEvent* event);
    void CloseButtonClick();

    // Drag data naming this tab of its bar (see TTabBarFrame::DraggedTab).
    QMimeData* CreateDragData() const;

    QPointer<TFrameBase> Frame;  // the frame this tab stands for; not owned
    QLabel* CaptionLabel = nullptr;
    QToolButton* CloseButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutButtonMeasured(bool measure);
    // A left press arms a drag; it starts once the mouse has moved the
    // platform's drag distance with the button still held.
    void BeginDrag(const QPoint& pos);
    void DragMoved(const QPoint& pos, Qt::MouseButtons buttons);

    int FNaturalWidth = 0;
    QString FCaption;  // the whole caption while the label shows FElided
    QString FElided;
    bool FShrunk = false;  // narrower than its natural width
    bool FDragArmed = false;
    bool FDragStarted = false;
    QPoint FDragStart;
};

class TTabBarFrame : public TTabBarFrame_Base {
    Q_OBJECT
public:
    // Owner is the window whose frames the bar registers. The bar starts as
    // its child and is moved into the active frame from then on.
    explicit TTabBarFrame(QWidget* Owner);
    ~TTabBarFrame() override;

    QWidget* Owner() const { return FOwner; }

    // --- the strip ---

    // Appends a tab with Caption as it stands; the caller links it to its frame.
    TTabButton* AddTab(const QByteArray& Caption);
    qint32 TabCount() const;
    // Places the tabs from the left; returns the x after the last tab and its gap.
    // Tabs that do not fit scroll: arrow buttons at both ends move the strip.
    qint32 LayoutTabs();
    // Scrolls the strip so that Button is wholly in view.
    void ScrollToTab(const TTabButton* Button);
    // Moves the strip by Delta pixels (positive: towards the last tab).
    void ScrollTabs(int Delta);
    // The tab Step places after (1) or before (-1) the active one, wrapping
    // around; null without tabs.
    TTabButton* NeighbourTab(int Step) const;
    QToolButton* ScrollLeftBtn = nullptr;
    QToolButton* ScrollRightBtn = nullptr;
    qint32 ScrollOffset = 0;  // how far the strip is scrolled to the left
    // Takes Button off the bar and frees it; nothing for a button not on it.
    void RemoveTab(TTabButton* Button);
    // Highlights Frame's tab and returns it (null when it has none).
    TTabButton* MarkActiveTab(const TFrameBase* Frame);
    void UpdateTabCaption(TFrameBase* Frame) override;

    qint32 DropIndexAt(int X) const;
    void ShowDropMark(qint32 Index);
    // Drag handling; the widget's drag events come here. A drag is accepted
    // only when it carries a tab of this very bar.
    void TabDragOver(QDragMoveEvent* event);
    void TabDragDrop(QDropEvent* event);
    // The tab of this bar that data names, or null.
    TTabButton* DraggedTab(const QMimeData* data) const;

    // --- the frame registry ---

    // Shows Frame and hides the one shown before. NoReturn keeps Frame from
    // remembering that one (used when switching away from a frame that closes).
    bool changeToFrame(TFrameBase* Frame, bool NoReturn);
    // Activates a successor, then unregisters and frees Frame. Opens a new
    // frame through the window when Frame was the only one.
    bool CloseFrame(TFrameBase* Frame);
    // Whether Frame is a browser frame of the owner window that is not closing.
    bool FrameExists(const TFrameBase* Frame) const;
    TTabButton* FindTab(const TFrameBase* Frame) const;
    // The nearest usable frame right of Frame's tab, else left of it.
    TFrameBase* FindNeighbourFrame(const TFrameBase* Frame) const;

    QList<TTabButton*> Buttons;    // left to right; the bar owns them as children
    QFrame* DropMark = nullptr;
    qint32 Spacing = 6;
    QPointer<TFrameBase> ActiveFrame;

    static const char TabMimeType[];

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool IsClosing(const TFrameBase* Frame) const;

    QPointer<QWidget> FOwner;
    // Frames that CloseFrame has taken off the registry but that still wait
    // for their deferred deletion.
    QList<QPointer<TFrameBase>> FClosing;
    int FContentWidth = 0;  // the strip's width from its first gap to its last
};

} // namespace lv
