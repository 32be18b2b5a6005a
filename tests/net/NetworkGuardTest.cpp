// The relay on real loopback sockets. The guard runs in its own thread; the
// test drives plain blocking sockets, and the servers behind the guard run in
// threads of their own, so no test needs an event loop.
#include "net/NetworkGuard.h"
#include "net/Socks5.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace lv::net {
namespace {

using namespace std::chrono_literals;

// A blocking socket with a receive time-out, closed with the object.
class TSocket {
public:
    // Takes over the descriptor and closes it at the end of its life; -1 stands for none.
    explicit TSocket(int fd = -1) : FFd(fd) {}
    ~TSocket() { Close(); }
    // Leaves -1 in the source, so that the descriptor is closed once. Sockets are moved when Open
    // returns one and when a vector of them grows.
    TSocket(TSocket&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
    TSocket& operator=(TSocket&& other) noexcept
    {
        Close();
        FFd = std::exchange(other.FFd, -1);
        return *this;
    }
    bool Connect(quint16 port)
    {
        // For an object that holds no descriptor yet, since FFd is simply overwritten. The
        // time-outs are set before connecting because on Linux the send time-out also limits
        // connect.
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        SetTimeout(10s);
        return ::connect(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    void SetTimeout(std::chrono::milliseconds timeout)
    {
        // Split into whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000
        // us.
        timeval tv{};
        tv.tv_sec = timeout.count() / 1000;
        tv.tv_usec = (timeout.count() % 1000) * 1000;
        ::setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(FFd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    bool Send(const QByteArray& data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            // The kernel may take only part of the data, hence the loop. Without MSG_NOSIGNAL,
            // writing to a connection the peer has closed would raise SIGPIPE and end the whole
            // test process.
            const ssize_t n = ::send(FFd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // Exactly count bytes, or fewer when the peer closes or time runs out.
    QByteArray Receive(qsizetype count)
    {
        // The buffer starts at full size and is cut to what arrived, so a short answer shows up as
        // a mismatch in the caller's comparison. A count of 0 returns at once without touching the
        // socket.
        QByteArray data(count, '\0');
        qsizetype done = 0;
        while (done < count) {
            const ssize_t n = ::recv(FFd, data.data() + done, size_t(count - done), 0);
            if (n <= 0)
                break;
            done += n;
        }
        data.truncate(done);
        return data;
    }
    // True when the peer closed (end of file or reset) within the time-out.
    bool PeerClosed()
    {
        // Reads one byte, so a byte still waiting makes this false. Callers first receive
        // everything they expect. EAGAIN or EWOULDBLOCK means that the time-out ran out with the
        // connection still open.
        char byte;
        const ssize_t n = ::recv(FFd, &byte, 1, 0);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    void ShutdownWrite() { ::shutdown(FFd, SHUT_WR); }
    int Fd() const { return FFd; }
    void Close()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd;
};

// A TCP server on 127.0.0.1 that hands every accepted connection to a
// handler in a thread of its own and counts the connections.
class TServer {
public:
    explicit TServer(std::function<void(TSocket&)> handler) : FHandler(std::move(handler))
    {
        // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back,
        // so servers do not collide. The accepting thread starts last, when descriptor and port
        // are set.
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(FFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(FFd, 256);
        socklen_t length = sizeof address;
        ::getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        FAcceptor = std::thread([this] { AcceptLoop(); });
    }
    ~TServer()
    {
        // The acceptor is joined first because it is the one adding to FWorkers; after that the
        // list can be walked. Joining a worker waits for its handler, which ends when its
        // connection closes or times out. Tests declare clients after the server, so these close
        // first.
        FStop = true;
        FAcceptor.join();
        for (std::thread& t : FWorkers)
            t.join();
        ::close(FFd);
    }
    quint16 Port() const { return FPort; }
    int Accepted() const { return FAccepted; }

private:
    void AcceptLoop()
    {
        while (!FStop) {
            // The wait is limited to 50 ms so that the loop notices FStop soon, without anything
            // having to interrupt a blocked accept.
            pollfd p{FFd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(FFd, nullptr, nullptr);
            if (fd < 0)
                continue;
            // Counted before the handler starts, so whoever has received a byte from the handler
            // already sees the connection in Accepted.
            ++FAccepted;
            // The descriptor is captured by value, as the loop variable is gone by the time the
            // thread runs. The socket object in the thread closes it once the handler returns,
            // which is how a handler ends its connection.
            FWorkers.emplace_back([this, fd] {
                TSocket socket(fd);
                socket.SetTimeout(10s);
                FHandler(socket);
            });
        }
    }
    std::function<void(TSocket&)> FHandler;
    int FFd = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FAccepted{0};
    std::thread FAcceptor;
    std::vector<std::thread> FWorkers;
};

void Echo(TSocket& socket)
{
    char buffer[65536];
    for (;;) {
        // Ends on end of file, on an error, or when nothing arrives within the socket's receive
        // time-out.
        const ssize_t n = ::recv(socket.Fd(), buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        if (!socket.Send(QByteArray(buffer, n)))
            return;
    }
}

QByteArray Pattern(qsizetype size, int seed)
{
    // The same seed gives the same bytes, and different seeds tell the two directions of a
    // transfer apart. The unsigned arithmetic wraps at 32 bits; the top byte is used because the
    // low bits of such a generator repeat after a short period.
    QByteArray data(size, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        data[i] = char(x >> 24);
    }
    return data;
}

QByteArray Greeting()
{
    // SOCKS version 5, one method offered, no authentication. The length is given because the last
    // byte is NUL, at which the literal would otherwise end.
    return QByteArray("\x05\x01\x00", 3);
}

QByteArray Request(const QByteArray& host, quint16 port)
{
    // A CONNECT request with the address given as a name. The length of the name is a single byte,
    // so it can have at most 255. The port follows high byte first: 8080 is 0x1F 0x90.
    QByteArray request("\x05\x01\x00\x03", 4);
    request.append(char(host.size()));
    request += host;
    request.append(char(port >> 8));
    request.append(char(port & 0xFF));
    return request;
}

// Gives each test a running guard that sends every name but gone.test to loopback, so a test
// server can be reached under any host name. The policy notes each request and refuses names
// ending in ads.test.
class NetworkGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rule for gone.test has to come before MAP *, which would otherwise catch it.
        FGuard.SetResolverRules(THostResolverRules::Parse("MAP gone.test ~NOTFOUND, MAP * 127.0.0.1"));
        FGuard.SetHandshakeTimeout(2000);
        ASSERT_TRUE(FGuard.Start());
        // Without a context the policy does not need the test's thread, which sits in blocking
        // socket calls and runs no events. The list is therefore shared between threads, and
        // FSeenLock guards it on both sides.
        FGuard.SetPolicy(nullptr, [this](const TGuardRequest& request) {
            QMutexLocker lock(&FSeenLock);
            FSeen.append(request);
            return !request.Host.endsWith("ads.test");
        });
    }

    // A client through the guard's handshake up to the reply to its request.
    TSocket Open(const QByteArray& host, quint16 port, quint8* reply)
    {
        TSocket client;
        EXPECT_TRUE(client.Connect(FGuard.Port()));
        EXPECT_TRUE(client.Send(Greeting()));
        // The method reply is taken before the request goes out, so the next ten bytes are the
        // reply to the request alone.
        EXPECT_EQ(client.Receive(2), SocksMethodReply(true));
        EXPECT_TRUE(client.Send(Request(host, port)));
        // Four header bytes, four of an IPv4 address and two of the port; the second byte is the
        // reply code. A shorter answer is reported as 0xFF, so a test expecting a real code fails.
        const QByteArray answer = client.Receive(10);
        *reply = answer.size() == 10 ? quint8(answer[1]) : 0xFF;
        return client;
    }

    QList<TGuardRequest> Seen()
    {
        // Returns a copy made under the lock, so the test can look at it while the guard goes on
        // asking.
        QMutexLocker lock(&FSeenLock);
        return FSeen;
    }

    bool WaitUntil(const std::function<bool()>& condition)
    {
        // 500 rounds of 10 ms, about five seconds, and one last look. For state that changes on
        // other threads some time after the client has seen its answer.
        for (int i = 0; i < 500; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return condition();
    }

    TNetworkGuard FGuard;
    QMutex FSeenLock;
    QList<TGuardRequest> FSeen;
};

TEST_F(NetworkGuardTest, RelaysToTheMappedHostAndAsksThePolicy)
{
    TServer server(Echo);
    quint8 reply = 0;
    TSocket client = Open("Www.Example.TEST", server.Port(), &reply);
    ASSERT_EQ(reply, socks5::Succeeded);
    ASSERT_TRUE(client.Send("hello"));
    EXPECT_EQ(client.Receive(5), QByteArray("hello"));
    EXPECT_EQ(server.Accepted(), 1);
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].Host, QByteArray("www.example.test")); // lower-cased for the decision
    EXPECT_EQ(seen[0].Port, server.Port());
    EXPECT_FALSE(seen[0].Offline);
}

TEST_F(NetworkGuardTest, RefusedConnectionGetsTheErrorAndIsClosed)
{
    TServer server(Echo);
    struct Case {
        const char* host;
        quint8 reply;
    };
    const Case cases[] = {
        {"ads.test", socks5::NotAllowed},
        {"x.ads.test", socks5::NotAllowed},
        {"gone.test", socks5::HostUnreachable}, // ~NOTFOUND
    };
    for (const Case& c : cases) {
        quint8 reply = 0;
        TSocket client = Open(c.host, server.Port(), &reply);
        EXPECT_EQ(reply, c.reply) << c.host;
        EXPECT_TRUE(client.PeerClosed()) << c.host;
    }
    // The refusals come from the guard itself: the server was reachable under each allowed name,
    // yet no connection got to it.
    EXPECT_EQ(server.Accepted(), 0);
}

// A port on 127.0.0.1 where nothing listens.
quint16 ClosedPort()
{
    // The port is read before the probe is destroyed; its destructor then closes the listener, and
    // connecting there is refused.
    TServer probe([](TSocket&) {});
    return probe.Port();
}

// The engine hears only "failed" from a proxy; the guard answers with the
// real cause and keeps it per host and port, until a connection there works.
TEST_F(NetworkGuardTest, AFailedConnectionKeepsItsCauseForTheHostAndPort)
{
    TServer server(Echo);
    const quint16 closed = ClosedPort();
    struct Case {
        const char* host;
        quint16 port;
        quint8 reply;
        TConnectionFailure failure;
    };
    const Case cases[] = {
        {"Closed.Test", closed, socks5::ConnectionRefused, TConnectionFailure::cfRefused},
        {"gone.test", server.Port(), socks5::HostUnreachable, TConnectionFailure::cfHostNotFound}, // ~NOTFOUND
        {"ads.test", server.Port(), socks5::NotAllowed, TConnectionFailure::cfNone}, // refused, not failed
    };
    for (const Case& c : cases) {
        quint8 reply = 0;
        TSocket client = Open(c.host, c.port, &reply);
        EXPECT_EQ(reply, c.reply) << c.host;
        EXPECT_TRUE(client.PeerClosed()) << c.host;
        // The cause is kept under the lower-cased name: the client asked for Closed.Test, and
        // closed.test finds it. A refusal by the policy leaves no cause.
        EXPECT_EQ(FGuard.LastFailure(QByteArray(c.host).toLower(), c.port), c.failure) << c.host;
    }
    // Neither the next port on the same host nor another host on the same port inherits the cause.
    EXPECT_EQ(FGuard.LastFailure("closed.test", quint16(closed + 1)), TConnectionFailure::cfNone);
    EXPECT_EQ(FGuard.LastFailure("other.test", closed), TConnectionFailure::cfNone);

    // Something listens there now: the connection works and the cause is gone.
    TServer later(Echo);
    quint8 reply = 0;
    TSocket client = Open("closed.test", later.Port(), &reply);
    ASSERT_EQ(reply, socks5::Succeeded);
    TSocket again = Open("gone.test", server.Port(), &reply);
    EXPECT_EQ(FGuard.LastFailure("closed.test", later.Port()), TConnectionFailure::cfNone);
    EXPECT_EQ(FGuard.LastFailure("gone.test", server.Port()), TConnectionFailure::cfHostNotFound);
}

TEST_F(NetworkGuardTest, BadHandshakesAreClosed)
{
    TServer server(Echo);
    struct Case {
        const char* name;
        QByteArray greeting;
        QByteArray request;
        QByteArray answer; // what the client gets before the close
    };
    QByteArray unknownType = Request("a.test", server.Port());
    // The fourth byte is the address type. SOCKS5 defines 1, 3 and 4, so 9 is unknown.
    unknownType[3] = 9;
    QByteArray port0 = Request("a.test", 0);
    // The answer shows how far each handshake got. An unusable greeting gets no byte at all, a
    // method that is not supported gets the negative method reply, and an error in the request
    // comes after a positive one. A request of the wrong version gets no reply of its own.
    const Case cases[] = {
        {"SOCKS4", QByteArray("\x04\x01\x00\x50\x7f\x00\x00\x01", 8), {}, {}},
        {"HTTP", "GET / HTTP/1.1\r\n\r\n", {}, {}},
        {"only password auth", QByteArray("\x05\x01\x02", 3), {}, SocksMethodReply(false)},
        {"wrong request version", Greeting(), QByteArray("\x04\x01\x00\x01\x7f\x00\x00\x01\x00\x50", 10),
         SocksMethodReply(true)},
        {"unknown address type", Greeting(), unknownType, SocksMethodReply(true) + SocksReply(socks5::AddressTypeNotSupported)},
        {"port 0", Greeting(), port0, SocksMethodReply(true) + SocksReply(socks5::GeneralFailure)},
        {"BIND", Greeting(), QByteArray("\x05\x02\x00\x01\x7f\x00\x00\x01\x00\x50", 10),
         SocksMethodReply(true) + SocksReply(socks5::CommandNotSupported)},
    };
    for (const Case& c : cases) {
        TSocket client;
        ASSERT_TRUE(client.Connect(FGuard.Port()));
        // Greeting and request go out together without waiting. The result is not checked, since
        // the guard may close as soon as it has seen the bad part.
        client.Send(c.greeting + c.request);
        EXPECT_EQ(client.Receive(c.answer.size()), c.answer) << c.name;
        EXPECT_TRUE(client.PeerClosed()) << c.name;
    }
    EXPECT_EQ(server.Accepted(), 0);
    // The guard counts its connections down in its own thread, possibly after the client has seen
    // the close, so this is polled.
    EXPECT_TRUE(WaitUntil([&] { return FGuard.OpenConnections() == 0; }));
}

TEST_F(NetworkGuardTest, TruncatedRequestArrivingInPiecesIsCompleted)
{
    TServer server(Echo);
    TSocket client;
    ASSERT_TRUE(client.Connect(FGuard.Port()));
    // The payload follows the request without waiting for the reply, so it can reach the guard
    // before the server is connected. It has to be kept and passed on afterwards.
    const QByteArray all = Greeting() + Request("a.test", server.Port()) + "ping";
    for (char c : all) {
        ASSERT_TRUE(client.Send(QByteArray(1, c)));
        std::this_thread::sleep_for(1ms);
    }
    // Two bytes of method reply, ten of request reply and the four echoed ones, in this order.
    EXPECT_EQ(client.Receive(2 + 10 + 4), SocksMethodReply(true) + SocksReply(0) + "ping");
}

TEST_F(NetworkGuardTest, ClientThatNeverSendsIsClosedAfterTheTimeOut)
{
    TSocket silent;
    ASSERT_TRUE(silent.Connect(FGuard.Port()));
    TSocket halfway;
    ASSERT_TRUE(halfway.Connect(FGuard.Port()));
    // A complete greeting and the first two bytes of a request: the time-out covers the whole
    // handshake, not just the wait for a first byte. The fixture sets it to 2 s, well under the
    // client's 10 s, so PeerClosed sees the guard's close and not its own time-out.
    halfway.Send(Greeting() + QByteArray("\x05\x01", 2));
    EXPECT_TRUE(silent.PeerClosed());
    // Has to be taken first, or PeerClosed would read one of these bytes and return false.
    EXPECT_EQ(halfway.Receive(2), SocksMethodReply(true));
    EXPECT_TRUE(halfway.PeerClosed());
    EXPECT_TRUE(WaitUntil([&] { return FGuard.OpenConnections() == 0; }));
}

TEST_F(NetworkGuardTest, LargeBodiesBothWaysArriveWhole)
{
    // 48 MiB each way, far more than socket buffers usually hold, so the data arrives whole only
    // if the relay copes with partial writes in both directions.
    constexpr qsizetype Size = 48 * 1024 * 1024;
    const QByteArray up = Pattern(Size, 1);
    const QByteArray down = Pattern(Size, 2);
    std::atomic<bool> upstreamGotAll{false};
    TServer server([&](TSocket& socket) {
        // Reads and writes at the same time, so neither direction waits for the other.
        std::thread writer([&] { socket.Send(down); });
        upstreamGotAll = socket.Receive(Size) == up;
        writer.join();
    });
    quint8 reply = 0;
    TSocket client = Open("big.test", server.Port(), &reply);
    ASSERT_EQ(reply, socks5::Succeeded);
    // Sends in a thread of its own so that this one can receive meanwhile.
    std::thread writer([&] { client.Send(up); });
    const QByteArray received = client.Receive(Size);
    writer.join();
    EXPECT_EQ(received.size(), Size);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies on a mismatch.
    EXPECT_TRUE(received == down);
    // The client having received everything says nothing about the other direction, whose last
    // bytes may still be under way.
    EXPECT_TRUE(WaitUntil([&] { return upstreamGotAll.load(); }));
}

TEST_F(NetworkGuardTest, ManyConnectionsAtOnce)
{
    TServer server(Echo);
    constexpr int Count = 100;
    std::vector<TSocket> clients;
    // All handshakes are sent before any reply is read, so the guard has many of them in progress
    // at the same time.
    for (int i = 0; i < Count; ++i) {
        TSocket client;
        ASSERT_TRUE(client.Connect(FGuard.Port()));
        client.Send(Greeting() + Request("host" + QByteArray::number(i) + ".test", server.Port()));
        clients.push_back(std::move(client));
    }
    for (int i = 0; i < Count; ++i) {
        ASSERT_EQ(clients[i].Receive(12), SocksMethodReply(true) + SocksReply(0)) << i;
        clients[i].Send("message " + QByteArray::number(i));
    }
    for (int i = 0; i < Count; ++i) {
        const QByteArray expected = "message " + QByteArray::number(i);
        EXPECT_EQ(clients[i].Receive(expected.size()), expected) << i;
    }
    // Every client has its echo back by now, so the server has accepted each of them and the count
    // needs no waiting.
    EXPECT_EQ(server.Accepted(), Count);
    EXPECT_EQ(FGuard.OpenConnections(), Count);
    clients.clear();
    EXPECT_TRUE(WaitUntil([&] { return FGuard.OpenConnections() == 0; }));
}

TEST_F(NetworkGuardTest, PeerThatClosesHalfWayPassesWhatItSentAndTheClose)
{
    const QByteArray half = Pattern(300 * 1024, 3);
    TServer server([&](TSocket& socket) {
        // The four bytes have to be read: closing a socket with unread data makes the kernel send
        // a reset, which could cost the client part of the body. After sending, the handler
        // returns and its socket closes.
        socket.Receive(4); // the request
        socket.Send(half);
    });
    quint8 reply = 0;
    TSocket client = Open("half.test", server.Port(), &reply);
    ASSERT_EQ(reply, socks5::Succeeded);
    client.Send("GET ");
    // 300 KiB, all of which must arrive although the server has already closed; only then may the
    // client see the end.
    EXPECT_TRUE(client.Receive(half.size()) == half);
    EXPECT_TRUE(client.PeerClosed());
    EXPECT_TRUE(WaitUntil([&] { return FGuard.OpenConnections() == 0; }));
}

TEST_F(NetworkGuardTest, ClientThatClosesEndsTheUpstreamConnection)
{
    std::atomic<bool> upstreamSawClose{false};
    // Nothing is sent on this connection, so the one read in PeerClosed waits until the close
    // comes through the guard.
    TServer server([&](TSocket& socket) { upstreamSawClose = socket.PeerClosed(); });
    quint8 reply = 0;
    TSocket client = Open("a.test", server.Port(), &reply);
    ASSERT_EQ(reply, socks5::Succeeded);
    client.Close();
    EXPECT_TRUE(WaitUntil([&] { return upstreamSawClose.load(); }));
    EXPECT_TRUE(WaitUntil([&] { return FGuard.OpenConnections() == 0; }));
}

TEST_F(NetworkGuardTest, OfflineRefusesEverythingAndClosesOpenRelays)
{
    std::atomic<int> upstreamClosed{0};
    TServer server([&](TSocket& socket) {
        Echo(socket);
        ++upstreamClosed;
    });
    quint8 reply = 0;
    TSocket open = Open("a.test", server.Port(), &reply);
    ASSERT_EQ(reply, socks5::Succeeded);
    // The echo proves that the relay is open before the guard goes offline.
    open.Send("x");
    ASSERT_EQ(open.Receive(1), QByteArray("x"));

    FGuard.SetOffline(true);
    EXPECT_TRUE(FGuard.Offline());
    EXPECT_TRUE(open.PeerClosed());
    EXPECT_TRUE(WaitUntil([&] { return upstreamClosed.load() == 1; }));

    // Loopback too: nothing passes while offline.
    TSocket refused;
    ASSERT_TRUE(refused.Connect(FGuard.Port()));
    refused.Send(Greeting() + Request("127.0.0.1", server.Port()));
    // Leaves open how the guard refuses; the only answer ruled out is success.
    EXPECT_NE(refused.Receive(12), SocksMethodReply(true) + SocksReply(0));
    EXPECT_TRUE(refused.PeerClosed());
    EXPECT_EQ(server.Accepted(), 1);

    FGuard.SetOffline(false);
    TSocket again = Open("a.test", server.Port(), &reply);
    EXPECT_EQ(reply, socks5::Succeeded);
    // The guard answers once the kernel has completed the connection; the
    // server's own accept may come a poll later.
    EXPECT_TRUE(WaitUntil([&] { return server.Accepted() == 2; }));
}

// Greeting and request to the guard at port, while this thread's events run
// (a policy with a context here answers only then): the 12 bytes of the two
// replies, or what came of them.
QByteArray HandshakeWithEventsRunning(quint16 port, const QByteArray& host, quint16 targetPort)
{
    TSocket client;
    if (!client.Connect(port))
        return {};
    client.Send(Greeting() + Request(host, targetPort));
    QByteArray answer;
    // The blocking receive needs another thread because this one has to run the events. If it
    // waited here itself, a policy bound to this thread would never be called and no reply would
    // come.
    std::thread reader([&] { answer = client.Receive(12); });
    // Runs events for about five seconds at most, 1000 rounds of 5 ms, and stops early once an
    // answer is there.
    for (int i = 0; i < 1000 && answer.isEmpty(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    reader.join();
    return answer;
}

// A host that takes no connection and refuses none: the guard gives up
// after its connect time-out, tells the client and keeps "timed out".
TEST(NetworkGuard, AConnectionThatHangsTimesOutWithItsCause)
{
    // A listener whose queue is full drops further connection attempts
    // without an answer, like a host that does not respond.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const quint16 port = ntohs(address.sin_port);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, since some of these attempts get no answer and would hold up the test.
        // Nobody accepts them, so they fill the queue, and they stay open until the guard has been
        // checked.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(100ms);

    TNetworkGuard guard;
    guard.SetResolverRules(THostResolverRules::Parse("MAP * 127.0.0.1"));
    // Far below the client's own 10 s, so that the client receives the guard's answer before its
    // receive gives up.
    guard.SetConnectTimeout(500);
    ASSERT_TRUE(guard.Start());
    TSocket client;
    ASSERT_TRUE(client.Connect(guard.Port()));
    ASSERT_TRUE(client.Send(Greeting() + Request("still.test", port)));
    EXPECT_EQ(client.Receive(12), SocksMethodReply(true) + SocksReply(socks5::TtlExpired));
    EXPECT_TRUE(client.PeerClosed());
    EXPECT_EQ(guard.LastFailure("still.test", port), TConnectionFailure::cfTimedOut);
    guard.Stop();
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST(NetworkGuard, PolicyRunsOnItsContextThreadAndAGoneContextRefuses)
{
    TServer server(Echo);
    TNetworkGuard guard;
    guard.SetResolverRules(THostResolverRules::Parse("MAP * 127.0.0.1"));
    ASSERT_TRUE(guard.Start());
    EXPECT_TRUE(guard.EngineSwitches().contains("--proxy-server=socks5://127.0.0.1:"
                                                + QByteArray::number(guard.Port())));

    // Allocated by hand because the test deletes it while the guard is still running.
    auto* context = new QObject;
    std::atomic<bool> onContextThread{false};
    guard.SetPolicy(context, [&](const TGuardRequest&) {
        onContextThread = QThread::currentThread() == context->thread();
        return true;
    });
    // The answer waits for this thread's event loop, where the context lives.
    EXPECT_EQ(HandshakeWithEventsRunning(guard.Port(), "a.test", server.Port()),
              SocksMethodReply(true) + SocksReply(0));
    EXPECT_TRUE(onContextThread);

    delete context;
    // No events are run here: with its context gone the policy cannot be called, and the guard
    // refuses by itself instead of waiting or letting the connection through.
    TSocket refused;
    ASSERT_TRUE(refused.Connect(guard.Port()));
    refused.Send(Greeting() + Request("a.test", server.Port()));
    EXPECT_EQ(refused.Receive(12), SocksMethodReply(true) + SocksReply(socks5::NotAllowed));
    guard.Stop();
    EXPECT_FALSE(guard.IsRunning());
}

TEST(NetworkGuard, AnAllowedPlaceIsAskedOnceUntilThePolicyChanges)
{
    TServer server(Echo);
    TNetworkGuard guard;
    guard.SetResolverRules(THostResolverRules::Parse("MAP * 127.0.0.1"));
    ASSERT_TRUE(guard.Start());
    QObject context;
    bool listed = false;      // read on this thread, where the policy runs
    // Needs no lock: the policy runs on this thread, while HandshakeWithEventsRunning processes
    // events.
    QList<QByteArray> asked;
    guard.SetPolicy(&context, [&](const TGuardRequest& request) {
        asked << request.Host + ':' + QByteArray::number(request.Port);
        return request.Host != "ads.test" && !(listed && request.Host == "a.test");
    });
    // The SOCKS reply code for a connection to host.
    const auto connectTo = [&](const QByteArray& host, quint16 port) -> int {
        const QByteArray answer = HandshakeWithEventsRunning(guard.Port(), host, port);
        // Index 3 is the second byte of the request reply, behind the two bytes of the method
        // reply. -1 stands for an incomplete answer and equals no reply code.
        return answer.size() == 12 ? quint8(answer[3]) : -1;
    };
    const QByteArray place = "a.test:" + QByteArray::number(server.Port());

    EXPECT_EQ(connectTo("a.test", server.Port()), socks5::Succeeded);
    EXPECT_EQ(connectTo("a.test", server.Port()), socks5::Succeeded);
    // Two connections but one question: the permission for this host and port was kept.
    EXPECT_EQ(asked, QList<QByteArray>{place});
    // Another port is another place; a refusal is asked (and so recorded) each time.
    connectTo("a.test", quint16(server.Port() + 1));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(connectTo("ads.test", server.Port()), socks5::NotAllowed);
    EXPECT_EQ(connectTo("ads.test", server.Port()), socks5::NotAllowed);
    EXPECT_EQ(asked.count("ads.test:" + QByteArray::number(server.Port())), 2);

    // The list now holds a.test: without ForgetDecisions the guard would still let it through.
    listed = true;
    guard.ForgetDecisions();
    EXPECT_EQ(connectTo("a.test", server.Port()), socks5::NotAllowed);
    // No ForgetDecisions is needed in this direction: refusals are not kept, so the next
    // connection asks again and sees the change.
    listed = false;
    EXPECT_EQ(connectTo("a.test", server.Port()), socks5::Succeeded);
    // Going offline and back forgets as well.
    guard.SetOffline(true);
    guard.SetOffline(false);
    // Emptied after the switch back, so the single entry below can only come from the connection
    // that follows.
    asked.clear();
    EXPECT_EQ(connectTo("a.test", server.Port()), socks5::Succeeded);
    EXPECT_EQ(asked, QList<QByteArray>{place});
    guard.Stop();
}

} // namespace
} // namespace lv::net
