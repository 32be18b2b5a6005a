// The process-wide side of the Qt WebEngine backend: the start checks, the
// Chromium switches, the one profile and the internal-page scheme.
#pragma once

#include "engine/EngineLoader.h"

#include <memory>

class QWebEngineProfile;
class QWebEngineUrlRequestInfo;

namespace lv::net {
class TNetworkGuard;
}

namespace lv::qtwebengine {

class TQtWVLoader final : public TWVLoader {
public:
    TQtWVLoader();
    ~TQtWVLoader() override;

    bool StartEngine() override;
    bool ReleaseProfile() override;
    int BrowserCount() const override { return FBrowserCount; }

    // The profile every browser uses, made on first need. The first call of the
    // process starts Chromium, with switches = the program's arguments followed
    // by QTWEBENGINE_CHROMIUM_FLAGS from the environment. None before the start.
    QWebEngineProfile* Profile(const QString& browserArguments);
    // A new profile kept in memory, for one browser; the caller deletes it
    // after the browser's page. Starts Chromium as Profile does.
    QWebEngineProfile* NewOwnProfile(const QString& browserArguments);
    void SetNetworkOffline(bool offline) override;
    void ConnectionPolicyChanged() override;
    // The guard every connection of the engine passes; none before the start.
    net::TNetworkGuard* Guard() const { return FGuard.get(); }

    // Every request comes to the profile's interceptor first and then, when
    // it belongs to a page, to that page's; a page's interceptor claims it
    // here, and what nobody claimed goes to the network policy as unattributed.
    void ProfileRequest(QWebEngineUrlRequestInfo& info);
    void ClaimRequest(QWebEngineUrlRequestInfo& info);

    void BrowserCreated() { ++FBrowserCount; }
    void BrowserDestroyed() { --FBrowserCount; }

    // Where Qt WebEngine looks for its helper process (full path).
    static QString InstalledHelperPath();
    // Frees the profile at exit, before Qt WebEngine shuts Chromium down.
    void ReleaseAtExit();

private:
    QWebEngineProfile* NewProfile();
    // The HOME the engine runs with: a folder of the profile's own.
    QString EngineHome() const;
    void PrepareProfile(QWebEngineProfile* profile);
    bool StartGuard();
    QWebEngineProfile* FProfile = nullptr;
    std::unique_ptr<net::TNetworkGuard> FGuard;
    QObject* FProfileInterceptor = nullptr;
    const QWebEngineUrlRequestInfo* FLastRequest = nullptr;
    std::shared_ptr<bool> FLastClaim;
    int FBrowserCount = 0;
    bool FChromiumStarted = false;
};

class TQtWVEngine final : public TWVEngine {
public:
    TWVLoader* Loader() override;
    TWVBrowser* NewBrowser(QObject* owner) override;
    TWVWindowParent* NewWindowParent(QWidget* parent) override;
    QString DefaultHelperProcessPath() const override;
    TQtWVLoader& QtLoader();

private:
    std::unique_ptr<TQtWVLoader> FLoader;
};

} // namespace lv::qtwebengine
