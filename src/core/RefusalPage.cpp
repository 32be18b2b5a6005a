/*
 * Turns the reason for a refused request into a self-contained German page. The switch picks
 * title, heading and explanation, and one shared frame at the end puts them together with the
 * refused address. The texts are UTF-8 bytes, which the charset in the head has to match.
 */
#include "core/RefusalPage.h"

#include "core/RequestFilter.h"
#include "core/Strings.h"

namespace lv {

QByteArray BuildRefusalPage(TRefusalReason reason, const QUrl& url)
{
    const QByteArray address = url.toEncoded();
    // These three go into the frame as markup without further escaping, so anything taken from url
    // must be escaped before it is put into them.
    QByteArray title, heading, explanation;
    switch (reason) {
    case TRefusalReason::rrOffline:
    case TRefusalReason::rrGuard:
        title = "Offline";
        heading = "Offline: Der Online-Zugriff ist ausgeschaltet.";
        // The literal is split before "Browser" because a hex escape takes every hex digit that
        // follows, and B is one: \x9EB would be a single, too large value. "Online" and "Spezial"
        // start with letters that are no hex digits and need no split.
        explanation = "Die Seite wurde nicht geladen. Der Online-Zugriff l\xC3\xA4sst sich im Men\xC3\xBC "
                      "\xE2\x80\x9E" "Browser\xE2\x80\x9C mit \xE2\x80\x9EOnline-Zugriff zulassen\xE2\x80\x9C "
                      "einschalten.";
        break;
    case TRefusalReason::rrBlockList: {
        const QByteArray host = HtmlEscaped(RequestHost(url));
        title = "Gesperrt: " + host;
        heading = "Vom Werbe-Blocker gesperrt: " + host;
        explanation = "Der Server steht auf der Sperrliste; die Seite wurde nicht geladen. Der "
                      "Werbe-Blocker l\xC3\xA4sst sich im Men\xC3\xBC \xE2\x80\x9ESpezial\xE2\x80\x9C "
                      "ausschalten.";
        break;
    }
    case TRefusalReason::rrAllowList: {
        const QByteArray host = HtmlEscaped(RequestHost(url));
        if (host.isEmpty()) {
            title = "Nicht freigegeben";
            heading = "Nicht freigegeben: Lokale Dateien sind gesperrt.";
            explanation = "Die Richtlinie des Administrators l\xC3\xA4sst keine lokalen Dateien und "
                          "Ordner zu; die Seite wurde nicht geladen.";
        } else {
            title = "Nicht freigegeben: " + host;
            heading = "Nicht freigegeben: " + host;
            explanation = "Die Freigabeliste des Administrators hat die Adresse abgelehnt: der Server <b id=\"host\">"
                + host + "</b> steht nicht auf ihr, die Seite wurde nicht geladen. Erreichbar sind nur die "
                         "Server der Freigabeliste (Info \xE2\x80\x93 Richtlinien).";
        }
        break;
    }
    // Returns before the frame is built; otherwise the caller would get a page with an empty
    // heading instead of an empty result.
    case TRefusalReason::rrNone:
        return {};
    }
    return "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>" + title
        + "</title><style>body{font-family:sans-serif;margin:3em;color:#222}"
          "h1{font-size:1.4em}#address{font-family:monospace;word-break:break-all;color:#555}</style>"
          "</head><body><h1 id=\"reason\">" + heading + "</h1><p id=\"address\">" + HtmlEscaped(address)
        + "</p><p>" + explanation + "</p></body></html>";
}

} // namespace lv
