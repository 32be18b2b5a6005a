// The two client messages of a SOCKS5 handshake (RFC 1928) that the network
// guard reads, and the replies it sends. Only what the engine speaks: the
// "no authentication" method and the CONNECT command.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace lv::net {

namespace socks5 {
inline constexpr quint8 Version = 5;
inline constexpr quint8 MethodNoAuthentication = 0x00;
inline constexpr quint8 MethodNoneAcceptable = 0xFF;
inline constexpr quint8 CommandConnect = 1;
inline constexpr quint8 AddressIPv4 = 1;
inline constexpr quint8 AddressDomain = 3;
inline constexpr quint8 AddressIPv6 = 4;

// Reply codes of a CONNECT answer.
inline constexpr quint8 Succeeded = 0;
inline constexpr quint8 GeneralFailure = 1;
inline constexpr quint8 NotAllowed = 2;
inline constexpr quint8 NetworkUnreachable = 3;
inline constexpr quint8 HostUnreachable = 4;
inline constexpr quint8 ConnectionRefused = 5;
inline constexpr quint8 TtlExpired = 6; // also what relays answer for a connection that timed out
inline constexpr quint8 CommandNotSupported = 7;
inline constexpr quint8 AddressTypeNotSupported = 8;
} // namespace socks5

enum class TSocksParse {
    NeedMore, // the message is not complete yet
    Complete,
    Invalid   // not SOCKS5, or a request the guard does not carry out
};

// The greeting: version, number of methods, the methods.
struct TSocksGreeting {
    TSocksParse State = TSocksParse::NeedMore;
    qsizetype Length = 0;          // bytes the greeting took (Complete only)
    bool NoAuthenticationOffered = false;
};
TSocksGreeting ParseSocksGreeting(QByteArrayView data);

// The request: version, command, reserved byte, address, port.
struct TSocksRequest {
    TSocksParse State = TSocksParse::NeedMore;
    qsizetype Length = 0;   // bytes the request took (Complete only)
    // Invalid: the reply code the client gets before the connection is
    // closed; 0 when it is no SOCKS5 request at all and gets no answer.
    quint8 Reply = 0;
    QByteArray Host;        // a name as sent, or an address as text (IPv6 without brackets)
    bool HostIsAddress = false;
    quint16 Port = 0;
};
TSocksRequest ParseSocksRequest(QByteArrayView data);

// The answer to a greeting: "no authentication", or no acceptable method.
QByteArray SocksMethodReply(bool accepted);
// The answer to a request, with the bound address left at 0.0.0.0:0 (the
// engine does not use it).
QByteArray SocksReply(quint8 code);

// "host:port" as a log shows it, an IPv6 address in brackets.
QByteArray HostPortText(const QByteArray& host, quint16 port);

} // namespace lv::net
