// The browser control's side of request filtering: every request of its page
// is logged, and one to a listed host is answered inside the engine.
#include "browser/WebView.h"

#include "core/BlockList.h"
#include "core/RequestFilter.h"

namespace lv {

void TWebView::WebResourceRequested(TWVBrowser* sender, TWVWebResourceRequestedEventArgs& args)
{
    if (!Config || !sender || sender != Browser)
        return;
    const int status = LogAndFilterRequest(*Config, args.Method(), args.Uri());
    // Should the engine not take the answer, the request goes on but stays
    // logged as refused.
    if (status != BlockStatusPassed)
        args.SetResponse(403, QStringLiteral("Blocked"));
}

} // namespace lv
