/*
 * Parses the client side of a SOCKS5 handshake from raw bytes and builds the replies to it. Both
 * parsers keep no state between calls: each reads the given bytes from the start and returns
 * NeedMore while the message is short, so a caller passes the whole message again once more has
 * arrived. Bytes past a complete message are left alone, and Length tells where they begin.
 */
#include "net/Socks5.h"

#include <QHostAddress>

namespace lv::net {

namespace {

// Characters of a host name or an address literal: letters, digits and the
// separators of names and IPv6 addresses. Anything else cannot name a host
// and is refused rather than handed to the resolver.
bool IsHostByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
        || c == '-' || c == '_' || c == ':';
}

// Length, Host and Port keep their defaults here, so nothing parsed before the refusal reaches the
// caller.
TSocksRequest Refused(quint8 reply)
{
    TSocksRequest request;
    request.State = TSocksParse::Invalid;
    request.Reply = reply;
    return request;
}

} // namespace

TSocksGreeting ParseSocksGreeting(QByteArrayView data)
{
    TSocksGreeting greeting;
    if (data.isEmpty())
        return greeting;
    if (quint8(data[0]) != socks5::Version) {
        greeting.State = TSocksParse::Invalid;
        return greeting;
    }
    // The count byte must be present before it is read. For 05 02 00 the count is 2, so 4 bytes
    // are needed and the result stays NeedMore.
    if (data.size() < 2)
        return greeting;
    const int methods = quint8(data[1]);
    if (methods == 0) {
        greeting.State = TSocksParse::Invalid;
        return greeting;
    }
    if (data.size() < 2 + methods)
        return greeting;
    for (int i = 0; i < methods; ++i)
        if (quint8(data[2 + i]) == socks5::MethodNoAuthentication)
            greeting.NoAuthenticationOffered = true;
    // Complete says only that the message is whole; the caller still has to look at
    // NoAuthenticationOffered.
    greeting.State = TSocksParse::Complete;
    greeting.Length = 2 + methods;
    return greeting;
}

TSocksRequest ParseSocksRequest(QByteArrayView data)
{
    TSocksRequest request;
    if (data.isEmpty())
        return request;
    if (quint8(data[0]) != socks5::Version)
        return Refused(0);
    if (data.size() < 4)
        return request;
    // These checks need only the first four bytes, so a bad command or reserved byte is refused
    // without waiting for the address.
    if (quint8(data[1]) != socks5::CommandConnect)
        return Refused(socks5::CommandNotSupported);
    if (quint8(data[2]) != 0)
        return Refused(socks5::GeneralFailure);

    qsizetype addressStart = 4;
    qsizetype addressLength = 0;
    const quint8 type = quint8(data[3]);
    switch (type) {
    case socks5::AddressIPv4:
        addressLength = 4;
        break;
    case socks5::AddressIPv6:
        addressLength = 16;
        break;
    case socks5::AddressDomain:
        if (data.size() < 5)
            return request;
        addressStart = 5;
        addressLength = quint8(data[4]);
        if (addressLength == 0)
            return Refused(socks5::GeneralFailure);
        break;
    default:
        return Refused(socks5::AddressTypeNotSupported);
    }
    // The last 2 bytes are the port. A four-letter name gives 5 + 4 + 2 = 11; the longest name,
    // 255 bytes, gives 262.
    const qsizetype total = addressStart + addressLength + 2;
    if (data.size() < total)
        return request;

    const QByteArrayView address = data.sliced(addressStart, addressLength);
    if (type == socks5::AddressDomain) {
        for (char c : address)
            if (!IsHostByte(c))
                return Refused(socks5::GeneralFailure);
        request.Host = address.toByteArray();
        // The engine sends address literals as names too.
        request.HostIsAddress = !QHostAddress(QString::fromLatin1(request.Host)).isNull();
    } else if (type == socks5::AddressIPv4) {
        // The cast to quint8 comes first because char may be signed, and a byte above 127 would
        // otherwise spread its sign over the higher bits.
        const quint32 ip = (quint32(quint8(address[0])) << 24) | (quint32(quint8(address[1])) << 16)
            | (quint32(quint8(address[2])) << 8) | quint32(quint8(address[3]));
        request.Host = QHostAddress(ip).toString().toLatin1();
        request.HostIsAddress = true;
    } else {
        Q_IPV6ADDR ip;
        for (int i = 0; i < 16; ++i)
            ip[i] = quint8(address[i]);
        request.Host = QHostAddress(ip).toString().toLatin1();
        request.HostIsAddress = true;
    }
    // The high byte comes first: 01 BB gives 256 + 187 = 443.
    request.Port = quint16((quint8(data[total - 2]) << 8) | quint8(data[total - 1]));
    if (request.Port == 0)
        return Refused(socks5::GeneralFailure);
    request.State = TSocksParse::Complete;
    request.Length = total;
    return request;
}

QByteArray SocksMethodReply(bool accepted)
{
    QByteArray reply(2, '\0');
    reply[0] = char(socks5::Version);
    reply[1] = char(accepted ? socks5::MethodNoAuthentication : socks5::MethodNoneAcceptable);
    return reply;
}

QByteArray SocksReply(quint8 code)
{
    // Four header bytes, four of IPv4 address and two of port; those not set below stay zero, as
    // the reserved byte must.
    QByteArray reply(10, '\0');
    reply[0] = char(socks5::Version);
    reply[1] = char(code);
    reply[3] = char(socks5::AddressIPv4);
    return reply;
}

QByteArray HostPortText(const QByteArray& host, quint16 port)
{
    const QByteArray portText = QByteArray::number(port);
    // A colon marks an IPv6 address, so "::1" with port 443 becomes "[::1]:443". The host must
    // come without brackets, or they would be doubled.
    if (host.contains(':'))
        return '[' + host + "]:" + portText;
    return host + ':' + portText;
}

} // namespace lv::net
