#pragma once

#include "core/BrowserConfig.h"
#include "engine/EngineBrowser.h"
#include "engine/EngineEvents.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QBuffer;
class QIODevice;
class QWidget;

// The browser control: owns one engine browser and its window host, starts
// the process's engine, filters and logs every request of its page, runs
// scripts in numbered slots, and turns the page into PDF and PNG files.
// Everything runs on the GUI thread.

namespace lv {

class TWebView;

// Number of scripts one control can have outstanding at a time.
inline constexpr int ScriptSlotCount = 16;
// Size of each read from the engine's PDF stream.
inline constexpr qint64 PdfReadChunk = 32256;

// Slot states.
inline constexpr std::int32_t ssFree = 0;
inline constexpr std::int32_t ssRunning = 1;
inline constexpr std::int32_t ssCompleted = 2;

struct TScriptExecutionRec;
// Called when a script has completed. The slot is valid during the call only
// and is free for the next script as soon as the callback returns.
using TScriptCallback = std::function<void(TScriptExecutionRec* slot)>;

// One script slot; its number is the script's execution id.
struct TScriptExecutionRec {
    std::int32_t State = ssFree;      // ssFree, ssRunning or ssCompleted
    TWebView* WebView = nullptr;      // the control that runs the script (not owned)
    QString Script;
    std::int32_t ExecutionID = 0;     // slot index + 1
    bool Ok = false;                  // the engine ran the script
    QString ResultJson;               // the completion value as JSON text
    TScriptCallback Callback;         // none is allowed
    QPointer<TWVBrowser> Browser;     // the browser running the script; a slot
                                      // whose browser is gone is free again
    bool InCallback = false;          // its callback runs: not free yet
};

// Receives a finished PDF, readable from position 0, valid during the call only.
using TPdfHandler = std::function<void(QIODevice* stream)>;
// Outcome of writing a PDF or screenshot the caller asked for: ok, or a short
// English description of what went wrong.
using TFileWrittenEvent = std::function<void(bool ok, const QString& error)>;

// The 13 switches every engine browser gets, each with a blank before and
// after it.
const QString& BrowserSwitches();

// The message a failed engine start shows (German): what failed, the
// engine's reason when it gives one, and what to do.
QString StartFailureText(const QString& reason);

class TWebView : public QObject, public TWVRequestPolicy {
    Q_OBJECT

public:
    explicit TWebView(QObject* owner = nullptr);
    ~TWebView() override;

    // ---- Life cycle
    // Window host and browser: owned by the widget given to
    // CreateBrowserObjects; these fields clear themselves when it frees them.
    QPointer<TWVWindowParent> WindowParent;
    QPointer<TWVBrowser> Browser;
    TWebViewConfigRec* Config = nullptr;   // the configuration in force
    // A record this control owns (none for a window's shared one); freed
    // with the control or when StartLoader takes another.
    std::unique_ptr<TWebViewConfigRec> OwnedConfig;

    // Takes config as the configuration (freeing OwnedConfig unless it is config)
    // and starts the process's engine once: the user-data folder becomes this
    // process's own sub-folder of Config->UserDataFolder. A failed start shows
    // StartFailureText and is final for the process; later calls give
    // true and the failure shows in CreateBrowserObjects.
    bool StartLoader(TWebViewConfigRec* config);
    // Creates window host and browser inside parent when missing and starts
    // the browser's creation with the switches. True when started (or earlier).
    // A new browser is announced with BrowserCreated before its creation
    // starts, so whoever shows it can connect to its signals.
    bool CreateBrowserObjects(QWidget* parent);
    // Wires the browser (host, request handler, configuration, page problems,
    // drops) once it is ready: at once when it is, else when the browser
    // announces Ready. BrowserConnected follows the wiring, from inside this
    // call or from the event loop. True when wired or waiting for the
    // browser; false without window host and browser.
    bool ConnectBrowser();
    // The browser is ready and wired.
    bool Connected() const { return Browser && FWiredBrowser == Browser; }
    // Navigates the browser to uri; before it is wired the address is kept
    // (the last one wins) and opened once it is. True when accepted or kept.
    bool Navigate(const QString& uri);
    // Frees browser and window host, and the slots of the scripts it ran
    // (their callbacks are not called); the configuration stays.
    void FreeBrowser();
    // Navigates to a local file of a viewable type, or a folder; true when the
    // browser accepted it.
    bool OpenFile(const QByteArray& fileName);

    // ---- Scripts
    std::array<TScriptExecutionRec, ScriptSlotCount> Scripts;
    // The lowest free (or completed) slot, reset, with its id and this control
    // set, still free; none when all are running. A completed slot whose
    // callback still runs is not free; a running slot whose browser is gone
    // (or was replaced) is: its completion can never come.
    TScriptExecutionRec* AcquireScriptSlot();
    // Starts script in a slot; true when the engine started it. All slots busy:
    // message "There are already 16 scripts running.", false.
    bool RunScript(const QString& script, TScriptCallback callback);
    // The browser's script-completion handler.
    void ScriptCompleted(TWVBrowser* sender, bool ok, const QString& resultJson, int executionId);

    // ---- PDF and screenshot
    QByteArray PdfFileName;          // UTF-8; the next PDF goes there, cleared once written
    QByteArray ScreenshotFileName;   // UTF-8; empty = the clipboard; cleared once written
    std::unique_ptr<QBuffer> CaptureStream; // exists only while a capture runs

    // Prints the page into fileName. onWritten, when given, hears of this job
    // alone (its success or failure), so each caller reports its own file.
    bool SaveAsPdf(const QByteArray& fileName, TFileWrittenEvent onWritten = {});
    // Prints the page and hands the PDF to handler, which later jobs started
    // without one (null) reuse; false without any handler or browser.
    bool PrintToPdf(TPdfHandler handler);
    void PdfStreamCompleted(TWVBrowser* sender, bool ok, QIODevice* stream);
    void WritePdfFile(QIODevice* stream);
    // Grabs the visible page as PNG (format 0) into ScreenshotFileName or the
    // clipboard. False when no browser is ready or a capture is still running
    // (that capture keeps its own handler). onWritten as for SaveAsPdf.
    bool CaptureScreenshot(int imageFormat, TFileWrittenEvent onWritten = {});
    void CaptureCompleted(TWVBrowser* sender, bool ok);
    // Puts the PNG in stream on the clipboard as an image; false when it is
    // no PNG or there is no clipboard.
    static bool CopyPngToClipboard(QIODevice* stream);

    // ---- Requests
    // The browser's request policy: logs each request of its page with its
    // type and this control's tab number, and refuses it when the block list
    // says so or the browser is offline; a refused main document gets the
    // page that says why. Without a configuration or a browser every request
    // goes and nothing is logged.
    TRequestVerdict DecideRequest(const TWVRequest& request) override;
    // The number the log gives this control's requests; set when the control
    // takes a configuration.
    std::uint16_t TabNumber = 0;
    // Requests this control refused since its page's last top-level
    // navigation (a request for a main document starts the count afresh; a
    // frame inside the page does not).
    int BlockedCount() const { return FBlockedCount; }

signals:
    // A new browser exists (not yet ready): connect to its signals here.
    void BrowserCreated(TWVBrowser* browser);
    // The browser is ready and wired (see ConnectBrowser).
    void BrowserConnected();
    // After each PDF job that SaveAsPdf started, and after each capture,
    // whether the file (or clipboard) got the result, unless the job was
    // started with a handler of its own.
    void PdfWritten(bool ok, const QString& error);
    void ScreenshotWritten(bool ok, const QString& error);
    // BlockedCount changed, inside the request hook: a receiver may update
    // what is shown, nothing more.
    void BlockedCountChanged();

private:
    void WireBrowser();
    bool StartPdfJob(TPdfHandler handler, bool writesFile);
    void ReportPdf(bool ok, const QString& error);
    void ReportScreenshot(bool ok, const QString& error);

    int FBlockedCount = 0;
    TPdfHandler FPdfHandler;              // receives each finished PDF; kept for later jobs
    bool FPdfHandlerWritesFile = false;   // FPdfHandler is WritePdfFile
    TFileWrittenEvent FPdfJobWritten;     // the running PDF job's own handler
    TFileWrittenEvent FCaptureWritten;    // the running capture's own handler
    QByteArray FCaptureFileName;          // target of the capture that runs
    QPointer<TWVBrowser> FCaptureBrowser; // browser that fills CaptureStream
    QPointer<TWVBrowser> FWiredBrowser;   // the browser ConnectBrowser has wired
    QString FPendingNavigation;           // asked for before the browser was wired
};

} // namespace lv
