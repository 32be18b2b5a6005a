#include "engine/EngineLoader.h"

#include "engine/qtwebengine/QtWebEngineBackend.h"

namespace lv {

namespace {
TWVEngine* GInstalledEngine = nullptr;
}

void TWVLoader::SetInternalPage(const QString& name, const QByteArray& html)
{
    if (html.isEmpty())
        FInternalPages.remove(name);
    else
        FInternalPages.insert(name, html);
}

void TWVLoader::SetStatus(TWVLoaderStatus status, const QString& errorMessage)
{
    FStatus = status;
    FErrorMessage = errorMessage;
}

TWVEngine& WVEngine()
{
    return GInstalledEngine ? *GInstalledEngine : qtwebengine::RealWVEngine();
}

void SetWVEngine(TWVEngine* engine)
{
    GInstalledEngine = engine;
}

} // namespace lv
