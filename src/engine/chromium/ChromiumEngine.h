// Conversions on the distribution's maintained headless Chromium, driven over
// the DevTools protocol through a pipe. One browser process serves every page
// of the run; each page gets a browser context of its own (its own cookies,
// cache and storage, gone with the page). The browser attaches to every
// target as it starts (pages, frames in their own process, workers) and holds
// it until its requests are intercepted, so each request is decided by the
// conversion's policy before it is sent; every connection goes through the
// network guard, which the browser is told to use for loopback too.
#pragma once

#include "engine/ConversionEngine.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

namespace lv::net {
class TNetworkGuard;
}

namespace lv::chromium {

class TDevToolsPipe;
class TChromiumPage;

// The headless Chromium to run: LANTERNVIEW_HEADLESS_SHELL when set (empty
// or not executable there: none), else the distribution's
// /usr/lib/chromium/chromium-headless-shell, else chromium-headless-shell
// on the PATH. Empty when there is none.
QString HeadlessShellPath();
// "Chromium 156.0.8078.149" as the program at path tells it; empty when it
// does not answer.
QString HeadlessShellVersion(const QString& path);

class TChromiumEngine final : public TConversionEngine {
    Q_OBJECT
public:
    // program: the headless shell; settings.UserDataFolder: an empty folder
    // of this run's that the browser may write to (its profile and home).
    TChromiumEngine(TConversionPolicy& policy, const QString& program, const TConversionEngineSettings& settings,
                    QObject* parent = nullptr);
    ~TChromiumEngine() override;

    QByteArray Name() const override { return "chromium"; }
    QString VersionText() const override;
    TConversionPage* NewPage(const TConversionPageSettings& settings, QObject* parent) override;
    void Shutdown() override;

private:
    friend class TChromiumPage;

    struct TSession {
        QString Type;       // page, iframe, worker, service_worker, shared_worker, ...
        QString TargetId;
        QPointer<TChromiumPage> Page;
        bool Intercepts = false; // requests of this session are paused for a decision
    };

    bool StartBrowser(QString& error);
    void BrowserReady();
    void Fail(const QString& why);
    void Call(const QString& method, const QJsonObject& params, const QString& session,
              std::function<void(const QJsonObject&, const QString&)> reply = {});
    void OnEvent(const QString& method, const QJsonObject& params, const QString& session);
    void Attached(const QJsonObject& params, const QString& parentSession);
    void RequestPaused(const QJsonObject& params, const QString& session);
    TChromiumPage* PageOfContext(const QString& contextId) const;
    void PageGone(TChromiumPage* page);

    enum class TState { Idle, Starting, Running, Failed, Ended };
    QString FProgram;
    TConversionEngineSettings FSettings;
    QString FVersion;
    QString FFailure;
    TState FState = TState::Idle;
    TDevToolsPipe* FPipe = nullptr;
    std::unique_ptr<net::TNetworkGuard> FGuard;
    QHash<QString, TSession> FSessions;
    QList<QPointer<TChromiumPage>> FPages;
};

} // namespace lv::chromium
