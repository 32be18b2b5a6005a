/*
 * Checks how a request is judged and logged: an address goes in with its context, a refusal reason
 * comes out, and one log entry records both. The fixture holds a configuration with a small block
 * list, and each test switches the blocker, the offline state, the allow-list or the local file
 * rule before it asks. Separate tables cover the host and the port that are read from an address.
 * The last test follows refused connections, which share the log with requests and are matched
 * against recent refusals in it.
 */
#include "core/RequestFilter.h"
#include "core/BlockList.h"
#include "core/RequestLog.h"
#include "core/BrowserConfig.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

// Reads the literal as UTF-8, so the escaped bytes in the tables become real letters before QUrl
// parses them.
QUrl Url(const char* text)
{
    return QUrl(QString::fromUtf8(text));
}

struct HostCase {
    const char* uri;
    const char* host;
};

// Needs no configuration, since the host depends on the address alone.
class RequestHostTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(RequestHostTest, HostOfTheAddress)
{
    EXPECT_EQ(RequestHost(Url(GetParam().uri)), QByteArray(GetParam().host)) << GetParam().uri;
}

// The host comes back without user information, port or brackets, in lower case and in ASCII form.
// It is empty where the address has no host of its own: a blob address names a site inside its
// path, but that is not its host.
INSTANTIATE_TEST_SUITE_P(Addresses, RequestHostTest, ::testing::Values(
    HostCase{"https://ads.example.test/x.js", "ads.example.test"},
    HostCase{"http://user:pw@Ads.Example.TEST:8080/x", "ads.example.test"},
    HostCase{"HTTP://A.TEST", "a.test"},
    HostCase{"http://a.test?x=1", "a.test"},
    HostCase{"http://a.test#top", "a.test"},
    HostCase{"http://good.test/@ads.test", "good.test"}, // an @ in the path is not user information
    HostCase{"https://%41DS.test/", "ads.test"},          // decoded, then lower-cased
    HostCase{"https://EX\xC3\x84MPLE.test/", "xn--exmple-cua.test"},
    HostCase{"http://[::1]:8080/", "::1"},
    HostCase{"http://a.test./", "a.test."},              // the decision drops the final dot
    HostCase{"file:///etc/hosts", ""},
    HostCase{"blob:https://a.test/0f3c", ""},
    HostCase{"data:text/plain,x", ""},
    HostCase{"about:blank", ""},
    HostCase{"", ""}));

// Gives each test a fresh configuration, so log entries and switches never carry over. The blocker
// is left as the configuration starts it; tests that need it turn it on themselves.
class RequestFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT stops the test here if the list does not load; otherwise the cases that expect a
        // pass would succeed for the wrong reason. The names under xn-- are stored in ASCII, the
        // form a request's host is compared in.
        ASSERT_TRUE(LoadBlockListText(config, "127.0.0.1 ads.example.test\n127.0.0.1 xn--exmple-cua.test\n"
                                               "127.0.0.1 xn--bcher-kva.de\n"));
    }
    // Sends one GET through the same call that logs and decides, so every use adds an entry to
    // config.RequestLog. Tests that count entries depend on that.
    TRefusalReason Decide(const char* uri, const TRequestContext& context = {})
    {
        return LogAndDecideRequest(config, Url(uri), "GET", context);
    }
    // Entries are in the order they were logged, 0 being the oldest. Call it only after something
    // was logged, as it follows the log pointer without a check.
    const TLogObj* Entry(int i) const { return &(*config.RequestLog)[i]; }
    TWebViewConfigRec config;
};

TEST_F(RequestFilterTest, BlockerOffLogsAndPassesEverything)
{
    // This host is on the list, so only the blocker being off lets it pass.
    EXPECT_EQ(Decide("https://ads.example.test/a.js"), TRefusalReason::rrNone);
    ASSERT_EQ(config.RequestLog->Count(), 1);
    EXPECT_EQ(Entry(0)->Status, BlockStatusPassed);
    EXPECT_EQ(Entry(0)->Method, QByteArray("GET"));
    EXPECT_EQ(Entry(0)->URI, QByteArray("https://ads.example.test/a.js"));
}

struct FilterCase {
    const char* uri;
    // The tables write the values out: 2 is blocked, 0 is passed.
    int status;
    const char* logged; // the address as the log keeps it; none: as given
};

// GoogleTest finds this by the argument's type and uses it to name a failed case; without it the
// struct would be printed as raw bytes. It has to stay in the namespace of FilterCase.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.uri;
}

// Takes WithParamInterface instead of TestWithParam, because RequestFilterTest already brings the
// Test base and a second one would make the class ambiguous.
class RequestFilterOnTest : public RequestFilterTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RequestFilterOnTest, LogsThenDecides)
{
    config.AdBlockEnabled = true;
    // The returned reason is turned into a status first, so the return value and the logged entry
    // are both held against the same expected number.
    EXPECT_EQ(Decide(GetParam().uri) == TRefusalReason::rrNone ? BlockStatusPassed : BlockStatusBlocked,
              GetParam().status);
    ASSERT_EQ(config.RequestLog->Count(), 1);
    EXPECT_EQ(Entry(0)->Status, GetParam().status);
    // The log keeps the address as QUrl writes it. A final dot stays in the logged text although
    // the decision ignores it, while upper-case hosts and schemes come out in lower case.
    EXPECT_EQ(Entry(0)->URI, QByteArray(GetParam().logged ? GetParam().logged : GetParam().uri));
}

// A listed name covers its subdomains, but not its parent: cdn.ads.example.test is refused and
// example.test passes. Text before an @ is user information, so a listed name there does not
// count. The literal with the umlaut is split because the c of the next part would otherwise be
// read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Addresses, RequestFilterOnTest, ::testing::Values(
    FilterCase{"https://ads.example.test/a.js", 2, nullptr},
    FilterCase{"https://cdn.ads.example.test:443/a.js", 2, nullptr},
    FilterCase{"https://ADS.Example.Test/", 2, "https://ads.example.test/"},
    FilterCase{"https://user@ads.example.test/", 2, nullptr},
    FilterCase{"https://ads.example.test@good.test/", 0, nullptr},
    FilterCase{"https://example.test/", 0, nullptr},
    FilterCase{"https://ads.example.test./", 2, nullptr},            // fully qualified form
    FilterCase{"https://ads.ex\xC3\xA4mple.test/", 2, "https://ads.xn--exmple-cua.test/"}, // punycode entry
    FilterCase{"https://ads.xn--exmple-cua.test/", 2, nullptr},
    // QUrl keeps names under some top-level domains in Unicode; the list has them in ASCII.
    FilterCase{"https://www.b\xC3\xBC" "cher.de/", 2, "https://www.xn--bcher-kva.de/"},
    // A local file is never refused, whatever the case of its scheme.
    FilterCase{"file://ads.example.test/x.html", 0, nullptr},
    FilterCase{"FILE://ads.example.test/x.html", 0, "file://ads.example.test/x.html"}));

// Passed requests are logged just like refused ones, so the ten and the five add up to fifteen,
// and the page built from the log must show the same ten as blocked.
TEST_F(RequestFilterTest, TenBlockedAndFivePassedGiveFifteenEntries)
{
    config.AdBlockEnabled = true;
    int refused = 0;
    for (int i = 0; i < 10; ++i)
        refused += Decide(QByteArray("https://ads.example.test/r" + QByteArray::number(i) + ".png").constData())
            != TRefusalReason::rrNone;
    for (int i = 0; i < 5; ++i)
        refused += Decide(QByteArray("https://other.test/r" + QByteArray::number(i) + ".png").constData())
            != TRefusalReason::rrNone;
    EXPECT_EQ(refused, 10);
    ASSERT_EQ(config.RequestLog->Count(), 15);
    int marked = 0;
    for (int i = 0; i < 15; ++i)
        marked += Entry(i)->Status == BlockStatusBlocked;
    EXPECT_EQ(marked, 10);
    EXPECT_EQ(BuildLogPage(config, ":").count("<td style=\"color:red;\">blocked</td>"), 10);
}

TEST_F(RequestFilterTest, SwitchingTheBlockerActsOnTheNextRequest)
{
    config.AdBlockEnabled = true;
    // The same address is asked three times while only the configuration changes, so an answer
    // remembered from an earlier call would fail here.
    EXPECT_EQ(FilterRequestStatus(config, Url("https://ads.example.test/")), BlockStatusBlocked);
    config.AdBlockEnabled = false;
    EXPECT_EQ(FilterRequestStatus(config, Url("https://ads.example.test/")), BlockStatusPassed);
    config.AdBlockEnabled = true;
    // With the blocker on but no list loaded the request passes; the null list must be handled,
    // not followed.
    config.BlockList.reset();
    EXPECT_EQ(FilterRequestStatus(config, Url("https://ads.example.test/")), BlockStatusPassed);
}

struct DecideCase {
    const char* uri;
    bool blocker;
    bool offline;
    TRefusalReason reason;
};

void PrintTo(const DecideCase& c, std::ostream* os)
{
    *os << c.uri << (c.blocker ? "_blocker" : "") << (c.offline ? "_offline" : "");
}

// Adds the offline state and the logged context to what the fixture checks.
class LogAndDecideTest : public RequestFilterTest, public ::testing::WithParamInterface<DecideCase> {};

TEST_P(LogAndDecideTest, RecordsContextAndWhyItRefused)
{
    const DecideCase& c = GetParam();
    config.AdBlockEnabled = c.blocker;
    TRequestContext context;
    context.Type = TLogResourceType::ltScript;
    context.Tab = 4;
    context.Offline = c.offline;
    // The type and the tab travel in the context and must not influence the reason; they are only
    // found again in the entry below.
    EXPECT_EQ(Decide(c.uri, context), c.reason);
    ASSERT_EQ(config.RequestLog->Count(), 1);
    EXPECT_EQ(Entry(0)->Reason, c.reason);
    // Status and reason have to agree: a reason other than rrNone always goes with the blocked
    // status.
    EXPECT_EQ(Entry(0)->Status, c.reason == TRefusalReason::rrNone ? BlockStatusPassed : BlockStatusBlocked);
    EXPECT_EQ(Entry(0)->Type, TLogResourceType::ltScript);
    EXPECT_EQ(Entry(0)->Tab, 4);
}

// The scheme decides what counts as network use, and it is compared whole: filex only begins like
// file and is refused offline. The blob case names a web host but passes, since its content is
// already local.
INSTANTIATE_TEST_SUITE_P(Cases, LogAndDecideTest, ::testing::Values(
    DecideCase{"https://example.test/", true, false, TRefusalReason::rrNone},
    DecideCase{"https://ads.example.test/", true, false, TRefusalReason::rrBlockList},
    DecideCase{"https://ads.example.test/", true, true, TRefusalReason::rrBlockList}, // the list speaks first
    DecideCase{"https://ads.example.test/", false, true, TRefusalReason::rrOffline},
    DecideCase{"https://example.test/", false, true, TRefusalReason::rrOffline},
    DecideCase{"ws://example.test/socket", false, true, TRefusalReason::rrOffline},
    // What needs no network stays usable offline.
    DecideCase{"file:///tmp/a.html", true, true, TRefusalReason::rrNone},
    DecideCase{"data:text/html,x", false, true, TRefusalReason::rrNone},
    DecideCase{"blob:https://example.test/0f3c", false, true, TRefusalReason::rrNone},
    DecideCase{"Lanternview:log?page=2", false, true, TRefusalReason::rrNone},
    DecideCase{"filex://example.test/", false, true, TRefusalReason::rrOffline}));

struct AllowCase {
    const char* uri;
    bool blocker;
    bool filesRefused;
    TRefusalReason reason;
};

void PrintTo(const AllowCase& c, std::ostream* os)
{
    *os << c.uri << (c.blocker ? "_blocker" : "") << (c.filesRefused ? "_nofiles" : "");
}

// Runs with an allow-list that holds example.test, beside the block list from the fixture.
class AllowListDecideTest : public RequestFilterTest, public ::testing::WithParamInterface<AllowCase> {};

TEST_P(AllowListDecideTest, OnlyListedHostsAndTheBlockListStillApplies)
{
    const AllowCase& c = GetParam();
    auto list = std::make_shared<TAllowList>();
    // One entry admits the host and its subdomains, with or without a final dot. The match
    // respects label borders, so badexample.test and example.test.evil.test stay out.
    ASSERT_TRUE(list->Add("example.test"));
    config.AllowList = list;
    config.AdBlockEnabled = c.blocker;
    config.LocalFilesRefused = c.filesRefused;
    // Both lists must agree. ads.example.test is within the allow-list, yet with the blocker on it
    // is refused, and the reason names the block list.
    EXPECT_EQ(Decide(c.uri), c.reason);
    ASSERT_EQ(config.RequestLog->Count(), 1);
    EXPECT_EQ(Entry(0)->Reason, c.reason);
    // The name is what exports and the log page show; for a passed request it is empty.
    EXPECT_EQ(RefusalReasonName(Entry(0)->ReportedReason()),
              QByteArray(c.reason == TRefusalReason::rrAllowList ? "allowlist"
                         : c.reason == TRefusalReason::rrBlockList ? "blocklist" : ""));
}

INSTANTIATE_TEST_SUITE_P(Cases, AllowListDecideTest, ::testing::Values(
    AllowCase{"https://example.test/", true, false, TRefusalReason::rrNone},
    AllowCase{"https://www.Example.test./x", true, false, TRefusalReason::rrNone},
    AllowCase{"wss://live.example.test/socket", true, false, TRefusalReason::rrNone},
    // Inside the allow-list the block list still refuses.
    AllowCase{"https://ads.example.test/", true, false, TRefusalReason::rrBlockList},
    AllowCase{"https://ads.example.test/", false, false, TRefusalReason::rrNone},
    AllowCase{"https://other.test/", false, false, TRefusalReason::rrAllowList},
    AllowCase{"https://badexample.test/", false, false, TRefusalReason::rrAllowList},
    AllowCase{"https://example.test.evil.test/", false, false, TRefusalReason::rrAllowList},
    AllowCase{"https://example.test@evil.test/", false, false, TRefusalReason::rrAllowList},
    AllowCase{"http://127.0.0.1:8080/", false, false, TRefusalReason::rrAllowList},
    AllowCase{"ws://other.test/socket", false, false, TRefusalReason::rrAllowList},
    AllowCase{"ftp://other.test/", false, false, TRefusalReason::rrAllowList},
    // What needs no network stays usable; local files unless the policy says no.
    AllowCase{"data:text/html,x", false, false, TRefusalReason::rrNone},
    AllowCase{"blob:https://other.test/0f3c", false, false, TRefusalReason::rrNone},
    AllowCase{"file:///tmp/a.html", false, false, TRefusalReason::rrNone},
    AllowCase{"file:///tmp/a.html", false, true, TRefusalReason::rrAllowList},
    AllowCase{"FILE:///tmp/", false, true, TRefusalReason::rrAllowList}));

TEST_F(RequestFilterTest, WithoutAnAllowListLocalFilesCanStillBeRefused)
{
    // The switch for local files works by itself. It reports the allow-list's reason even though
    // no list is set, and web addresses still pass.
    config.LocalFilesRefused = true;
    EXPECT_EQ(Decide("file:///tmp/a.html"), TRefusalReason::rrAllowList);
    EXPECT_EQ(Decide("https://other.test/"), TRefusalReason::rrNone);
}

TEST(RequestPortTest, ExplicitOrTheSchemes)
{
    // 0 stands for no usable port: a scheme without a known default, a number above 65535, or an
    // explicit 0. A colon with nothing after it counts as no port given, so the scheme's own
    // applies.
    const std::pair<const char*, quint16> cases[] = {
        {"http://a.test/", 80},        {"https://a.test/x", 443},     {"ws://a.test", 80},
        {"WSS://a.test/", 443},        {"http://a.test:8080/", 8080}, {"https://u:p@a.test:8443/", 8443},
        {"http://[::1]:81/", 81},      {"http://[::1]/", 80},         {"ftp://a.test/", 0},
        {"file:///etc/hosts", 0},      {"http://a.test:99999/", 0},   {"http://a.test:0/", 0},
        {"http://a.test:/", 80},
    };
    for (const auto& [uri, port] : cases)
        EXPECT_EQ(RequestPort(Url(uri)), port) << uri;
}

TEST_F(RequestFilterTest, RefusedConnectionIsLoggedOnceUnlessTheRequestWasRefusedJustBefore)
{
    config.AdBlockEnabled = true;
    // Taken before the request below is logged, so that entry may be a moment later than this time
    // and must still match.
    const double now = NowLocalDateTime();
    // Date-times count in days, so one second is 1/86400.
    const double second = 1.0 / 86400.0;
    // The page's handling refused the request: the connection is the same refusal.
    Decide("http://ads.example.test:8080/a.png");
    // False means that nothing was added: the blocked entry for the same host and port already
    // tells of this refusal. The next line shows that the case of the host does not matter.
    EXPECT_FALSE(LogRefusedConnection(config, "ads.example.test", 8080, now));
    EXPECT_FALSE(LogRefusedConnection(config, "ADS.example.test", 8080, now));
    // Another port, or the refusal long ago: a connection of its own.
    EXPECT_TRUE(LogRefusedConnection(config, "ads.example.test", 443, now));
    EXPECT_FALSE(LogRefusedConnection(config, "ads.example.test", 443, now + second)); // the same again
    // Sixty seconds after the first refusal the match no longer holds, so the same host and port
    // get a new entry.
    EXPECT_TRUE(LogRefusedConnection(config, "ads.example.test", 8080, now + 60 * second));
    // The request, the connection to port 443 and the late one to 8080 make three; the calls that
    // returned false left no trace.
    ASSERT_EQ(config.RequestLog->Count(), 3);
    EXPECT_EQ(Entry(1)->Method, QByteArray("CONNECT"));
    EXPECT_EQ(Entry(1)->URI, QByteArray("ads.example.test:443"));
    EXPECT_EQ(Entry(1)->Status, BlockStatusBlocked);
    // rrGuard is what a refused connection gets when the caller names no reason.
    EXPECT_EQ(Entry(1)->Reason, TRefusalReason::rrGuard);
    // A passed request does not count, an IPv6 address is bracketed.
    Decide("http://[::1]:81/");
    EXPECT_TRUE(LogRefusedConnection(config, "::1", 81, now + 61 * second));
    EXPECT_EQ(Entry(config.RequestLog->Count() - 1)->URI, QByteArray("[::1]:81"));
    EXPECT_TRUE(BuildLogPage(config, ":").contains("ads.example.test:443"));
    // The allow-list's refusals carry its reason.
    EXPECT_TRUE(LogRefusedConnection(config, "other.test", 443, now + 62 * second, TRefusalReason::rrAllowList));
    EXPECT_EQ(Entry(config.RequestLog->Count() - 1)->Reason, TRefusalReason::rrAllowList);
    EXPECT_TRUE(BuildLogPage(config, ":").contains("<td>allowlist</td>"));
}

} // namespace
} // namespace lv
