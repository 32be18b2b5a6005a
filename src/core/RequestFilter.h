#pragma once

#include "core/RequestLog.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <utility>

// What the request handling decides for one request of a page, without the
// engine: the log entry, the host of the address and the block list's answer.
// Every engine hands its requests over with the address as a QUrl; the host
// is the one QUrl parsed (lower case, international names in their ASCII
// form), and the address becomes text once, for the log.

namespace lv {

struct TWebViewConfigRec;

// The answer to one request: it may go, or it is refused for a reason; a
// refused main document may carry the page the tab shows instead.
class TRequestVerdict {
public:
    static TRequestVerdict Allow() { return {}; }
    static TRequestVerdict Refuse(TRefusalReason reason, QByteArray page = {})
    {
        TRequestVerdict verdict;
        verdict.FReason = reason == TRefusalReason::rrNone ? TRefusalReason::rrBlockList : reason;
        verdict.FPage = std::move(page);
        return verdict;
    }

    bool Refused() const { return FReason != TRefusalReason::rrNone; }
    TRefusalReason Reason() const { return FReason; }
    const QByteArray& RefusalPage() const { return FPage; }

private:
    TRefusalReason FReason = TRefusalReason::rrNone;
    QByteArray FPage;
};

// The host of an address as the block list is asked about it: lower case,
// an international name in its ASCII (punycode) form, an IPv6 address
// without brackets. Empty when the address has none (file:, data:, blob:).
QByteArray RequestHost(const QUrl& url);

// The filter's status for an address: BlockStatusPassed without an enforced
// block list (the address is not looked at), else the host decision for its
// host.
int FilterRequestStatus(const TWebViewConfigRec& Config, const QUrl& url);

// True for addresses that never touch the network and so stay usable
// offline: the schemes file:, data:, blob: and the program's lanternview:.
bool WorksOffline(const QUrl& url);

// Where a request comes from, as the log keeps it.
struct TRequestContext {
    TLogResourceType Type = TLogResourceType::ltOther;
    std::uint16_t Tab = NoTab;
    bool Offline = false;  // the requesting browser is offline
};

// Whether the administrator's allow-list refuses the address: rrAllowList for
// a file: address while the policy refuses local files, and with an
// allow-list for an address that needs the network and whose host the list
// does not admit; rrNone otherwise (also without an allow-list).
TRefusalReason AllowListReason(const TWebViewConfigRec& Config, const QUrl& url);

// One request of a page: logged with its type and tab, then decided. A local
// file is refused only by the policy (files: false); any other address is
// refused when the allow-list does not admit its host, when the block list
// lists its host and, while offline, when it needs the network (in this
// order: the first that refuses is the reason). Returns why the request is refused, rrNone
// when it may go; the entry carries the same.
TRefusalReason LogAndDecideRequest(TWebViewConfigRec& Config, const QUrl& url, const QByteArray& method,
                                   const TRequestContext& Context);

// The port a connection for the address goes to: the one it names, else the
// scheme's own (80 for http and ws, 443 for https and wss); 0 when neither.
quint16 RequestPort(const QUrl& url);

// How long after a refused request a refused connection to the same host and
// port counts as the same refusal: the engine may open the connection of a
// refused redirect or print-time request shortly after asking.
inline constexpr double RefusalEchoDays = 10.0 / 86400.0;

// A connection the network guard refused (listed host, offline, or not on the
// allow-list): added to the log as method "CONNECT", address "host:port",
// status blocked, with Reason, unless a refused request or connection for the
// same host and port was logged within RefusalEchoDays before Now. True when
// an entry was added.
bool LogRefusedConnection(TWebViewConfigRec& Config, const QByteArray& Host, quint16 Port, double Now,
                          TRefusalReason Reason = TRefusalReason::rrGuard);

} // namespace lv
