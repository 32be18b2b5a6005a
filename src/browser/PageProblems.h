#pragma once

// The browser control's answers to what can go wrong with a page after the
// engine took it: a refused certificate, a host the network guard could not
// reach (refused, not found, timed out) and a renderer that ended. The tab
// then shows a local page that says what happened instead of the engine's
// bare error page or a dead view.

#include "core/ProblemPages.h"
#include "engine/EngineEvents.h"

namespace lv {

class TWebView;

// The engine's kind of renderer end as the page texts know it.
TRendererEnd RendererEndOf(TWVRendererEndKind kind);

// Installs the answers on view's engine browser (called when it is wired).
// Handlers installed later may wrap them; they keep working.
void WatchPageProblems(TWebView& view);

} // namespace lv
