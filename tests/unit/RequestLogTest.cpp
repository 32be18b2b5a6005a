/*
 * Checks the request log and the HTML pages built from it. Entries are appended with a time, an
 * address and a status, and the page builders read them back newest first, either all in one table
 * or in pages with links between them. Most tests set the time and a fixed separator so that the
 * output can be compared byte for byte. The rest cover time formatting, the extra fields of an
 * entry, tab numbers and the page number in a query.
 */
#include "core/RequestLog.h"
#include "core/BlockList.h"
#include "core/BrowserConfig.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

namespace lv {
namespace {

// Head, Columns and Foot together are the frame around the rows. They are compared exactly, so a
// change to the markup or the line ends of the page has to be made here too.
const QByteArray Head =
    "<!DOCTYPE html>\r\n"
    "<html>\r\n"
    "<head><meta charset=\"utf-8\"><title>Log</title>\r\n"
    "<style>#LogTable{border-collapse:collapse;width:100%}#LogTable th,#LogTable td{border:1px solid #ccc;"
    "padding:8px;text-align:left}#LogTable tr:nth-child(odd){background-color:#f9f9f9}#LogTable "
    "tr:nth-child(even){background-color:#e6e6e6}#LogTable th{background-color:#333;color:#fff}</style>\r\n"
    "</head>\r\n"
    "<body style=\"font-family:Arial; font-size:1.2em;\"><table id=LogTable>\r\n";
// The column heads every table starts with.
const QByteArray Columns = "<tr><th>Zeit</th><th>Status</th><th>Grund</th><th>Adresse</th></tr>\r\n";
const QByteArray Foot = "</table>\r\n<div style=\"height:12em;\"></div>\r\n</body>\r\n</html>";

// Appends through AddLogEntry and then overwrites its current time, which makes the page
// predictable. The pointer belongs to the log and must not be used after the log is reset.
TLogObj* AddAt(TWebViewConfigRec& config, double time, const QByteArray& uri, int status = 0)
{
    TLogObj* entry = AddLogEntry(config, "GET", uri, status);
    entry->Time = time;
    return entry;
}

TEST(BuildLogPage, EmptyWithoutLogOrEntries)
{
    TWebViewConfigRec config;
    // The result is empty both without a log and with a log that has no entries; callers need not
    // tell the two apart.
    EXPECT_EQ(BuildLogPage(config), QByteArray());
    config.RequestLog = std::make_unique<TRequestLog>();
    EXPECT_EQ(BuildLogPage(config), QByteArray());
    AddLogEntry(config, "GET", "https://a.test/", 0);
    EXPECT_FALSE(BuildLogPage(config).isEmpty());
    config.RequestLog.reset(); // the window's clear command
    EXPECT_EQ(BuildLogPage(config), QByteArray());
    // The next request starts a new log.
    AddLogEntry(config, "GET", "https://b.test/", 0);
    // AddLogEntry creates the log when there is none, so clearing can simply drop it. Entries from
    // before are gone, hence a count of one.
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
    // Set through a pointer taken before the third append, so entries must keep their place in
    // memory while the log grows.
    blocked->Status = BlockStatusBlocked; // as the filter does after logging

    // The last entry comes first. Ampersands, angle brackets and double quotes are escaped; single
    // quotes stay, which is harmless in the text of a cell.
    const QByteArray expected = Head + Columns
        + "<tr><td>2025-12-31 23:59:59,999</td><td></td><td></td>"
          "<td>https://c.test/?a=1&amp;b=&lt;i&gt;&quot;x&quot;&lt;/i&gt;&amp;c='y'</td></tr>\r\n"
        + "<tr><td>2025-03-02 09:05:03,008</td><td style=\"color:red;\">blocked</td><td>blocklist</td>"
          "<td>https://ads.test/x.js</td></tr>\r\n"
        + "<tr><td>2025-03-02 09:05:03,007</td><td></td><td></td><td>https://a.test/one</td></tr>\r\n"
        + Foot;
    // As std::string a mismatch is shown by GoogleTest as readable text.
    EXPECT_EQ(BuildLogPage(config, ":").toStdString(), expected.toStdString());
}

TEST(BuildLogPage, OnlyStatusTwoIsMarkedBlocked)
{
    TWebViewConfigRec config;
    AddAt(config, 0, "u", 1);
    AddAt(config, 0, "u", -2);
    const QByteArray page = BuildLogPage(config, ":");
    // Two rows with two empty cells each make four.
    EXPECT_EQ(page.count("<td></td>"), 4); // the blocked and the reason cell of each
    EXPECT_EQ(page.count("blocked"), 0);
}

// The reason cell says why a request was refused, in the exports' words, so
// refusals for the block list, for being offline and by the guard differ.
TEST(BuildLogPage, RefusedRowsSayWhy)
{
    struct TReasonCase {
        // Set apart from the reason, because an entry can have the blocked status and no reason,
        // as in the last case.
        std::int32_t Status;
        TRefusalReason Reason;
        const char* Cells; // the blocked and the reason cell
    };
    const TReasonCase cases[] = {
        {BlockStatusPassed, TRefusalReason::rrNone, "<td></td><td></td>"},
        {BlockStatusBlocked, TRefusalReason::rrBlockList, "<td style=\"color:red;\">blocked</td><td>blocklist</td>"},
        {BlockStatusBlocked, TRefusalReason::rrOffline, "<td style=\"color:red;\">blocked</td><td>offline</td>"},
        {BlockStatusBlocked, TRefusalReason::rrGuard, "<td style=\"color:red;\">blocked</td><td>guard</td>"},
        // A refusal logged before reasons were kept counts as the list's.
        {BlockStatusBlocked, TRefusalReason::rrNone, "<td style=\"color:red;\">blocked</td><td>blocklist</td>"},
    };
    for (const TReasonCase& c : cases) {
        TWebViewConfigRec config;
        TLogObj* entry = AddAt(config, EncodeDateTime(2025, 3, 2, 9, 5, 3, 7), "https://a.test/");
        entry->Status = c.Status;
        entry->Reason = c.Reason;
        const QByteArray row = "<tr><td>2025-03-02 09:05:03,007</td>" + QByteArray(c.Cells)
            + "<td>https://a.test/</td></tr>\r\n";
        // Compared whole with a single entry, so the row and its frame are both covered. The cells
        // serve as the message, since they tell the cases apart.
        EXPECT_EQ(BuildLogPage(config, ":"), Head + Columns + row + Foot) << c.Cells;
        // A long log's pages have the same rows under the same heads.
        EXPECT_TRUE(BuildLogPage(config, 1, ":").contains(Columns + row));
    }
}

TEST(BuildLogPage, AnEmptyLogIsTheTableWithItsHeadsOnly)
{
    // Unlike BuildLogPage, which returns nothing when there are no entries, this gives a full page
    // with a table and no rows.
    EXPECT_EQ(BuildEmptyLogPage(), Head + Columns + Foot);
}

TEST(LogPageAddress, WhatCountsAsTheLogPage)
{
    // Case is ignored, and after the name only the end or a question mark may follow; that is why
    // logs and log/x in the next list fail.
    for (const char* yes : {"lanternview:log", "Lanternview:Log", "lanternview:log?page=2", "LANTERNVIEW:LOG?"})
        EXPECT_TRUE(IsLogPageAddress(yes)) << yes;
    for (const char* no : {"", "lanternview:lo", "lanternview:logs", "lanternview:log/x", "about:blank",
                           "https://lanternview:log", "lanternview:history"})
        EXPECT_FALSE(IsLogPageAddress(no)) << no;
}

struct TimeCase {
    int y, mo, d, h, mi, s, ms;
    const char* separator;
    const char* expected;
};

class FormatLogTimeTest : public ::testing::TestWithParam<TimeCase> {};

// The parts go through the double and back, so this also shows that no millisecond is lost on the
// way.
TEST_P(FormatLogTimeTest, Pattern)
{
    const TimeCase& c = GetParam();
    EXPECT_EQ(FormatLogTime(EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), c.separator),
              QByteArray(c.expected));
}

// The separator stands only between hours, minutes and seconds; the dashes and the comma are
// fixed. It may be longer than one byte, as in the last case, where the literals are split so that
// the digits after an escape are not read as part of it.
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
    // 0.0006 seconds is 0.6 ms and rounds up to 001; the 0.4 ms below round down to 000.
    EXPECT_EQ(FormatLogTime(t + 0.0006 / 86400.0, ":"), QByteArray("2025-01-01 10:00:00,001"));
    EXPECT_EQ(FormatLogTime(t + 0.0004 / 86400.0, ":"), QByteArray("2025-01-01 10:00:00,000"));
    // 0.4 ms before midnight rounds up across the day. The carry has to reach the date: a time
    // rounded by itself would give the old date or a 24th hour.
    const double beforeMidnight = EncodeDateTime(2025, 1, 2, 0, 0, 0, 0) - 0.0004 / 86400.0;
    EXPECT_EQ(FormatLogTime(beforeMidnight, ":"), QByteArray("2025-01-02 00:00:00,000"));
}

TEST(BuildLogPage, UsesTheLocaleTimeSeparator)
{
    TWebViewConfigRec config;
    AddAt(config, EncodeDateTime(2025, 3, 2, 9, 5, 3, 7), "x");
    // Asked at run time, as it depends on the locale of the machine; the page built without a
    // separator argument must use the same one.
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
    // The first pointer is compared after the second append, so it also shows that growing the log
    // does not move an entry.
    EXPECT_EQ(&(*config.RequestLog)[0], a);
    EXPECT_EQ(&(*config.RequestLog)[1], b);
    EXPECT_EQ(a->Method, QByteArray("POST"));
    EXPECT_EQ(a->URI, QByteArray("https://a.test/form"));
    EXPECT_EQ(a->Status, 0);
    EXPECT_EQ(b->Status, 2);
    const QDate d = before.date();
    const QTime t = before.time();
    // The clock reading goes through the same encoding as the entry's time, so the two can be
    // compared as numbers of days.
    const double expected = EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    EXPECT_NEAR(a->Time, expected, 5.0 / 86400.0); // within five seconds
    // Equal times are allowed, since both entries can fall within the same tick of the clock.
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
        // Repeats one of five characters up to 96 times. For i = 193 that is 96 double quotes,
        // which grow from 96 to 576 bytes when escaped, far more than the address itself suggests.
        uri.append(size_t(i % 97), "&<>\"x"[i % 5]);
        // Every third entry is blocked, starting with entry 0, so both kinds of row are mixed.
        const int status = i % 3 == 0 ? 2 : 0;
        AddAt(config, EncodeDateTime(2025, 1, 1, 0, 0, 0, 0) + i / 86400.0, QByteArray::fromStdString(uri), status);
    }
    // Runs backwards to get the newest first, and escapes with its own switch so that a fault in
    // the page's escaping cannot hide. Only the time text comes from the tested code, and that has
    // tests of its own.
    for (int i = 4999; i >= 0; --i) {
        const TLogObj* e = &(*config.RequestLog)[i];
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
            + (e->Status == 2 ? "<td style=\"color:red;\">blocked</td><td>blocklist</td>" : "<td></td><td></td>")
            + "<td>" + uri
            + "</td></tr>\r\n";
    }
    const QByteArray page = BuildLogPage(config, ":");
    EXPECT_EQ(page.toStdString(), Head.toStdString() + Columns.toStdString() + expectedRows + Foot.toStdString());
}

// ---- What an entry knows beyond Part of the page

TEST(AddLogEntry, KeepsTypeTabAndReasonWithoutGrowing)
{
    TWebViewConfigRec config;
    TLogObj* plain = AddLogEntry(config, "GET", "https://a.test/", 0);
    // These are the defaults for callers that pass only method, address and status.
    EXPECT_EQ(plain->Type, TLogResourceType::ltOther);
    EXPECT_EQ(plain->Tab, NoTab);
    EXPECT_EQ(plain->Reason, TRefusalReason::rrNone);
    EXPECT_FALSE(plain->Refused());

    TLogObj* guarded = AddLogEntry(config, "CONNECT", "ads.test:443", BlockStatusBlocked,
                                   TLogResourceType::ltOther, NoTab, TRefusalReason::rrGuard);
    EXPECT_TRUE(guarded->Refused());
    EXPECT_EQ(guarded->ReportedReason(), TRefusalReason::rrGuard);

    TLogObj* image = AddLogEntry(config, "GET", "https://b.test/i.png", 0, TLogResourceType::ltImage, 7);
    EXPECT_EQ(image->Type, TLogResourceType::ltImage);
    EXPECT_EQ(image->Tab, 7);
    // Sets the status and the reason in one step, so the two cannot drift apart as they can when
    // only the status is written.
    MarkRefused(*image, TRefusalReason::rrOffline);
    EXPECT_EQ(image->Status, BlockStatusBlocked);
    EXPECT_EQ(image->ReportedReason(), TRefusalReason::rrOffline);

    // A caller that only sets Status 2 still means the block list.
    plain->Status = BlockStatusBlocked;
    // ReportedReason fills in the block list when the status says blocked and no reason is stored;
    // the stored field may still be rrNone.
    EXPECT_EQ(plain->ReportedReason(), TRefusalReason::rrBlockList);

    // The small fields live in what would be padding after Status.
    EXPECT_EQ(sizeof(TLogObj), sizeof(double) + 2 * sizeof(QByteArray) + 8);
}

TEST(NextTabNumber, CountsFromOneAndNeverGivesNoTab)
{
    TWebViewConfigRec config;
    EXPECT_EQ(NextTabNumber(config), 1);
    EXPECT_EQ(NextTabNumber(config), 2);
    // Jumps to the end of the range instead of counting there. After 65535 the count starts again
    // at 1, so a number can come back in a long session.
    config.LastTabNumber = 65535;
    EXPECT_EQ(NextTabNumber(config), 1);
}

// ---- Pages of a long log

void FillLog(TWebViewConfigRec& config, int count)
{
    // Entry i has address "https://e<i>.test/" and second i; every tenth is refused.
    const double start = EncodeDateTime(2025, 1, 1, 0, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        // The number in the address lets RowEntries tell later which entries a page shows.
        TLogObj* e = AddAt(config, start + i / 86400.0, "https://e" + QByteArray::number(i) + ".test/");
        // Includes entry 0, so 100000 entries hold 10000 refused ones and any 1000 in a row hold
        // 100.
        if (i % 10 == 0)
            MarkRefused(*e, TRefusalReason::rrBlockList);
    }
}

// The entry numbers of the rows of a page, top to bottom.
std::vector<int> RowEntries(const QByteArray& page)
{
    // Reads the numbers back out of the finished HTML, so it relies on the address form that
    // FillLog writes.
    std::vector<int> rows;
    qsizetype at = 0;
    while ((at = page.indexOf("<td>https://e", at)) >= 0) {
        // 13 is the length of the text searched for, from the cell tag through the letter e. The
        // digits up to the next dot are the entry number, and moving on also keeps the search from
        // finding the same row again.
        at += 13;
        rows.push_back(page.mid(at, page.indexOf('.', at) - at).toInt());
    }
    return rows;
}

struct PagingCase {
    int entries;
    int page;
    // Entry numbers count from 0 at the oldest, so the newest row has the higher one.
    int newestRow, oldestRow;   // entry numbers on the page; -1 without a page
    bool newerLink, olderLink;
};

void PrintTo(const PagingCase& c, std::ostream* os)
{
    *os << c.entries << "_entries_page_" << c.page;
}

class LogPagingTest : public ::testing::TestWithParam<PagingCase> {};

TEST_P(LogPagingTest, NewestFirstWithLinksOnlyWherePagesExist)
{
    const PagingCase& c = GetParam();
    TWebViewConfigRec config;
    FillLog(config, c.entries);
    const QByteArray page = BuildLogPage(config, c.page, ":");
    // An empty log has no pages at all. Returning here also keeps std::clamp below from getting an
    // upper bound of 0 under its lower bound of 1, which is undefined.
    if (c.newestRow < 0) {
        EXPECT_TRUE(page.isEmpty());
        EXPECT_EQ(LogPageCount(config), 0);
        return;
    }
    // Here any requested page gives the whole log, so asking for page 2 of 1000 entries still
    // shows 999 down to 0.
    if (c.entries <= LogPageSize) {
        // Up to one page: exactly the whole-log page, nothing added.
        EXPECT_EQ(page, BuildLogPage(config, ":"));
        EXPECT_FALSE(page.contains("<a href"));
    }
    // Rounds up: 1000 entries give (1000 + 999) / 1000 = 1 page, 1001 give 2.
    EXPECT_EQ(LogPageCount(config), (c.entries + LogPageSize - 1) / LogPageSize);
    const std::vector<int> rows = RowEntries(page);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), c.newestRow);
    EXPECT_EQ(rows.back(), c.oldestRow);
    // Together with the loop below this proves an unbroken descending run, with no entry missing
    // or shown twice.
    EXPECT_EQ(int(rows.size()), c.newestRow - c.oldestRow + 1);
    for (size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(rows[i], rows[i - 1] - 1);
    // A page outside the range shows the nearest one that exists: of 100 pages, 101 becomes 100
    // and 0 becomes 1. The links must be counted from the page shown, not from the one asked for.
    const int shownPage = std::clamp(c.page, 1, LogPageCount(config));
    // Each link appears above and below the table.
    EXPECT_EQ(page.count("href=\"" + LogPageAddress(shownPage - 1) + "\">neuere Eintr\xC3\xA4ge</a>"),
              c.newerLink ? 2 : 0);
    EXPECT_EQ(page.count("href=\"" + LogPageAddress(shownPage + 1) + "\">\xC3\xA4ltere Eintr\xC3\xA4ge</a>"),
              c.olderLink ? 2 : 0);
    // The total rules out links beyond the two kinds counted above, such as one to a page that
    // does not exist.
    EXPECT_EQ(page.count("<a href"), (c.newerLink ? 2 : 0) + (c.olderLink ? 2 : 0));
}

// Pages are cut from the newest end, so the last page takes the remainder: with 1001 entries page
// 1 shows 1000 to 1 and page 2 only entry 0. Page 2 of 100000 starts at 99999 - 1000 = 98999.
INSTANTIATE_TEST_SUITE_P(Boundaries, LogPagingTest, ::testing::Values(
    PagingCase{0, 1, -1, -1, false, false},
    PagingCase{1, 1, 0, 0, false, false},
    PagingCase{1000, 1, 999, 0, false, false},
    PagingCase{1000, 2, 999, 0, false, false},        // no second page: the last one
    PagingCase{1001, 1, 1000, 1, false, true},
    PagingCase{1001, 2, 0, 0, true, false},
    PagingCase{100000, 1, 99999, 99000, false, true},
    PagingCase{100000, 2, 98999, 98000, true, true},
    PagingCase{100000, 100, 999, 0, true, false},
    PagingCase{100000, 101, 999, 0, true, false},
    PagingCase{100000, 0, 99999, 99000, false, true}));

TEST(LogPaging, LongLogShowsTotalsAndKeepsThePageFrame)
{
    TWebViewConfigRec config;
    FillLog(config, 100000);
    const QByteArray page = BuildLogPage(config, 2, ":");
    // Only the part before the body is compared, because a long log has its summary paragraph
    // between the body tag and the table.
    EXPECT_TRUE(page.startsWith(Head.left(Head.indexOf("<body"))));
    // The paragraph found above the table must be repeated below it. The 6 covers the closing tag
    // and the line end, so the piece cut out is complete.
    EXPECT_TRUE(page.endsWith("</table>\r\n" + page.mid(page.indexOf("<p>"), page.indexOf("</p>\r\n") + 6 - page.indexOf("<p>"))
                              + "<div style=\"height:12em;\"></div>\r\n</body>\r\n</html>"));
    // The range counts positions from the newest, not entry numbers: page 2 holds positions 1001
    // to 2000, which are entries 98999 to 98000. The blocked count is for the whole log, not for
    // this page.
    EXPECT_TRUE(page.contains("<p>Eintr\xC3\xA4ge 1.001 bis 2.000 von 100.000 (neueste zuerst), davon 10.000 blockiert"))
        << page.left(1200).toStdString();
    EXPECT_TRUE(page.contains("<table id=LogTable>\r\n" + Columns + "<tr><td>"));
    // One more than the entries on the page, for the row of column heads.
    EXPECT_EQ(page.count("<tr>"), LogPageSize + 1);
    EXPECT_EQ(page.count("<td style=\"color:red;\">blocked</td>"), 100);
}

TEST(LogPaging, PageFromQuery)
{
    EXPECT_EQ(LogPageFromQuery("page=7"), 7);
    EXPECT_EQ(LogPageFromQuery("x=1&page=3"), 3);
    // A query without a page, with a number below 1, with text or with a number too large for an
    // int falls back to page 1. A valid number past the end is returned as it is, and BuildLogPage
    // brings it into range.
    EXPECT_EQ(LogPageFromQuery(""), 1);
    EXPECT_EQ(LogPageFromQuery("page=0"), 1);
    EXPECT_EQ(LogPageFromQuery("page=-4"), 1);
    EXPECT_EQ(LogPageFromQuery("page=abc"), 1);
    EXPECT_EQ(LogPageFromQuery("page=99999999999999"), 1);
}

} // namespace
} // namespace lv
