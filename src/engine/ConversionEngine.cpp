/*
 * Forwards each call to one of the two engine backends, so that callers can work with the
 * interface header alone.
 */
#include "engine/ConversionEngine.h"

#include "engine/BrowserConversionEngine.h"
#include "engine/chromium/ChromiumEngine.h"

namespace lv {

QString HeadlessChromiumPath()
{
    return chromium::HeadlessShellPath();
}

QString HeadlessChromiumVersion(const QString& path)
{
    return chromium::HeadlessShellVersion(path);
}

std::unique_ptr<TConversionEngine> NewChromiumEngine(TConversionPolicy& policy, const QString& program,
                                                      const TConversionEngineSettings& settings,
                                                      QObject* parent)
{
    // The base class keeps policy by reference, so it must outlive the engine.
    return std::make_unique<chromium::TChromiumEngine>(policy, program, settings, parent);
}

std::unique_ptr<TConversionEngine> NewBrowserEngine(TConversionPolicy& policy,
                                                     const TConversionEngineSettings& settings,
                                                     QObject* parent)
{
    // If parent is given, destroy the returned pointer before it: a QObject parent deletes its
    // children as well.
    return std::make_unique<TBrowserConversionEngine>(policy, settings, parent);
}

} // namespace lv
