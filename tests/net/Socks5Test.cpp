/*
 * Checks the parsing of SOCKS5 client messages and the building of the answers to them. Two
 * helpers assemble raw bytes, and tables of cases run these through ParseSocksGreeting and
 * ParseSocksRequest. The parsers are given whatever has arrived so far and answer NeedMore,
 * Complete or Invalid, so the tables hold cut-off input as well as malformed input. Length covers
 * the complete message alone, without bytes that follow it.
 */
#include "net/Socks5.h"

#include <gtest/gtest.h>

#include <string>

namespace lv::net {
namespace {

// Takes ints so that values above 127, such as 0xFF, can stand in a braced list; char(v) keeps the
// low eight bits.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// The name length goes into a single byte, so 255 is the longest name this can encode. The port
// follows high byte first: 443 is 0x01BB and becomes 0x01, 0xBB.
QByteArray DomainRequest(const QByteArray& name, quint16 port, int command = 1)
{
    QByteArray request = Bytes({5, command, 0, 3, int(name.size())}) + name;
    request.append(char(port >> 8));
    request.append(char(port & 0xFF));
    return request;
}

TEST(SocksGreeting, Cases)
{
    struct Case {
        const char* name;
        QByteArray data;
        TSocksParse state;
        qsizetype length;
        bool noAuth;
    };
    // A complete greeting is two bytes plus one per offered method: {5, 3, 2, 1, 0} offers three
    // and has length 5. A method count of zero is Invalid at once, not NeedMore.
    const Case cases[] = {
        {"empty", {}, TSocksParse::NeedMore, 0, false},
        {"version only", Bytes({5}), TSocksParse::NeedMore, 0, false},
        {"methods missing", Bytes({5, 2, 0}), TSocksParse::NeedMore, 0, false},
        {"no auth", Bytes({5, 1, 0}), TSocksParse::Complete, 3, true},
        {"no auth among others", Bytes({5, 3, 2, 1, 0}), TSocksParse::Complete, 5, true},
        {"only user/password", Bytes({5, 1, 2}), TSocksParse::Complete, 3, false},
        {"request bytes follow", Bytes({5, 1, 0, 5, 1}), TSocksParse::Complete, 3, true},
        {"SOCKS4", Bytes({4, 1, 0, 80}), TSocksParse::Invalid, 0, false},
        {"HTTP", QByteArray("GET / HTTP/1.1\r\n"), TSocksParse::Invalid, 0, false},
        {"zero methods", Bytes({5, 0}), TSocksParse::Invalid, 0, false},
    };
    for (const Case& c : cases) {
        const TSocksGreeting greeting = ParseSocksGreeting(c.data);
        EXPECT_EQ(greeting.State, c.state) << c.name;
        EXPECT_EQ(greeting.Length, c.length) << c.name;
        EXPECT_EQ(greeting.NoAuthenticationOffered, c.noAuth) << c.name;
    }
}

TEST(SocksRequest, Cases)
{
    struct Case {
        const char* name;
        QByteArray data;
        TSocksParse state;
        // The SOCKS5 reply code for a refusal: 7 for the command, 8 for the address type, 1 for
        // other bad requests. A wrong version leaves it 0.
        quint8 reply;
        const char* host;
        quint16 port;
        bool isAddress;
    };
    // Must outlive the table, whose host field keeps only the pointer from constData().
    const QByteArray name255(255, 'a');
    // The request for ads.test has 5 + 8 + 2 = 15 bytes: chopped(4) leaves six of the eight name
    // bytes, chopped(1) leaves half the port.
    const Case cases[] = {
        {"domain", DomainRequest("ads.test", 443), TSocksParse::Complete, 0, "ads.test", 443, false},
        {"255-byte name", DomainRequest(name255, 80), TSocksParse::Complete, 0, name255.constData(), 80, false},
        {"address as name", DomainRequest("127.0.0.1", 8080), TSocksParse::Complete, 0, "127.0.0.1", 8080, true},
        {"IPv6 as name", DomainRequest("::1", 80), TSocksParse::Complete, 0, "::1", 80, true},
        {"IPv4", Bytes({5, 1, 0, 1, 10, 0, 0, 7, 0x1F, 0x90}), TSocksParse::Complete, 0, "10.0.0.7", 8080, true},
        {"IPv6", Bytes({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}),
         TSocksParse::Complete, 0, "::1", 80, true},
        {"truncated header", Bytes({5, 1, 0}), TSocksParse::NeedMore, 0, "", 0, false},
        {"truncated name", DomainRequest("ads.test", 80).chopped(4), TSocksParse::NeedMore, 0, "", 0, false},
        {"truncated port", DomainRequest("ads.test", 80).chopped(1), TSocksParse::NeedMore, 0, "", 0, false},
        {"truncated IPv6", Bytes({5, 1, 0, 4, 0, 0, 0}), TSocksParse::NeedMore, 0, "", 0, false},
        {"wrong version", Bytes({4, 1, 0, 1, 127, 0, 0, 1, 0, 80}), TSocksParse::Invalid, 0, "", 0, false},
        {"BIND", DomainRequest("a.test", 80, 2), TSocksParse::Invalid, 7, "", 0, false},
        {"UDP ASSOCIATE", DomainRequest("a.test", 80, 3), TSocksParse::Invalid, 7, "", 0, false},
        {"reserved byte set", Bytes({5, 1, 1, 1, 127, 0, 0, 1, 0, 80}), TSocksParse::Invalid, 1, "", 0, false},
        {"unknown address type", Bytes({5, 1, 0, 2, 127, 0, 0, 1, 0, 80}), TSocksParse::Invalid, 8, "", 0, false},
        {"empty name", DomainRequest("", 80), TSocksParse::Invalid, 1, "", 0, false},
        {"port 0", DomainRequest("a.test", 0), TSocksParse::Invalid, 1, "", 0, false},
        {"blank in name", DomainRequest("a .test", 80), TSocksParse::Invalid, 1, "", 0, false},
        {"NUL in name", DomainRequest(QByteArray("a\0.test", 7), 80), TSocksParse::Invalid, 1, "", 0, false},
        {"slash in name", DomainRequest("a.test/x", 80), TSocksParse::Invalid, 1, "", 0, false},
    };
    for (const Case& c : cases) {
        const TSocksRequest request = ParseSocksRequest(c.data);
        EXPECT_EQ(request.State, c.state) << c.name;
        EXPECT_EQ(request.Reply, c.reply) << c.name;
        // Length, host and port are compared for complete requests alone; the other rows hold
        // fillers there.
        if (c.state != TSocksParse::Complete)
            continue;
        EXPECT_EQ(request.Length, c.data.size()) << c.name;
        EXPECT_EQ(request.Host, QByteArray(c.host)) << c.name;
        EXPECT_EQ(request.Port, c.port) << c.name;
        EXPECT_EQ(request.HostIsAddress, c.isAddress) << c.name;
    }
}

TEST(SocksRequest, DataAfterTheRequestIsNotPartOfIt)
{
    const QByteArray request = DomainRequest("a.test", 80);
    const TSocksRequest parsed = ParseSocksRequest(request + "GET / HTTP/1.1\r\n");
    ASSERT_EQ(parsed.State, TSocksParse::Complete);
    EXPECT_EQ(parsed.Length, request.size());
}

TEST(SocksReplies, Bytes)
{
    EXPECT_EQ(SocksMethodReply(true), Bytes({5, 0}));
    EXPECT_EQ(SocksMethodReply(false), Bytes({5, 0xFF}));
    // Version, code, reserved byte, address type 1 for IPv4, then four address bytes and two port
    // bytes, all zero.
    EXPECT_EQ(SocksReply(2), Bytes({5, 2, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(HostPortText("ads.test", 443), QByteArray("ads.test:443"));
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    EXPECT_EQ(HostPortText("::1", 80), QByteArray("[::1]:80"));
}

} // namespace
} // namespace lv::net
