// A window's side of the engine's process-wide network: the connections the
// network guard is asked for and the requests of workers, which no browser
// control sees, are decided by the window's block list and online switch and
// recorded in its request log, like its pages' own requests.
#pragma once

#include "core/RequestLog.h"
#include "engine/EngineEvents.h"

#include <cstdint>

namespace lv {

struct TWebViewConfigRec;

// What a request fetches, as the request log names it.
TLogResourceType LogTypeOf(TWVResourceKind kind);

// A connection the network guard is asked for: allowed while online, its
// host admitted by the allow-list (when there is one) and not on the block
// list; a refusal is recorded in Config's log.
bool DecideConnection(TWebViewConfigRec& Config, const TWVConnectionRequest& request);

// One request of a page (tab), or of a worker no page claims (NoTab): logged
// in Config's log with its type and tab, and decided by the block list and,
// while offline, by whether it needs the network. rrNone lets it go.
TRefusalReason DecideRequest(TWebViewConfigRec& Config, const TWVRequest& request, std::uint16_t tab,
                             bool offline);

// Makes Config the engine loader's network policy; Config must outlive it
// (or be detached first). The process has one window; a later call replaces
// the policy.
// A change of Config's block list or ad-blocker switch after this call must be
// followed by the loader's ConnectionPolicyChanged.
void AttachNetworkPolicy(TWebViewConfigRec& Config);
// Removes the policy when it is Config's.
void DetachNetworkPolicy(const TWebViewConfigRec& Config);

} // namespace lv
