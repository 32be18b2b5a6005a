// A window's side of the engine's process-wide network: the connections the
// network guard is asked for and the requests of workers, which no browser
// control sees, are decided by the window's block list and online switch and
// recorded in its request log, like its pages' own requests.
#pragma once

#include "core/RequestLog.h"
#include "engine/EngineEvents.h"

namespace lv {

struct TWebViewConfigRec;

// What a request fetches, as the request log names it.
TLogResourceType LogTypeOf(TWVResourceKind kind);

// Points the engine's network hooks at Config, which must outlive them (or be
// detached first). The process has one window; a later call replaces the hooks.
// A change of Config's block list or ad-blocker switch after this call must be
// followed by the loader's ConnectionPolicyChanged.
void AttachNetworkPolicy(TWebViewConfigRec& Config);
// Removes the hooks when they are Config's.
void DetachNetworkPolicy(const TWebViewConfigRec& Config);

} // namespace lv
