// The browser control's side of request filtering: every request of its page
// is logged, and one to a listed host, or any that needs the network while
// the browser is offline, is refused inside the engine.
#include "browser/WebView.h"

#include "browser/NetworkPolicy.h"

#include "core/BlockList.h"
#include "core/RefusalPage.h"
#include "core/RequestFilter.h"

namespace lv {

TLogResourceType LogTypeOf(TWVResourceKind kind)
{
    switch (kind) {
    case TWVResourceKind::rkDocument:
    case TWVResourceKind::rkSubFrame: return TLogResourceType::ltDocument;
    case TWVResourceKind::rkStylesheet: return TLogResourceType::ltStylesheet;
    case TWVResourceKind::rkScript: return TLogResourceType::ltScript;
    case TWVResourceKind::rkImage: return TLogResourceType::ltImage;
    case TWVResourceKind::rkFont: return TLogResourceType::ltFont;
    case TWVResourceKind::rkMedia: return TLogResourceType::ltMedia;
    case TWVResourceKind::rkXhr: return TLogResourceType::ltXhr;
    case TWVResourceKind::rkPing: return TLogResourceType::ltPing;
    case TWVResourceKind::rkWorker: return TLogResourceType::ltWorker;
    case TWVResourceKind::rkWebSocket: return TLogResourceType::ltWebSocket;
    case TWVResourceKind::rkOther: break;
    }
    return TLogResourceType::ltOther;
}

TRequestVerdict TWebView::DecideRequest(const TWVRequest& request)
{
    if (!Config || !Browser)
        return TRequestVerdict::Allow();
    const int countBefore = FBlockedCount;
    const bool document = request.Kind == TWVResourceKind::rkDocument;
    if (document)
        FBlockedCount = 0;
    if (request.OwnPage) {
        // Neither logged nor refused: it counts only as a new page.
        if (FBlockedCount != countBefore)
            emit BlockedCountChanged();
        return TRequestVerdict::Allow();
    }
    const TRefusalReason reason = lv::DecideRequest(*Config, request, TabNumber, Browser->Offline());
    TRequestVerdict verdict = TRequestVerdict::Allow();
    if (reason != TRefusalReason::rrNone) {
        // The page itself says why it did not load; its parts stay silent.
        verdict = TRequestVerdict::Refuse(reason, document ? BuildRefusalPage(reason, request.Url) : QByteArray());
        ++FBlockedCount;
    }
    if (FBlockedCount != countBefore)
        emit BlockedCountChanged();
    return verdict;
}

} // namespace lv
