#include "core/AddressResolution.h"

#include <QDir>

#include <gtest/gtest.h>

namespace lv {
namespace {

struct SearchCase {
    QByteArray text;
    QByteArray query; // the encoded value of q
};

class BuildSearchURLTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(BuildSearchURLTest, EncodesTheQuery)
{
    const auto& c = GetParam();
    EXPECT_EQ(BuildSearchURL(c.text), DefaultSearchEndpoint + "/do/dsearch?q=" + c.query + "&cat=web");
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildSearchURLTest, ::testing::Values(
    SearchCase{"weather", "weather"},
    SearchCase{"  weather \t", "weather"},
    SearchCase{"?", ""},
    SearchCase{"", ""},
    SearchCase{"?weather", "weather"},
    SearchCase{"  ?  weather  ", "weather"},
    SearchCase{"??x", "%3Fx"},
    SearchCase{"a b & c", "a+b+%26+c"},
    SearchCase{"gr\xC3\xBC\xC3\x9F" "e", "gr%C3%BC%C3%9Fe"},
    SearchCase{"!$'()*-.@_", "!$'()*-.@_"},
    SearchCase{"a+b=c/d#e%f~g", "a%2Bb%3Dc%2Fd%23e%25f%7Eg"},
    SearchCase{"mailto:x", "mailto%3Ax"},
    SearchCase{"C:\\My Files\\a.html", "C%3A%5CMy+Files%5Ca.html"},
    // Bytes that are not valid UTF-8 are encoded byte by byte all the same.
    SearchCase{"\xFF\x80", "%FF%80"},
    SearchCase{"a\x7F" "b", "a%7Fb"}));

TEST(BuildSearchURLTest, EndpointIsASetting)
{
    EXPECT_TRUE(DefaultSearchEndpoint.startsWith("https://"));
    EXPECT_EQ(BuildSearchURL("x y", "https://search.example"),
              QByteArray("https://search.example/do/dsearch?q=x+y&cat=web"));
    EXPECT_EQ(BuildSearchURL("x", "https://search.example/"),
              QByteArray("https://search.example/do/dsearch?q=x&cat=web"));
}

TEST(KeywordTest, Tables)
{
    for (const char* k : {"desktop", "desk"}) {
        EXPECT_TRUE(IsDesktopKeyword(k)) << k;
        EXPECT_FALSE(IsDocumentsKeyword(k)) << k;
    }
    for (const char* k : {"documents", "doc", "docs"}) {
        EXPECT_TRUE(IsDocumentsKeyword(k)) << k;
        EXPECT_FALSE(IsDesktopKeyword(k)) << k;
    }
    for (const char* k : {"", "desktops", "desktop/x", "Desktop", "document", "dokumente"}) {
        EXPECT_FALSE(IsDesktopKeyword(k)) << k;
        EXPECT_FALSE(IsDocumentsKeyword(k)) << k;
    }
}

QByteArray Search(const QByteArray& encodedQuery)
{
    return DefaultSearchEndpoint + "/do/dsearch?q=" + encodedQuery + "&cat=web";
}

using A = TAddressAction;

struct DecisionCase {
    TPathStyle style;
    QByteArray text;
    TAddressAction action;
    QByteArray target;
    qint32 kind;
};

class ResolveAddressTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ResolveAddressTest, ActionForTheKind)
{
    const auto& c = GetParam();
    const TAddressDecision d = ResolveAddress(c.text, c.style);
    EXPECT_EQ(d.Action, c.action);
    EXPECT_EQ(d.Target, c.target);
    EXPECT_EQ(d.Kind, c.kind);
    EXPECT_EQ(d.Beep, c.action == A::aaRefuse);
    EXPECT_EQ(d.Message, c.action == A::aaRefuse ? InvalidAddressMessage : QByteArray());
}

constexpr TPathStyle kPosix = TPathStyle::Posix;
constexpr TPathStyle kWindows = TPathStyle::Windows;

INSTANTIATE_TEST_SUITE_P(Cases, ResolveAddressTest, ::testing::Values(
    DecisionCase{kPosix, "", A::aaNone, "", 2},
    DecisionCase{kPosix, "   ", A::aaNone, "", 2},
    DecisionCase{kPosix, QByteArray(16385, 'a'), A::aaRefuse, "", 3},
    DecisionCase{kPosix, "a\x01" "b", A::aaRefuse, "", 4},
    DecisionCase{kWindows, "Desktop", A::aaDesktopFolder, "", 1},
    DecisionCase{kPosix, "  DESK ", A::aaDesktopFolder, "", 1},
    DecisionCase{kPosix, "  DOCS  ", A::aaDocumentsFolder, "", 1},
    DecisionCase{kPosix, "Documents", A::aaDocumentsFolder, "", 1},
    DecisionCase{kPosix, "doc", A::aaDocumentsFolder, "", 1},
    DecisionCase{kPosix, "desktop/x", A::aaSearch, Search("desktop%2Fx"), 1},
    DecisionCase{kPosix, "mailto:x", A::aaSearch, Search("mailto%3Ax"), 1},
    DecisionCase{kPosix, " ftp://host ", A::aaSearch, Search("ftp%3A%2F%2Fhost"), 1},
    DecisionCase{kPosix, "foo", A::aaSearch, Search("foo"), 1},
    DecisionCase{kWindows, "C:\\My Files\\a.html", A::aaSearch, Search("C%3A%5CMy+Files%5Ca.html"), 9},
    DecisionCase{kPosix, "?", A::aaSearch, Search(""), 9},
    DecisionCase{kPosix, "??x", A::aaSearch, Search("%3Fx"), 9},
    DecisionCase{kPosix, "a\tb", A::aaSearch, Search("a+b"), 9},
    DecisionCase{kWindows, "c:\\temp\\a.html", A::aaNavigate, "c:\\temp\\a.html", 7},
    DecisionCase{kPosix, "c:\\temp\\a.html", A::aaNavigate, "c:\\temp\\a.html", 7},
    DecisionCase{kPosix, "/home/me/a.html", A::aaNavigate, "/home/me/a.html", 7},
    DecisionCase{kWindows, "/home/me/a.html", A::aaNavigate, "https:///home/me/a.html", 6},
    DecisionCase{kPosix, "\\\\server\\share", A::aaNavigate, "\\\\server\\share", 8},
    DecisionCase{kPosix, " example.com ", A::aaNavigate, "https://example.com", 6},
    DecisionCase{kPosix, "HTTPS://Host.Test", A::aaNavigate, "HTTPS://Host.Test", 5},
    // Local paths and addresses with blanks are opened, never searched for.
    DecisionCase{kPosix, "/tmp/Ordner mit Leerzeichen/", A::aaNavigate, "/tmp/Ordner mit Leerzeichen/", 7},
    DecisionCase{kPosix, "  /tmp/Gr\xC3\xBC\xC3\x9F" "e mit Leerzeichen  ", A::aaNavigate,
                 "/tmp/Gr\xC3\xBC\xC3\x9F" "e mit Leerzeichen", 7},
    DecisionCase{kPosix, "file:///tmp/a b.html", A::aaNavigate, "file:///tmp/a b.html", 5},
    DecisionCase{kWindows, "file:///C:/a b.html", A::aaNavigate, "file:///C:/a b.html", 5},
    DecisionCase{kPosix, "http://127.0.0.1:8080/a b", A::aaNavigate, "http://127.0.0.1:8080/a%20b", 5}));

TEST(ResolveAddressTest, TildeIsTheHomeFolder)
{
    const struct {
        QByteArray text;
        QByteArray home;
        QByteArray target;
    } cases[] = {
        {"~", "/home/ich", "/home/ich"},
        {"~/", "/home/ich", "/home/ich/"},
        {"~/Dokumente", "/home/ich", "/home/ich/Dokumente"},
        {" ~/Eigene Dateien/a.pdf ", "/home/ich/", "/home/ich/Eigene Dateien/a.pdf"},
        {"~/x", "/", "/x"},
        {"/tmp/~/x", "/home/ich", "/tmp/~/x"},
    };
    for (const auto& c : cases) {
        const TAddressDecision d = ResolveAddress(c.text, kPosix, DefaultSearchEndpoint, c.home);
        EXPECT_EQ(d.Action, A::aaNavigate) << c.text.toStdString();
        EXPECT_EQ(d.Target, c.target) << c.text.toStdString();
    }
    // Without a home folder of its own the user's is taken.
    EXPECT_EQ(ResolveAddress("~/a b", kPosix).Target, QDir::homePath().toUtf8() + "/a b");
    EXPECT_EQ(ResolveGoToAddress("~", kPosix, DefaultSearchEndpoint, "/h").Target, "/h");
}

struct GoToCase {
    QByteArray text;
    TAddressAction action;
};

class ResolveGoToAddressTest : public ::testing::TestWithParam<GoToCase> {};

TEST_P(ResolveGoToAddressTest, WindowCommandsFirst)
{
    EXPECT_EQ(ResolveGoToAddress(GetParam().text, TPathStyle::Posix).Action, GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolveGoToAddressTest, ::testing::Values(
    GoToCase{"?", A::aaShowStartPageTemplate},
    GoToCase{"  ?\t", A::aaShowStartPageTemplate},
    GoToCase{"??", A::aaSearch},
    GoToCase{"LANTERNVIEW:LOG", A::aaShowLog},
    GoToCase{" Lanternview:Log ", A::aaShowLog},
    GoToCase{"lanternview:log/x", A::aaSearch},
    GoToCase{"", A::aaNone},
    GoToCase{"docs", A::aaDocumentsFolder},
    GoToCase{"example.com", A::aaNavigate}));

TEST(ResolveGoToAddressTest, OtherTextsAsOpenAddress)
{
    const TAddressDecision d = ResolveGoToAddress("  hello world ", TPathStyle::Posix, "https://s.example");
    EXPECT_EQ(d.Action, A::aaSearch);
    EXPECT_EQ(d.Target, QByteArray("https://s.example/do/dsearch?q=hello+world&cat=web"));
    EXPECT_EQ(d.Kind, 9);
}

TEST(ResolveAddressTest, ScriptAddressesAreRefusedWithABeep)
{
    const QByteArray refused[] = {
        "javascript:alert(1)", "JavaScript:alert(1)", "  javascript:void(0)", "\x01\x1fjavascript:x",
        "javascript\x02:x", "java\tscript:x", "javascript :x", "java\nscript:x", "VBScript:MsgBox(1)", "\x7fvbscript:x",
        "javascript:"};
    for (const QByteArray& text : refused) {
        for (const TPathStyle style : {kPosix, kWindows}) {
            const TAddressDecision d = ResolveAddress(text, style);
            EXPECT_EQ(d.Action, A::aaRefuse) << text.constData();
            EXPECT_TRUE(d.Beep) << text.constData();
            EXPECT_EQ(d.Message, InvalidAddressMessage);
            EXPECT_EQ(ResolveGoToAddress(text, style).Action, A::aaRefuse) << text.constData();
        }
    }
    const QByteArray allowed[] = {"javascripts:x", "https://a.test/javascript:x", "my javascript: notes",
                                  "java script: tutorial", "java\x01script:x", "ecmascript:x",
                                  "javascript", "data:text/html,<p>x</p>"};
    for (const QByteArray& text : allowed)
        EXPECT_FALSE(IsScriptAddress(text)) << text.constData();
}

TEST(ResolveAddressTest, MessageText)
{
    EXPECT_EQ(InvalidAddressMessage, QByteArray("Die Adresse ist nicht g\xC3\xBCltig."));
}

} // namespace
} // namespace lv
