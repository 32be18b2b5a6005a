// The network guard: a SOCKS5 relay on 127.0.0.1 that every connection of the
// engine passes through (loopback included). It refuses what the policy
// refuses, refuses everything while offline and, on going offline, closes
// the connections it relays. Host names arrive unresolved; the guard resolves
// them itself, after the rules of --host-resolver-rules.
//
// The relay runs in a thread of its own with non-blocking sockets; the policy
// is asked on the thread of its context object (the GUI thread, where the
// block list and the request log live) without the relay waiting for it, and
// its "allowed" is remembered per host and port until the policy changes.
//
// When a connection the guard makes for the engine fails (refused, name not
// found, timed out, unreachable), the guard answers with the matching SOCKS5
// reply and keeps the cause per host and port: the engine turns every failed
// reply into one "proxy connection failed" error, which would blame the guard
// instead of naming what happened.
#pragma once

#include "core/ConnectionFailure.h"
#include "net/HostRules.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QThread;

namespace lv::net {

// One connection the engine asks for.
struct TGuardRequest {
    QByteArray Host;       // as the engine sent it, lower-cased: a name or an address
    quint16 Port = 0;
    bool Offline = false;  // refused for being offline whatever the policy says
};

class TNetworkGuard {
public:
    // True lets the connection go on. Also called for connections refused
    // while offline, so that the refusal can be recorded.
    using TPolicy = std::function<bool(const TGuardRequest&)>;

    TNetworkGuard();
    ~TNetworkGuard(); // Stop()
    TNetworkGuard(const TNetworkGuard&) = delete;
    TNetworkGuard& operator=(const TNetworkGuard&) = delete;

    // Before Start: the resolver rules, and how long a client may take from
    // its connection to a relayed connection (greeting, request, decision,
    // resolving, connecting) before the guard gives up on it.
    void SetResolverRules(const THostResolverRules& rules);
    void SetHandshakeTimeout(int ms);
    // Before Start: how long resolving and connecting to the host may take
    // (within the handshake's time) before the connection counts as timed
    // out. Shorter than the engine's own wait for its proxy, so that the
    // engine hears the guard's answer.
    void SetConnectTimeout(int ms);

    // Listens on 127.0.0.1 at a free port in a thread of its own; false when
    // it cannot. Only the first call starts it.
    bool Start();
    // Closes every connection and ends the thread.
    void Stop();
    bool IsRunning() const;
    quint16 Port() const;

    // The policy, called on context's thread (the guard's own thread when
    // context is none). Without a policy every connection is allowed while
    // online. A context that is gone refuses every connection. With a
    // context, a host and port once allowed are allowed again without asking
    // until the policy changes: SetPolicy, SetOffline or ForgetDecisions.
    void SetPolicy(QObject* context, TPolicy policy);
    // What the policy decides by has changed (any thread): every connection
    // from now on is asked again.
    void ForgetDecisions();

    // Offline refuses every new connection; going offline also closes the
    // connections the guard relays now. Any thread.
    void SetOffline(bool offline);
    bool Offline() const;

    // Why the guard's latest connection to host (as the engine sent it, an
    // IPv6 address with or without brackets) and port failed, when it failed
    // in the last minute and no connection there succeeded since; cfNone
    // otherwise. Any thread.
    TConnectionFailure LastFailure(const QByteArray& host, quint16 port) const;

    // Client connections accepted and not yet closed.
    int OpenConnections() const;

    // The engine switches that route every connection through the guard,
    // loopback included, and keep WebRTC from sending UDP around it.
    QByteArray EngineSwitches() const;

    struct TShared;

private:
    std::shared_ptr<TShared> FShared;
    std::unique_ptr<QThread> FThread;
    quint16 FPort = 0;
};

} // namespace lv::net
