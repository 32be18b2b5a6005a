/*
 * Replaces a failed page with a local one: the engine browser's signals for certificate errors,
 * failed connections and ended renderers each lead to an HTML text, which is loaded from the event
 * loop under the address that failed.
 */
#include "browser/PageProblems.h"

#include "browser/WebView.h"
#include "core/ProblemPages.h"
#include "engine/EngineBrowser.h"

#include <QPointer>
#include <QTimer>

namespace lv {

namespace {

// The local page goes in after the engine has finished with the failed
// navigation, never from inside the engine's own signal.
// The address field goes on showing the address that failed.
void ShowLocalPage(TWVBrowser* browser, const QString& html, const QString& address)
{
    // The browser is the timer's context, so the call is dropped if it is destroyed first; html
    // and address are captured by value to outlast the signal's arguments.
    QTimer::singleShot(0, browser, [browser, html, address] { browser->NavigateToStringFor(html, address); });
}

} // namespace

TRendererEnd RendererEndOf(TWVRendererEndKind kind)
{
    switch (kind) {
    case TWVRendererEndKind::rekCrashed: return TRendererEnd::reCrashed;
    case TWVRendererEndKind::rekKilled: return TRendererEnd::reKilled;
    case TWVRendererEndKind::rekAbnormal: break;
    }
    // Reached for rekAbnormal and for a value the switch does not list.
    return TRendererEnd::reAbnormal;
}

// Each call adds another set of connections, so it must run once per browser; WireBrowser sees to
// that through FWiredBrowser. The lambdas hold the browser, not view, and the connections end with
// it.
void WatchPageProblems(TWebView& view)
{
    TWVBrowser* browser = view.Browser.data();
    if (!browser)
        return;
    QObject::connect(browser, &TWVBrowser::CertificateError, browser,
                     [browser](const TWVCertificateErrorEventArgs& args) {
                         ShowLocalPage(browser, CertificateErrorPage(args.Host, args.Uri, args.ErrorCode), args.Uri);
                     });
    QObject::connect(browser, &TWVBrowser::ConnectionFailed, browser,
                     [browser](const TWVConnectionFailedEventArgs& args) {
                         ShowLocalPage(browser, ConnectionFailedPage(args.Host, args.Port, args.Uri, args.Failure), args.Uri);
                     });
    QObject::connect(browser, &TWVBrowser::RenderProcessEnded, browser,
                     [browser](const TWVRenderProcessEndedEventArgs& args) {
                         ShowLocalPage(browser, RendererEndedPage(args.Uri, RendererEndOf(args.Kind), args.ExitCode), args.Uri);
                     });
}

} // namespace lv
