#include "core/RequestLog.h"
#include "core/BlockList.h"
#include "core/BrowserConfig.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <string>

namespace lv {
namespace {

const QByteArray Head =
    "<!DOCTYPE html>\r\n"
    "<html>\r\n"
    "<head><meta charset=\"utf-8\"><title>Log</title>\r\n"
    "<style>#LogTable{border-collapse:collapse;width:100%}#LogTable th,#LogTable td{border:1px solid #ccc;"
    "padding:8px;text-align:left}#LogTable tr:nth-child(odd){background-color:#f9f9f9}#LogTable "
    "tr:nth-child(even){background-color:#e6e6e6}#LogTable th{background-color:#333;color:#fff}</style>\r\n"
    "</head>\r\n"
    "<body style=\"font-family:Arial; font-size:1.2em;\"><table id=LogTable>\r\n";
const QByteArray Foot = "</table>\r\n<div style=\"height:12em;\"></div>\r\n</body>\r\n</html>";

TLogObj* AddAt(TWebViewConfigRec& config, double time, const QByteArray& uri, int status = 0)
{
    TLogObj* entry = AddLogEntry(config, "GET", uri, status);
    entry->Time = time;
    return entry;
}

TEST(BuildLogPage, EmptyWithoutLogOrEntries)
{
    TWebViewConfigRec config;
    EXPECT_EQ(BuildLogPage(config), QByteArray());
    config.RequestLog = std::make_unique<TObjectOwnerList>();
    EXPECT_EQ(BuildLogPage(config), QByteArray());
    AddLogEntry(config, "GET", "https://a.test/", 0);
    EXPECT_FALSE(BuildLogPage(config).isEmpty());
    config.RequestLog.reset(); // the window's clear command
    EXPECT_EQ(BuildLogPage(config), QByteArray());
    // The next request starts a new log.
    AddLogEntry(config, "GET", "https://b.test/", 0);
    ASSERT_NE(config.RequestLog, nullptr);
    EXPECT_EQ(config.RequestLog->Count(), 1);
}

TEST(BuildLogPage, WholePageNewestFirstWithStatusCellsAndEscaping)
{
    TWebViewConfigRec config;
    AddAt(config, EncodeDateTime(2025, 3, 2, 9, 5, 3, 7), "https://a.test/one");
    TLogObj* blocked = AddAt(config, EncodeDateTime(2025, 3, 2, 9, 5, 3, 8), "https://ads.test/x.js");
    AddAt(config, EncodeDateTime(2025, 12, 31, 23, 59, 59, 999),
          "https://c.test/?a=1&b=<i>\"x\"</i>&c='y'");
    blocked->Status = BlockStatusBlocked; // as the filter does after logging

    const QByteArray expected = Head
        + "<tr><td>2025-12-31 23:59:59,999</td><td></td>"
          "<td>https://c.test/?a=1&amp;b=&lt;i&gt;&quot;x&quot;&lt;/i&gt;&amp;c='y'</td></tr>\r\n"
        + "<tr><td>2025-03-02 09:05:03,008</td><td style=\"color:red;\">blocked</td>"
          "<td>https://ads.test/x.js</td></tr>\r\n"
        + "<tr><td>2025-03-02 09:05:03,007</td><td></td><td>https://a.test/one</td></tr>\r\n"
        + Foot;
    EXPECT_EQ(BuildLogPage(config, ":").toStdString(), expected.toStdString());
}

TEST(BuildLogPage, OnlyStatusTwoIsMarkedBlocked)
{
    TWebViewConfigRec config;
    AddAt(config, 0, "u", 1);
    AddAt(config, 0, "u", -2);
    const QByteArray page = BuildLogPage(config, ":");
    EXPECT_EQ(page.count("<td></td>"), 2);
    EXPECT_EQ(page.count("blocked"), 0);
}

struct TimeCase {
    int y, mo, d, h, mi, s, ms;
    const char* separator;
    const char* expected;
};

class FormatLogTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FormatLogTimeTest, Pattern)
{
    const TimeCase& c = GetParam();
    EXPECT_EQ(FormatLogTime(EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), c.separator),
              QByteArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatLogTimeTest, ::testing::Values(
    TimeCase{2025, 3, 2, 9, 5, 3, 7, ":", "2025-03-02 09:05:03,007"},
    TimeCase{2025, 3, 2, 9, 5, 3, 7, ".", "2025-03-02 09.05.03,007"},
    TimeCase{2024, 2, 29, 0, 0, 0, 0, ":", "2024-02-29 00:00:00,000"},
    TimeCase{1999, 12, 31, 23, 59, 59, 999, ":", "1999-12-31 23:59:59,999"},
    TimeCase{1899, 12, 30, 12, 0, 0, 500, ":", "1899-12-30 12:00:00,500"},
    TimeCase{2100, 3, 1, 13, 45, 0, 1, "\xE2\x88\xB6", "2100-03-01 13\xE2\x88\xB6" "45\xE2\x88\xB6" "00,001"}));

TEST(FormatLogTime, MillisecondsRoundToTheNearest)
{
    // A date-time is a double: the milliseconds come back rounded, not cut.
    const double t = EncodeDateTime(2025, 1, 1, 10, 0, 0, 0);
    EXPECT_EQ(FormatLogTime(t + 0.0006 / 86400.0, ":"), QByteArray("2025-01-01 10:00:00,001"));
    EXPECT_EQ(FormatLogTime(t + 0.0004 / 86400.0, ":"), QByteArray("2025-01-01 10:00:00,000"));
    const double beforeMidnight = EncodeDateTime(2025, 1, 2, 0, 0, 0, 0) - 0.0004 / 86400.0;
    EXPECT_EQ(FormatLogTime(beforeMidnight, ":"), QByteArray("2025-01-02 00:00:00,000"));
}

TEST(BuildLogPage, UsesTheLocaleTimeSeparator)
{
    TWebViewConfigRec config;
    AddAt(config, EncodeDateTime(2025, 3, 2, 9, 5, 3, 7), "x");
    const QByteArray sep = LocaleTimeSeparator();
    EXPECT_FALSE(sep.isEmpty());
    EXPECT_TRUE(BuildLogPage(config).contains("2025-03-02 09" + sep + "05" + sep + "03,007"));
}

TEST(AddLogEntry, AppendsWithTheCurrentLocalTime)
{
    TWebViewConfigRec config;
    const QDateTime before = QDateTime::currentDateTime();
    TLogObj* a = AddLogEntry(config, "POST", "https://a.test/form", 0);
    TLogObj* b = AddLogEntry(config, "GET", "https://b.test/", 2);
    ASSERT_NE(config.RequestLog, nullptr);
    ASSERT_EQ(config.RequestLog->Count(), 2);
    EXPECT_EQ((*config.RequestLog)[0], a);
    EXPECT_EQ((*config.RequestLog)[1], b);
    EXPECT_EQ(a->Method, QByteArray("POST"));
    EXPECT_EQ(a->URI, QByteArray("https://a.test/form"));
    EXPECT_EQ(a->Status, 0);
    EXPECT_EQ(b->Status, 2);
    const QDate d = before.date();
    const QTime t = before.time();
    const double expected = EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    EXPECT_NEAR(a->Time, expected, 5.0 / 86400.0); // within five seconds
    EXPECT_LE(a->Time, b->Time);
}

TEST(BuildLogPage, LargeLogMatchesAPlainBuild)
{
    // Addresses made mostly of special characters make the pre-sized buffer
    // grow on the way; the page must still be exactly the plain concatenation.
    TWebViewConfigRec config;
    std::string expectedRows;
    for (int i = 0; i < 5000; ++i) {
        std::string uri = "https://h" + std::to_string(i) + ".test/";
        uri.append(size_t(i % 97), "&<>\"x"[i % 5]);
        const int status = i % 3 == 0 ? 2 : 0;
        AddAt(config, EncodeDateTime(2025, 1, 1, 0, 0, 0, 0) + i / 86400.0, QByteArray::fromStdString(uri), status);
    }
    for (int i = 4999; i >= 0; --i) {
        const auto* e = static_cast<const TLogObj*>((*config.RequestLog)[i]);
        std::string uri;
        for (char ch : e->URI.toStdString()) {
            switch (ch) {
            case '&': uri += "&amp;"; break;
            case '<': uri += "&lt;"; break;
            case '>': uri += "&gt;"; break;
            case '"': uri += "&quot;"; break;
            default: uri += ch;
            }
        }
        expectedRows += "<tr><td>" + FormatLogTime(e->Time, ":").toStdString() + "</td>"
            + (e->Status == 2 ? "<td style=\"color:red;\">blocked</td>" : "<td></td>") + "<td>" + uri
            + "</td></tr>\r\n";
    }
    const QByteArray page = BuildLogPage(config, ":");
    EXPECT_EQ(page.toStdString(), Head.toStdString() + expectedRows + Foot.toStdString());
}

} // namespace
} // namespace lv
