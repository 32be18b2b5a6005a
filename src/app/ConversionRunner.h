// The command-line conversion (one page or a batch) on an engine it owns
// directly: no window, no frames, no tab bar. The runner holds the request
// log, the block list and the switches the engine's policy decides by, opens
// each page's address as the address field would, and ends the program with
// the conversion's exit code, announced once the engine and its profile are
// gone. Its messages (the line on standard error, a job's reason) are
// English in every language and not translated: scripts read them.
#pragma once

#include "app/BatchConversion.h"
#include "app/StartOptions.h"
#include "core/BrowserConfig.h"
#include "core/UserDataFolder.h"
#include "engine/ConversionEngine.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace lv {

// The engine a conversion runs on: the one asked for, else the maintained
// Chromium when it is installed (program not empty), else Qt WebEngine.
TConversionEngineChoice ResolveConversionEngine(TConversionEngineChoice asked, const QString& program);

// Whether a run needs Qt WebEngine (and so a QApplication): its own engine
// resolves to it, or a job of its batch asks for it.
bool ConversionNeedsQtWebEngine(const TStartOptions& options, const QString& program, const QByteArray& jobsText);

class TPdfConversion;

class TConversionRunner final : public QObject, private TConversionPolicy, private TBatchJobHost {
    Q_OBJECT
public:
    // program: the headless Chromium, empty when it is not installed;
    // jobsText: a batch's jobs (empty for one page). The options' engine
    // must be one that can run (see ResolveConversionEngine); Qt WebEngine
    // needs a QApplication (see ConversionNeedsQtWebEngine).
    TConversionRunner(const TStartOptions& options, const QByteArray& jobsText, const QString& program,
                      QObject* parent = nullptr);
    ~TConversionRunner() override;

    // Starts from the event loop; Finished follows once.
    void Start();
    // A signal asked the program to end: running pages are given up and
    // nothing more is written.
    void Stop(int exitCode, const QByteArray& why);

    // The request log and the switches (for tests).
    const TWebViewConfigRec& Config() const { return FConfig; }

signals:
    // The conversion or batch ended and the engine's processes and profile
    // are gone: the program's exit code, and the line for standard error
    // (empty when all went well).
    void Finished(int exitCode, const QByteArray& message);

private:
    TRequestVerdict DecideRequest(const TWVRequest& request, TConversionPage* page) override;
    bool AllowConnection(const TWVConnectionRequest& request) override;

    // The engine a page with these options runs on, made at first use;
    // none (with the reason) when it cannot be had.
    TConversionEngine* EngineFor(const TStartOptions& options, QByteArray& error);
    TConversionEngineChoice ChoiceFor(const TStartOptions& options) const;
    bool CheckJob(const TStartOptions& options, QByteArray& error) const override;
    TConversionPage* NewPage(const TStartOptions& options) override;
    bool OpenAddress(TConversionPage* page, const QByteArray& text) override;
    std::pair<QByteArray, QByteArray> EngineOf(const TStartOptions& options) override;
    void StartSingle();
    void StartBatch();
    void End(int exitCode, const QByteArray& message);

    TStartOptions FOptions;
    QByteArray FJobsText;
    QString FProgram;
    QByteArray FSearchEndpoint;
    TWebViewConfigRec FConfig;
    TProcessProfileFolder FProfile;
    std::unique_ptr<QTemporaryDir> FTemporaryProfile;
    std::unique_ptr<TConversionEngine> FChromium;
    std::unique_ptr<TConversionEngine> FQtWebEngine;
    QPointer<TPdfConversion> FConversion;
    QPointer<TBatchConversion> FBatch;
    bool FEnded = false;
};

} // namespace lv
