#pragma once

#include "core/RequestLog.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the request handling decides for one request of a page, without the
// engine: the log entry, the host of the address and the block list's answer.
// The browser control calls this from the engine's request event and answers
// a refused request with 403 "Blocked".

namespace lv {

struct TWebViewConfigRec;

// The host of an address: without user information and port, percent-decoded,
// lower-cased (LowerCaseFast). Empty when the address has no authority part.
QByteArray RequestHost(const QByteArray& URI);

// The filter's status for an address: BlockStatusPassed without an enforced
// block list (the address is not looked at), else the host decision for its
// host.
int FilterRequestStatus(const TWebViewConfigRec& Config, const QByteArray& URI);

// One request of a page: logs it, then filters it unless the address begins
// with "file:" (exact bytes: a local file is never refused, "FILE:" is
// filtered like any other address). Returns the status, which the log entry
// carries too; BlockStatusBlocked means the request must be refused.
int LogAndFilterRequest(TWebViewConfigRec& Config, const QByteArray& Method, const QByteArray& URI);
// The same with the engine's UTF-16 texts.
int LogAndFilterRequest(TWebViewConfigRec& Config, const QString& Method, const QString& URI);

// True for addresses that never touch the network and so stay usable
// offline: the schemes file:, data:, blob: and the program's lanternview:
// (in any case).
bool WorksOffline(const QByteArray& URI);

// Where a request comes from, as the log keeps it.
struct TRequestContext {
    TLogResourceType Type = TLogResourceType::ltOther;
    std::uint16_t Tab = NoTab;
    bool Offline = false;  // the requesting browser is offline
};

// LogAndFilterRequest with the request's context: the entry records type and
// tab, and while offline an address that needs the network is refused too
// (the block list's verdict comes first). Returns why the request is refused,
// rrNone when it may go; the entry carries the same.
TRefusalReason LogAndDecideRequest(TWebViewConfigRec& Config, const QByteArray& Method,
                                   const QByteArray& URI, const TRequestContext& Context);

// The port a connection for the address goes to: the one it names, else the
// scheme's own (80 for http and ws, 443 for https and wss); 0 when neither.
quint16 RequestPort(const QByteArray& URI);

// How long after a refused request a refused connection to the same host and
// port counts as the same refusal: the engine may open the connection of a
// refused redirect or print-time request shortly after asking.
inline constexpr double RefusalEchoDays = 10.0 / 86400.0;

// A connection the network guard refused (listed host, or offline): added to
// the log as method "CONNECT", address "host:port", status blocked, unless a
// refused request or connection for the same host and port was logged within
// RefusalEchoDays before Now. True when an entry was added.
bool LogRefusedConnection(TWebViewConfigRec& Config, const QByteArray& Host, quint16 Port, double Now);

} // namespace lv
