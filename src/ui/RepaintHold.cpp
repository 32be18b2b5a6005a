#include "ui/RepaintHold.h"

#include <QCoreApplication>
#include <QEvent>

namespace lv {

TRepaintHold* TRepaintHold::Of(QWidget* window)
{
    if (!window)
        return nullptr;
    window = window->window();
    if (auto* hold = window->findChild<TRepaintHold*>(QString(), Qt::FindDirectChildrenOnly))
        return hold;
    return new TRepaintHold(window);
}

void TRepaintHold::HoldForLoadStart(QWidget* control)
{
    if (control && control->window()->isVisible())
        Of(control)->Hold(kLoadStartRepaintHoldMs);
}

TRepaintHold::TRepaintHold(QWidget* window) : QObject(window), FWindow(window)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TRepaintHold::Release);
    window->installEventFilter(this);
}

void TRepaintHold::Hold(int ms)
{
    if (FTimer.isActive() && FTimer.remainingTime() >= ms)
        return;
    FTimer.start(ms);
}

void TRepaintHold::Release()
{
    FTimer.stop();
    if (!FHeld || !FWindow)
        return;
    FHeld = false;
    // The toolkit asks for one repaint at a time and waits for it: the one
    // held back is asked for again, and paints everything changed meanwhile.
    QCoreApplication::postEvent(FWindow, new QEvent(QEvent::UpdateRequest));
}

bool TRepaintHold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWindow && event->type() == QEvent::UpdateRequest && FTimer.isActive()) {
        FHeld = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lv
