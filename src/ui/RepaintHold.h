#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// Holds back the repaints of a window for a short while.
//
// A window that shows a page composes all of itself on every repaint, the
// page and the controls around it, and the engine runs on the same thread:
// while a repaint lasts, the page's load waits. When a load starts, the stop
// button, the title line, the tab's caption, the address and soon the title
// all change within a few tenths of a second, each change a repaint of its
// own. Held back for that while, they are painted once, when the hold ends.
//
// What is changed meanwhile is changed at once; only its painting waits.
// Exposing the window (first show, uncovering) is never held.
namespace lv {

// How long the start of a load holds the window's repaints.
inline constexpr int kLoadStartRepaintHoldMs = 150;

class TRepaintHold final : public QObject {
    Q_OBJECT
public:
    // Holds are asked for on window, which owns the returned object (one per
    // window, made on the first call).
    static TRepaintHold* Of(QWidget* window);
    // Holds the repaints of the shown window control sits on as a load
    // starts there (kLoadStartRepaintHoldMs).
    static void HoldForLoadStart(QWidget* control);

    // Holds the window's repaints for ms milliseconds from now; a hold that
    // lasts longer already is kept as it is.
    void Hold(int ms);
    // Ends the hold now; what was held is painted.
    void Release();
    bool Holding() const { return FTimer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TRepaintHold(QWidget* window);

    QPointer<QWidget> FWindow;
    QTimer FTimer;
    bool FHeld = false;
};

} // namespace lv
