#pragma once

#include "core/OwnedObject.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// The request log: every request a page makes, with its time and the filter's
// decision, kept in the window's browser configuration and shown as an HTML
// page, newest request first.

namespace lv {

struct TWebViewConfigRec;

// One request seen by a page.
class TLogObj : public TObject {
public:
    double Time = 0;          // local date-time: days since 1899-12-30
    QByteArray Method;        // HTTP method, such as GET
    QByteArray URI;           // the full address (UTF-8)
    std::int32_t Status = 0;  // 0 passed, 2 blocked (BlockList)
};

// Appends an entry stamped with the current local time, creating the log
// with its first entry. The caller may change the entry's Status afterwards.
// Null only when the log has reached the list's capacity limit and cannot
// take another entry.
TLogObj* AddLogEntry(TWebViewConfigRec& Config, const QByteArray& Method, const QByteArray& URI,
                     std::int32_t Status);

// The log as a self-contained HTML page (UTF-8), newest entry first; empty
// when there is no log or no entry.
QByteArray BuildLogPage(const TWebViewConfigRec& Config);
// The same with the time separator given instead of the locale's.
QByteArray BuildLogPage(const TWebViewConfigRec& Config, QByteArrayView TimeSeparator);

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
