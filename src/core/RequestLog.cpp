/*
 * Records page requests with a local time and turns the record into an HTML table, newest request
 * first. AddLogEntry stamps an entry and hands it to TRequestLog::Add, and the returned pointer
 * lets MarkRefused change the decision later. The BuildLogPage overloads choose a range of entries
 * by index, and BuildLogRows writes that range into one buffer. The Put helpers write at a bare
 * pointer and return the new end without checking for room, so whoever calls them must reserve the
 * worst case first. Times are day counts with the time of day as fraction; EncodeDateTime and
 * NowLocalDateTime make them and PutTime takes them apart.
 */
#include "core/RequestLog.h"

#include "core/BlockList.h"
#include "core/BrowserConfig.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace lv {

namespace {

constexpr qint64 MSecsPerDay = 86400000;
// Days from 1899-12-30 (day 0 of a date-time) to 1970-01-01.
constexpr qint64 UnixDateDelta = 25569;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 DaysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, so a leap day is the last day of its year: January 1970
    // belongs to year 1969 here.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0..399: year -1 gives era -1 and
    // yoe 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Months run from March = 0, and (153 * month + 2) / 5 is the number of days before the month:
    // 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives
    // era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + qint64(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and March-based years; a change to one needs
// the matching change in the other.
void CivilFromDays(qint64 z, qint64& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365. Day 1460, the leap day that ends the fourth
    // year, gives 1459 / 365 = 3; without the correction it would fall into year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the calendar year that follows their March-based one.
    y = qint64(yoe) + era * 400 + (m <= 2);
}

inline char* Put(char* out, const char* text, size_t n)
{
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n)
        std::memcpy(out, text, n);
    return out + n;
}

// Takes the length from the array type, less the terminating zero, so it suits string literals and
// the constant arrays below but not a partly filled buffer.
template <size_t N>
inline char* Put(char* out, const char (&text)[N])
{
    return Put(out, text, N - 1);
}

// Expects v below 100; 7 becomes "07".
inline char* PutTwoDigits(char* out, unsigned v)
{
    out[0] = char('0' + v / 10);
    out[1] = char('0' + v % 10);
    return out + 2;
}

// "yyyy-mm-dd hh" "nn" "ss,zzz" without the two separators.
constexpr size_t TimeFixedBytes = 21;
// 0001-01-01 and 9999-12-31 23:59:59,999: the years that have four digits.
constexpr double MinTime = -693593.0;
constexpr double MaxTime = 2958465.0 + 86399999.0 / 86400000.0;

// Writes exactly TimeFixedBytes plus twice the separator's length, and the caller must have that
// much room.
char* PutTime(char* out, double time, QByteArrayView sep)
{
    // Written as a negated comparison so that NaN lands here as well; NaN is shown as day 0, other
    // values are held to the range with four-digit years.
    if (!(time >= MinTime))
        time = std::isnan(time) ? 0.0 : MinTime;
    else if (time > MaxTime)
        time = MaxTime;
    // Rounding to whole milliseconds comes before the split, so a time just short of midnight
    // carries into the next date instead of showing 1000 milliseconds.
    const qint64 ms = std::llround(time * double(MSecsPerDay));
    qint64 days = ms / MSecsPerDay;
    qint64 msOfDay = ms % MSecsPerDay;
    // Division truncates toward zero, so times before day 0 need the day moved back: -0.25 becomes
    // day -1 with 64800000 ms, 1899-12-29 18:00.
    if (msOfDay < 0) {
        msOfDay += MSecsPerDay;
        --days;
    }
    qint64 year;
    unsigned month, day;
    CivilFromDays(days - UnixDateDelta, year, month, day);
    out = PutTwoDigits(out, unsigned(year / 100));
    out = PutTwoDigits(out, unsigned(year % 100));
    *out++ = '-';
    out = PutTwoDigits(out, month);
    *out++ = '-';
    out = PutTwoDigits(out, day);
    *out++ = ' ';
    const unsigned msec = unsigned(msOfDay % 1000);
    const unsigned secs = unsigned(msOfDay / 1000);
    out = PutTwoDigits(out, secs / 3600);
    out = Put(out, sep.data(), size_t(sep.size()));
    out = PutTwoDigits(out, secs / 60 % 60);
    out = Put(out, sep.data(), size_t(sep.size()));
    out = PutTwoDigits(out, secs % 60);
    *out++ = ',';
    *out++ = char('0' + msec / 100);
    return PutTwoDigits(out, msec % 100);
}

// The last line must stay equal to PagedBodyStart without its line end followed by TableStart,
// because BuildLogRows cuts that line off by their lengths.
const char PageHead[] =
    "<!DOCTYPE html>\r\n"
    "<html>\r\n"
    "<head><meta charset=\"utf-8\"><title>Log</title>\r\n"
    "<style>#LogTable{border-collapse:collapse;width:100%}"
    "#LogTable th,#LogTable td{border:1px solid #ccc;padding:8px;text-align:left}"
    "#LogTable tr:nth-child(odd){background-color:#f9f9f9}"
    "#LogTable tr:nth-child(even){background-color:#e6e6e6}"
    "#LogTable th{background-color:#333;color:#fff}</style>\r\n"
    "</head>\r\n"
    "<body style=\"font-family:Arial; font-size:1.2em;\"><table id=LogTable>\r\n";
// Must begin with the table's end tag and its line end: BuildLogRows splits the foot after those
// ten bytes.
const char PageFoot[] =
    "</table>\r\n"
    "<div style=\"height:12em;\"></div>\r\n"
    "</body>\r\n"
    "</html>";
// The column heads, the first row of every table.
const char HeaderRow[] = "<tr><th>Zeit</th><th>Status</th><th>Grund</th><th>Adresse</th></tr>\r\n";
const char RowStart[] = "<tr><td>";
const char TimeEnd[] = "</td>";
const char BlockedCell[] = "<td style=\"color:red;\">blocked</td>";
const char EmptyCell[] = "<td></td>";
const char ReasonStart[] = "<td>";
const char ReasonEnd[] = "</td>";
// The longest reason word ("blocklist").
constexpr size_t MaxReasonBytes = 9;
const char UriStart[] = "<td>";
const char RowEnd[] = "</td></tr>\r\n";

// A row without its address and the time's two separators.
constexpr size_t RowFixedBytes = sizeof(RowStart) - 1 + TimeFixedBytes + sizeof(TimeEnd) - 1
    + sizeof(BlockedCell) - 1 + sizeof(ReasonStart) - 1 + MaxReasonBytes + sizeof(ReasonEnd) - 1
    + sizeof(UriStart) - 1 + sizeof(RowEnd) - 1;
// The most an address byte can grow to ("&quot;").
constexpr size_t MaxEscapeBytes = 6;

// One flag per byte value, filled at compile time. Bytes of multi-byte UTF-8 characters are not
// flagged and pass through unchanged.
struct TEscapeTable {
    bool Special[256] = {};
    constexpr TEscapeTable()
    {
        Special[unsigned('&')] = Special[unsigned('<')] = Special[unsigned('>')] =
            Special[unsigned('"')] = true;
    }
};
constexpr TEscapeTable Escape;

// Copies the stretches between special characters in one go: "a&b" is written as "a", "&amp;" and,
// after the loop, "b". Needs room for MaxEscapeBytes per input byte.
char* PutEscaped(char* out, const QByteArray& text)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    const char* run = p;
    for (; p < end; ++p) {
        // Plain char may be signed; without the cast a byte above 127 would give an index outside
        // the table.
        if (!Escape.Special[static_cast<unsigned char>(*p)])
            continue;
        out = Put(out, run, size_t(p - run));
        switch (*p) {
        case '&': out = Put(out, "&amp;"); break;
        case '<': out = Put(out, "&lt;"); break;
        case '>': out = Put(out, "&gt;"); break;
        // Only the quote is left here; a character newly flagged in TEscapeTable needs its own
        // case, or it would come out as a quote.
        default: out = Put(out, "&quot;"); break;
        }
        run = p + 1;
    }
    return Put(out, run, size_t(end - run));
}

} // namespace

// The fraction counts forward from midnight on either side of day 0, as PutTime expects.
// 1970-01-01 12:00 gives 25569.5. The parts are not range-checked.
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const qint64 days = DaysFromCivil(year, unsigned(month), unsigned(day)) + UnixDateDelta;
    const qint64 ms = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return double(days) + double(ms) / double(MSecsPerDay);
}

double NowLocalDateTime()
{
    // Asking for the local time costs half a microsecond, far more than the
    // rest of a log entry; the offset from UTC only changes on whole seconds.
    thread_local qint64 cachedSecond = LLONG_MIN;
    // Each thread has its own pair of cached values, so no lock is needed.
    thread_local qint64 cachedOffsetMs = 0;
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    // Rounds down before 1970 too: -1 ms belongs to second -1, not 0.
    const qint64 second = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    if (second != cachedSecond) {
        cachedOffsetMs = qint64(QDateTime::fromSecsSinceEpoch(second).offsetFromUtc()) * 1000;
        cachedSecond = second;
    }
    return double(UnixDateDelta) + double(utcMs + cachedOffsetMs) / double(MSecsPerDay);
}

QByteArray FormatLogTime(double Time, QByteArrayView TimeSeparator)
{
    QByteArray text(qsizetype(TimeFixedBytes + 2 * size_t(TimeSeparator.size())), Qt::Uninitialized);
    char* end = PutTime(text.data(), Time, TimeSeparator);
    text.truncate(end - text.constData());
    return text;
}

QByteArray LocaleTimeSeparator()
{
    // What stands between the hour and the minutes in the locale's time format,
    // without quotes; a separator made of letters is not one we can use.
    static const QByteArray separator = [] {
        // For "HH:mm" the loops skip to the hour letters, step over them and collect ":" up to the
        // first "m".
        const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
        qsizetype i = 0;
        while (i < format.size() && format[i] != u'h' && format[i] != u'H')
            ++i;
        while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
            ++i;
        QString sep;
        for (; i < format.size() && format[i] != u'm'; ++i)
            if (format[i] != u'\'')
                sep += format[i];
        for (QChar c : sep)
            if (c.isLetterOrNumber())
                sep.clear();
        // More than four UTF-16 units also counts as unusable and gives ":".
        return sep.isEmpty() || sep.size() > 4 ? QByteArray(":") : sep.toUtf8();
    }();
    return separator;
}

TLogObj* AddLogEntry(TWebViewConfigRec& Config, const QByteArray& Method, const QByteArray& URI,
                     std::int32_t Status, TLogResourceType Type, std::uint16_t Tab,
                     TRefusalReason Reason)
{
    // Nearly every request is a GET or a POST; sharing one string for them
    // spares each entry an allocation.
    static const QByteArray get("GET");
    static const QByteArray post("POST");
    // The log exists only once something was logged, so readers of the configuration must allow
    // for a null RequestLog.
    if (!Config.RequestLog)
        Config.RequestLog = std::make_unique<TRequestLog>();
    TLogObj entry;
    entry.Time = NowLocalDateTime();
    // Copying a QByteArray shares its data, so a GET or POST entry refers to the static string;
    // any other method keeps the caller's.
    entry.Method = Method == get ? get : Method == post ? post : Method;
    entry.URI = URI;
    entry.Status = Status;
    entry.Type = Type;
    entry.Reason = Reason;
    entry.Tab = Tab;
    return Config.RequestLog->Add(std::move(entry));
}

TLogObj* TRequestLog::Add(TLogObj entry)
{
    // The limit also keeps the size within what Count() can return as a 32-bit number.
    if (Count() >= MaxLogEntries)
        return nullptr;
    return &FEntries.emplace_back(std::move(entry));
}

QByteArray BuildLogPage(const TWebViewConfigRec& Config)
{
    return BuildLogPage(Config, LocaleTimeSeparator());
}

namespace {

// A number with "." between groups of three digits, as German text writes it.
QByteArray GermanNumber(std::int64_t n)
{
    // A dot goes in wherever the digits still to come are a multiple of three: 1234567 has six
    // left after the first digit and three after the fourth, giving "1.234.567".
    QByteArray digits = QByteArray::number(n < 0 ? -n : n);
    QByteArray out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

// Declared ahead because both BuildLogPage overloads that call it come before its definition.
QByteArray BuildLogRows(const TRequestLog& log, std::int32_t first, std::int32_t last,
                        const QByteArray& navigation, QByteArrayView TimeSeparator);

const char PagedBodyStart[] = "<body style=\"font-family:Arial; font-size:1.2em;\">\r\n";
const char TableStart[] = "<table id=LogTable>\r\n";

// The line above and below the table of a long log: which entries the page
// shows, the totals, and the links to the neighbouring pages that exist.
QByteArray PageNavigation(const TLogTotals& totals, std::int32_t page, std::int32_t pages,
                          std::int32_t newest, std::int32_t oldest)
{
    // Positions count from the newest entry as 1: page 2 of 1500 entries reads 1.001 to 1.500. The
    // hex escapes are UTF-8 and end by themselves, since "g" and "l" are not hex digits.
    QByteArray line = "<p>Eintr\xC3\xA4ge " + GermanNumber(newest) + " bis " + GermanNumber(oldest)
        + " von " + GermanNumber(totals.Entries) + " (neueste zuerst), davon "
        + GermanNumber(totals.Refused) + " blockiert";
    if (page > 1)
        line += " | <a href=\"" + LogPageAddress(page - 1) + "\">neuere Eintr\xC3\xA4ge</a>";
    if (page < pages)
        line += " | <a href=\"" + LogPageAddress(page + 1) + "\">\xC3\xA4ltere Eintr\xC3\xA4ge</a>";
    return line + "</p>\r\n";
}

} // namespace

const char* LogResourceTypeName(TLogResourceType Type)
{
    switch (Type) {
    case TLogResourceType::ltDocument: return "document";
    case TLogResourceType::ltScript: return "script";
    case TLogResourceType::ltImage: return "image";
    case TLogResourceType::ltStylesheet: return "stylesheet";
    case TLogResourceType::ltFont: return "font";
    case TLogResourceType::ltMedia: return "media";
    case TLogResourceType::ltXhr: return "xhr";
    case TLogResourceType::ltWebSocket: return "websocket";
    case TLogResourceType::ltWorker: return "worker";
    case TLogResourceType::ltPing: return "ping";
    case TLogResourceType::ltOther: break;
    }
    return "other";
}

const char* RefusalReasonName(TRefusalReason Reason)
{
    // A word longer than MaxReasonBytes needs that constant raised, as the room for a row is
    // computed from it.
    switch (Reason) {
    case TRefusalReason::rrBlockList: return "blocklist";
    case TRefusalReason::rrOffline: return "offline";
    case TRefusalReason::rrGuard: return "guard";
    case TRefusalReason::rrAllowList: return "allowlist";
    case TRefusalReason::rrNone: break;
    }
    return "";
}

TRefusalReason TLogObj::ReportedReason() const
{
    if (Reason == TRefusalReason::rrNone && Refused())
        return TRefusalReason::rrBlockList;
    return Reason;
}

void MarkRefused(TLogObj& Entry, TRefusalReason Reason)
{
    Entry.Status = BlockStatusBlocked;
    Entry.Reason = Reason;
}

std::int32_t LogPageCount(const TWebViewConfigRec& Config)
{
    const std::int32_t count = Config.RequestLog ? Config.RequestLog->Count() : 0;
    // Rounds up: 1000 entries make one page, 1001 make two, none make zero.
    return (count + LogPageSize - 1) / LogPageSize;
}

// Counts afresh on each call, in time linear in the log; an entry's decision can still change
// after it was added.
TLogTotals CountLogEntries(const TWebViewConfigRec& Config)
{
    TLogTotals totals;
    if (const TRequestLog* log = Config.RequestLog.get()) {
        const std::int32_t count = log->Count();
        for (std::int32_t i = 0; i < count; ++i) {
            ++totals.Entries;
            totals.Refused += (*log)[i].Refused();
        }
    }
    return totals;
}

std::int32_t LogPageFromQuery(QByteArrayView Query)
{
    // The first "page=" part decides, even when its number is unusable: "page=x&page=3" gives 1.
    // Page numbers that are too high pass through and are limited in BuildLogPage.
    for (const QByteArray& part : QByteArray::fromRawData(Query.data(), Query.size()).split('&')) {
        if (!part.startsWith("page="))
            continue;
        bool ok = false;
        const int page = part.mid(5).toInt(&ok);
        return ok && page >= 1 ? page : 1;
    }
    return 1;
}

QByteArray LogPageAddress(std::int32_t Page)
{
    return "lanternview:log?page=" + QByteArray::number(Page);
}

QByteArray BuildEmptyLogPage()
{
    return QByteArray(PageHead) + HeaderRow + PageFoot;
}

bool IsLogPageAddress(QByteArrayView Address)
{
    const QByteArrayView log("lanternview:log");
    // The length test comes first, so the view of the prefix never reaches past the address.
    if (Address.size() < log.size() || QByteArrayView(Address.data(), log.size()).compare(log, Qt::CaseInsensitive) != 0)
        return false;
    // The prefix must end the address or be followed by a query, so "lanternview:logs" is not a
    // log page.
    return Address.size() == log.size() || Address[log.size()] == '?';
}

QByteArray BuildLogPage(const TWebViewConfigRec& Config, QByteArrayView TimeSeparator)
{
    const TRequestLog* log = Config.RequestLog.get();
    if (!log || log->Count() == 0)
        return QByteArray();
    return BuildLogRows(*log, 0, log->Count() - 1, QByteArray(), TimeSeparator);
}

QByteArray BuildLogPage(const TWebViewConfigRec& Config, std::int32_t Page, QByteArrayView TimeSeparator)
{
    const TRequestLog* log = Config.RequestLog.get();
    if (!log || log->Count() == 0)
        return QByteArray();
    const std::int32_t count = log->Count();
    const std::int32_t pages = (count + LogPageSize - 1) / LogPageSize;
    // The early return for an empty log guarantees at least one page, which clamp needs for a
    // valid range.
    const std::int32_t pageNumber = std::clamp(Page, 1, pages);
    // Entries [first, last] by index; the newest (highest index) comes first.
    const std::int32_t last = count - 1 - (pageNumber - 1) * LogPageSize;
    // The oldest page may be short: with 2500 entries page 1 covers indexes 1500 to 2499 and page
    // 3 covers 0 to 499.
    const std::int32_t first = std::max(0, last - LogPageSize + 1);
    QByteArray navigation;
    if (pages > 1)
        navigation = PageNavigation(CountLogEntries(Config), pageNumber, pages, count - last, count - first);
    return BuildLogRows(*log, first, last, navigation, TimeSeparator);
}

namespace {

// Both indexes are inclusive and must lie in a log that has entries. Empty navigation means the
// plain page with everything in a single table.
QByteArray BuildLogRows(const TRequestLog& log, std::int32_t first, std::int32_t last,
                        const QByteArray& navigation, QByteArrayView TimeSeparator)
{
    const size_t rowBytes = RowFixedBytes + 2 * size_t(TimeSeparator.size());

    // One buffer sized from the addresses' lengths, with room for a few
    // character references; it grows only for addresses full of them.
    // Walked with iterators: indexing a deque costs a division per entry.
    const auto from = log.begin() + first;
    const auto to = log.begin() + (last + 1);
    size_t addressBytes = 0;
    for (auto it = from; it != to; ++it)
        addressBytes += size_t(it->URI.size());
    const size_t estimate = sizeof(PageHead) + sizeof(PageFoot) + 2 * size_t(navigation.size())
        + sizeof(PagedBodyStart) + sizeof(TableStart) + sizeof(HeaderRow) + size_t(last - first + 1) * rowBytes
        + addressBytes + addressBytes / 32;
    QByteArray page(qsizetype(estimate), Qt::Uninitialized);
    char* out = page.data();
    char* limit = out + page.size();

    if (navigation.isEmpty()) {
        out = Put(out, PageHead);
    } else {
        // The head up to the body, then the body without the table, which
        // follows the navigation line.
        constexpr size_t bodyLine = sizeof(PagedBodyStart) - 1 - 2 + sizeof(TableStart) - 1;
        // Leaves out the head's last line, body tag and table tag together, so that the navigation
        // can stand between the two.
        out = Put(out, PageHead, sizeof(PageHead) - 1 - bodyLine);
        out = Put(out, PagedBodyStart);
        out = Put(out, navigation.constData(), size_t(navigation.size()));
        out = Put(out, TableStart);
    }
    out = Put(out, HeaderRow);
    // Starts one past the newest entry, so the iterator steps back before it is read.
    for (auto it = to; it != from;) {
        const TLogObj* entry = &*--it;
        // The worst case for this row, with every address byte escaped, plus the foot and second
        // navigation line; the code after the loop can therefore write without a check of its own.
        const size_t need = rowBytes + size_t(entry->URI.size()) * MaxEscapeBytes + sizeof(PageFoot)
            + size_t(navigation.size());
        if (size_t(limit - out) < need) {
            // Resizing may move the buffer, so the position is kept as an offset and both pointers
            // are set again afterwards.
            const qsizetype used = out - page.constData();
            page.resize(std::max<qsizetype>(page.size() * 3 / 2, used + qsizetype(need)));
            out = page.data() + used;
            limit = page.data() + page.size();
        }
        out = Put(out, RowStart);
        out = PutTime(out, entry->Time, TimeSeparator);
        out = Put(out, TimeEnd);
        out = entry->Status == BlockStatusBlocked ? Put(out, BlockedCell) : Put(out, EmptyCell);
        // The same words as the exports: "blocklist", "offline", "guard".
        out = Put(out, ReasonStart);
        if (entry->Refused()) {
            const char* reason = RefusalReasonName(entry->ReportedReason());
            out = Put(out, reason, std::strlen(reason));
        }
        out = Put(out, ReasonEnd);
        out = Put(out, UriStart);
        // An address may contain characters that HTML would read as markup; escaped, they appear
        // as plain text in the cell.
        out = PutEscaped(out, entry->URI);
        out = Put(out, RowEnd);
    }
    if (navigation.isEmpty()) {
        out = Put(out, PageFoot);
    } else {
        // "</table>" CR LF, the navigation again, then the rest of the foot.
        constexpr size_t tableEnd = 10;
        out = Put(out, PageFoot, tableEnd);
        out = Put(out, navigation.constData(), size_t(navigation.size()));
        out = Put(out, PageFoot + tableEnd, sizeof(PageFoot) - 1 - tableEnd);
    }
    // Cuts off the unused, uninitialized rest of the buffer.
    page.truncate(out - page.constData());
    return page;
}

} // namespace

} // namespace lv
