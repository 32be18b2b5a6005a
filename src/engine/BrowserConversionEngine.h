// Conversions on the engine of the window (Qt WebEngine, or the fake engine
// in tests), through the engine interface: each page is an engine browser
// with a profile of its own in memory, hosted by a hidden widget of its own.
// No window, frames or tab bar are made.
#pragma once

#include "engine/ConversionEngine.h"

#include <QPointer>

namespace lv {

class TWVBrowser;
class TWVWindowParent;

class TBrowserConversionEngine final : public TConversionEngine, private TWVNetworkPolicy {
    Q_OBJECT
public:
    TBrowserConversionEngine(TConversionPolicy& policy, const TConversionEngineSettings& settings,
                             QObject* parent = nullptr);
    ~TBrowserConversionEngine() override;

    QByteArray Name() const override { return "qtwebengine"; }
    QString VersionText() const override;
    TConversionPage* NewPage(const TConversionPageSettings& settings, QObject* parent) override;
    void Shutdown() override;

private:
    bool StartEngine(QString& error);
    bool AllowConnection(const TWVConnectionRequest& request) override;
    void UnattributedRequest(const TWVRequest& request) override;

    TConversionEngineSettings FSettings;
    bool FStarted = false;
    QString FFailure;
};

class TBrowserConversionPage final : public TConversionPage, private TWVRequestPolicy {
    Q_OBJECT
public:
    TBrowserConversionPage(TConversionPolicy& policy, const TConversionPageSettings& settings, QObject* parent);
    ~TBrowserConversionPage() override;

    // Makes the page's browser; false with the reason when it cannot be had.
    bool Create(QString& error);

    void Load(const QString& url) override;
    void Evaluate(const QString& expression) override;
    void Print(const TPdfPageOptions& options) override;
    void Abandon() override;
    bool MustOutliveEngine() const override { return FMustOutlive; }

private:
    void WatchBrowser();
    TRequestVerdict DecideRequest(const TWVRequest& request) override;

    TConversionPolicy& FPolicy;
    TWVWindowParent* FHost = nullptr;
    QPointer<TWVBrowser> FBrowser;
    int FScriptId = 0;
    bool FMustOutlive = false;
};

} // namespace lv
