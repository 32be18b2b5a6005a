// The network guard's relay: one large transfer from a server on loopback
// to a client, both on plain blocking sockets in threads of their own, with
// the guard in between. The figure is the bytes per second the client
// receives; a direct connection to the same server is the reference.

#include "net/NetworkGuard.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace lv::bench {
namespace {

constexpr std::int64_t TransferBytes = 256LL * 1024 * 1024;

// The port stays 0 for bind, so the kernel picks a free one, and getsockname reads it back for the
// caller. The socket already listens on return, so a client can connect before the sender thread
// reaches accept.
int Listen(quint16& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 4);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int Connect(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// recv may hand over fewer bytes than asked for, so it is repeated until size is reached. An error
// or an early end of the stream gives false, with the buffer perhaps partly filled.
bool ReadExactly(int fd, char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, buffer + done, size - done, 0);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// The server side: accepts one connection and sends TransferBytes.
std::thread Sender(int listener)
{
    return std::thread([listener] {
        const int fd = ::accept(listener, nullptr, nullptr);
        std::vector<char> chunk(1 << 20, 'x');
        std::int64_t left = TransferBytes;
        while (left > 0) {
            // send may take only part of the chunk, so left falls by what it took. MSG_NOSIGNAL
            // turns a closed peer into an error return instead of a SIGPIPE that would end the
            // process.
            const ssize_t n = ::send(fd, chunk.data(), std::size_t(std::min<std::int64_t>(left, chunk.size())),
                                     MSG_NOSIGNAL);
            if (n <= 0)
                break;
            left -= n;
        }
        ::close(fd);
    });
}

// Counts until the peer closes, which is how the sender marks the end. An error ends the loop in
// the same way, so the caller has to compare the total.
std::int64_t Receive(int fd)
{
    std::vector<char> buffer(1 << 20);
    std::int64_t total = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

void BM_RelayThroughput(benchmark::State& state)
{
    const bool throughGuard = state.range(0) != 0;
    // Started once, outside the timed loop, and shared by all iterations.
    net::TNetworkGuard guard;
    if (throughGuard && !guard.Start()) {
        state.SkipWithError("the guard does not start");
        return;
    }
    for (auto _ : state) {
        quint16 port = 0;
        const int listener = Listen(port);
        std::thread sender = Sender(listener);
        int fd = -1;
        if (throughGuard) {
            fd = Connect(guard.Port());
            // The length is given because the literal contains zero bytes, at which a plain C
            // string would end.
            QByteArray handshake("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01", 11);
            // The port goes high byte first: 8080 is 0x1F90, sent as 1F and then 90.
            handshake.append(char(port >> 8));
            handshake.append(char(port & 0xFF));
            ::send(fd, handshake.constData(), std::size_t(handshake.size()), MSG_NOSIGNAL);
            char reply[12];
            // Exactly the reply is read and no more, since any byte of the transfer taken here
            // would be missing from the count in Receive.
            if (!ReadExactly(fd, reply, sizeof reply) || reply[3] != 0) {
                state.SkipWithError("the guard refused the connection");
                ::close(fd);
                sender.join();
                ::close(listener);
                return;
            }
        } else {
            fd = Connect(port);
        }
        const std::int64_t received = Receive(fd);
        ::close(fd);
        // The thread uses the listener, so it is joined before that is closed. Destroying a thread
        // that was not joined would end the program.
        sender.join();
        ::close(listener);
        if (received != TransferBytes) {
            state.SkipWithError("bytes were lost");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * TransferBytes);
}
// Real time is measured because much of the work runs in other threads, which this thread's CPU
// time would leave out.
BENCHMARK(BM_RelayThroughput)->ArgName("guard")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace lv::bench
