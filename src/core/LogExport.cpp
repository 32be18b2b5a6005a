/*
 * Writes request log entries as CSV rows or as one HAR document, built up in memory. Each entry's
 * local time goes through OffsetOf to get its UTC offset and then through FormatIsoTime; methods
 * and addresses go through CsvCell or PutJsonString. A single CSV row and the whole CSV share one
 * row writer, so their columns agree, and only BuildLogCsv adds line ends.
 */
#include "core/LogExport.h"

#include "core/RequestLog.h"
#include "core/Strings.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QTimeZone>
#endif

#include <cmath>
#include <limits>

namespace lv {

namespace {

constexpr double MSecsPerDay = 86400000.0;

} // namespace

int LocalUtcOffset(double LocalTime)
{
    // Offsets change on whole minutes at most; neighbouring entries nearly
    // always share theirs.
    thread_local qint64 cachedMinute = std::numeric_limits<qint64>::min();
    thread_local int cachedOffset = 0;
    // NaN and infinity must leave here, since llround has no defined result for them.
    if (!std::isfinite(LocalTime))
        return 0;
    const qint64 localMs = std::llround(LocalTime * MSecsPerDay);
    // Rounds down for times before day 0 as well: -1 ms falls in minute -1, where plain division
    // would put it in minute 0 with the times after it.
    const qint64 minute = localMs >= 0 ? localMs / 60000 : (localMs - 59999) / 60000;
    if (minute == cachedMinute)
        return cachedOffset;
    // Day 0 of a date-time is 1899-12-30; the wall-clock time is given as it
    // is, not as a span that would cross offset changes.
    qint64 days = localMs / qint64(MSecsPerDay);
    qint64 msOfDay = localMs % qint64(MSecsPerDay);
    // The remainder takes the sign of localMs: -1 ms gives day 0 and -1, corrected to day -1 and
    // 86399999.
    if (msOfDay < 0) {
        msOfDay += qint64(MSecsPerDay);
        --days;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const QTimeZone zone(QTimeZone::LocalTime);
#else
    const Qt::TimeSpec zone = Qt::LocalTime;
#endif
    const QDateTime local(QDate(1899, 12, 30).addDays(days),
                          QTime::fromMSecsSinceStartOfDay(int(msOfDay)), zone);
    // An invalid date-time counts as offset 0, and that result is cached for its minute too.
    cachedOffset = local.isValid() ? local.offsetFromUtc() : 0;
    cachedMinute = minute;
    return cachedOffset;
}

QByteArray FormatIsoTime(double LocalTime, int OffsetSeconds)
{
    // The fixed positions below rely on the exact layout of FormatLogTime's result.
    QByteArray text = FormatLogTime(LocalTime, ":");
    // "yyyy-mm-dd hh:nn:ss,zzz" becomes "yyyy-mm-ddThh:nn:ss.zzz".
    text[10] = 'T';
    text[19] = '.';
    // Seconds of the offset are dropped: -12600 gives 210 minutes, written as "-03:30" with the
    // sign taken from OffsetSeconds.
    const int minutes = std::abs(OffsetSeconds) / 60;
    text += OffsetSeconds < 0 ? '-' : '+';
    text += char('0' + minutes / 600);
    text += char('0' + minutes / 60 % 10);
    text += ':';
    text += char('0' + minutes % 60 / 10);
    text += char('0' + minutes % 10);
    return text;
}

QByteArray CsvCell(QByteArrayView Text)
{
    QByteArray cell = ValidUtf8(Text);
    // Runs before the quote test, so the "'" ends up inside the quotes: =A1,2 becomes "'=A1,2".
    if (!cell.isEmpty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@'))
        cell.prepend('\'');
    bool quote = false;
    for (char c : cell)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    if (!quote)
        return cell;
    cell.replace("\"", "\"\"");
    return '"' + cell + '"';
}

const QByteArray LogCsvHeader = QByteArrayLiteral("time,method,status,reason,type,tab,url");

namespace {

void AppendCsvRow(QByteArray& csv, const TLogObj& entry, const TUtcOffsetFunction& OffsetOf)
{
    csv += FormatIsoTime(entry.Time, OffsetOf(entry.Time));
    csv += ',';
    csv += CsvCell(entry.Method);
    csv += entry.Refused() ? ",blocked," : ",passed,";
    // Reason and type names are written without CsvCell, so they must contain no comma, quote or
    // line break.
    csv += RefusalReasonName(entry.ReportedReason());
    csv += ',';
    csv += LogResourceTypeName(entry.Type);
    csv += ',';
    // Without a tab the cell stays empty, but both commas remain and keep the address in the
    // seventh column.
    if (entry.Tab != NoTab)
        csv += QByteArray::number(entry.Tab);
    csv += ',';
    csv += CsvCell(entry.URI);
}

} // namespace

QByteArray LogCsvRow(const TLogObj& Entry, const TUtcOffsetFunction& OffsetOf)
{
    QByteArray row;
    row.reserve(120);
    AppendCsvRow(row, Entry, OffsetOf);
    return row;
}

QByteArray BuildLogCsv(const TRequestLog* Log, const TUtcOffsetFunction& OffsetOf)
{
    QByteArray csv = LogCsvHeader + "\r\n";
    if (!Log)
        return csv;
    const std::int32_t count = Log->Count();
    csv.reserve(csv.size() + qsizetype(count) * 120);
    for (std::int32_t i = 0; i < count; ++i) {
        AppendCsvRow(csv, (*Log)[i], OffsetOf);
        csv += "\r\n";
    }
    return csv;
}

QByteArray BuildLogHar(const TRequestLog* Log, QByteArrayView CreatorVersion,
                       const TUtcOffsetFunction& OffsetOf)
{
    QByteArray har = "{\"log\":{\"version\":\"1.2\",\"creator\":{\"name\":\"Lanternview\",\"version\":";
    PutJsonString(har, CreatorVersion);
    har += "},\"pages\":[],\"entries\":[";
    // A null log gives a complete document with an empty entries array.
    const std::int32_t count = Log ? Log->Count() : 0;
    har.reserve(har.size() + qsizetype(count) * 560);
    bool first = true;
    for (std::int32_t i = 0; i < count; ++i) {
        const TLogObj* entry = &(*Log)[i];
        // JSON allows no comma after the last element, so the comma goes before each entry but the
        // first.
        har += first ? "\n{" : ",\n{";
        first = false;
        har += "\"startedDateTime\":\"" + FormatIsoTime(entry->Time, OffsetOf(entry->Time)) + "\"";
        har += ",\"time\":0,\"request\":{\"method\":";
        PutJsonString(har, entry->Method);
        har += ",\"url\":";
        PutJsonString(har, entry->URI);
        // HAR expects these members even when nothing is known about them; -1 marks a size as
        // unavailable.
        har += ",\"httpVersion\":\"\",\"cookies\":[],\"headers\":[],\"queryString\":[],"
               "\"headersSize\":-1,\"bodySize\":-1}"
               ",\"response\":{\"status\":0,\"statusText\":\"\",\"httpVersion\":\"\",\"cookies\":[],"
               "\"headers\":[],\"content\":{\"size\":0,\"mimeType\":\"\"},\"redirectURL\":\"\","
               "\"headersSize\":-1,\"bodySize\":-1}"
               ",\"cache\":{},\"timings\":{\"send\":0,\"wait\":0,\"receive\":0}";
        if (entry->Refused()) {
            har += ",\"_blocked\":true,\"_reason\":\"";
            har += RefusalReasonName(entry->ReportedReason());
            har += '"';
        } else {
            har += ",\"_blocked\":false";
        }
        har += ",\"_resourceType\":\"";
        har += LogResourceTypeName(entry->Type);
        har += "\",\"_tab\":";
        har += entry->Tab == NoTab ? QByteArray("null") : QByteArray::number(entry->Tab);
        har += '}';
    }
    har += "\n]}}\n";
    return har;
}

QByteArray ProposedLogFileName(double LocalTime)
{
    // "yyyy-mm-dd hh:nn" of the log's own time format, with "_" and "-".
    QByteArray time = FormatLogTime(LocalTime, "-").left(16);
    time[10] = '_';
    return "Lanternview-Log-" + time + ".csv";
}

bool IsHarFileName(QByteArrayView FileName)
{
    // The length test comes first because last(4) requires at least four bytes.
    return FileName.size() >= 4 && FileName.last(4).compare(QByteArrayView(".har"), Qt::CaseInsensitive) == 0;
}

} // namespace lv
