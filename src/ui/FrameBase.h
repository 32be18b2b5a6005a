#pragma once

#include <QWidget>

// Forms and frames: a form is a top-level widget (a window) that is not a
// frame; a frame is a TFrameBase, a reusable group of controls that is placed
// into a window (the browser frames and the tab bar derive from it). Qt makes
// every widget without a parent a window, so a frame that sits on no window
// still counts as a frame, never as a form.

namespace lv {

class TFrameBase : public QWidget {
    Q_OBJECT
public:
    explicit TFrameBase(QWidget* parent = nullptr);
};

// Whether w is a form in the sense above.
bool IsForm(const QWidget* w);

// Moves control to the middle of its parent's client area, keeping its size
// (quotients truncated toward zero; a control larger than its parent gets a
// negative left or top). Windows have no parent area and stay where they are.
void CenterInParent(QWidget* control);

// Whether control and every widget above it up to its form are enabled and
// not hidden by their own setting, and the form is shown. False without a form.
bool IsFocusable(const QWidget* control);

// Gives control the keyboard focus when IsFocusable holds; a control in an
// inactive window becomes that window's focus widget for its next activation.
bool FocusIfPossible(QWidget* control);

// The first frame or form met walking up from control itself; null for none.
QWidget* FindParentFrameOrForm(QWidget* control);

} // namespace lv
