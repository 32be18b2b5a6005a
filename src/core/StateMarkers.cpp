#include "core/StateMarkers.h"

#include <QByteArrayList>
#include <QCoreApplication>

namespace lv {

QByteArray BlockedCountText(int Blocked)
{
    if (Blocked <= 0)
        return QByteArray();
    return QCoreApplication::translate("StateMarkers", "%1 blockiert").arg(Blocked).toUtf8();
}

QByteArray FrameStateMarkers(const TFrameState& State)
{
    QByteArrayList markers;
    if (State.Blocked > 0)
        markers << BlockedCountText(State.Blocked);
    if (State.Offline)
        markers << QCoreApplication::translate("StateMarkers", "Offline").toUtf8();
    if (State.ScriptOff)
        markers << QCoreApplication::translate("StateMarkers", "JS aus").toUtf8();
    if (State.BlockerOff)
        markers << QCoreApplication::translate("StateMarkers", "Blocker aus").toUtf8();
    if (State.ZoomPercent != 100 && State.ZoomPercent > 0)
        markers << QCoreApplication::translate("StateMarkers", "Zoom %1 %").arg(State.ZoomPercent).toUtf8();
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
