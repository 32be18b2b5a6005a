/*
 * Covers the path from the text of a hosts file to the answer whether a request host is blocked.
 * LoadBlockListText and LoadBlockList fill config.BlockList, a list in byte order without
 * duplicates, and leave AdBlockEnabled as it is. HostDecision then goes by that switch and the
 * list, with HostMatches as the rule for one host against one entry. The last part asks the list's
 * index (Matches) and its plain walk (MatchesLinear) the same questions and requires equal
 * answers, using seeded generators so that a failure can be repeated.
 */
#include "core/BlockList.h"
#include "core/BrowserConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace lv {
namespace {

// Copies the stored hosts in list order, so a comparison also checks sorting and duplicates. A
// missing list gives an empty vector just as a list without entries would; tests that care about
// the difference look at the pointer as well.
std::vector<std::string> Entries(const TWebViewConfigRec& config)
{
    std::vector<std::string> out;
    if (config.BlockList)
        for (qsizetype i = 0; i < config.BlockList->Count(); ++i)
            out.push_back(config.BlockList->Strings(i).toStdString());
    return out;
}

// ---- file format ---------------------------------------------------------

struct FormatCase {
    // Becomes the last part of the test's name through the lambda at the end of the suite, so it
    // has to be unique and made of letters, digits or underscores.
    const char* name;
    std::string text;
    bool result;
    std::vector<std::string> entries;
};

class BlockListFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(BlockListFormatTest, StoresTheHostsOfTheText)
{
    const FormatCase& c = GetParam();
    TWebViewConfigRec config;
    EXPECT_EQ(LoadBlockListText(config, QByteArray::fromStdString(c.text)), c.result);
    EXPECT_EQ(config.BlockList != nullptr, c.result);
    EXPECT_EQ(Entries(config), c.entries);
    EXPECT_FALSE(config.AdBlockEnabled); // loading never switches the blocker on
}

INSTANTIATE_TEST_SUITE_P(Lines, BlockListFormatTest, ::testing::Values(
    FormatCase{"LF", "127.0.0.1 b.test\n127.0.0.1 a.test\n", true, {"a.test", "b.test"}},
    FormatCase{"CRLF", "127.0.0.1 b.test\r\n127.0.0.1 a.test\r\n", true, {"a.test", "b.test"}},
    FormatCase{"CR", "127.0.0.1 b.test\r127.0.0.1 a.test", true, {"a.test", "b.test"}},
    FormatCase{"MixedAndBlankLines", "\r\n\r\n127.0.0.1 c.test\r\r\n\n127.0.0.1 a.test\n\r127.0.0.1 b.test", true,
               {"a.test", "b.test", "c.test"}},
    FormatCase{"TabAfterAddress", "127.0.0.1\tads.x.test\n", false, {}},
    FormatCase{"DoubleSpace", "127.0.0.1  ads.x.test\n", true, {"ads.x.test"}},
    FormatCase{"LeadingBlanks", " 127.0.0.1 ads.x.test\n\t127.0.0.1 b.test\n", false, {}},
    FormatCase{"TrailingBlanks", "127.0.0.1 ads.x.test \t \x01\n", true, {"ads.x.test"}},
    FormatCase{"CommentsAfterTheHostAreCut", "127.0.0.1 ads.x.test # tracker\n127.0.0.1 b.test#x\n0.0.0.0 c.test\t# y\n",
               true, {"ads.x.test", "b.test", "c.test"}},
    FormatCase{"EveryHostOfALine", "127.0.0.1 a.test b.test\t c.test # d.test\n0.0.0.0 e.test  f.test\r\n", true,
               {"a.test", "b.test", "c.test", "e.test", "f.test"}},
    FormatCase{"ZeroAddressLines", "0.0.0.0 a.test\n0.0.0.0 b.test\r\n0.0.0.0  c.test \n", true,
               {"a.test", "b.test", "c.test"}},
    // Unicode entries are stored as request hosts are asked about: punycode.
    FormatCase{"UnicodeInPunycode", "127.0.0.1 Ads.X.Test\n127.0.0.1 \xC3\x84" "DS.test\n127.0.0.1 b\xC3\xBC" "cher.test\n"
               "0.0.0.0 B\xC3\x9C" "CHER.test\n", true,
               {"ads.x.test", "xn--bcher-kva.test", "xn--ds-uia.test"}},
    FormatCase{"OneFinalDotDropped", "127.0.0.1 trail.test.\n0.0.0.0 two.test..\n127.0.0.1 Upper.Test.\n", true,
               {"trail.test", "two.test.", "upper.test"}},
    FormatCase{"ByteOrderMarkBeforeTheFirstLine", "\xEF\xBB\xBF" "127.0.0.1 a.test\n127.0.0.1 b.test\n", true,
               {"a.test", "b.test"}},
    FormatCase{"ByteOrderMarkLaterIsNoPrefix", "127.0.0.1 a.test\n\xEF\xBB\xBF" "127.0.0.1 b.test\n", true, {"a.test"}},
    // The names hosts files keep for the machine itself never become entries;
    // other addresses do.
    FormatCase{"HousekeepingNamesAreNoEntries",
               "127.0.0.1 localhost\n127.0.0.1 localhost.localdomain\n127.0.0.1 local\n"
               "255.255.255.255 broadcasthost\n::1 localhost ip6-localhost ip6-loopback\n"
               "127.0.0.1 127.0.0.1\n0.0.0.0 0.0.0.0\n127.0.0.1 255.255.255.255 ::1 broadcasthost\n"
               "127.0.0.1 LOCALHOST.localdomain.\n127.0.0.1 ip6-localhost ip6-loopback\n"
               "127.0.0.1 10.0.0.1\n127.0.0.1 ads.test localhost\n", true, {"10.0.0.1", "ads.test"}},
    FormatCase{"Duplicates", "127.0.0.1 a.test\n127.0.0.1 A.TEST\n127.0.0.1 a.test \n127.0.0.1 b.test\n", true,
               {"a.test", "b.test"}},
    FormatCase{"OnlyComments", "# hosts\n# 0.0.0.0 ads.x.test\n# 127.0.0.1 c.test\n\n", false, {}},
    FormatCase{"NoDotAfterFirstByte", "127.0.0.1 localhost\n127.0.0.1 .test\n127.0.0.1 \n127.0.0.1\n", false, {}},
    FormatCase{"DotAfterFirstByte", "127.0.0.1 .a.test\n127.0.0.1 a.\n", true, {".a.test"}},
    FormatCase{"PrefixIsCaseAndByteExact", "127.0.0.01 a.test\n127.0.0.1: b.test\n127.0.0.10 c.test\n"
                                           "0.0.0.00 d.test\n0.0.0.0\te.test\n0.0.0.0:f.test\n", false, {}},
    // Hosts longer than eight bytes, where the loader reads words: a dot or
    // a capital only in a later word, a blank inside, a dot only at the start.
    FormatCase{"LongHosts", "127.0.0.1 abcdefghijklmnop\n127.0.0.1 .abcdefghijklmnop\n"
                            "127.0.0.1 abcdefghijklmnop.q\n127.0.0.1 abcdefgh.IJKLMNOP.test\n"
                            "127.0.0.1 abcdefghij\tk.test  \r\n127.0.0.1 abcdefgh#.test\n"
                            "127.0.0.1 abcdefgh.\xC3\xA4" "bcdefgh.test\n127.0.0.1 abcdefghijkl.test.\n", true,
               {"abcdefgh.ijklmnop.test", "abcdefgh.xn--bcdefgh-4wa.test", "abcdefghijkl.test", "abcdefghijklmnop.q", "k.test"}},
    FormatCase{"SortedByBytes", "127.0.0.1 b.a.test\n127.0.0.1 a-b.test\n127.0.0.1 ab.test\n127.0.0.1 a.test\n", true,
               {"a-b.test", "a.test", "ab.test", "b.a.test"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockListLoad, EmptyTextLeavesTheConfigurationAsItWas)
{
    TWebViewConfigRec config;
    EXPECT_FALSE(LoadBlockListText(config, QByteArray()));
    EXPECT_EQ(config.BlockList, nullptr);
    ASSERT_TRUE(LoadBlockListText(config, "127.0.0.1 a.test\n"));
    const TBlockList* list = config.BlockList.get();
    // Empty text reports false even though a list is there, unlike a text of comments only, which
    // reports true in that situation.
    EXPECT_FALSE(LoadBlockListText(config, QByteArray()));
    EXPECT_EQ(config.BlockList.get(), list);
    EXPECT_EQ(Entries(config), std::vector<std::string>{"a.test"});
}

TEST(BlockListLoad, SecondTextExtendsTheListAndIndex)
{
    TWebViewConfigRec config;
    ASSERT_TRUE(LoadBlockListText(config, "127.0.0.1 m.test\n127.0.0.1 z.test\n"));
    // A text without hosts keeps the existing list: the result says a list is there.
    EXPECT_TRUE(LoadBlockListText(config, "# nothing\n"));
    ASSERT_TRUE(LoadBlockListText(config, "127.0.0.1 a.test\n127.0.0.1 z.test\n"));
    EXPECT_EQ(Entries(config), (std::vector<std::string>{"a.test", "m.test", "z.test"}));
    // "a.test" came with the second text and "x.m.test" is covered only by an entry of the first,
    // so the lookup must know the hosts of both loads.
    for (const char* host : {"a.test", "x.m.test", "z.test"})
        EXPECT_TRUE(config.BlockList->Matches(host)) << host;
    EXPECT_EQ(config.BlockList->IndexOf("m.test"), 1);
    EXPECT_EQ(config.BlockList->IndexOf("n.test"), -1);
}

TEST(BlockListLoad, KeepsByteOrderAndEachHostOnce)
{
    // Many hosts share their first eight bytes or more, as real lists do
    // ("ad.doubleclick.net", "ad.doubleclick.com"), some are prefixes of
    // others, and some come twice or again in a second file.
    std::mt19937 random(5);
    // The reference result: std::set drops repeats, and std::string compares its bytes as unsigned
    // values, the same order the list has to keep.
    std::set<std::string> expected;
    QByteArray first, second;
    for (int i = 0; i < 6000; ++i) {
        // Three stems with up to five random bytes behind them: the long one makes hosts agree
        // beyond eight bytes, and the short ones make repeats and prefixes likely. The ".test"
        // added at the end gives every host the dot that the loader asks for.
        std::string host = i % 3 == 0 ? "ad.doubleclick" : i % 3 == 1 ? "ad.d" : "zz";
        for (int n = int(random() % 6); n > 0; --n)
            host += "ab.-9"[random() % 5];
        host += ".test";
        expected.insert(host);
        (i % 2 ? first : second) += "127.0.0.1 " + QByteArray::fromStdString(host) + "\r\n";
    }
    TWebViewConfigRec config;
    ASSERT_TRUE(LoadBlockListText(config, first));
    // The second load brings the hosts with even i and repeats every line of the first, so
    // duplicates arise both within a text and against the stored list.
    ASSERT_TRUE(LoadBlockListText(config, second + first));
    EXPECT_EQ(Entries(config), std::vector<std::string>(expected.begin(), expected.end()));
}

class BlockListFileTest : public ::testing::Test {
protected:
    // Creates a file in the temporary folder and returns its path in UTF-8, the form LoadBlockList
    // takes. The QFile is flushed and closed by its destructor on return, so the caller can load
    // the full content at once. Without the Text flag, "\r\n" is written byte for byte.
    QByteArray Write(const char* name, const QByteArray& content)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path.toUtf8();
    }
    QTemporaryDir dir;
};

TEST_F(BlockListFileTest, LoadsTheFileOnceEachHost)
{
    const QByteArray file = Write("Blocklist.htm", "# list\r\n127.0.0.1 ads.x.test\r\n127.0.0.1 t.y.test\r\n");
    TWebViewConfigRec config;
    EXPECT_TRUE(LoadBlockList(config, file));
    EXPECT_TRUE(LoadBlockList(config, file));
    EXPECT_EQ(Entries(config), (std::vector<std::string>{"ads.x.test", "t.y.test"}));
}

TEST_F(BlockListFileTest, MissingEmptyOrCommentOnlyFileGivesNoList)
{
    TWebViewConfigRec config;
    EXPECT_FALSE(LoadBlockList(config, dir.filePath("missing.htm").toUtf8()));
    EXPECT_FALSE(LoadBlockList(config, Write("empty.htm", "")));
    EXPECT_FALSE(LoadBlockList(config, Write("comments.htm", "# a\n# 0.0.0.0 a.test\n")));
    EXPECT_FALSE(LoadBlockList(config, dir.path().toUtf8())); // a folder, not a file
    EXPECT_FALSE(LoadBlockList(config, QByteArray()));
    EXPECT_EQ(config.BlockList, nullptr);

    ASSERT_TRUE(LoadBlockList(config, Write("one.htm", "127.0.0.1 a.test\n")));
    // A file that cannot be read reports false even when a list exists; the return value therefore
    // does not tell whether hosts are loaded.
    EXPECT_FALSE(LoadBlockList(config, dir.filePath("missing.htm").toUtf8())); // the list stays
    EXPECT_EQ(Entries(config), std::vector<std::string>{"a.test"});
}

TEST_F(BlockListFileTest, NameIsUtf8)
{
    const QByteArray file = Write("Sperrliste \xC3\xA4.htm", "127.0.0.1 a.test\n");
    TWebViewConfigRec config;
    EXPECT_TRUE(LoadBlockList(config, file));
}

// ---- HostMatches ----------------------------------------------------------

struct MatchCase {
    const char* host;
    const char* entry;
    bool matches;
};

class HostMatchesTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(HostMatchesTest, SuffixAfterADot)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(HostMatches(QByteArray(c.host), QByteArray(c.entry)), c.matches) << c.host << " / " << c.entry;
}

// A host matches when it equals the entry, or ends with it and has a dot directly before that
// ending and at least one more byte in front. So "y.x.test" (8 bytes) matches "x.test" (6), while
// ".x.test" (7) has the dot but nothing before it. "a..x.test" matches ".x.test" because the byte
// before the seven-byte ending is the first of its two dots. The empty entry follows the same
// arithmetic: "a." is two bytes longer and its last byte is a dot, "a" is only one byte longer.
INSTANTIATE_TEST_SUITE_P(Cases, HostMatchesTest, ::testing::Values(
    MatchCase{"ads.host.test", "ads.host.test", true},
    MatchCase{"x.ads.host.test", "ads.host.test", true},
    MatchCase{"a.b.c.ads.host.test", "ads.host.test", true},
    MatchCase{"badads.host.test", "ads.host.test", false},
    MatchCase{"x.test", "y.x.test", false},         // shorter host
    MatchCase{"y.x.test", "x.test", true},
    MatchCase{".x.test", "x.test", false},          // one byte longer never matches
    MatchCase{"a.x.test", "x.test", true},          // two bytes longer with a dot
    MatchCase{"ab.test", "b.test", false},          // one byte longer, no dot
    MatchCase{"x.test.evil", "x.test", false},      // prefix is not suffix
    MatchCase{"X.TEST", "x.test", false},           // case-sensitive
    MatchCase{"x.test", "x.test.", false},
    MatchCase{"x.test.", "x.test", false},          // the decision drops the final dot first
    MatchCase{"a..x.test", ".x.test", true},
    MatchCase{"", "", true},
    MatchCase{"a", "", false},
    MatchCase{"a.", "", true}));

// ---- host decision --------------------------------------------------------

TEST(HostDecisionWithAPublishedList, RefusesWhatTheListNamesAndLeavesLoopbackAlone)
{
    // The way published hosts lists are written.
    TWebViewConfigRec config;
    ASSERT_TRUE(LoadBlockListText(config, "\xEF\xBB\xBF" "0.0.0.0 first.test\n"
                                          "# comment\n127.0.0.1 localhost\n::1 localhost\n"
                                          "127.0.0.1 127.0.0.1\n0.0.0.0 0.0.0.0\n"
                                          "0.0.0.0 ads.example # tracker\n"
                                          "127.0.0.1 a.test b.test\n"
                                          "0.0.0.0 b\xC3\xBC" "cher.test\n"
                                          "0.0.0.0 fqdn.test.\n"));
    config.AdBlockEnabled = true;
    const QList<QPair<QByteArray, int>> cases = {
        {"first.test", 2}, {"ads.example", 2}, {"cdn.ads.example", 2}, {"a.test", 2}, {"b.test", 2},
        {"xn--bcher-kva.test", 2}, {"www.b\xC3\xBC" "cher.test", 2}, {"fqdn.test", 2}, {"fqdn.test.", 2},
        {"127.0.0.1", 0}, {"localhost", 0}, {"0.0.0.0", 0}, {"example", 0}, {"c.test", 0}};
    for (const auto& [host, status] : cases)
        EXPECT_EQ(HostDecision(config, host), status) << host.toStdString();
}

class HostDecisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The blocker is left off here, so each test has to switch it on itself. The assertion is
        // a fatal one: if the list does not load, GoogleTest skips the test body. The second host
        // is listed in punycode, so Unicode request hosts find it only after conversion.
        ASSERT_TRUE(LoadBlockListText(config, "127.0.0.1 ads.example.test\n"
                                              "127.0.0.1 xn--exmple-cua.test\n"
                                              "127.0.0.1 tracker.test\n"));
    }
    TWebViewConfigRec config;
};

TEST_F(HostDecisionTest, BlockerOffPassesEverything)
{
    EXPECT_EQ(HostDecision(config, "ads.example.test"), BlockStatusPassed);
    TWebViewConfigRec noList;
    // The opposite case: switched on but without a list, which must pass the host instead of
    // reaching for a null list.
    noList.AdBlockEnabled = true;
    EXPECT_EQ(HostDecision(noList, "ads.example.test"), BlockStatusPassed);
}

struct DecisionCase {
    const char* host;
    int status;
};

// Combines the loaded fixture with a parameter. WithParamInterface is used because TestWithParam
// would bring in a second ::testing::Test base class.
class HostDecisionOnTest : public HostDecisionTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(HostDecisionOnTest, DecidesTheHost)
{
    config.AdBlockEnabled = true;
    EXPECT_EQ(HostDecision(config, GetParam().host), GetParam().status) << GetParam().host;
}

// An entry covers itself and its sub-domains, so "cdn.ads.example.test" is blocked and
// "example.test" is not. "ads.example.test.." loses one dot and keeps the other, which leaves
// "ads.example.test.", a name that no longer ends like an entry. "tracker.test.com" only begins
// with one.
INSTANTIATE_TEST_SUITE_P(Hosts, HostDecisionOnTest, ::testing::Values(
    DecisionCase{"ads.example.test", 2},
    DecisionCase{"cdn.ads.example.test", 2},
    DecisionCase{"example.test", 0},
    DecisionCase{"badads.example.test", 0},
    DecisionCase{"www.tracker.test", 2},
    DecisionCase{"tracker.test.com", 0},
    // The fully qualified form is the same host; only one final dot is dropped.
    DecisionCase{"ads.example.test.", 2},
    DecisionCase{"x.tracker.test.", 2},
    DecisionCase{"ads.example.test..", 0},
    DecisionCase{".", 0},
    DecisionCase{"", 0},
    // Non-ASCII hosts are decided in their punycode form.
    DecisionCase{"ex\xC3\xA4mple.test", 2},
    DecisionCase{"cdn.ex\xC3\xA4mple.test", 2},
    DecisionCase{"cdn.ex\xC3\xA4mple.test.", 2},
    DecisionCase{"xn--exmple-cua.test", 2},
    DecisionCase{"ex\xC3\xB6mple.test", 0},
    DecisionCase{"\xFF\xFE.test", 0})); // not UTF-8: no punycode, decided as it is

TEST_F(HostDecisionTest, SwitchingOffTakesEffectAtTheNextRequest)
{
    config.AdBlockEnabled = true;
    EXPECT_EQ(HostDecision(config, "ads.example.test"), BlockStatusBlocked);
    config.AdBlockEnabled = false;
    EXPECT_EQ(HostDecision(config, "ads.example.test"), BlockStatusPassed);
}

// Hosts and entries are compared byte by byte, so both have to be in this form to meet. Only one
// final dot goes: "a.test.." becomes "a.test.". The fourth case needs both steps, from a Unicode
// name with a final dot to "xn--bcher-kva.test".
TEST(NormalizeHost, DropsOneFinalDotAndConvertsToPunycode)
{
    EXPECT_EQ(NormalizeHostForBlockList("a.test."), QByteArray("a.test"));
    EXPECT_EQ(NormalizeHostForBlockList("a.test.."), QByteArray("a.test."));
    EXPECT_EQ(NormalizeHostForBlockList("a.test"), QByteArray("a.test"));
    EXPECT_EQ(NormalizeHostForBlockList("b\xC3\xBC" "cher.test."), QByteArray("xn--bcher-kva.test"));
    EXPECT_EQ(NormalizeHostForBlockList(""), QByteArray(""));
}

// ---- index against the list walk ------------------------------------------

// Every host of the table is asked both ways; the walk is the reference.
void ExpectIndexAgreesWithWalk(const TBlockList& list, const std::vector<std::string>& hosts,
                               int* blocked = nullptr)
{
    int matches = 0;
    for (const std::string& h : hosts) {
        const QByteArrayView host(h.data(), qsizetype(h.size()));
        const bool walk = list.MatchesLinear(host);
        // A failed ASSERT only leaves this helper: the remaining hosts are skipped, blocked is not
        // written and the calling test goes on.
        ASSERT_EQ(list.Matches(host), walk) << "host '" << h << "'";
        matches += walk;
    }
    if (blocked)
        *blocked = matches;
}

TEST(BlockListIndex, AgreesWithTheWalkOnEveryShortHostOverASmallAlphabet)
{
    // All hosts of up to 7 bytes over {a, b, .}: every position of a dot
    // against entries of every shape, including ones no file line gives
    // (leading or trailing dots, no dot, the empty entry).
    std::vector<std::string> hosts{""};
    // Builds the strings length by length. From begin to end lie those of the previous length, and
    // each gets the three characters appended in turn; end is taken before the vector grows.
    // Starting from the empty string this gives 1, 3, 9 and so on up to 2187, 3280 hosts in all.
    for (size_t begin = 0, len = 1; len <= 7; ++len) {
        const size_t end = hosts.size();
        for (size_t i = begin; i < end; ++i)
            for (char c : {'a', 'b', '.'})
                hosts.push_back(hosts[i] + c);
        begin = end;
    }
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<QByteArray> entries;
        const int n = 1 + int(random() % 30);
        for (int i = 0; i < n; ++i) {
            // The first 364 strings are those of up to five bytes, so indexes below 400 give
            // entries of at most six bytes; hosts of seven are therefore longer than every entry.
            // Repeats are possible.
            const std::string& e = hosts[random() % 400];
            entries.push_back(QByteArray::fromStdString(e));
        }
        TBlockList list;
        // AddHosts takes the entries directly, without the rules of the text loader, which is how
        // odd ones such as "." or "" get into the list.
        list.AddHosts(entries);
        ExpectIndexAgreesWithWalk(list, hosts);
    }
}

TEST(BlockListIndex, AgreesWithTheWalkOnLongHostsOverASmallAlphabet)
{
    // The index reads hosts in 8-byte words from the right: hosts and entries
    // of up to 40 bytes put dots at every place of a word, and suffixes that
    // are listed or not at every length.
    std::mt19937 random(11);
    const auto word = [&](size_t len) {
        std::string s;
        for (size_t i = 0; i < len; ++i)
            s += "ab."[random() % 3];
        return s;
    };
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> hosts;
        std::vector<QByteArray> entries;
        for (int i = 0; i < 300; ++i) {
            const std::string host = word(random() % 41);
            hosts.push_back(host);
            for (size_t cut = 0; cut <= host.size(); ++cut)
                hosts.push_back(host.substr(cut));
            const std::string entry = host.substr(random() % (host.size() + 1));
            // Half the rounds hold only entries a file can give (a dot after
            // the first byte): the index then skips parts without one.
            const bool fileLike = entry.find('.', 1) != std::string::npos;
            // About one ending in four is kept, some 75 of 300 in even rounds and fewer in odd
            // ones. The random draw comes first, so the generator advances equally whichever round
            // it is.
            if (random() % 4 == 0 && (round % 2 == 0 || fileLike))
                entries.push_back(QByteArray::fromStdString(entry));
        }
        TBlockList list;
        list.AddHosts(entries);
        ExpectIndexAgreesWithWalk(list, hosts);
    }
}

TEST(BlockListIndex, AgreesWithTheWalkOnALargeTable)
{
    std::mt19937 random(2024);
    const auto label = [&](int minLen, int maxLen) {
        static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789-";
        std::string s;
        const int len = minLen + int(random() % unsigned(maxLen - minLen + 1));
        for (int i = 0; i < len; ++i)
            s += chars[random() % (sizeof(chars) - 1)];
        return s;
    };
    std::vector<std::string> listed;
    for (int i = 0; i < 3000; ++i) {
        std::string host = label(1, 10);
        for (int parts = 1 + int(random() % 3); parts > 0; --parts)
            host += "." + label(2, 8);
        listed.push_back(host);
    }
    QByteArray text = "# generated\n0.0.0.0 zero.test\n";
    for (const std::string& h : listed)
        text += "127.0.0.1 " + QByteArray::fromStdString(h) + "\n";
    // The edge cases of HostMatches, as entries.
    text += "127.0.0.1 ads.host.test\n127.0.0.1 x.test\n127.0.0.1 a.b\n127.0.0.1 .lead.test\n"
            "127.0.0.1 trail.test.\n127.0.0.1 k.test # comment\n";
    TWebViewConfigRec config;
    ASSERT_TRUE(LoadBlockListText(config, text));

    std::vector<std::string> hosts{
        "ads.host.test", "x.ads.host.test", "badads.host.test", "x.test", "y.x.test", ".x.test",
        "ax.test", "a.x.test", "..x.test", "x.test.", "a.b", "c.a.b", ".a.b", "a.b.", "b", "",
        ".", "..", "lead.test", ".lead.test", "a.lead.test", "a..lead.test", "trail.test.",
        "a.trail.test.", "trail.test", "k.test # comment", "a.k.test # comment", "k.test",
        "zero.test", "X.TEST", "host.test", "test", "a-b.x.test"};
    for (const std::string& h : listed) {
        hosts.push_back(h);                           // listed
        hosts.push_back(label(1, 6) + "." + h);       // sub-domain
        hosts.push_back(label(1, 3) + h);             // longer first label
        hosts.push_back("." + h);                     // one byte longer
        hosts.push_back(h.substr(h.find('.') + 1));   // parent domain
        hosts.push_back(h.substr(1));                 // shorter
        hosts.push_back(h + ".");                     // trailing dot
        hosts.push_back(h + "." + label(2, 4));       // listed host as a prefix
    }
    for (int i = 0; i < 6000; ++i) {                  // unlisted, some long
        std::string host = label(1, 12);
        for (int parts = 1 + int(random() % 8); parts > 0; --parts)
            host += "." + label(1, 20);
        hosts.push_back(host);
    }
    // At least the 3000 listed hosts and one sub-domain of each match, which makes 6000; fixed
    // cases such as "x.test" and "a.b" carry the count beyond. If the helper stops at a mismatch,
    // blocked stays 0 and the count check fails too.
    int blocked = 0;
    ExpectIndexAgreesWithWalk(*config.BlockList, hosts, &blocked);
    // Both answers are well represented, so agreement means something.
    EXPECT_GT(blocked, 6000);
    EXPECT_GT(int(hosts.size()) - blocked, 9000);
}

} // namespace
} // namespace lv
