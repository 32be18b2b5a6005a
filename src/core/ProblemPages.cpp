/*
 * Builds the complete German HTML pages shown in a tab when a certificate is refused, a connection
 * fails or a renderer ends, and the short texts that go with them. Each page function gets its
 * sentence from the matching text function, escapes it together with the host or address, and
 * hands the finished body to LocalPage for the common frame. The text functions return plain text,
 * so whoever puts their result into HTML has to escape it. The English reason functions stand
 * apart from the pages and follow the same enum values. Nothing here keeps state between calls.
 */
#include "core/ProblemPages.h"

#include <QCoreApplication>
#include <QUrl>

namespace lv {

namespace {

// Safe inside element content and quoted attribute values; toHtmlEscaped
// leaves ' alone.
QString Escaped(const QString& text)
{
    // The apostrophe has to come second: replaced first, the & of its &#39; would itself be
    // escaped to &amp;#39;. So "O'Neil & Co" becomes "O&#39;Neil &amp; Co". For the same reason a
    // text may pass through here only once.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

// Takes title as plain text and escapes it here, but inserts body as it is: body must be finished
// markup with every foreign value in it already escaped.
QString LocalPage(const QString& title, const QString& body)
{
    // Both values go into one arg() call, which fills the markers in a single pass. A body holding
    // an address such as "/a%20b" or "/%2F" therefore keeps its percent signs; with chained calls
    // they could be taken for markers. A percent sign followed by a digit in the style text would
    // be read as a marker too.
    return QStringLiteral("<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\">"
                          "<title>%1</title><style>"
                          "body{font-family:sans-serif;margin:3em;max-width:45em;color:#222}"
                          "h1{font-size:1.6em}.address{color:#555;word-break:break-all}"
                          "</style></head><body>%2</body></html>")
        .arg(Escaped(title), body);
}

} // namespace

QString CertificateErrorText(int errorCode)
{
    // Codes are compared with their negative sign. -204 and -205 share one sentence, and gaps in
    // the range such as -209 and -216 fall to the general one, so the result is never empty.
    switch (errorCode) {
    case -200: return QStringLiteral("Das Zertifikat gilt nicht für diesen Namen.");
    case -201: return QStringLiteral("Das Zertifikat ist abgelaufen oder noch nicht gültig.");
    case -202: return QStringLiteral("Das Zertifikat stammt nicht von einer vertrauenswürdigen Stelle.");
    case -203: return QStringLiteral("Das Zertifikat enthält Fehler.");
    case -204:
    case -205: return QStringLiteral("Ob das Zertifikat widerrufen wurde, lässt sich nicht prüfen.");
    case -206: return QStringLiteral("Das Zertifikat wurde widerrufen.");
    case -207: return QStringLiteral("Das Zertifikat ist ungültig.");
    case -208: return QStringLiteral("Das Zertifikat ist mit einem unsicheren Verfahren signiert.");
    case -210: return QStringLiteral("Das Zertifikat gilt für einen Namen, der nicht eindeutig ist.");
    case -211: return QStringLiteral("Der Schlüssel des Zertifikats ist zu schwach.");
    case -212: return QStringLiteral("Das Zertifikat verletzt die Namensregeln seiner Stelle.");
    case -213: return QStringLiteral("Das Zertifikat ist zu lange gültig.");
    case -214: return QStringLiteral("Das Zertifikat ist nicht öffentlich protokolliert.");
    case -215: return QStringLiteral("Das Zertifikat stammt von einer Stelle, der nicht mehr vertraut wird.");
    case -217: return QStringLiteral("Die Verbindung wird von einem bekannten Abfangprogramm umgeleitet.");
    case -150: return QStringLiteral("Der Schlüssel des Zertifikats ist nicht der für diese Website hinterlegte.");
    default: return QStringLiteral("Das Zertifikat wird nicht anerkannt.");
    }
}

QString CertificateErrorPage(const QString& host, const QString& uri, int errorCode)
{
    // The address appears only as text, without a link. Host, sentence and address are filled in
    // by one arg() call, so percent escapes in uri cannot be mistaken for markers.
    const QString body =
        QStringLiteral("<h1>Die Verbindung ist nicht sicher.</h1>"
                       "<p>Das Zertifikat von <b id=\"host\">%1</b> wurde abgelehnt: "
                       "<span id=\"error\">%2</span></p>"
                       "<p>Die Seite wurde nicht geladen. Dieser Browser öffnet keine Seiten, "
                       "deren Zertifikat er nicht anerkennt.</p>"
                       "<p class=\"address\">%3</p>")
            .arg(Escaped(host), Escaped(CertificateErrorText(errorCode)), Escaped(uri));
    // The host goes in unescaped because LocalPage escapes the title; escaping it here would show
    // entities in the tab's title.
    return LocalPage(QStringLiteral("Zertifikatsfehler: ") + host, body);
}

// The literals are also the lookup keys for translations, together with the context
// "ProblemPages". Without a matching translation the German text itself is returned, so rewording
// a sentence here separates it from its existing translation.
QString ConnectionFailureText(TConnectionFailure failure)
{
    switch (failure) {
    case TConnectionFailure::cfRefused:
        return QCoreApplication::translate(
            "ProblemPages", "Die Verbindung wurde abgelehnt: Der Rechner ist erreichbar, aber an diesem "
                            "Port nimmt kein Dienst Verbindungen an.");
    case TConnectionFailure::cfHostNotFound:
        return QCoreApplication::translate(
            "ProblemPages", "Der Rechnername wurde nicht gefunden: Zu diesem Namen gibt es keine Adresse.");
    case TConnectionFailure::cfTimedOut:
        return QCoreApplication::translate(
            "ProblemPages", "Zeitüberschreitung: Der Rechner hat nicht rechtzeitig geantwortet.");
    case TConnectionFailure::cfUnreachable:
        return QCoreApplication::translate(
            "ProblemPages", "Der Rechner ist nicht erreichbar: Es gibt keinen Weg zu ihm oder seinem Netz.");
    // Listed by name instead of a default label, so that a compiler that checks enum switches can
    // point out a newly added value. Until that value gets its own case, it ends at the general
    // sentence below.
    case TConnectionFailure::cfNone:
        break;
    }
    return QCoreApplication::translate("ProblemPages", "Die Verbindung konnte nicht hergestellt werden.");
}

// Kept out of translation, so the wording stays the same in every interface language. A new enum
// value needs a case here as well as in ConnectionFailureText.
QString ConnectionFailureReason(TConnectionFailure failure)
{
    switch (failure) {
    case TConnectionFailure::cfRefused: return QStringLiteral("connection refused");
    case TConnectionFailure::cfHostNotFound: return QStringLiteral("host not found");
    case TConnectionFailure::cfTimedOut: return QStringLiteral("connection timed out");
    case TConnectionFailure::cfUnreachable: return QStringLiteral("host unreachable");
    case TConnectionFailure::cfNone: break;
    }
    return QStringLiteral("connection failed");
}

QString ConnectionFailedPage(const QString& host, int port, const QString& uri, TConnectionFailure failure)
{
    // An IPv6 address in brackets, so that the port stays apart from it.
    QString place = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    // A port of 0 or below is left out. Host "::1" with port 8443 gives "[::1]:8443", and
    // "example.org" with port 0 stays "example.org". The host must arrive without brackets, or an
    // IPv6 address would get a second pair.
    if (port > 0)
        place += QLatin1Char(':') + QString::number(port);
    const QString scheme = QUrl(uri).scheme().toLower();
    // Only web addresses become a link. An address that cannot be parsed has an empty scheme, so
    // it gets none either, yet it is still shown as text further down.
    const bool linkable = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    QString body = QStringLiteral("<h1>%1</h1><p>%2 <b id=\"host\">%3</b></p><p id=\"reason\">%4</p>")
                       .arg(Escaped(QCoreApplication::translate("ProblemPages", "Die Seite ist nicht erreichbar.")),
                            Escaped(QCoreApplication::translate("ProblemPages", "Keine Verbindung zu")),
                            Escaped(place), Escaped(ConnectionFailureText(failure)));
    // Escaped also covers both kinds of quotes, which keeps the address inside the href attribute.
    // The optional parts are appended after their own arg() calls, so the text already in body is
    // not searched for markers again.
    if (linkable)
        body += QStringLiteral("<p><a id=\"reload\" href=\"%1\">%2</a></p>")
                    .arg(Escaped(uri), Escaped(QCoreApplication::translate("ProblemPages", "Neu laden")));
    if (!uri.isEmpty())
        body += QStringLiteral("<p class=\"address\" id=\"address\">%1</p>").arg(Escaped(uri));
    return LocalPage(QCoreApplication::translate("ProblemPages", "Nicht erreichbar: %1").arg(host), body);
}

QString RendererEndText(TRendererEnd end, int exitCode)
{
    // The code is written in decimal with its sign: reCrashed with exitCode 139 ends in "(Code
    // 139)".
    const QString code = QString::number(exitCode);
    switch (end) {
    case TRendererEnd::reCrashed:
        return QStringLiteral("Der Prozess, der die Seite darstellt, ist abgestürzt (Code %1).").arg(code);
    case TRendererEnd::reKilled:
        return QStringLiteral("Der Prozess, der die Seite darstellt, wurde beendet, etwa wegen "
                              "Speichermangels oder von außen (Code %1).").arg(code);
    case TRendererEnd::reAbnormal:
        break;
    }
    return QStringLiteral("Der Prozess, der die Seite darstellt, wurde unerwartet beendet (Code %1).").arg(code);
}

// Chooses by the same cases as RendererEndText, so page and error line agree on the kind of end
// and the code; reAbnormal gets the wording after the switch.
QString RendererEndReason(TRendererEnd end, int exitCode)
{
    const QString code = QString::number(exitCode);
    switch (end) {
    case TRendererEnd::reCrashed:
        return QStringLiteral("the page's renderer crashed (code %1)").arg(code);
    case TRendererEnd::reKilled:
        return QStringLiteral("the page's renderer was killed (code %1)").arg(code);
    case TRendererEnd::reAbnormal:
        break;
    }
    return QStringLiteral("the page's renderer ended abnormally (code %1)").arg(code);
}

QString RendererEndedPage(const QString& uri, TRendererEnd end, int exitCode)
{
    const QString scheme = QUrl(uri).scheme().toLower();
    // Unlike the page for a failed connection, this one also links file: addresses, since a local
    // page can lose its renderer too.
    const bool linkable = scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("file");
    QString body = QStringLiteral("<h1>Die Seite ist abgestürzt.</h1><p id=\"reason\">%1</p>")
                       .arg(Escaped(RendererEndText(end, exitCode)));
    if (linkable)
        body += QStringLiteral("<p><a id=\"reload\" href=\"%1\">Neu laden</a></p>").arg(Escaped(uri));
    if (!uri.isEmpty())
        body += QStringLiteral("<p class=\"address\">%1</p>").arg(Escaped(uri));
    return LocalPage(QStringLiteral("Seite abgestürzt"), body);
}

} // namespace lv
