/*
 * Decides whether a request may go out and records the outcome in the request log and the audit
 * log. LogAndDecideRequest asks the allow-list first, then the block list, then the offline state,
 * and the first refusal wins. LogRefusedConnection handles connections known only by host and
 * port, and searches the log for a recent refusal that already accounts for them.
 */
#include "core/RequestFilter.h"

#include "core/AuditLog.h"
#include "core/BlockList.h"
#include "core/BrowserConfig.h"
#include "core/RequestLog.h"

namespace lv {

QByteArray RequestHost(const QUrl& url)
{
    // The fully encoded form is pure ASCII, so toLatin1 loses nothing: "bücher.example" becomes
    // "xn--bcher-kva.example". An IPv6 host comes without brackets, as BareHost delivers it too.
    return url.host(QUrl::FullyEncoded).toLatin1();
}

int FilterRequestStatus(const TWebViewConfigRec& Config, const QUrl& url)
{
    if (!Config.AdBlockEnabled || !Config.BlockList)
        return BlockStatusPassed;
    // QUrl keeps the host decoded: asked for as it stands, the usual ASCII
    // host costs no conversion and, copied to the stack, no allocation; an
    // international one is brought to the list's form by the decision itself.
    const QString host = url.host();
    char bytes[256];
    if (host.size() <= qsizetype(sizeof bytes)) {
        qsizetype n = 0;
        for (const QChar c : host) {
            // Stopping early leaves n smaller than the host's length, which sends the host to the
            // UTF-8 path below.
            if (c.unicode() > 127)
                break;
            bytes[n++] = char(c.unicode());
        }
        // fromRawData does not copy: the array points into bytes and is valid only until this
        // function returns, so HostDecision must not keep it.
        if (n == host.size())
            return HostDecision(Config, QByteArray::fromRawData(bytes, n));
    }
    return HostDecision(Config, host.toUtf8());
}

bool WorksOffline(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("file") || scheme == QLatin1String("data") || scheme == QLatin1String("blob")
        || scheme == QLatin1String("lanternview");
}

TRefusalReason AllowListReason(const TWebViewConfigRec& Config, const QUrl& url)
{
    // Has to come before the WorksOffline test, which counts file: as local and would let it pass
    // despite LocalFilesRefused.
    if (url.scheme() == QLatin1String("file"))
        return Config.LocalFilesRefused ? TRefusalReason::rrAllowList : TRefusalReason::rrNone;
    if (!Config.AllowList || WorksOffline(url))
        return TRefusalReason::rrNone;
    return Config.AllowList->Allows(RequestHost(url)) ? TRefusalReason::rrNone : TRefusalReason::rrAllowList;
}

TRefusalReason LogAndDecideRequest(TWebViewConfigRec& Config, const QUrl& url, const QByteArray& method,
                                   const TRequestContext& Context)
{
    // Entered as passed before anything is decided, then corrected below if refused. The entry may
    // be null; the decision is made and returned all the same.
    TLogObj* entry = AddLogEntry(Config, method, url.toEncoded(), BlockStatusPassed, Context.Type, Context.Tab);
    TRefusalReason reason = AllowListReason(Config, url);
    if (reason == TRefusalReason::rrNone) {
        // A blocked host is reported as rrBlockList even while offline, because the offline test
        // is reached only when the block list lets the address pass.
        if (url.scheme() != QLatin1String("file") && FilterRequestStatus(Config, url) != BlockStatusPassed)
            reason = TRefusalReason::rrBlockList;
        else if (Context.Offline && !WorksOffline(url))
            reason = TRefusalReason::rrOffline;
    }
    if (reason != TRefusalReason::rrNone && entry)
        MarkRefused(*entry, reason);
    // Comes after MarkRefused, so that the audit log receives the entry with its final reason.
    if (entry)
        AuditLogEntry(*entry);
    return reason;
}

quint16 RequestPort(const QUrl& url)
{
    if (!url.isValid())
        return 0;
    const QString scheme = url.scheme();
    int fallback = -1;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        fallback = 80;
    else if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        fallback = 443;
    const int port = url.port(fallback);
    return port > 0 && port <= 65535 ? quint16(port) : 0;
}

namespace {

// A host as the guard gets it: lower case, an IPv6 address without its
// brackets.
QByteArray BareHost(QByteArray host)
{
    host = host.toLower();
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    return host;
}

} // namespace

bool LogRefusedConnection(TWebViewConfigRec& Config, const QByteArray& Host, quint16 Port, double Now,
                          TRefusalReason Reason)
{
    const QByteArray host = BareHost(Host);
    const QByteArray connectAddress = (host.contains(':') ? '[' + host + ']' : host) + ':'
        + QByteArray::number(Port);
    if (Config.RequestLog) {
        const TRequestLog& log = *Config.RequestLog;
        // Runs from the newest entry backwards and stops at the first one that is too old, which
        // relies on the log being in time order. Now must use the same clock and unit as the
        // entries' Time.
        for (std::int32_t i = log.Count(); i-- > 0;) {
            const TLogObj* entry = &log[i];
            if (Now - entry->Time > RefusalEchoDays)
                break;
            if (!entry->Refused())
                continue;
            // These entries hold "host:port" instead of a URL, so they are compared as text with
            // connectAddress, for example "[::1]:443".
            if (entry->Method == "CONNECT") {
                if (entry->URI == connectAddress)
                    return false;
                continue;
            }
            const QUrl refused = QUrl::fromEncoded(entry->URI);
            if (RequestPort(refused) == Port && RequestHost(refused) == host)
                return false;
        }
    }
    // Reason is passed along at once, so the entry is complete when the audit log gets it. The
    // result is true even if no entry was made.
    if (const TLogObj* entry = AddLogEntry(Config, "CONNECT", connectAddress, BlockStatusBlocked,
                                           TLogResourceType::ltOther, NoTab, Reason))
        AuditLogEntry(*entry);
    return true;
}

} // namespace lv
