#pragma once

#include "app/StartOptions.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

// The command-line conversion of a page to PDF without a window: wait for the
// page (bounded), for waitFor's expression (within the same bound), let it
// settle, print, wait for the file (bounded), and end
// the program with an exit code that says what happened. Failures leave no
// file behind and say why in one line on standard error.

namespace lv {

// How often waitFor's expression is evaluated.
inline constexpr int WaitForIntervalMs = 100;
// Longest wait for the engine to see an ended renderer go.
inline constexpr int RendererEndWaitMs = 3000;

class TConversionPage;
struct TWebViewConfigRec;

// Writes Source's request log (none: an empty one) to FileName, as HAR for
// a .har name, else as CSV; false when it could not be written.
bool WriteRequestLog(const TWebViewConfigRec* Source, const QByteArray& FileName);

class TPdfConversion : public QObject {
    Q_OBJECT
public:
    TPdfConversion(const TStartOptions& options, QObject* parent = nullptr);
    ~TPdfConversion() override;

    // Starts the load time-out and listens to the page. Call before the
    // address is opened, so the first completed load is seen; none (no
    // browser could be had) ends the conversion.
    void Start(TConversionPage* page);
    // The address could not be handed to the engine (refused address, no
    // start page): the conversion ends at once.
    void AddressRefused(const QByteArray& why);
    // Ends the conversion with a failure before it started (no browser).
    void Fail(int exitCode, const QByteArray& why);
    // Stops a running conversion from outside (a signal): its renderer is
    // ended, nothing more is written.
    void Abort(int exitCode, const QByteArray& why);

    bool IsFinished() const { return FFinished; }
    // The conversion gave up on a page whose PDF was still in the making:
    // the page must not be destroyed (TConversionPage::MustOutliveEngine).
    bool PageLeftRunning() const { return FPageLeftRunning; }
    // Some conversion of the process left such a page: the process must end
    // without tearing the engine down (after its output is flushed).
    static bool EngineLeftBusy() { return GEngineLeftBusy; }
    int ExitCode() const { return FExitCode; }
    const QByteArray& Message() const { return FMessage; }

    // The configuration whose request log goes to the options' LogFile when
    // the conversion ends, whatever its outcome; none writes an empty log.
    const TWebViewConfigRec* LogSource = nullptr;

signals:
    // The conversion ended (once): the exit code and the failure's text
    // (empty on success).
    void Finished(int exitCode, const QByteArray& message);

private:
    void Loaded(const QString& url, bool ok, int httpStatus, const QString& error);
    void Settle();
    void PollWaitFor();
    void PrintPdf();
    void PdfPrinted(const QByteArray& pdf);
    void Finish(int exitCode, const QByteArray& message);
    static QByteArray Seconds(int ms);

    TStartOptions FOptions;
    QPointer<TConversionPage> FPage;
    QTimer FLoadTimer;
    QTimer FSettleTimer;
    QTimer FPdfTimer;
    QTimer FWaitForTimer;
    QTimer FRendererTimer;
    bool FAbandon = false;
    bool FReported = false;
    bool FPageLeftRunning = false;
    static bool GEngineLeftBusy;
    bool FLoaded = false;
    bool FPrinting = false;
    bool FFinished = false;
    int FExitCode = -1;
    QByteArray FMessage;
};

} // namespace lv
