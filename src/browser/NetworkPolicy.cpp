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

bool DecideConnection(TWebViewConfigRec& Config, const TWVConnectionRequest& request)
{
    const bool allowed = !request.Offline && !Config.Offline
        && HostDecision(Config, request.Host) == BlockStatusPassed;
    if (!allowed)
        LogRefusedConnection(Config, request.Host, request.Port, NowLocalDateTime());
    return allowed;
}

TRefusalReason DecideRequest(TWebViewConfigRec& Config, const QByteArray& method, const QByteArray& uri,
                             TWVResourceKind kind, std::uint16_t tab, bool offline)
{
    TRequestContext context;
    context.Type = LogTypeOf(kind);
    context.Tab = tab;
    context.Offline = offline;
    return LogAndDecideRequest(Config, method, uri, context);
}

void AttachNetworkPolicy(TWebViewConfigRec& Config)
{
    TWVLoader* loader = WVEngine().Loader();
    AttachedConfig = &Config;
    TWebViewConfigRec* config = &Config;
    loader->SetNetworkOffline(Config.Offline);
    loader->OnConnectionRequested = [config](const TWVConnectionRequest& request) {
        return DecideConnection(*config, request);
    };
    loader->ConnectionPolicyChanged();
    loader->OnUnattributedRequest = [config](TWVWebResourceRequestedEventArgs& args) {
        // The request has started already: the log says what the guard does
        // with its connection (refused for the list or for being offline).
        DecideRequest(*config, args.Method().toUtf8(), args.Uri().toUtf8(), args.ResourceKind(), NoTab,
                      config->Offline);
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
