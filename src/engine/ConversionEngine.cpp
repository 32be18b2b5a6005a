#include "engine/ConversionEngine.h"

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
                                                      const QString& userDataFolder, bool offline,
                                                      QObject* parent)
{
    auto engine = std::make_unique<chromium::TChromiumEngine>(policy, program, userDataFolder, parent);
    engine->SetOffline(offline);
    return engine;
}

} // namespace lv
