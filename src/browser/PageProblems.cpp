#include "browser/PageProblems.h"

#include "browser/WebView.h"
#include "core/PageProblems.h"
#include "engine/EngineBrowser.h"

#include <QPointer>
#include <QTimer>

namespace lv {

namespace {

// The local page goes in after the engine has finished with the failed
// navigation, never from inside the engine's own signal.
void ShowLocalPage(TWVBrowser* browser, const QString& html)
{
    QPointer<TWVBrowser> target(browser);
    QTimer::singleShot(0, browser, [target, html] {
        if (target)
            target->NavigateToString(html);
    });
}

} // namespace

TRendererEnd RendererEndOf(TWVRendererEndKind kind)
{
    switch (kind) {
    case TWVRendererEndKind::rekCrashed: return TRendererEnd::reCrashed;
    case TWVRendererEndKind::rekKilled: return TRendererEnd::reKilled;
    case TWVRendererEndKind::rekAbnormal: break;
    }
    return TRendererEnd::reAbnormal;
}

void WatchPageProblems(TWebView& view)
{
    TWVBrowser* browser = view.Browser.data();
    if (!browser)
        return;
    browser->OnCertificateError = [](TWVBrowser* sender, const TWVCertificateErrorEventArgs& args) {
        ShowLocalPage(sender, CertificateErrorPage(args.Host, args.Uri, args.ErrorCode));
    };
    browser->OnRenderProcessEnded = [](TWVBrowser* sender, const TWVRenderProcessEndedEventArgs& args) {
        ShowLocalPage(sender, RendererEndedPage(args.Uri, RendererEndOf(args.Kind), args.ExitCode));
    };
}

} // namespace lv
