#include "core/RequestFilter.h"
#include "core/BlockList.h"
#include "core/RequestLog.h"
#include "core/BrowserConfig.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

struct HostCase {
    const char* uri;
    const char* host;
};

class RequestHostTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(RequestHostTest, HostOfTheAddress)
{
    EXPECT_EQ(RequestHost(GetParam().uri), QByteArray(GetParam().host)) << GetParam().uri;
}

INSTANTIATE_TEST_SUITE_P(Addresses, RequestHostTest, ::testing::Values(
    HostCase{"https://ads.example.test/x.js", "ads.example.test"},
    HostCase{"http://user:pw@Ads.Example.TEST:8080/x", "ads.example.test"},
    HostCase{"HTTP://A.TEST", "a.test"},
    HostCase{"http://a.test?x=1", "a.test"},
    HostCase{"http://a.test#top", "a.test"},
    HostCase{"http://a.test:8080", "a.test"},
    HostCase{"http://x@y@z.test/", "z.test"},            // user information ends at the last @
    HostCase{"http://good.test/@ads.test", "good.test"}, // an @ in the path is not user information
    HostCase{"https://ads%2Eexample.test/", "ads.example.test"},
    HostCase{"https://%41DS.test/", "ads.test"},          // decoded, then lower-cased
    HostCase{"http://%zz.test/", "%zz.test"},            // not an escape: kept
    HostCase{"http://a.test%2/", "a.test%2"},
    HostCase{"https://EX\xC3\x84MPLE.test/", "ex\xC3\xA4mple.test"},
    HostCase{"http://[::1]:8080/", "[::1]"},
    HostCase{"http://a.test./", "a.test."},              // the decision drops the final dot
    HostCase{"//cdn.test/lib.js", "cdn.test"},
    HostCase{"file:///etc/hosts", ""},
    HostCase{"blob:https://a.test/0f3c", ""},
    HostCase{"data:text/plain,x", ""},
    HostCase{"about:blank", ""},
    HostCase{"", ""}));

class RequestFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadBlockListText(config, "127.0.0.1 ads.example.test\n127.0.0.1 xn--exmple-cua.test\n"));
    }
    const TLogObj* Entry(int i) const { return static_cast<const TLogObj*>((*config.RequestLog)[i]); }
    TWebViewConfigRec config;
};

TEST_F(RequestFilterTest, BlockerOffLogsAndPassesEverything)
{
    EXPECT_EQ(LogAndFilterRequest(config, QByteArray("GET"), QByteArray("https://ads.example.test/a.js")),
              BlockStatusPassed);
    ASSERT_EQ(config.RequestLog->Count(), 1);
    EXPECT_EQ(Entry(0)->Status, BlockStatusPassed);
    EXPECT_EQ(Entry(0)->Method, QByteArray("GET"));
    EXPECT_EQ(Entry(0)->URI, QByteArray("https://ads.example.test/a.js"));
}

struct FilterCase {
    const char* uri;
    int status;
};

class RequestFilterOnTest : public RequestFilterTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RequestFilterOnTest, LogsThenDecides)
{
    config.AdBlockEnabled = true;
    EXPECT_EQ(LogAndFilterRequest(config, QByteArray("GET"), QByteArray(GetParam().uri)), GetParam().status);
    ASSERT_EQ(config.RequestLog->Count(), 1);
    EXPECT_EQ(Entry(0)->Status, GetParam().status);
    EXPECT_EQ(Entry(0)->URI, QByteArray(GetParam().uri));
}

INSTANTIATE_TEST_SUITE_P(Addresses, RequestFilterOnTest, ::testing::Values(
    FilterCase{"https://ads.example.test/a.js", 2},
    FilterCase{"https://cdn.ads.example.test:443/a.js", 2},
    FilterCase{"https://ADS.Example.Test/", 2},
    FilterCase{"https://user@ads.example.test/", 2},
    FilterCase{"https://ads.example.test@good.test/", 0},
    FilterCase{"https://example.test/", 0},
    FilterCase{"https://ads.example.test./", 2},            // fully qualified form
    FilterCase{"https://ads%2Eexample.test/", 2},
    FilterCase{"https://ads.ex\xC3\xA4mple.test/", 2},      // punycode entry, Unicode address
    FilterCase{"https://ads.xn--exmple-cua.test/", 2},
    // A local file is never refused: "file:" exactly, in lower case.
    FilterCase{"file://ads.example.test/x.html", 0},
    FilterCase{"FILE://ads.example.test/x.html", 2}));

TEST_F(RequestFilterTest, TenBlockedAndFivePassedGiveFifteenEntries)
{
    config.AdBlockEnabled = true;
    int refused = 0;
    for (int i = 0; i < 10; ++i)
        refused += LogAndFilterRequest(config, QString("GET"),
                                       QString("https://ads.example.test/r%1.png").arg(i)) == BlockStatusBlocked;
    for (int i = 0; i < 5; ++i)
        refused += LogAndFilterRequest(config, QString("GET"),
                                       QString("https://other.test/r%1.png").arg(i)) == BlockStatusBlocked;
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
    EXPECT_EQ(FilterRequestStatus(config, "https://ads.example.test/"), BlockStatusBlocked);
    config.AdBlockEnabled = false;
    EXPECT_EQ(FilterRequestStatus(config, "https://ads.example.test/"), BlockStatusPassed);
    config.AdBlockEnabled = true;
    config.BlockList.reset();
    EXPECT_EQ(FilterRequestStatus(config, "https://ads.example.test/"), BlockStatusPassed);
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

class LogAndDecideTest : public RequestFilterTest, public ::testing::WithParamInterface<DecideCase> {};

TEST_P(LogAndDecideTest, RecordsContextAndWhyItRefused)
{
    const DecideCase& c = GetParam();
    config.AdBlockEnabled = c.blocker;
    TRequestContext context;
    context.Type = TLogResourceType::ltScript;
    context.Tab = 4;
    context.Offline = c.offline;
    EXPECT_EQ(LogAndDecideRequest(config, "GET", c.uri, context), c.reason);
    ASSERT_EQ(config.RequestLog->Count(), 1);
    EXPECT_EQ(Entry(0)->Reason, c.reason);
    EXPECT_EQ(Entry(0)->Status, c.reason == TRefusalReason::rrNone ? BlockStatusPassed : BlockStatusBlocked);
    EXPECT_EQ(Entry(0)->Type, TLogResourceType::ltScript);
    EXPECT_EQ(Entry(0)->Tab, 4);
}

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

TEST_F(RequestFilterTest, OldCallersGetStatusesAsBefore)
{
    config.AdBlockEnabled = true;
    EXPECT_EQ(LogAndFilterRequest(config, QByteArray("GET"), QByteArray("https://ads.example.test/")),
              BlockStatusBlocked);
    EXPECT_EQ(Entry(0)->Reason, TRefusalReason::rrBlockList);
    EXPECT_EQ(Entry(0)->Tab, NoTab);
    EXPECT_EQ(Entry(0)->Type, TLogResourceType::ltOther);
}

TEST(RequestPortTest, ExplicitOrTheSchemes)
{
    const std::pair<const char*, quint16> cases[] = {
        {"http://a.test/", 80},        {"https://a.test/x", 443},     {"ws://a.test", 80},
        {"WSS://a.test/", 443},        {"http://a.test:8080/", 8080}, {"https://u:p@a.test:8443/", 8443},
        {"http://[::1]:81/", 81},      {"http://[::1]/", 80},         {"ftp://a.test/", 0},
        {"file:///etc/hosts", 0},      {"http://a.test:99999/", 0},   {"http://a.test:0/", 0},
        {"http://a.test:/", 80},
    };
    for (const auto& [uri, port] : cases)
        EXPECT_EQ(RequestPort(uri), port) << uri;
}

TEST_F(RequestFilterTest, RefusedConnectionIsLoggedOnceUnlessTheRequestWasRefusedJustBefore)
{
    config.AdBlockEnabled = true;
    const double now = NowLocalDateTime();
    const double second = 1.0 / 86400.0;
    // The page's handling refused the request: the connection is the same refusal.
    LogAndFilterRequest(config, QByteArray("GET"), QByteArray("http://ads.example.test:8080/a.png"));
    EXPECT_FALSE(LogRefusedConnection(config, "ads.example.test", 8080, now));
    EXPECT_FALSE(LogRefusedConnection(config, "ADS.example.test", 8080, now));
    // Another port, or the refusal long ago: a connection of its own.
    EXPECT_TRUE(LogRefusedConnection(config, "ads.example.test", 443, now));
    EXPECT_FALSE(LogRefusedConnection(config, "ads.example.test", 443, now + second)); // the same again
    EXPECT_TRUE(LogRefusedConnection(config, "ads.example.test", 8080, now + 60 * second));
    ASSERT_EQ(config.RequestLog->Count(), 3);
    EXPECT_EQ(Entry(1)->Method, QByteArray("CONNECT"));
    EXPECT_EQ(Entry(1)->URI, QByteArray("ads.example.test:443"));
    EXPECT_EQ(Entry(1)->Status, BlockStatusBlocked);
    EXPECT_EQ(Entry(1)->Reason, TRefusalReason::rrGuard);
    // A passed request does not count, an IPv6 address is bracketed.
    LogAndFilterRequest(config, QByteArray("GET"), QByteArray("http://[::1]:81/"));
    EXPECT_TRUE(LogRefusedConnection(config, "::1", 81, now + 61 * second));
    EXPECT_EQ(Entry(config.RequestLog->Count() - 1)->URI, QByteArray("[::1]:81"));
    EXPECT_TRUE(BuildLogPage(config, ":").contains("ads.example.test:443"));
}

} // namespace
} // namespace lv
