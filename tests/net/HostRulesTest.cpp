#include "net/HostRules.h"

#include <gtest/gtest.h>

namespace lv::net {
namespace {

TEST(HostResolverRules, MapExcludeAndNotFound)
{
    const THostResolverRules rules = THostResolverRules::Parse(
        "EXCLUDE keep.test, MAP *.local.test 127.0.0.2, MAP gone.test ~NOTFOUND,"
        " MAP ported.test:8080 127.0.0.3:9090, MAP * 127.0.0.1");
    ASSERT_EQ(rules.Count(), 5);
    struct Case {
        const char* host;
        quint16 port;
        bool notFound;
        const char* target;
        quint16 targetPort;
    };
    const Case cases[] = {
        {"keep.test", 80, false, "keep.test", 80},     // excluded wins over the later MAP *
        {"a.local.test", 443, false, "127.0.0.2", 443},
        {"A.Local.TEST", 443, false, "127.0.0.2", 443}, // patterns ignore case
        {"gone.test", 80, true, "gone.test", 80},
        {"ported.test", 8080, false, "127.0.0.3", 9090}, // the pattern may name the port
        {"ported.test", 80, false, "127.0.0.1", 80},
        {"anything.example", 80, false, "127.0.0.1", 80},
        {"::1", 80, false, "127.0.0.1", 80},
    };
    for (const Case& c : cases) {
        const auto target = rules.Apply(c.host, c.port);
        EXPECT_EQ(target.NotFound, c.notFound) << c.host;
        // For a host that is not found only the flag counts, so target and port are not compared.
        if (!c.notFound) {
            EXPECT_EQ(target.Host, QByteArray(c.target)) << c.host;
            EXPECT_EQ(target.Port, c.targetPort) << c.host;
        }
    }
}

TEST(HostResolverRules, BrokenRulesAreSkipped)
{
    EXPECT_TRUE(THostResolverRules::Parse("").IsEmpty());
    EXPECT_TRUE(THostResolverRules::Parse("MAP").IsEmpty()); // what an unquoted switch leaves
    EXPECT_TRUE(THostResolverRules::Parse("MAP * 127.0.0.1 extra").IsEmpty());
    EXPECT_TRUE(THostResolverRules::Parse("MAP * 127.0.0.1:99999").IsEmpty());
    EXPECT_TRUE(THostResolverRules::Parse("REWRITE * x").IsEmpty());
    // The broken first rule does not take the second with it. The keyword may be lower-case, and
    // the brackets separate the colons of ::1 from the port 81.
    const auto rules = THostResolverRules::Parse("bogus, map a.test [::1]:81");
    ASSERT_EQ(rules.Count(), 1);
    EXPECT_EQ(rules.Apply("a.test", 80).Host, QByteArray("::1"));
    EXPECT_EQ(rules.Apply("a.test", 80).Port, 81);
    EXPECT_EQ(rules.Apply("b.test", 80).Host, QByteArray("b.test"));
}

TEST(Wildcards, Match)
{
    EXPECT_TRUE(MatchesWildcard("*", ""));
    EXPECT_TRUE(MatchesWildcard("*.test", "a.b.test"));
    // The dot is part of the pattern, so the bare name does not fit.
    EXPECT_FALSE(MatchesWildcard("*.test", "test"));
    EXPECT_TRUE(MatchesWildcard("a?c", "abc"));
    EXPECT_FALSE(MatchesWildcard("a?c", "ac"));
    EXPECT_TRUE(MatchesWildcard("*a*b*", "xxaxxbxx"));
    // The only "a" is the last character, so no "b" can follow it.
    EXPECT_FALSE(MatchesWildcard("*a*b", "xxbxxa"));
}

TEST(EngineSwitches, RulesAreFoundAsTheEngineSplitsThem)
{
    EXPECT_EQ(HostResolverRulesSwitch("--a --host-resolver-rules=\"MAP * 127.0.0.1\" --b"),
              QByteArray("MAP * 127.0.0.1"));
    EXPECT_EQ(HostResolverRulesSwitch("\"--host-resolver-rules=MAP * 127.0.0.1, EXCLUDE x\""),
              QByteArray("MAP * 127.0.0.1, EXCLUDE x"));
    // Unquoted, the rule falls apart at the blanks: the engine keeps "MAP".
    EXPECT_EQ(HostResolverRulesSwitch("--host-resolver-rules=MAP * 127.0.0.1"), QByteArray("MAP"));
    EXPECT_EQ(HostResolverRulesSwitch("--disable-gpu"), QByteArray());
    // Runs of blanks separate once and leave no empty tokens at either end, hence three.
    const auto tokens = SplitSwitches("  --a   \"--b=x y\" --c ");
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens[1].Value, QByteArray("--b=x y"));
}

TEST(EngineSwitches, ProxySwitchesAreDropped)
{
    EXPECT_EQ(WithoutProxySwitches("--a --proxy-server=http://x:1 --no-proxy-server"
                                   " \"--host-resolver-rules=MAP * 127.0.0.1\" --proxy-pac-url=x"
                                   " --proxy-auto-detect --proxy-bypass-list=* --b"),
              QByteArray("--a \"--host-resolver-rules=MAP * 127.0.0.1\" --b"));
    // The switch name has to match as a whole; a longer name with the same start stays.
    EXPECT_EQ(WithoutProxySwitches("--proxy-server-extra=1"), QByteArray("--proxy-server-extra=1"));
}

TEST(EngineSwitches, TheGuardsAddressIsExemptFromTheRules)
{
    const QByteArray switches = SwitchesBehindGuard(
        "--a --host-resolver-rules=\"MAP * 127.0.0.1:8080\" --proxy-server=x --b");
    EXPECT_EQ(switches, QByteArray("--a --b \"--host-resolver-rules=EXCLUDE 127.0.0.1, MAP * 127.0.0.1:8080\""));
    // As the engine reads it back.
    EXPECT_EQ(HostResolverRulesSwitch(switches), QByteArray("EXCLUDE 127.0.0.1, MAP * 127.0.0.1:8080"));
    const auto rules = THostResolverRules::Parse(HostResolverRulesSwitch(switches));
    EXPECT_EQ(rules.Apply("127.0.0.1", 40000).Port, 40000);
    EXPECT_EQ(rules.Apply("a.test", 80).Port, 8080);
    EXPECT_EQ(SwitchesBehindGuard("--a"), QByteArray("--a"));
    EXPECT_EQ(SwitchesBehindGuard(""), QByteArray());
}

} // namespace
} // namespace lv::net
