/*
 * Holds the part of the loader that no engine needs to supply: the internal pages, the last status
 * with its text, and the pointer that decides which engine WVEngine hands out. Nothing here locks,
 * so all of it relies on the GUI thread.
 */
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

void TWVLoader::SetInternalPageSource(const QString& name, TInternalPageSource source)
{
    if (source)
        FInternalPageSources.insert(name, std::move(source));
    else
        FInternalPageSources.remove(name);
}

QByteArray TWVLoader::InternalPage(const QString& name, const QString& query) const
{
    // A source that returns an empty page still wins; the fixed page is not tried then.
    const auto source = FInternalPageSources.constFind(name);
    if (source != FInternalPageSources.constEnd())
        return (*source)(query);
    return FInternalPages.value(name);
}

void TWVLoader::SetStatus(TWVLoaderStatus status, const QString& errorMessage)
{
    FStatus = status;
    FErrorMessage = errorMessage;
}

bool IsInternalRequest(const QUrl& url)
{
    // QUrl keeps the scheme in lower case, so an exact comparison is enough.
    const QString scheme = url.scheme();
    return scheme == QLatin1String(InternalScheme) || scheme == QLatin1String("chrome-extension")
        || scheme == QLatin1String("chrome") || scheme == QLatin1String("chrome-untrusted")
        || scheme == QLatin1String("devtools");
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
