/*
 * Keeps a session's visited addresses in memory and builds two HTML pages as UTF-8 bytes: the list
 * of those visits, and the browser engine's versions with its licences. A visit passes one filter
 * and a length limit before it is stored, and the history page reads the stored list without
 * changing it. Both builders open with the same head and close with the same ending, so they share
 * the request log's table style through the id LogTable. They return the finished text and leave
 * serving it to the caller.
 */
#include "app/InternalPages.h"

#include "core/RequestLog.h"
#include "core/Strings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace lv {

namespace {

// The request log's look, so the program's pages read alike.
const char PageStyle[] =
    "<style>#LogTable{border-collapse:collapse;width:100%}"
    "#LogTable th,#LogTable td{border:1px solid #ccc;padding:8px;text-align:left}"
    "#LogTable tr:nth-child(odd){background-color:#f9f9f9}"
    "#LogTable tr:nth-child(even){background-color:#e6e6e6}"
    "#LogTable th{background-color:#333;color:#fff}"
    "#LogTable a{color:inherit}</style>\r\n";

// Leaves body and html open, so whatever is built on it has to end with PageEnd. The title goes in
// as it stands and must already be valid HTML.
QByteArray PageStart(const QByteArray& title)
{
    return QByteArray("<!DOCTYPE html>\r\n<html>\r\n<head><meta charset=\"utf-8\"><title>") + title
        + "</title>\r\n" + PageStyle + "</head>\r\n"
        + "<body style=\"font-family:Arial; font-size:1.2em;\">\r\n";
}

const char PageEnd[] = "<div style=\"height:12em;\"></div>\r\n</body>\r\n</html>";

// Debian keeps the engine's licence texts here.
const char LicenceFile[] = "/usr/share/doc/libqt6webenginecore6/copyright";

} // namespace

bool TVisitHistory::IsRecorded(const QByteArray& uri)
{
    // The lower-case copy serves the comparison only; Add stores the address with its own
    // spelling.
    const QByteArray lower = uri.trimmed().toLower();
    // Internal pages are matched by prefix, so "lanternview:log?page=2" is left out too, while
    // about:blank must match as a whole.
    return !lower.isEmpty() && !lower.startsWith("lanternview:") && lower != "about:blank";
}

void TVisitHistory::Add(const QByteArray& uri)
{
    Add(TVisitRec{NowLocalDateTime(), uri});
}

void TVisitHistory::Add(const TVisitRec& visit)
{
    // The other Add ends here as well, so the filter and the limit hold for both ways in.
    if (!IsRecorded(visit.Uri))
        return;
    // Room is made before the append: with 5000 visits stored, 5000 - 5000 + 1 = 1 goes from the
    // front, and the append brings the list back to 5000.
    if (FVisits.size() >= MaxVisits)
        FVisits.remove(0, FVisits.size() - MaxVisits + 1);
    FVisits.append(visit);
}

QByteArray BuildHistoryPage(const TVisitHistory& history, QByteArrayView timeSeparator)
{
    QByteArray page = PageStart(QCoreApplication::translate("InternalPages", "Verlauf").toUtf8());
    const QList<TVisitRec>& visits = history.Visits();
    if (visits.isEmpty()) {
        page += "<p>" + QCoreApplication::translate("InternalPages", "In dieser Sitzung wurde noch keine Seite besucht.").toUtf8()
            + "</p>\r\n";
    } else {
        page += "<table id=LogTable>\r\n<tr><th>" + QCoreApplication::translate("InternalPages", "Zeit").toUtf8()
            + "</th><th>" + QCoreApplication::translate("InternalPages", "Adresse").toUtf8() + "</th></tr>\r\n";
        // The index is signed, so the loop can end by going below 0.
        for (qsizetype i = visits.size() - 1; i >= 0; --i) {
            // Escaped once for both uses, the href attribute and the visible text: an address may
            // hold characters such as & that mean something in HTML.
            const QByteArray uri = HtmlEscaped(visits[i].Uri);
            page += "<tr><td>" + FormatLogTime(visits[i].Time, timeSeparator) + "</td><td><a href=\""
                + uri + "\">" + uri + "</a></td></tr>\r\n";
        }
        page += "</table>\r\n";
    }
    return page + PageEnd;
}

QByteArray BuildEngineLicencePage(const QString& qtWebEngineVersion, const QString& chromiumVersion,
                                  const QString& securityPatchVersion)
{
    const QString qtVersion = DecodeUtf8(HtmlEscaped(qtWebEngineVersion.toUtf8()));
    // Either branch yields finished markup, so it must not be escaped again below. The span's text
    // stays on the page when scripts are off or the user agent names no Chrome version.
    const QString chromium = chromiumVersion.isEmpty()
        ? QStringLiteral("<span id=cv>")
            + QCoreApplication::translate("InternalPages", "(Version: siehe Benutzer-Agent des Browsers)")
            + QStringLiteral("</span>")
        : DecodeUtf8(HtmlEscaped(chromiumVersion.toUtf8()));

    const QByteArray title = QCoreApplication::translate("InternalPages", "Lizenzbedingungen der Browser-Engine").toUtf8();
    QByteArray page = PageStart(title);
    // The two-argument arg() fills both places in one pass, so a "%1" inside a version would not
    // be replaced in turn. The sentence on security fixes is dropped when that version is empty or
    // equals the Chromium version, as it would add nothing.
    page += "<h2>" + title + "</h2>\r\n<p>"
        + QCoreApplication::translate("InternalPages", "Lanternview zeigt Seiten mit <b>Qt WebEngine %1</b>. "
                                                       "Qt WebEngine beruht auf <b>Chromium %2</b>.")
              .arg(qtVersion, chromium)
              .toUtf8()
        + (securityPatchVersion.isEmpty() || securityPatchVersion == chromiumVersion
               ? QByteArray()
               : " " + QCoreApplication::translate("InternalPages", "Sicherheitskorrekturen bis Chromium %1.")
                           .arg(DecodeUtf8(HtmlEscaped(securityPatchVersion.toUtf8())))
                           .toUtf8())
        + "</p>\r\n"
          "<table id=LogTable>\r\n<tr><th>"
        + QCoreApplication::translate("InternalPages", "Komponente").toUtf8() + "</th><th>"
        + QCoreApplication::translate("InternalPages", "Lizenz").toUtf8() + "</th></tr>\r\n<tr><td>Qt WebEngine "
        + qtVersion.toUtf8() + "</td><td>"
        + QCoreApplication::translate("InternalPages", "GNU Lesser General Public License Version 3 (LGPL-3.0), "
                                                       "wahlweise GNU General Public License Version 2 oder 3 "
                                                       "(GPL-2.0, GPL-3.0)")
              .toUtf8()
        + "</td></tr>\r\n<tr><td>Chromium</td><td>"
        + QCoreApplication::translate("InternalPages", "BSD-Lizenz (3 Klauseln), &#169; The Chromium Authors; "
                                                       "dazu die Lizenzen der enthaltenen Komponenten Dritter, "
                                                       "darunter Blink (LGPL-2.1 und BSD), V8 (BSD), Skia (BSD), "
                                                       "ICU (Unicode-Lizenz), FFmpeg (LGPL-2.1) und zlib "
                                                       "(zlib-Lizenz)")
              .toUtf8()
        + "</td></tr>\r\n</table>\r\n";
    // Looked up each time the page is built; without the file the paragraph is left out and only
    // the web links remain.
    if (QFileInfo::exists(QString::fromLatin1(LicenceFile)))
        page += "<p>" + QCoreApplication::translate("InternalPages", "Die vollständigen Lizenztexte aller Komponenten:").toUtf8()
            + " <a href=\"file://" + LicenceFile + "\">" + LicenceFile + "</a></p>\r\n";
    page += "<p>" + QCoreApplication::translate("InternalPages", "Lizenztexte im Netz:").toUtf8()
        + " <a href=\"https://www.gnu.org/licenses/lgpl-3.0.html\">LGPL-3.0</a>, "
          "<a href=\"https://chromium.googlesource.com/chromium/src/+/main/LICENSE\">"
        + QCoreApplication::translate("InternalPages", "Chromium-Lizenz").toUtf8() + "</a>.</p>\r\n";
    if (chromiumVersion.isEmpty())
        page += "<script>(function(){var m=/Chrome\\/([0-9.]+)/.exec(navigator.userAgent);"
                "if(m)document.getElementById('cv').textContent=m[1];})();</script>\r\n";
    return page + PageEnd;
}

} // namespace lv
