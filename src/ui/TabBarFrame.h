#pragma once

#include "ui/WebViewForm.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

// The strip of tabs with which the user switches between the frames of a
// window, and the frame registry it holds: which frames the window has, which
// one is shown, and which one takes over when a frame is closed.
//
// The strip is a QTabBar (close buttons, drag to reorder, elided captions,
// scroll buttons when the tabs do not fit). The bar sits in its window's
// client area above the stack of frames; the frames live in that
// QStackedWidget, which shows the active one. Each tab carries its frame as
// tab data, so a tab dragged to another place keeps its frame; the order of
// the stack does not matter. Frames, tabs and the bar refer to each other
// without owning one another.

class QTabBar;

namespace lv {

class TWebViewSimpleFrame;

class TTabBarFrame : public TTabBarFrame_Base {
    Q_OBJECT
public:
    // Owner is the window whose frames the bar registers; Stack is where the
    // window keeps its frames (null: frames stay where they are and are only
    // shown and hidden). The bar starts as a child of Owner; the window puts
    // it into its client area.
    explicit TTabBarFrame(QWidget* Owner, QStackedWidget* Stack = nullptr);
    ~TTabBarFrame() override;

    QWidget* Owner() const { return FOwner; }
    QTabBar* Strip() const { return FStrip; }
    QStackedWidget* Stack() const { return FStack; }

    // --- the strip ---

    // Gives Frame a tab at the end with Caption as it stands, puts Frame into
    // the stack and links it to this bar; the index of the tab. Activates
    // nothing (changeToFrame does). A frame that has a tab keeps it.
    int AddFrame(TFrameBase* Frame, const QByteArray& Caption);
    qint32 TabCount() const;
    // The frame of the tab at Index, null for none.
    TFrameBase* FrameAt(int Index) const;
    // The index of Frame's tab, -1 for none.
    int IndexOf(const TFrameBase* Frame) const;
    // The frames of the tabs, left to right.
    QList<TFrameBase*> Frames() const;
    // The caption Frame's tab shows (unshortened by the strip), empty for none.
    QString Caption(const TFrameBase* Frame) const;
    // The frame Step tabs after (1) or before (-1) the active one, wrapping
    // around; null without tabs.
    TFrameBase* NeighbourFrame(int Step) const;
    // Shows the frame's title on its tab, shortened to 25 characters, with a
    // marker in front while it loads; the tooltip has the whole title and
    // "N blockiert" when the page had refused requests.
    void UpdateTabCaption(TFrameBase* Frame) override;
    // Hides the active frame and leaves the bar without one (a new frame is
    // about to be activated); a click on its tab brings it back.
    void DeactivateFrame();

    // --- the frame registry ---

    // Shows Frame and hides the one shown before. NoReturn keeps Frame from
    // remembering that one (used when switching away from a frame that closes).
    bool changeToFrame(TFrameBase* Frame, bool NoReturn);
    // Activates a successor, then unregisters and frees Frame. Opens a new
    // frame through the window when Frame was the only one.
    bool CloseFrame(TFrameBase* Frame);
    // Whether Frame is a browser frame of the owner window that is not closing.
    bool FrameExists(const TFrameBase* Frame) const;
    // The nearest usable frame right of Frame's tab, else left of it.
    TFrameBase* FindNeighbourFrame(const TFrameBase* Frame) const;

    QPointer<TFrameBase> ActiveFrame;

signals:
    // Frame is about to be closed (it still has its page and tab).
    void FrameClosing(TFrameBase* Frame);
    // Frame is the one shown now.
    void FrameActivated(TFrameBase* Frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsClosing(const TFrameBase* Frame) const;
    // The strip's current tab changed (a click, the keyboard, a move or a
    // removal): its frame becomes the active one.
    void StripCurrentChanged(int Index);
    void SelectTabOf(const TFrameBase* Frame);

    QPointer<QWidget> FOwner;
    QPointer<QStackedWidget> FStack;
    QTabBar* FStrip = nullptr;
    // Set while the bar itself changes the strip: its signals change nothing then.
    bool FUpdatingStrip = false;
    // The frame of the tab a middle button went down on.
    QPointer<TFrameBase> FMiddlePressed;
    // Frames that CloseFrame has taken off the registry but that still wait
    // for their deferred deletion.
    QList<QPointer<TFrameBase>> FClosing;
};

} // namespace lv
