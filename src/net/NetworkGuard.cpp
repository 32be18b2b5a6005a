#include "net/NetworkGuard.h"

#include "net/Socks5.h"

#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace lv::net {

namespace {

// A relay reads at most this much from one side before the other side has
// taken it, and stops reading while the other side has this much unwritten:
// a slow reader slows the writer down instead of filling memory.
constexpr qint64 ReadBufferBytes = 512 * 1024;
constexpr qint64 WriteHighWater = 1024 * 1024;
// What a client may send before the guard has answered its request.
constexpr qsizetype MaxHandshakeBytes = 64 * 1024;
constexpr int DefaultHandshakeTimeoutMs = 30000;
// The engine gives its proxy 30 s for the whole handshake; the guard's own
// attempt ends well before that, so the engine hears why.
constexpr int DefaultConnectTimeoutMs = 20000;
constexpr qsizetype MaxRememberedPlaces = 4096;
// How long the cause of a failed connection is kept for the error page.
constexpr std::chrono::seconds FailureMemory{60};

using TClock = std::chrono::steady_clock;

QByteArray LowerAscii(QByteArray text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

class TWorker;

} // namespace

struct TNetworkGuard::TShared {
    std::mutex Lock;               // guards Context, HasContext, Policy and Worker
    QPointer<QObject> Context;
    bool HasContext = false;
    TPolicy Policy;
    QObject* Worker = nullptr;     // none once stopping
    std::atomic<bool> Offline{false};
    std::atomic<int> Open{0};
    std::atomic<quint64> PolicyGeneration{0}; // counts the policy's changes (ForgetDecisions)
    THostResolverRules Rules;
    int HandshakeTimeoutMs = DefaultHandshakeTimeoutMs;
    int ConnectTimeoutMs = DefaultConnectTimeoutMs;

    struct TFailureNote {
        TConnectionFailure Failure = TConnectionFailure::cfNone;
        TClock::time_point At;
    };
    mutable std::mutex FailureLock; // guards Failures
    QHash<QByteArray, TFailureNote> Failures; // FailureKey -> the latest failure there

    // host:port, the host lower-case and an IPv6 address without brackets.
    static QByteArray FailureKey(QByteArray host, quint16 port)
    {
        if (host.startsWith('[') && host.endsWith(']'))
            host = host.mid(1, host.size() - 2);
        return LowerAscii(host) + ':' + QByteArray::number(port);
    }
    // The outcome of a connection to host and port; cfNone forgets an earlier failure.
    void NoteOutcome(const QByteArray& host, quint16 port, TConnectionFailure failure)
    {
        const QByteArray key = FailureKey(host, port);
        std::lock_guard lock(FailureLock);
        if (failure == TConnectionFailure::cfNone) {
            Failures.remove(key);
            return;
        }
        if (Failures.size() >= MaxRememberedPlaces)
            Failures.clear();
        Failures.insert(key, {failure, TClock::now()});
    }
};

namespace {

// What the engine is told for a failed connection. It reports all of them as
// the same proxy error; the codes are for any other client and for the record.
quint8 ReplyFor(TConnectionFailure failure)
{
    switch (failure) {
    case TConnectionFailure::cfRefused: return socks5::ConnectionRefused;
    case TConnectionFailure::cfTimedOut: return socks5::TtlExpired;
    case TConnectionFailure::cfHostNotFound:
    case TConnectionFailure::cfUnreachable: return socks5::HostUnreachable;
    case TConnectionFailure::cfNone: break;
    }
    return socks5::GeneralFailure;
}

// Why a connection attempt failed, from the socket's error. Qt reports both
// "no route to host" and "network unreachable" as a network error.
TConnectionFailure FailureOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return TConnectionFailure::cfRefused;
    case QAbstractSocket::HostNotFoundError: return TConnectionFailure::cfHostNotFound;
    case QAbstractSocket::SocketTimeoutError: return TConnectionFailure::cfTimedOut;
    default: break;
    }
    return TConnectionFailure::cfUnreachable;
}

// One client connection: the SOCKS5 handshake, then the relay both ways.
class TRelay final : public QObject {
public:
    TRelay(TNetworkGuard::TShared& shared, QTcpSocket* client, quint64 id, QObject* parent)
        : QObject(parent), FShared(shared), FClient(client), FId(id)
    {
        ++FShared.Open;
        FClient->setParent(this);
        FClient->setReadBufferSize(ReadBufferBytes);
        connect(FClient, &QTcpSocket::readyRead, this, &TRelay::ClientReadable);
        connect(FClient, &QTcpSocket::bytesWritten, this, [this] { Pump(FUpstream, FClient); });
        connect(FClient, &QTcpSocket::disconnected, this, [this] { SideClosed(FClient, FUpstream); });
        FTimer.setSingleShot(true);
        connect(&FTimer, &QTimer::timeout, this, &TRelay::TimedOut);
        FTimer.start(FShared.HandshakeTimeoutMs);
        // Data may have come with the connection already.
        QMetaObject::invokeMethod(this, &TRelay::ClientReadable, Qt::QueuedConnection);
    }
    ~TRelay() override { --FShared.Open; }

    quint64 Id() const { return FId; }
    // Where the client asked to go, as host:port.
    QByteArray Place() const { return FRequest.Host + ':' + QByteArray::number(FRequest.Port); }

    // The policy's answer, back on the guard's thread.
    void Decided(bool allowed)
    {
        if (FState != sDeciding)
            return;
        if (!allowed || FShared.Offline) {
            // Not a failure of the place: an earlier one must not be blamed
            // for this refusal.
            FShared.NoteOutcome(FRequest.Host, FRequest.Port, TConnectionFailure::cfNone);
            Refuse(socks5::NotAllowed);
            return;
        }
        const THostResolverRules::TTarget target = FShared.Rules.Apply(FRequest.Host, FRequest.Port);
        if (target.NotFound) {
            Failed(TConnectionFailure::cfHostNotFound);
            return;
        }
        // Resolving and connecting get their own limit within the handshake's.
        const int left = FTimer.remainingTime();
        FTimer.start(left < 0 ? FShared.ConnectTimeoutMs : std::min(left, FShared.ConnectTimeoutMs));
        FTargetPort = target.Port;
        const QHostAddress literal(QString::fromLatin1(target.Host));
        if (!literal.isNull()) {
            FAddresses = {literal};
            FState = sConnecting;
            ConnectNext();
            return;
        }
        FState = sResolving;
        QHostInfo::lookupHost(QString::fromLatin1(target.Host), this, [this](const QHostInfo& info) {
            if (FState != sResolving)
                return;
            FAddresses = info.addresses();
            if (info.error() != QHostInfo::NoError || FAddresses.isEmpty()) {
                Failed(TConnectionFailure::cfHostNotFound);
                return;
            }
            FState = sConnecting;
            ConnectNext();
        });
    }

    // Going offline: the connection ends now, whatever state it is in.
    void Close()
    {
        if (FState == sClosed)
            return;
        FState = sClosed;
        FTimer.stop();
        if (FUpstream)
            FUpstream->abort();
        FClient->abort();
        deleteLater();
    }

private:
    // The handshake's time is up: while the host is being reached that is
    // the host's time-out, which the client is told; otherwise the client
    // took too long and the connection just ends.
    void TimedOut()
    {
        if (FState == sResolving || FState == sConnecting)
            Failed(TConnectionFailure::cfTimedOut);
        else
            Close();
    }

    // The host could not be reached: the cause is kept for the engine's
    // error page, then the client gets the answer.
    void Failed(TConnectionFailure failure)
    {
        FShared.NoteOutcome(FRequest.Host, FRequest.Port, failure);
        Refuse(ReplyFor(failure));
    }

    enum TState { sGreeting, sRequest, sDeciding, sResolving, sConnecting, sRelaying, sDraining, sRefusing, sClosed };

    void ClientReadable()
    {
        if (FState == sRelaying) {
            Pump(FClient, FUpstream);
            return;
        }
        if (FState == sClosed || FState == sRefusing || FState == sDraining)
            return;
        FIn += FClient->readAll();
        if (FIn.size() > MaxHandshakeBytes) {
            Close();
            return;
        }
        if (FState == sGreeting) {
            const TSocksGreeting greeting = ParseSocksGreeting(FIn);
            if (greeting.State == TSocksParse::NeedMore)
                return;
            if (greeting.State == TSocksParse::Invalid) {
                Close();
                return;
            }
            FIn.remove(0, greeting.Length);
            if (!greeting.NoAuthenticationOffered) {
                FState = sRefusing;
                FClient->write(SocksMethodReply(false));
                FClient->disconnectFromHost();
                return;
            }
            FClient->write(SocksMethodReply(true));
            FState = sRequest;
        }
        if (FState == sRequest) {
            const TSocksRequest request = ParseSocksRequest(FIn);
            if (request.State == TSocksParse::NeedMore)
                return;
            if (request.State == TSocksParse::Invalid) {
                if (request.Reply == 0) {
                    // Not SOCKS5: no answer, but the method reply still goes out.
                    FState = sRefusing;
                    FTimer.start(FShared.HandshakeTimeoutMs);
                    FClient->disconnectFromHost();
                } else {
                    Refuse(request.Reply);
                }
                return;
            }
            FIn.remove(0, request.Length);
            FRequest = request;
            FRequest.Host = LowerAscii(FRequest.Host);
            FState = sDeciding;
            AskPolicy();
        }
    }

    void AskPolicy();

    void ConnectNext()
    {
        if (FShared.Offline) {
            Refuse(socks5::NotAllowed);
            return;
        }
        if (FAddresses.isEmpty()) {
            Failed(FLastFailure == TConnectionFailure::cfNone ? TConnectionFailure::cfRefused : FLastFailure);
            return;
        }
        const QHostAddress address = FAddresses.takeFirst();
        if (FUpstream)
            FUpstream->deleteLater();
        FUpstream = new QTcpSocket(this);
        // The guard's own connections go straight out, never to a proxy.
        FUpstream->setProxy(QNetworkProxy::NoProxy);
        FUpstream->setReadBufferSize(ReadBufferBytes);
        QTcpSocket* upstream = FUpstream;
        connect(upstream, &QTcpSocket::connected, this, [this, upstream] {
            if (upstream == FUpstream)
                UpstreamConnected();
        });
        connect(upstream, &QTcpSocket::errorOccurred, this, [this, upstream](QAbstractSocket::SocketError error) {
            if (upstream == FUpstream && FState == sConnecting) {
                FLastFailure = FailureOf(error);
                ConnectNext();
            }
        });
        connect(upstream, &QTcpSocket::readyRead, this, [this, upstream] {
            if (upstream == FUpstream)
                Pump(FUpstream, FClient);
        });
        connect(upstream, &QTcpSocket::bytesWritten, this, [this, upstream] {
            if (upstream == FUpstream)
                Pump(FClient, FUpstream);
        });
        connect(upstream, &QTcpSocket::disconnected, this, [this, upstream] {
            if (upstream == FUpstream && (FState == sRelaying || FState == sDraining))
                SideClosed(FUpstream, FClient);
        });
        upstream->connectToHost(address, FTargetPort);
    }

    void UpstreamConnected()
    {
        if (FState != sConnecting)
            return;
        if (FShared.Offline) {
            Refuse(socks5::NotAllowed);
            return;
        }
        FTimer.stop();
        FState = sRelaying;
        FShared.NoteOutcome(FRequest.Host, FRequest.Port, TConnectionFailure::cfNone);
        FUpstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        FClient->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        FClient->write(SocksReply(socks5::Succeeded));
        if (!FIn.isEmpty()) {
            FUpstream->write(FIn);
            FIn.clear();
        }
        Pump(FClient, FUpstream);
        Pump(FUpstream, FClient);
        // The client may have gone while the connection was being made.
        if (FClient->state() != QAbstractSocket::ConnectedState)
            SideClosed(FClient, FUpstream);
    }

    // Moves what from has to to, as far as to takes it.
    void Pump(QTcpSocket* from, QTcpSocket* to)
    {
        if (FState != sRelaying || !from || !to)
            return;
        while (from->bytesAvailable() > 0 && to->bytesToWrite() < WriteHighWater) {
            const QByteArray chunk = from->read(ReadBufferBytes);
            if (chunk.isEmpty())
                break;
            to->write(chunk);
        }
    }

    // One side closed: the rest of what it sent goes to the other, which is
    // then closed once it has written everything.
    void SideClosed(QTcpSocket* closed, QTcpSocket* other)
    {
        if (FState == sRefusing || FState == sDraining) {
            if (FClient->state() == QAbstractSocket::UnconnectedState
                && (!FUpstream || FUpstream->state() == QAbstractSocket::UnconnectedState))
                Finish();
            return;
        }
        if (FState != sRelaying) {
            Close();
            return;
        }
        FState = sDraining;
        FTimer.start(FShared.HandshakeTimeoutMs);
        if (other && other->state() == QAbstractSocket::ConnectedState) {
            if (closed->bytesAvailable() > 0)
                other->write(closed->readAll());
            other->disconnectFromHost();
        }
        SideClosed(closed, other);
    }

    void Finish()
    {
        if (FState == sClosed)
            return;
        FState = sClosed;
        FTimer.stop();
        deleteLater();
    }

    // Answers the request with code and closes once the answer is out.
    void Refuse(quint8 code)
    {
        FState = sRefusing;
        FTimer.start(FShared.HandshakeTimeoutMs);
        if (FUpstream)
            FUpstream->abort();
        FClient->write(SocksReply(code));
        FClient->disconnectFromHost();
        if (FClient->state() == QAbstractSocket::UnconnectedState)
            Finish();
    }

    TNetworkGuard::TShared& FShared;
    QTcpSocket* FClient;
    QTcpSocket* FUpstream = nullptr;
    quint64 FId;
    TState FState = sGreeting;
    QByteArray FIn;
    TSocksRequest FRequest;
    QList<QHostAddress> FAddresses;
    quint16 FTargetPort = 0;
    TConnectionFailure FLastFailure = TConnectionFailure::cfNone; // of the address tried last
    QTimer FTimer;
};

// Lives in the guard's thread: the listening socket and the relays.
class TWorker final : public QObject {
public:
    explicit TWorker(std::shared_ptr<TNetworkGuard::TShared> shared) : FShared(std::move(shared))
    {
        connect(&FServer, &QTcpServer::newConnection, this, &TWorker::Accept);
    }

    quint16 Listen()
    {
        FServer.setProxy(QNetworkProxy::NoProxy);
        if (!FServer.listen(QHostAddress::LocalHost, 0))
            return 0;
        return FServer.serverPort();
    }

    // The policy's answer for relay id, asked at the policy's generation.
    void Decided(quint64 id, bool allowed, quint64 generation)
    {
        TRelay* relay = FRelays.value(id);
        if (!relay)
            return;
        if (allowed)
            RememberAllowed(relay->Place(), generation);
        relay->Decided(allowed);
    }

    // Whether the policy allowed place (host:port) under the generation it
    // has now. An allowed place needs no second question, which would wait
    // for the context's thread; refusals are asked each time, so that each
    // can be recorded.
    bool KnownAllowed(const QByteArray& place, quint64 generation) const
    {
        const auto it = FAllowed.constFind(place);
        return it != FAllowed.cend() && it.value() == generation;
    }

    void RememberAllowed(const QByteArray& place, quint64 generation)
    {
        if (FAllowed.size() >= MaxRememberedPlaces)
            FAllowed.clear();
        FAllowed.insert(place, generation);
    }

    void CloseAll()
    {
        const QList<TRelay*> relays = FRelays.values();
        for (TRelay* relay : relays)
            relay->Close();
    }

    void Shutdown()
    {
        FServer.close();
        CloseAll();
        const QList<TRelay*> relays = FRelays.values();
        qDeleteAll(relays);
    }

    std::shared_ptr<TNetworkGuard::TShared> Shared() const { return FShared; }

private:
    void Accept()
    {
        while (QTcpSocket* client = FServer.nextPendingConnection()) {
            if (FShared->Offline) {
                client->abort();
                client->deleteLater();
                continue;
            }
            const quint64 id = ++FNextId;
            auto* relay = new TRelay(*FShared, client, id, this);
            FRelays.insert(id, relay);
            connect(relay, &QObject::destroyed, this, [this, id] { FRelays.remove(id); });
        }
    }

    std::shared_ptr<TNetworkGuard::TShared> FShared;
    QTcpServer FServer{this}; // a child, so it moves to the guard's thread with the worker
    quint64 FNextId = 0;
    QHash<quint64, TRelay*> FRelays;
    QHash<QByteArray, quint64> FAllowed; // place -> generation of the policy that allowed it
};

void TRelay::AskPolicy()
{
    TGuardRequest request;
    request.Host = FRequest.Host;
    request.Port = FRequest.Port;
    request.Offline = FShared.Offline;

    TNetworkGuard::TPolicy policy;
    QPointer<QObject> context;
    bool hasContext = false;
    {
        std::lock_guard lock(FShared.Lock);
        policy = FShared.Policy;
        context = FShared.Context;
        hasContext = FShared.HasContext;
    }
    if (!policy) {
        Decided(!request.Offline);
        return;
    }
    if (!hasContext) {
        Decided(policy(request) && !request.Offline);
        return;
    }
    if (!context) {
        Decided(false);
        return;
    }
    auto* worker = static_cast<TWorker*>(parent());
    const quint64 generation = FShared.PolicyGeneration;
    if (!request.Offline && worker->KnownAllowed(Place(), generation)) {
        Decided(true);
        return;
    }
    auto shared = worker->Shared();
    const quint64 id = FId;
    QMetaObject::invokeMethod(context, [shared, policy, request, id, generation] {
        const bool allowed = policy(request) && !request.Offline;
        std::lock_guard lock(shared->Lock);
        if (auto* worker = static_cast<TWorker*>(shared->Worker))
            QMetaObject::invokeMethod(
                worker, [worker, id, allowed, generation] { worker->Decided(id, allowed, generation); },
                Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

} // namespace

TNetworkGuard::TNetworkGuard() : FShared(std::make_shared<TShared>()) {}

TNetworkGuard::~TNetworkGuard()
{
    Stop();
}

void TNetworkGuard::SetResolverRules(const THostResolverRules& rules)
{
    if (!FThread)
        FShared->Rules = rules;
}

void TNetworkGuard::SetHandshakeTimeout(int ms)
{
    if (!FThread && ms > 0)
        FShared->HandshakeTimeoutMs = ms;
}

void TNetworkGuard::SetConnectTimeout(int ms)
{
    if (!FThread && ms > 0)
        FShared->ConnectTimeoutMs = ms;
}

TConnectionFailure TNetworkGuard::LastFailure(const QByteArray& host, quint16 port) const
{
    const QByteArray key = TShared::FailureKey(host, port);
    std::lock_guard lock(FShared->FailureLock);
    const auto it = FShared->Failures.constFind(key);
    if (it == FShared->Failures.cend() || TClock::now() - it->At > FailureMemory)
        return TConnectionFailure::cfNone;
    return it->Failure;
}

bool TNetworkGuard::Start()
{
    if (FThread)
        return FPort != 0;
    FThread = std::make_unique<QThread>();
    FThread->setObjectName(QStringLiteral("NetworkGuard"));
    auto* worker = new TWorker(FShared);
    worker->moveToThread(FThread.get());
    FThread->start();
    QMetaObject::invokeMethod(worker, [this, worker] { FPort = worker->Listen(); },
                              Qt::BlockingQueuedConnection);
    if (FPort == 0) {
        QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        FThread->quit();
        FThread->wait();
        return false;
    }
    std::lock_guard lock(FShared->Lock);
    FShared->Worker = worker;
    return true;
}

void TNetworkGuard::Stop()
{
    if (!FThread)
        return;
    QObject* worker = nullptr;
    {
        std::lock_guard lock(FShared->Lock);
        worker = FShared->Worker;
        FShared->Worker = nullptr;
    }
    if (worker && FThread->isRunning())
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                static_cast<TWorker*>(worker)->Shutdown();
                delete worker;
            },
            Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
    FThread.reset();
    FPort = 0;
}

bool TNetworkGuard::IsRunning() const
{
    return FThread && FPort != 0;
}

quint16 TNetworkGuard::Port() const
{
    return FPort;
}

void TNetworkGuard::SetPolicy(QObject* context, TPolicy policy)
{
    std::lock_guard lock(FShared->Lock);
    FShared->Context = context;
    FShared->HasContext = context != nullptr;
    FShared->Policy = std::move(policy);
    ++FShared->PolicyGeneration;
}

void TNetworkGuard::ForgetDecisions()
{
    ++FShared->PolicyGeneration;
}

void TNetworkGuard::SetOffline(bool offline)
{
    ++FShared->PolicyGeneration;
    const bool was = FShared->Offline.exchange(offline);
    if (!offline || was)
        return;
    std::lock_guard lock(FShared->Lock);
    if (auto* worker = static_cast<TWorker*>(FShared->Worker))
        QMetaObject::invokeMethod(worker, [worker] { worker->CloseAll(); }, Qt::QueuedConnection);
}

bool TNetworkGuard::Offline() const
{
    return FShared->Offline;
}

int TNetworkGuard::OpenConnections() const
{
    return FShared->Open;
}

QByteArray TNetworkGuard::EngineSwitches() const
{
    // "<-loopback>" takes loopback off the engine's implicit bypass list, so
    // connections to 127.0.0.1 and localhost pass the guard as well.
    return "--proxy-server=socks5://127.0.0.1:" + QByteArray::number(FPort)
        + " --proxy-bypass-list=<-loopback>"
        + " --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
}

} // namespace lv::net
