#include "browser/NetworkPolicy.h"

#include "core/BlockList.h"
#include "core/BrowserConfig.h"
#include "core/RequestFilter.h"
#include "core/RequestLog.h"
#include "engine/EngineLoader.h"

namespace lv {

namespace {

const TWebViewConfigRec* AttachedConfig = nullptr;

} // namespace

void AttachNetworkPolicy(TWebViewConfigRec& Config)
{
    TWVLoader* loader = WVEngine().Loader();
    AttachedConfig = &Config;
    TWebViewConfigRec* config = &Config;
    loader->SetNetworkOffline(Config.Offline);
    loader->OnConnectionRequested = [config](const TWVConnectionRequest& request) {
        const bool allowed = !request.Offline && !config->Offline
            && HostDecision(*config, request.Host) == BlockStatusPassed;
        if (!allowed)
            LogRefusedConnection(*config, request.Host, request.Port, NowLocalDateTime());
        return allowed;
    };
    loader->ConnectionPolicyChanged();
    loader->OnUnattributedRequest = [config](TWVWebResourceRequestedEventArgs& args) {
        // The request has started already: the log says what the guard does
        // with its connection (refused for the list or for being offline).
        TRequestContext context;
        context.Type = LogTypeOf(args.ResourceKind());
        context.Tab = NoTab;
        context.Offline = config->Offline;
        LogAndDecideRequest(*config, args.Method().toUtf8(), args.Uri().toUtf8(), context);
    };
}

void DetachNetworkPolicy(const TWebViewConfigRec& Config)
{
    if (AttachedConfig != &Config)
        return;
    AttachedConfig = nullptr;
    TWVLoader* loader = WVEngine().Loader();
    loader->OnConnectionRequested = nullptr;
    loader->OnUnattributedRequest = nullptr;
}

} // namespace lv
