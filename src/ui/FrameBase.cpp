#include "ui/FrameBase.h"

namespace lv {

TFrameBase::TFrameBase(QWidget* parent)
    : QWidget(parent)
{
}

bool IsForm(const QWidget* w)
{
    return w && w->isWindow() && !qobject_cast<const TFrameBase*>(w);
}

void CenterInParent(QWidget* control)
{
    if (!control || control->isWindow())
        return;
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return;
    const int w = control->width();
    const int h = control->height();
    control->setGeometry((parent->width() - w) / 2, (parent->height() - h) / 2, w, h);
}

namespace {

// The widget's own Enabled and Visible settings, not what it inherits: a child
// hidden only because its window is not shown yet still counts as visible.
bool OwnSettingsAllow(const QWidget* w)
{
    const QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
    if (!parent)
        return w->isEnabled() && w->isVisible();
    return w->isEnabledTo(parent) && w->isVisibleTo(parent);
}

} // namespace

bool IsFocusable(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!OwnSettingsAllow(w))
            return false;
        if (IsForm(w))
            return true;
    }
    return false;
}

bool FocusIfPossible(QWidget* control)
{
    if (!IsFocusable(control))
        return false;
    // A form is brought forward; a control inside an inactive window becomes
    // that window's focus widget and gets the focus when the window activates.
    if (IsForm(control))
        control->activateWindow();
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget* FindParentFrameOrForm(QWidget* control)
{
    for (QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<TFrameBase*>(w) || IsForm(w))
            return w;
    }
    return nullptr;
}

} // namespace lv
