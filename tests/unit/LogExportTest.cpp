/*
 * Tests the two exports of the request log, CSV and HAR, along with cell quoting, time stamps with
 * a UTC offset, and file names. AddAt fills a log through AddLogEntry and then sets the time by
 * hand, so output can be compared exactly. The fixture's entries feed the main test of each
 * format, with PlusOneHour as the offset source instead of the system zone. CSV is compared as one
 * text, while HAR is parsed back with Qt's JSON reader and checked field by field.
 */
#include "core/LogExport.h"
#include "core/BlockList.h"
#include "core/BrowserConfig.h"
#include "core/RequestLog.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace lv {
namespace {

// Exports in a fixed zone: one hour east of UTC.
int PlusOneHour(double) { return 3600; }

// Status 0 goes with no reason and 2 with a refusal, and the exports show these as passed and
// blocked. The time is overwritten after the entry is added, because the tests need fixed stamps.
// The returned entry lets a caller change single fields afterwards.
TLogObj* AddAt(TWebViewConfigRec& config, double time, const QByteArray& method, const QByteArray& uri,
               TLogResourceType type, std::uint16_t tab, TRefusalReason reason = TRefusalReason::rrNone)
{
    TLogObj* entry = AddLogEntry(config, method, uri, reason == TRefusalReason::rrNone ? 0 : 2, type, tab, reason);
    entry->Time = time;
    return entry;
}

struct CellCase {
    const char* text;
    const char* cell;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a parameter; otherwise
// it would dump the struct's raw bytes, here two pointers. Everything outside visible ASCII
// becomes an underscore, spaces included, so the CR and LF case prints as line__break. Bytes above
// 127 miss the range whether char is signed or not.
void PrintTo(const CellCase& c, std::ostream* os)
{
    for (const char* p = c.text; *p; ++p)
        *os << (*p > ' ' && *p < 127 ? *p : '_');
}

class CsvCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CsvCellTest, QuotesAndDefusesFormulas)
{
    EXPECT_EQ(CsvCell(GetParam().text), QByteArray(GetParam().cell));
}

// A comma, a double quote or a line break puts the cell in quotes, with inner quotes doubled. A
// leading =, +, - or @ first gets an apostrophe, so +1 becomes '+1 and needs no quotes. The
// literals with \xBC are split in two because the c of cher is a hex digit and would otherwise
// join the escape.
INSTANTIATE_TEST_SUITE_P(Cases, CsvCellTest, ::testing::Values(
    CellCase{"https://a.test/x", "https://a.test/x"},
    CellCase{"", ""},
    CellCase{"https://a.test/?a=1,2", "\"https://a.test/?a=1,2\""},
    CellCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
    CellCase{"line\r\nbreak", "\"line\r\nbreak\""},
    CellCase{"only\nlf", "\"only\nlf\""},
    CellCase{"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
    CellCase{"+1", "'+1"},
    CellCase{"-2+3", "'-2+3"},
    CellCase{"@SUM(A1)", "'@SUM(A1)"},
    CellCase{"a=b", "a=b"},                                   // only a leading sign counts
    CellCase{"https://b\xC3\xBC" "cher.test/\xE2\x82\xAC", "https://b\xC3\xBC" "cher.test/\xE2\x82\xAC"},
    CellCase{"bad\xFFutf8", "bad\xEF\xBF\xBDutf8"}));          // stays valid UTF-8

TEST(FormatIsoTime, MillisecondsAndOffset)
{
    // The offset only sets the suffix and doesn't shift the clock time: 09:05:03.007 stays the
    // same in all four results. A part hour keeps its sign in front, so -12600 seconds gives
    // -03:30.
    const double t = EncodeDateTime(2025, 3, 2, 9, 5, 3, 7);
    EXPECT_EQ(FormatIsoTime(t, 3600), QByteArray("2025-03-02T09:05:03.007+01:00"));
    EXPECT_EQ(FormatIsoTime(t, 0), QByteArray("2025-03-02T09:05:03.007+00:00"));
    EXPECT_EQ(FormatIsoTime(t, -(3 * 3600 + 30 * 60)), QByteArray("2025-03-02T09:05:03.007-03:30"));
    EXPECT_EQ(FormatIsoTime(t, 5 * 3600 + 45 * 60), QByteArray("2025-03-02T09:05:03.007+05:45"));
}

TEST(LocalUtcOffset, MatchesTheSystemZone)
{
    const QDateTime now = QDateTime::currentDateTime();
    const double t = EncodeDateTime(now.date().year(), now.date().month(), now.date().day(),
                                    now.time().hour(), now.time().minute(), 0, 0);
    EXPECT_EQ(LocalUtcOffset(t), now.offsetFromUtc());
}

class LogExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const double t = EncodeDateTime(2025, 3, 2, 9, 5, 3, 7);
        AddAt(config, t, "GET", "https://a.test/", TLogResourceType::ltDocument, 1);
        // Times count in days, so 1 / 86400.0 is one second. The comma and quotes in this URL
        // force quoting in the CSV.
        AddAt(config, t + 1 / 86400.0, "GET", "https://ads.test/x.js?a=1,b=\"2\"", TLogResourceType::ltScript, 1,
              TRefusalReason::rrBlockList);
        AddAt(config, t + 2 / 86400.0, "POST", "https://a.test/api", TLogResourceType::ltXhr, 2,
              TRefusalReason::rrOffline);
        AddAt(config, t + 3 / 86400.0, "CONNECT", "tracker.test:443", TLogResourceType::ltOther, NoTab,
              TRefusalReason::rrGuard);
        AddAt(config, t + 4 / 86400.0, "GET", "https://a.test/w.js", TLogResourceType::ltWorker, NoTab);
        // A caller that marks only the status: the block list refused it.
        AddAt(config, t + 5 / 86400.0, "GET", "=cmd|' /C calc'!A0", TLogResourceType::ltImage, 3)->Status = 2;
    }
    // GoogleTest builds a new fixture for each test, so the entry the HAR test adds never shows up
    // in the CSV test.
    TWebViewConfigRec config;
};

TEST_F(LogExportTest, CsvHasHeaderAndOneRowPerEntryOldestFirst)
{
    const QByteArray csv = BuildLogCsv(config.RequestLog.get(), PlusOneHour);
    // Each row ends in CRLF, the last one too. Entries logged with NoTab leave the tab cell empty,
    // and the last URL gets its apostrophe without quotes, since it holds no comma, double quote
    // or line break.
    const QByteArray expected =
        "time,method,status,reason,type,tab,url\r\n"
        "2025-03-02T09:05:03.007+01:00,GET,passed,,document,1,https://a.test/\r\n"
        "2025-03-02T09:05:04.007+01:00,GET,blocked,blocklist,script,1,\"https://ads.test/x.js?a=1,b=\"\"2\"\"\"\r\n"
        "2025-03-02T09:05:05.007+01:00,POST,blocked,offline,xhr,2,https://a.test/api\r\n"
        "2025-03-02T09:05:06.007+01:00,CONNECT,blocked,guard,other,,tracker.test:443\r\n"
        "2025-03-02T09:05:07.007+01:00,GET,passed,,worker,,https://a.test/w.js\r\n"
        "2025-03-02T09:05:08.007+01:00,GET,blocked,blocklist,image,3,'=cmd|' /C calc'!A0\r\n";
    EXPECT_EQ(csv.toStdString(), expected.toStdString());
    EXPECT_EQ(BuildLogCsv(nullptr, PlusOneHour), QByteArray("time,method,status,reason,type,tab,url\r\n"));
}

TEST_F(LogExportTest, HarParsesBackWithTheRequiredFields)
{
    // Addresses that JSON must escape.
    AddAt(config, 0, "GET", "https://a.test/\"q\"\\\x01\n\xFF", TLogResourceType::ltOther, 1);
    const QByteArray har = BuildLogHar(config.RequestLog.get(), "0.1.0", PlusOneHour);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(har, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject log = doc.object().value("log").toObject();
    EXPECT_EQ(log.value("version").toString(), "1.2");
    EXPECT_EQ(log.value("creator").toObject().value("name").toString(), "Lanternview");
    EXPECT_EQ(log.value("creator").toObject().value("version").toString(), "0.1.0");
    const QJsonArray entries = log.value("entries").toArray();
    ASSERT_EQ(entries.size(), 7);
    for (const QJsonValue& value : entries) {
        const QJsonObject e = value.toObject();
        for (const char* key : {"startedDateTime", "time", "request", "response", "cache", "timings"})
            EXPECT_TRUE(e.contains(key)) << key;
        const QJsonObject request = e.value("request").toObject();
        for (const char* key : {"method", "url", "httpVersion", "cookies", "headers", "queryString",
                                "headersSize", "bodySize"})
            EXPECT_TRUE(request.contains(key)) << key;
        const QJsonObject response = e.value("response").toObject();
        for (const char* key : {"status", "statusText", "httpVersion", "cookies", "headers", "content",
                                "redirectURL", "headersSize", "bodySize"})
            EXPECT_TRUE(response.contains(key)) << key;
        EXPECT_TRUE(response.value("content").toObject().contains("size"));
        EXPECT_TRUE(response.value("content").toObject().contains("mimeType"));
        for (const char* key : {"send", "wait", "receive"})
            EXPECT_GE(e.value("timings").toObject().value(key).toDouble(-1), 0) << key;
        EXPECT_EQ(response.value("status").toInt(-1), 0);
        EXPECT_TRUE(e.value("_blocked").isBool());
    }
    const QJsonObject blocked = entries[1].toObject();
    EXPECT_EQ(blocked.value("startedDateTime").toString(), "2025-03-02T09:05:04.007+01:00");
    EXPECT_EQ(blocked.value("request").toObject().value("url").toString(), "https://ads.test/x.js?a=1,b=\"2\"");
    EXPECT_TRUE(blocked.value("_blocked").toBool());
    EXPECT_EQ(blocked.value("_reason").toString(), "blocklist");
    EXPECT_EQ(blocked.value("_resourceType").toString(), "script");
    EXPECT_EQ(blocked.value("_tab").toInt(), 1);
    const QJsonObject passed = entries[0].toObject();
    // The default of true makes a missing key fail here.
    EXPECT_FALSE(passed.value("_blocked").toBool(true));
    EXPECT_FALSE(passed.contains("_reason"));
    EXPECT_EQ(entries[2].toObject().value("request").toObject().value("method").toString(), "POST");
    EXPECT_EQ(entries[2].toObject().value("_reason").toString(), "offline");
    EXPECT_EQ(entries[3].toObject().value("_reason").toString(), "guard");
    // A missing key would read as undefined, for which isNull is false, so the key has to be
    // present with a null value.
    EXPECT_TRUE(entries[3].toObject().value("_tab").isNull());
    EXPECT_EQ(entries[5].toObject().value("_reason").toString(), "blocklist");
    // The lone \xFF is not valid UTF-8 and comes back as U+FFFD, while the quotes, the backslash
    // and the control characters survive unchanged.
    EXPECT_EQ(entries[6].toObject().value("request").toObject().value("url").toString(),
              QString::fromUtf8("https://a.test/\"q\"\\\x01\n\xEF\xBF\xBD"));

    const QJsonDocument empty = QJsonDocument::fromJson(BuildLogHar(nullptr, "x"), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_TRUE(empty.object().value("log").toObject().value("entries").toArray().isEmpty());
}

TEST_F(LogExportTest, HarKeepsALeadingZeroWidthNoBreakSpace)
{
    // Found by fuzzing: a value that starts with U+FEFF came back without it
    // from a reader that decodes each string on its own.
    TWebViewConfigRec own;
    AddAt(own, 0, "\xEF\xBB\xBFGET", "\xEF\xBB\xBF", TLogResourceType::ltOther, 1);
    const QByteArray har = BuildLogHar(own.RequestLog.get(), "1", PlusOneHour);
    // The raw bytes of the mark must be absent, so it can only be in the output as an escape; the
    // checks below then show that both values keep it.
    EXPECT_FALSE(har.contains("\xEF\xBB\xBF"));
    const QJsonObject request = QJsonDocument::fromJson(har)
                                    .object().value("log").toObject().value("entries").toArray()
                                    .at(0).toObject().value("request").toObject();
    EXPECT_EQ(request.value("url").toString(), QString(QChar(0xFEFF)));
    EXPECT_EQ(request.value("method").toString(), QString(QChar(0xFEFF)) + "GET");
}

TEST(LogExportNames, ProposedNameAndFormat)
{
    // Seconds and milliseconds are dropped, so two exports within the same minute get the same
    // proposal.
    EXPECT_EQ(ProposedLogFileName(EncodeDateTime(2025, 3, 2, 9, 5, 3, 7)),
              QByteArray("Lanternview-Log-2025-03-02_09-05.csv"));
    EXPECT_TRUE(IsHarFileName("/tmp/x.har"));
    EXPECT_TRUE(IsHarFileName("/tmp/X.HAR"));
    EXPECT_FALSE(IsHarFileName("/tmp/x.csv"));
    // The suffix counts with its dot, so a file just called har is not one.
    EXPECT_FALSE(IsHarFileName("/tmp/har"));
    EXPECT_FALSE(IsHarFileName(""));
}

} // namespace
} // namespace lv
