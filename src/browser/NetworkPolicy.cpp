#include "browser/NetworkPolicy.h"

#include "core/BlockList.h"
#include "core/BrowserConfig.h"
#include "core/RequestFilter.h"
#include "core/RequestLog.h"
#include "engine/EngineLoader.h"

namespace lv {

namespace {

const TWebViewConfigRec* AttachedConfig = nullptr;

// Schemes that never open a connection, and so pass while offline.
bool IsLocalAddress(const QByteArray& uri)
{
    const QByteArray scheme = uri.left(uri.indexOf(':')).toLower();
    return scheme == "file" || scheme == "data" || scheme == "blob" || scheme == InternalScheme;
}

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
    loader->OnUnattributedRequest = [config](TWVWebResourceRequestedEventArgs& args) {
        const QByteArray method = args.Method().toUtf8();
        const QByteArray uri = args.Uri().toUtf8();
        // The guard refuses the connection; the log says so at once.
        if (config->Offline && !IsLocalAddress(uri))
            AddLogEntry(*config, method, uri, BlockStatusBlocked);
        else
            LogAndFilterRequest(*config, method, uri);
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
