/*
 * Gives a backend its common Chromium switches and a check, to be made before the engine starts,
 * for root with the sandbox still on.
 */
#include "engine/EngineStart.h"

#include <unistd.h>

namespace lv {

const QStringList& QuietEngineSwitches()
{
    // Built on the first call and shared by reference from then on; a caller that adds switches
    // works on its own copy.
    static const QStringList switches = {
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-client-side-phishing-detection"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-features=TranslateUI,AutofillServerCommunication"),
        QStringLiteral("--metrics-recording-only"),
        QStringLiteral("--safebrowsing-disable-auto-update"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-background-timer-throttling"),
        QStringLiteral("--disable-renderer-backgrounding"),
        QStringLiteral("--disable-web-resources"),
        QStringLiteral("--no-pings"),
    };
    return switches;
}

QString SandboxRefusal()
{
    // The effective user counts, and only the exact value 1 lifts the refusal: with "true" root is
    // still refused.
    if (::geteuid() != 0 || qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1")
        return {};
    return QStringLiteral("The browser engine does not run as root with its sandbox on. "
                          "Start the program as a normal user, or, to run it as root "
                          "without the sandbox, set the environment variable "
                          "QTWEBENGINE_DISABLE_SANDBOX=1.");
}

} // namespace lv
