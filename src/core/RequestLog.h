#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <deque>

// The request log: every request a page makes, with its time and the filter's
// decision, kept in the window's browser configuration and shown as an HTML
// page, newest request first.

namespace lv {

struct TWebViewConfigRec;

// What a request fetches, as the engine reports it. Frames inside a page
// count as documents; XMLHttpRequest and fetch() are both ltXhr.
enum class TLogResourceType : std::uint8_t {
    ltOther,
    ltDocument,
    ltScript,
    ltImage,
    ltStylesheet,
    ltFont,
    ltMedia,
    ltXhr,
    ltWebSocket,
    ltWorker,
    ltPing,
};

// Why a request was refused. A refused entry has Status BlockStatusBlocked
// whatever refused it; rrNone on a refused entry (written by a caller that
// predates the reasons) counts as the block list.
enum class TRefusalReason : std::uint8_t {
    rrNone,       // passed
    rrBlockList,  // its host is on the block list
    rrOffline,    // the browser was offline
    rrGuard,      // the network guard refused the connection
    rrAllowList,  // the administrator's allow-list does not name its host
};

// Names as the exports write them: "document", "script", ..., "other";
// "blocklist", "offline", "guard", "allowlist" and "" for rrNone.
const char* LogResourceTypeName(TLogResourceType Type);
const char* RefusalReasonName(TRefusalReason Reason);

// Tab number of requests that belong to no tab (workers, the guard).
inline constexpr std::uint16_t NoTab = 0;

// One request seen by a page. The three small fields sit in what would be
// the padding after Status, so an entry is no bigger than one without them.
class TLogObj {
public:
    double Time = 0;          // local date-time: days since 1899-12-30
    QByteArray Method;        // HTTP method, such as GET
    QByteArray URI;           // the full address (UTF-8)
    std::int32_t Status = 0;  // 0 passed, 2 refused (BlockStatusBlocked)
    TLogResourceType Type = TLogResourceType::ltOther;
    TRefusalReason Reason = TRefusalReason::rrNone;
    std::uint16_t Tab = NoTab; // the window's number of the tab, NoTab for none

    bool Refused() const { return Status == 2 || Reason != TRefusalReason::rrNone; }
    // The reason to report: rrBlockList for a refused entry without one.
    TRefusalReason ReportedReason() const;
};

// Most entries a log keeps; a request beyond them is not logged.
inline constexpr std::int32_t MaxLogEntries = 0x0FFFFFFF;

// The entries of a request log, oldest first. An entry stays where it is
// while the log grows, so a pointer to it stays valid until the log goes.
class TRequestLog {
public:
    // Appends an entry; null when the log holds MaxLogEntries already.
    TLogObj* Add(TLogObj entry);
    std::int32_t Count() const { return std::int32_t(FEntries.size()); }
    const TLogObj& operator[](std::int32_t index) const { return FEntries[size_t(index)]; }
    auto begin() const { return FEntries.cbegin(); }
    auto end() const { return FEntries.cend(); }

private:
    std::deque<TLogObj> FEntries;
};

// Appends an entry stamped with the current local time, creating the log
// with its first entry. The caller may change the entry's Status and Reason
// afterwards. Null only when the log holds MaxLogEntries already.
TLogObj* AddLogEntry(TWebViewConfigRec& Config, const QByteArray& Method, const QByteArray& URI,
                     std::int32_t Status, TLogResourceType Type = TLogResourceType::ltOther,
                     std::uint16_t Tab = NoTab, TRefusalReason Reason = TRefusalReason::rrNone);

// Marks an entry refused for Reason (Status BlockStatusBlocked).
void MarkRefused(TLogObj& Entry, TRefusalReason Reason);

// Entries on one page of the log page; a log up to this size is one page.
inline constexpr std::int32_t LogPageSize = 1000;

// Number of pages of the log page: 0 without entries, else at least 1.
std::int32_t LogPageCount(const TWebViewConfigRec& Config);

// Total entries and refused entries of the log.
struct TLogTotals {
    std::int32_t Entries = 0;
    std::int32_t Refused = 0;
};
TLogTotals CountLogEntries(const TWebViewConfigRec& Config);

// The whole log as a self-contained HTML page (UTF-8), newest entry first;
// empty when there is no log or no entry.
QByteArray BuildLogPage(const TWebViewConfigRec& Config);
// The same with the time separator given instead of the locale's.
QByteArray BuildLogPage(const TWebViewConfigRec& Config, QByteArrayView TimeSeparator);
// One page of the log page, what the window shows: page 1 holds the newest
// LogPageSize entries, page 2 the next older ones, and so on (a page beyond
// the last is the last). A log of up to LogPageSize entries gives exactly the
// whole-log page above; a longer one adds a line with the totals and links
// to the newer and older pages ("lanternview:log?page=N") where such pages
// exist, above and below the table. Built from the log's entries in place.
QByteArray BuildLogPage(const TWebViewConfigRec& Config, std::int32_t Page,
                        QByteArrayView TimeSeparator);

// The log page of a log without entries: the table with its column heads
// only, what an open log tab shows once the log is cleared.
QByteArray BuildEmptyLogPage();

// Whether Address is the log page or one of its pages ("lanternview:log",
// "lanternview:log?page=N"), in any letter case.
bool IsLogPageAddress(QByteArrayView Address);

// The page number a log page's query asks for ("page=N"); 1 for anything else.
std::int32_t LogPageFromQuery(QByteArrayView Query);

// The address of one page of the log page ("lanternview:log?page=N").
QByteArray LogPageAddress(std::int32_t Page);

// Time as the page shows it: "yyyy-mm-dd hh:nn:ss,zzz", the colons standing
// for TimeSeparator.
QByteArray FormatLogTime(double Time, QByteArrayView TimeSeparator);

// The time separator of the user's locale (UTF-8), ":" when it has none.
QByteArray LocaleTimeSeparator();

// The current local date and time, as a log entry's Time.
double NowLocalDateTime();

// A local date and time as a log entry's Time.
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int msec);

} // namespace lv
