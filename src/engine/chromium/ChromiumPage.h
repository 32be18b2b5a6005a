// One page of the headless Chromium engine: a browser context with one
// target in it, and the session the engine attached to that target.
#pragma once

#include "engine/ConversionEngine.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

namespace lv::chromium {

class TChromiumEngine;

class TChromiumPage final : public TConversionPage {
    Q_OBJECT
public:
    TChromiumPage(TChromiumEngine& engine, const TConversionPageSettings& settings, QObject* parent);
    ~TChromiumPage() override; // the browser context goes with it

    void Load(const QString& url) override;
    void Evaluate(const QString& expression) override;
    void Print(const TPdfPageOptions& options) override;
    void Abandon() override;

private:
    friend class TChromiumEngine;

    // From the engine: it runs (make the context and target), it failed,
    // the page's target was attached (set it up, then let it run), an event
    // of the page's own session.
    void EngineRunning();
    void EngineFailed(const QString& why);
    void TargetAttached(const QString& session, const QString& targetId);
    void SessionEvent(const QString& method, const QJsonObject& params);
    void DownloadBegan(const QString& url);
    void Navigate();
    void NavigationAnswered(const QJsonObject& result, const QString& error);
    void CheckLoaded();
    void FollowReplacement();
    void Call(const QString& method, const QJsonObject& params,
              std::function<void(const QJsonObject&, const QString&)> reply = {});

    TChromiumEngine& FEngine;
    QString FContextId;
    QString FTargetId;
    QString FSession;
    bool FReady = false;
    bool FDone = false;       // failed, abandoned or gone: nothing more is reported
    QString FPendingUrl;
    bool FLoadAsked = false;
    QString FLoaderId;        // the document whose load is awaited
    QString FDocumentUrl;     // its address, once it is another than the one asked for
    // Documents the main frame committed, in order: a page that sends itself
    // elsewhere while it loads never fires its own load event.
    struct TCommit {
        QString Loader;
        QString Url;
        QString Unreachable; // the address an error page stands for
    };
    QList<TCommit> FCommits;
    QHash<QString, QString> FDocumentErrors; // navigation (= its loader) -> the engine's error
    QSet<QString> FLoadedLoaders;
    QHash<QString, int> FStatusByLoader;
    bool FLoadReported = false;
};

} // namespace lv::chromium
