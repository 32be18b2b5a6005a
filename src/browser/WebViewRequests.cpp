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

void TWebView::WebResourceRequested(TWVBrowser* sender, TWVWebResourceRequestedEventArgs& args)
{
    if (!Config || !sender || sender != Browser)
        return;
    const int countBefore = FBlockedCount;
    if (args.ResourceKind() == TWVResourceKind::rkDocument)
        FBlockedCount = 0;
    const TRefusalReason reason = DecideRequest(*Config, args.Method().toUtf8(), args.Uri().toUtf8(),
                                                args.ResourceKind(), TabNumber, sender->Offline());
    // Should the engine not take the answer, the request goes on but stays
    // logged as refused.
    if (reason != TRefusalReason::rrNone) {
        args.SetResponse(403, QStringLiteral("Blocked"));
        // The page itself says why it did not load; its parts stay silent.
        if (args.ResourceKind() == TWVResourceKind::rkDocument)
            args.SetRefusalPage(BuildRefusalPage(reason, args.Uri().toUtf8()));
        ++FBlockedCount;
    }
    if (FBlockedCount != countBefore)
        emit BlockedCountChanged();
}

} // namespace lv
