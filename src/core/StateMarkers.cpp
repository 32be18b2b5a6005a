#include "core/StateMarkers.h"

#include <QByteArrayList>

namespace lv {

QByteArray BlockedCountText(int Blocked)
{
    return Blocked > 0 ? QByteArray::number(Blocked) + " blockiert" : QByteArray();
}

QByteArray FrameStateMarkers(const TFrameState& State)
{
    QByteArrayList markers;
    if (State.Blocked > 0)
        markers << BlockedCountText(State.Blocked);
    if (State.Offline)
        markers << "Offline";
    if (State.ScriptOff)
        markers << "JS aus";
    if (State.BlockerOff)
        markers << "Blocker aus";
    if (State.ZoomPercent != 100 && State.ZoomPercent > 0)
        markers << "Zoom " + QByteArray::number(State.ZoomPercent) + " %";
    return markers.join(" \xC2\xB7 ");
}

QByteArray FrameTitleLine(const QByteArray& Title, const QByteArray& Markers)
{
    if (Markers.isEmpty())
        return Title;
    if (Title.isEmpty())
        return Markers;
    return Title + " \xE2\x80\x94 " + Markers;
}

QByteArray TabToolTipText(const QByteArray& Title, int Blocked)
{
    if (Blocked <= 0)
        return Title;
    return Title.isEmpty() ? BlockedCountText(Blocked) : Title + '\n' + BlockedCountText(Blocked);
}

} // namespace lv
