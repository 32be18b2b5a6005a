/*
 * Answers the engine loader's questions about connections and unclaimed requests from one window's
 * configuration, and logs refused connections there. Attaching hands the loader a policy object
 * that keeps a reference to that configuration; the loader calls it, and it forwards to the two
 * decision functions. A file-wide pointer owns the object, so detaching takes it from the loader
 * before freeing it.
 */
#include "browser/NetworkPolicy.h"

#include "core/BlockList.h"
#include "core/BrowserConfig.h"
#include "core/RequestFilter.h"
#include "core/RequestLog.h"
#include "engine/EngineLoader.h"

#include <memory>

namespace lv {

namespace {

// The window's answers to the engine's process-wide questions.
class TWindowNetworkPolicy final : public TWVNetworkPolicy {
public:
    explicit TWindowNetworkPolicy(TWebViewConfigRec& config) : Config(config) {}

    bool AllowConnection(const TWVConnectionRequest& request) override
    {
        return DecideConnection(Config, request);
    }
    void UnattributedRequest(const TWVRequest& request) override
    {
        // The request has started already: the log says what the guard does
        // with its connection (refused for the list or for being offline).
        DecideRequest(Config, request, NoTab, Config.Offline);
    }

    TWebViewConfigRec& Config;
};

std::unique_ptr<TWindowNetworkPolicy> Attached;

} // namespace

bool DecideConnection(TWebViewConfigRec& Config, const TWVConnectionRequest& request)
{
    // The allow-list holds for every connection, whatever opened it.
    if (Config.AllowList && !Config.AllowList->Allows(request.Host)) {
        LogRefusedConnection(Config, request.Host, request.Port, NowLocalDateTime(), TRefusalReason::rrAllowList);
        return false;
    }
    // The offline tests come first, so HostDecision is not consulted while either switch is set:
    // with Config.Offline true the connection is refused and logged whatever the block list says.
    const bool allowed = !request.Offline && !Config.Offline
        && HostDecision(Config, request.Host) == BlockStatusPassed;
    if (!allowed)
        LogRefusedConnection(Config, request.Host, request.Port, NowLocalDateTime());
    return allowed;
}

TRefusalReason DecideRequest(TWebViewConfigRec& Config, const TWVRequest& request, std::uint16_t tab,
                             bool offline)
{
    TRequestContext context;
    context.Type = LogTypeOf(request.Kind);
    context.Tab = tab;
    context.Offline = offline;
    return LogAndDecideRequest(Config, request.Url, request.Method, context);
}

void AttachNetworkPolicy(TWebViewConfigRec& Config)
{
    TWVLoader* loader = WVEngine().Loader();
    auto policy = std::make_unique<TWindowNetworkPolicy>(Config);
    loader->SetNetworkOffline(Config.Offline);
    loader->SetNetworkPolicy(policy.get());
    // The loader already has the new policy here, so it no longer holds the old one that this
    // assignment frees.
    Attached = std::move(policy);
    loader->ConnectionPolicyChanged();
}

void DetachNetworkPolicy(const TWebViewConfigRec& Config)
{
    if (!Attached || &Attached->Config != &Config)
        return;
    TWVLoader* loader = WVEngine().Loader();
    // The loader may hold another policy by now; only the one owned here is removed.
    if (loader->NetworkPolicy() == Attached.get())
        loader->SetNetworkPolicy(nullptr);
    Attached.reset();
}

} // namespace lv
