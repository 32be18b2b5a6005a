#include "core/RequestFilter.h"

#include "core/Strings.h"
#include "core/BlockList.h"
#include "core/RequestLog.h"
#include "core/BrowserConfig.h"

#include <cstring>

#include <QByteArrayView>

namespace lv {

namespace {

// "%" followed by two hex digits becomes that byte; any other "%" stays.
QByteArray PercentDecoded(const char* p, qsizetype n)
{
    if (!std::memchr(p, '%', size_t(n)))
        return QByteArray(p, n);
    QByteArray out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '%' && i + 2 < n) {
            const int hi = HexDigitValue(p[i + 1]);
            const int lo = HexDigitValue(p[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += p[i];
    }
    return out;
}

// Where the host stands in an address, still encoded: [start, end).
bool FindHost(const QByteArray& URI, qsizetype& start, qsizetype& end)
{
    const char* p = URI.constData();
    const qsizetype n = URI.size();
    // The scheme ends at the first ":" that comes before any "/", "?" or "#".
    qsizetype i = 0;
    while (i < n && p[i] != ':' && p[i] != '/' && p[i] != '?' && p[i] != '#')
        ++i;
    start = (i < n && p[i] == ':') ? i + 1 : 0;
    // Only "//" right after the scheme opens an authority: "blob:https://x/"
    // or "mailto:a@b" have no host of their own.
    if (start + 1 >= n || p[start] != '/' || p[start + 1] != '/')
        return false;
    start += 2;
    qsizetype authorityEnd = start;
    while (authorityEnd < n && p[authorityEnd] != '/' && p[authorityEnd] != '?' && p[authorityEnd] != '#')
        ++authorityEnd;
    // User information ends at the last "@" of the authority.
    for (qsizetype k = authorityEnd; k-- > start;) {
        if (p[k] == '@') {
            start = k + 1;
            break;
        }
    }
    // The port follows the first ":", except inside a bracketed IPv6 address.
    end = start;
    if (end < authorityEnd && p[end] == '[') {
        while (end < authorityEnd && p[end] != ']')
            ++end;
        if (end < authorityEnd)
            ++end;
    } else {
        while (end < authorityEnd && p[end] != ':')
            ++end;
    }
    return true;
}

} // namespace

QByteArray RequestHost(const QByteArray& URI)
{
    qsizetype start, end;
    if (!FindHost(URI, start, end))
        return QByteArray();
    return LowerCaseFast(PercentDecoded(URI.constData() + start, end - start));
}

int FilterRequestStatus(const TWebViewConfigRec& Config, const QByteArray& URI)
{
    if (!Config.AdBlockEnabled || !Config.BlockList)
        return BlockStatusPassed;
    qsizetype start, end;
    if (!FindHost(URI, start, end))
        return HostDecision(Config, QByteArray());
    // The usual host needs no decoding and no case change: it is decided
    // where it stands in the address, without a copy.
    const char* p = URI.constData();
    bool plain = true;
    for (qsizetype i = start; i < end && plain; ++i)
        plain = p[i] != '%' && !(p[i] >= 'A' && p[i] <= 'Z') && static_cast<unsigned char>(p[i]) <= 127;
    if (plain)
        return HostDecision(Config, QByteArray::fromRawData(p + start, end - start));
    return HostDecision(Config, LowerCaseFast(PercentDecoded(p + start, end - start)));
}

int LogAndFilterRequest(TWebViewConfigRec& Config, const QByteArray& Method, const QByteArray& URI)
{
    return LogAndDecideRequest(Config, Method, URI, TRequestContext()) == TRefusalReason::rrNone
        ? BlockStatusPassed
        : BlockStatusBlocked;
}

bool WorksOffline(const QByteArray& URI)
{
    const qsizetype colon = URI.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArray scheme = LowerCaseFast(URI.left(colon));
    return scheme == "file" || scheme == "data" || scheme == "blob" || scheme == "lanternview";
}

TRefusalReason LogAndDecideRequest(TWebViewConfigRec& Config, const QByteArray& Method,
                                   const QByteArray& URI, const TRequestContext& Context)
{
    static const QByteArray filePrefix("file:");
    TLogObj* entry = AddLogEntry(Config, Method, URI, BlockStatusPassed, Context.Type, Context.Tab);
    TRefusalReason reason = TRefusalReason::rrNone;
    if (!HasPrefix(filePrefix, URI) && FilterRequestStatus(Config, URI) != BlockStatusPassed)
        reason = TRefusalReason::rrBlockList;
    else if (Context.Offline && !WorksOffline(URI))
        reason = TRefusalReason::rrOffline;
    if (reason != TRefusalReason::rrNone && entry)
        MarkRefused(*entry, reason);
    return reason;
}

int LogAndFilterRequest(TWebViewConfigRec& Config, const QString& Method, const QString& URI)
{
    return LogAndFilterRequest(Config, Method.toUtf8(), URI.toUtf8());
}

quint16 RequestPort(const QByteArray& URI)
{
    qsizetype start, end;
    if (!FindHost(URI, start, end))
        return 0;
    const char* p = URI.constData();
    const qsizetype n = URI.size();
    if (end < n && p[end] == ':') {
        qsizetype stop = end + 1;
        while (stop < n && p[stop] >= '0' && p[stop] <= '9')
            ++stop;
        bool ok = false;
        const uint port = QByteArray(p + end + 1, stop - end - 1).toUInt(&ok);
        if (ok && port > 0 && port <= 65535)
            return quint16(port);
        if (stop > end + 1)
            return 0;
    }
    const QByteArray scheme = LowerCaseFast(URI.left(URI.indexOf(':')));
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    return 0;
}

namespace {

// A host as the log's addresses carry it and as the guard gets it: lower
// case, an IPv6 address without its brackets.
QByteArray BareHost(QByteArray host)
{
    host = LowerCaseFast(host);
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    return host;
}

} // namespace

bool LogRefusedConnection(TWebViewConfigRec& Config, const QByteArray& Host, quint16 Port, double Now)
{
    const QByteArray host = BareHost(Host);
    const QByteArray connectAddress = (host.contains(':') ? '[' + host + ']' : host) + ':'
        + QByteArray::number(Port);
    if (Config.RequestLog) {
        TObject* const* items = Config.RequestLog->Items();
        for (std::int32_t i = Config.RequestLog->Count(); i-- > 0;) {
            const auto* entry = static_cast<const TLogObj*>(items[i]);
            if (!entry)
                continue;
            if (Now - entry->Time > RefusalEchoDays)
                break;
            if (!entry->Refused())
                continue;
            if (entry->Method == "CONNECT") {
                if (entry->URI == connectAddress)
                    return false;
                continue;
            }
            if (RequestPort(entry->URI) == Port && BareHost(RequestHost(entry->URI)) == host)
                return false;
        }
    }
    AddLogEntry(Config, "CONNECT", connectAddress, BlockStatusBlocked, TLogResourceType::ltOther, NoTab,
                TRefusalReason::rrGuard);
    return true;
}

} // namespace lv
