/*
 * Composes the texts that show a page's state and name in the frame title, tab and window caption.
 * FrameStateMarkers joins the markers into one line, and FrameTitleLine splits that line again to
 * drop a marker that repeats the title. ShownTitle and TabCaptionText both rely on ReadableAddress
 * when the address has to stand in for a title. Nothing is stored between calls; the wording comes
 * from the installed translation at the moment of the call.
 */
#include "core/StateMarkers.h"

#include "core/Strings.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

namespace lv {

namespace {
// A middle dot (U+00B7) between blanks, in UTF-8. FrameStateMarkers joins with it and
// FrameTitleLine splits at it, so both must use this one constant, and no marker text may contain
// it.
const char MarkerSeparator[] = " \xC2\xB7 ";
} // namespace

QByteArray BlockedCountText(int Blocked)
{
    if (Blocked <= 0)
        return QByteArray();
    return QCoreApplication::translate("StateMarkers", "%1 blockiert").arg(Blocked).toUtf8();
}

QByteArray FrameStateMarkers(const TFrameState& State)
{
    QByteArrayList markers;
    if (State.Editing)
        markers << QCoreApplication::translate("StateMarkers", "Bearbeiten").toUtf8();
    // BlockedCountText gives an empty string for 0, and join would still put a separator beside an
    // empty entry, so the count is tested before appending.
    if (State.Blocked > 0)
        markers << BlockedCountText(State.Blocked);
    if (State.Offline)
        markers << QCoreApplication::translate("StateMarkers", "Offline").toUtf8();
    if (State.ScriptOff)
        markers << QCoreApplication::translate("StateMarkers", "JS aus").toUtf8();
    if (State.BlockerOff)
        markers << QCoreApplication::translate("StateMarkers", "Blocker aus").toUtf8();
    // A zoom of 0 or less counts as not known and shows nothing. arg() replaces only the numbered
    // %1, so the lone percent sign stays: 90 gives "Zoom 90 %".
    if (State.ZoomPercent != 100 && State.ZoomPercent > 0)
        markers << QCoreApplication::translate("StateMarkers", "Zoom %1 %").arg(State.ZoomPercent).toUtf8();
    return markers.join(MarkerSeparator);
}

QByteArray FrameTitleLine(const QByteArray& Title, const QByteArray& Markers)
{
    if (Markers.isEmpty())
        return Title;
    if (Title.isEmpty())
        return Markers;
    // Trimmed for the comparison only; the returned line carries Title as it was passed in.
    const QString title = DecodeUtf8(Title).trimmed();
    QStringList kept;
    // Whole markers are compared: title "offline" with "Offline · JS aus" keeps only "JS aus",
    // while a title "Offline maps" removes nothing.
    for (const QString& marker : QString::fromUtf8(Markers).split(QString::fromUtf8(MarkerSeparator)))
        if (marker.compare(title, Qt::CaseInsensitive) != 0)
            kept << marker;
    // Without this return the line would end in a dash with nothing behind it.
    if (kept.isEmpty())
        return Title;
    return Title + " \xE2\x80\x94 " + kept.join(QString::fromUtf8(MarkerSeparator)).toUtf8();
}

QByteArray TabToolTipText(const QByteArray& Title, int Blocked)
{
    if (Blocked <= 0)
        return Title;
    // With no title the count stands alone, so the tooltip does not begin with an empty line.
    return Title.isEmpty() ? BlockedCountText(Blocked) : Title + '\n' + BlockedCountText(Blocked);
}

QString ReadableAddress(const QByteArray& Address)
{
    const QByteArray address = Address.trimmed();
    if (address.isEmpty() || address.toLower() == "about:blank")
        return {};
    const QUrl url(DecodeUtf8(address));
    // An address that QUrl cannot parse is shown as it was given, because a string built from an
    // invalid URL would be empty.
    if (!url.isValid())
        return DecodeUtf8(address);
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString(QUrl::FullyDecoded);
}

QByteArray ShownTitle(const QByteArray& Title, const QByteArray& Address)
{
    const QByteArray title = Title.trimmed();
    if (title.isEmpty() || Address.trimmed().isEmpty())
        return Title;
    const QUrl url(DecodeUtf8(Address.trimmed()));
    if (!url.isValid())
        return Title;
    const QByteArray encoded = url.toEncoded();
    if (title == encoded || title == Address.trimmed())
        return ReadableAddress(encoded).toUtf8();
    // The tail of the address: its path or file name as the engine shows it.
    if (title.contains('%') && encoded.endsWith(title))
        return QUrl::fromPercentEncoding(title).toUtf8();
    // A title that ends the address but has no percent sign also gets here: there is no encoding
    // to undo.
    return Title;
}

QByteArray WindowCaptionTitle(const QByteArray& Title, const QByteArray& ProgramName)
{
    const QByteArray title = Title.trimmed();
    if (ProgramName.isEmpty() || !title.startsWith(ProgramName))
        return title;
    // The name must be followed by a complete separator (en dash, em dash, hyphen or colon), so a
    // title whose first word merely begins with the program's name stays whole.
    for (const char* separator : {" \xE2\x80\x93 ", " \xE2\x80\x94 ", " - ", ": "}) {
        const QByteArray prefix = ProgramName + separator;
        if (title.startsWith(prefix)) {
            const QByteArray rest = title.mid(prefix.size()).trimmed();
            return rest.isEmpty() ? title : rest;
        }
    }
    return title;
}

QString TabCaptionText(const QByteArray& Title, const QByteArray& Address)
{
    const QByteArray title = Title.trimmed();
    // The test is on the trimmed title, so one made of blanks falls through to the address.
    if (!title.isEmpty())
        return DecodeUtf8(title);
    const QString address = ReadableAddress(Address);
    if (!address.isEmpty())
        return address;
    return QCoreApplication::translate("StateMarkers", "Neuer Tab");
}

} // namespace lv
