#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// The request log as files for other programs: CSV for spreadsheets and
// scripts, HAR 1.2 for tools that read browser traffic. Both are pure
// functions of the log's entries, oldest entry first.

namespace lv {

class TLogObj;
class TRequestLog;

// The offset from UTC, in seconds, that held at a local date-time (a log
// entry's Time).
using TUtcOffsetFunction = std::function<int(double LocalTime)>;

// The system time zone's offset at a local date-time.
int LocalUtcOffset(double LocalTime);

// ISO 8601 with milliseconds and the offset: "2025-03-02T09:05:03.007+01:00".
QByteArray FormatIsoTime(double LocalTime, int OffsetSeconds);

// One CSV cell: text that a spreadsheet would take for a formula (starting
// with "=", "+", "-" or "@") gets a leading "'"; a cell with a comma, a double
// quote, CR or LF is quoted with its quotes doubled (RFC 4180). Bytes that are
// no UTF-8 become U+FFFD.
QByteArray CsvCell(QByteArrayView Text);

// The log as CSV: UTF-8, CR LF line ends, a header row
// "time,method,status,reason,type,tab,url", then one row per entry with the
// status "passed" or "blocked", the reason ("blocklist", "offline", "guard", "allowlist",
// empty when passed), the resource type, the tab number (empty for none) and
// the address. Null Log gives the header alone.
QByteArray BuildLogCsv(const TRequestLog* Log,
                       const TUtcOffsetFunction& OffsetOf = LocalUtcOffset);
// The header row and one entry's row of that CSV, without the line end.
extern const QByteArray LogCsvHeader;
QByteArray LogCsvRow(const TLogObj& Entry, const TUtcOffsetFunction& OffsetOf = LocalUtcOffset);

// The log as a HAR 1.2 document (JSON, UTF-8): one entry per request with its
// start time, method and address. What happened after the request is not in
// the log: every response has status 0; a refused request carries
// "_blocked": true and "_reason", a passed one "_blocked": false. Each entry
// also has "_resourceType" and "_tab" (null for none).
QByteArray BuildLogHar(const TRequestLog* Log, QByteArrayView CreatorVersion,
                       const TUtcOffsetFunction& OffsetOf = LocalUtcOffset);

// The file name the export proposes for a local date-time:
// "Lanternview-Log-YYYY-MM-DD_HH-MM.csv".
QByteArray ProposedLogFileName(double LocalTime);

// Which format a chosen file name asks for: true for HAR (".har" in any
// case), false for CSV (anything else).
bool IsHarFileName(QByteArrayView FileName);

} // namespace lv
