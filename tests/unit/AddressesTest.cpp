#include "core/Addresses.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lv {
namespace {

constexpr TPathStyle kPosix = TPathStyle::Posix;
constexpr TPathStyle kWindows = TPathStyle::Windows;

struct ClassifyCase {
    TPathStyle style;
    QByteArray input;
    qint32 kind;
    QByteArray address;
};

void PrintTo(const ClassifyCase& c, std::ostream* os)
{
    *os << (c.style == kPosix ? "posix " : "windows ") << '"' << c.input.left(60).toStdString() << '"';
}

class ClassifyAddressTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyAddressTest, KindAndAddress)
{
    const auto& c = GetParam();
    TParsedURI uri;
    uri.Input = c.input;
    uri.Address = "left over";
    uri.Kind = 42;
    ClassifyAddress(uri, c.style);
    EXPECT_EQ(uri.Kind, c.kind);
    EXPECT_EQ(uri.Address, c.address);
    EXPECT_EQ(uri.Input, c.input);
}

// Cases whose outcome does not depend on the path style run in both.
std::vector<ClassifyCase> BothStyles(std::initializer_list<ClassifyCase> cases)
{
    std::vector<ClassifyCase> out;
    for (auto c : cases) {
        c.style = kPosix;
        out.push_back(c);
        c.style = kWindows;
        out.push_back(c);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Common, ClassifyAddressTest, ::testing::ValuesIn(BothStyles({
    {{}, "", 2, ""},
    {{}, " \t\r\n ", 2, ""},
    {{}, QByteArray("\x01\x02 \x1F"), 2, ""},
    {{}, QByteArray(MaxAddressLength, 'a'), 1, ""},
    {{}, "  " + QByteArray(MaxAddressLength - 4, 'a') + ".com  ", 6,
     "https://" + QByteArray(MaxAddressLength - 4, 'a') + ".com"},
    {{}, QByteArray(MaxAddressLength + 1, 'a'), 3, ""},
    {{}, "a\x01" "b", 4, ""},
    {{}, "\x01" "example.com\x01", 6, "https://example.com"},
    {{}, QByteArray("a\0b", 3), 4, ""},
    {{}, "a\x1B" "b c", 4, ""},
    {{}, "hello world", 9, "hello world"},
    {{}, "a\tb", 9, "a b"},
    {{}, "  a\r\nb  ", 9, "a  b"},
    {{}, "C:\\My Files\\a.html", 9, "C:\\My Files\\a.html"},
    {{}, "file:///tmp/Ordner mit Leerzeichen/a b.html", 5, "file:///tmp/Ordner mit Leerzeichen/a b.html"},
    {{}, "FILE:/tmp/x y", 5, "FILE:/tmp/x y"},
    {{}, "http://host.test/a b?q=c d", 5, "http://host.test/a%20b?q=c%20d"},
    {{}, " HTTPS://host.test/a\tb ", 5, "HTTPS://host.test/a%20b"},
    {{}, "https:host with blank", 9, "https:host with blank"},
    {{}, "httpx://a b", 9, "httpx://a b"},
    {{}, "?weather", 9, "?weather"},
    {{}, "?", 9, "?"},
    {{}, "[::1]:8080", 6, "http://[::1]:8080"},
    {{}, "\\\\server\\share", 8, "\\\\server\\share"},
    {{}, "\\file", 1, ""},
    {{}, "HTTPS://Host.Test", 5, "HTTPS://Host.Test"},
    {{}, "about:blank", 5, "about:blank"},
    {{}, "file:///tmp/a.html", 5, "file:///tmp/a.html"},
    {{}, "javascript:alert(1)", 5, "javascript:alert(1)"},
    {{}, "ms-settings:display", 5, "ms-settings:display"},
    {{}, "mailto:x", 1, ""},
    {{}, "ftp://host", 1, ""},
    {{}, "data:text/plain,x", 1, ""},
    {{}, "TEL:123", 1, ""},
    {{}, "c:\\temp\\a.html", 7, "c:\\temp\\a.html"},
    {{}, "C:\\Temp", 7, "C:\\Temp"},
    {{}, "x", 7, "x"},
    {{}, "localhost:3000/app", 6, "http://localhost:3000/app"},
    {{}, "LocalHost", 6, "http://LocalHost"},
    {{}, "localhost/app", 1, ""},
    {{}, "192.168.0.10:8080", 6, "http://192.168.0.10:8080"},
    {{}, "010.000.000.001", 6, "http://010.000.000.001"},
    {{}, "192.168.0.10/x", 6, "https://192.168.0.10/x"},
    {{}, "1.2.3", 6, "https://1.2.3"},
    {{}, "1.2.3.4.5", 6, "https://1.2.3.4.5"},
    {{}, "a.b", 6, "https://a.b"},
    {{}, "example.com/path?q=a:b#top", 6, "https://example.com/path?q=a:b#top"},
    {{}, "gr\xC3\xBC\xC3\x9F" "e.de", 6, "https://gr\xC3\xBC\xC3\x9F" "e.de"},
    {{}, ".hidden", 1, ""},
    {{}, "foo", 1, ""},
    {{}, "#top", 1, ""},
    {{}, ":x", 1, ""},
    {{}, "//server/share", 1, ""},
    {{}, "//host.test/x", 6, "https:////host.test/x"},
})));

// Where the styles differ: a path starting with a single "/".
INSTANTIATE_TEST_SUITE_P(Styles, ClassifyAddressTest, ::testing::Values(
    ClassifyCase{kPosix, "/home/me/a.html", 7, "/home/me/a.html"},
    ClassifyCase{kWindows, "/home/me/a.html", 6, "https:///home/me/a.html"},
    ClassifyCase{kPosix, "  /tmp  ", 7, "/tmp"},
    ClassifyCase{kWindows, "/tmp", 1, ""},
    ClassifyCase{kPosix, "/", 7, "/"},
    ClassifyCase{kWindows, "/", 1, ""},
    ClassifyCase{kPosix, "/tmp/a:b?x#y", 7, "/tmp/a:b?x#y"},
    ClassifyCase{kPosix, "/ordner/gr\xC3\xBC\xC3\x9F" "e.txt", 7, "/ordner/gr\xC3\xBC\xC3\x9F" "e.txt"},
    // A local path is a path whatever it holds: blanks, "?", non-ASCII.
    ClassifyCase{kPosix, "/tmp/Ordner mit Leerzeichen", 7, "/tmp/Ordner mit Leerzeichen"},
    ClassifyCase{kPosix, "/tmp/Ordner mit Leerzeichen/", 7, "/tmp/Ordner mit Leerzeichen/"},
    ClassifyCase{kPosix, "/home/me/My Files/a.html", 7, "/home/me/My Files/a.html"},
    ClassifyCase{kPosix, "/tmp/gr\xC3\xBC\xC3\x9F" "e und so", 7, "/tmp/gr\xC3\xBC\xC3\x9F" "e und so"},
    ClassifyCase{kPosix, "/?x y", 7, "/?x y"},
    ClassifyCase{kPosix, "~", 7, "~"},
    ClassifyCase{kPosix, "~/Dokumente", 7, "~/Dokumente"},
    ClassifyCase{kPosix, "~/Eigene Dateien/a.pdf", 7, "~/Eigene Dateien/a.pdf"},
    ClassifyCase{kPosix, "~other", 1, ""},
    ClassifyCase{kPosix, "/tmp/a\x01" "b", 4, ""},
    ClassifyCase{kWindows, "/home/me/My Files/a.html", 9, "/home/me/My Files/a.html"},
    ClassifyCase{kWindows, "~/Dokumente", 1, ""}));

struct IPv4Case {
    QByteArray text;
    bool allowLeadingZeros;
    bool expected;
};

class IsIPv4AddressTest : public ::testing::TestWithParam<IPv4Case> {};

TEST_P(IsIPv4AddressTest, Fields)
{
    const auto& c = GetParam();
    EXPECT_EQ(IsIPv4Address(c.text, c.allowLeadingZeros), c.expected) << c.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, IsIPv4AddressTest, ::testing::Values(
    IPv4Case{"192.168.0.10", false, true},
    IPv4Case{" 1.2.3.4\t", false, true},
    IPv4Case{"255.255.255.255", false, true},
    IPv4Case{"0.0.0.0", false, true},
    IPv4Case{"010.000.000.001", true, true},
    IPv4Case{"010.000.000.001", false, false},
    IPv4Case{"1.2.3.01", false, false},
    IPv4Case{"256.1.1.1", true, false},
    IPv4Case{"0001.1.1.1", true, false},
    IPv4Case{"1.2.3", true, false},
    IPv4Case{"1.2.3.4.5", true, false},
    IPv4Case{"1.2.3.4.", true, false},
    IPv4Case{".1.2.3.4", true, false},
    IPv4Case{"1..2.3", true, false},
    IPv4Case{"1.2.3.x", true, false},
    IPv4Case{"1.2.3.4:80", true, false},
    IPv4Case{"", true, false},
    IPv4Case{"   ", true, false}));

} // namespace
} // namespace lv
