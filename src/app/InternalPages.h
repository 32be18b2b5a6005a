#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The program's own pages beside the request log: the addresses the tabs of
// the window visited in this session, and what the browser engine is and
// under which licences it comes. Both are served as "lanternview:" pages.

namespace lv {

// Names under which the pages are served ("lanternview:history").
inline constexpr char HistoryPageName[] = "history";
inline constexpr char EngineLicencePageName[] = "engine-licence";

// One completed navigation of a tab.
struct TVisitRec {
    double Time = 0;   // local date-time, as a request-log entry's Time
    QByteArray Uri;    // the address as the engine reported it
};

// The visits of one window, oldest first. Only the newest MaxVisits are kept,
// so a window left open for days does not grow without end.
class TVisitHistory {
public:
    static constexpr qsizetype MaxVisits = 5000;

    // Records a visit now. Internal pages and about:blank are not visits.
    void Add(const QByteArray& uri);
    void Add(const TVisitRec& visit);
    void Clear() { FVisits.clear(); }
    const QList<TVisitRec>& Visits() const { return FVisits; }

    // Whether an address counts as a visit.
    static bool IsRecorded(const QByteArray& uri);

private:
    QList<TVisitRec> FVisits;
};

// The history page, newest visit first, in the request log's look; each
// address is a link. A page that says so when nothing was visited yet.
QByteArray BuildHistoryPage(const TVisitHistory& history, QByteArrayView timeSeparator);

// The page that names the engine and its licences, with the Chromium version
// whose security fixes it carries when known. An empty chromiumVersion is
// read from the page's user agent when scripts run.
QByteArray BuildEngineLicencePage(const QString& qtWebEngineVersion, const QString& chromiumVersion,
                                  const QString& securityPatchVersion = {});

} // namespace lv
