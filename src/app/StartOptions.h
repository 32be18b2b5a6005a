#pragma once

#include "core/Parameters.h"
#include "core/PdfPageOptions.h"

#include <QByteArray>
#include <QRect>
#include <QString>

// What the program is asked to do, read from the command line before anything
// heavy starts, so that a wrong call ends at once with a clear answer instead
// of after the engine has come up.

namespace lv {

struct TWebViewConfigRec;
struct TPolicy;

// Exit codes of the program. A caller (a script running conversions) can tell
// every failure apart; 0 only when the work was really done.
enum TExitCode : int {
    ecOk = 0,
    ecNoDisplay = 1,        // the window cannot be shown: no display
    ecBadParameters = 2,    // a parameter is wrong; nothing was started
    ecEngineNotStarted = 3, // the browser engine or its browser did not start
    ecLoadFailed = 4,       // address refused, page not loaded, HTTP error status
    ecTimeOut = 5,          // page or PDF not ready within its time-out
    ecNotWritable = 6,      // the PDF file cannot be written
    ecPdfFailed = 7,        // the engine produced no PDF
    ecBatchFailures = 8,    // a batch ran, and at least one of its jobs failed
};

// The engine a conversion runs on. Default: the maintained Chromium when it
// is installed, else Qt WebEngine.
enum class TConversionEngineChoice { ecDefault, ecChromium, ecQtWebEngine };

// Output modes of the main window.
inline constexpr int omInteractive = 0;
inline constexpr int omPdfWithDialog = 1;
inline constexpr int omPdfHidden = 2;

inline constexpr int DefaultLoadTimeoutMs = 60000;
inline constexpr int DefaultPdfTimeoutMs = 60000;
inline constexpr int MaxDurationMs = 24 * 60 * 60 * 1000;
inline constexpr int DefaultParallel = 2;
inline constexpr int MaxParallel = 16;
// A jobs file larger than this is refused.
inline constexpr qint64 MaxJobsBytes = 64 * 1024 * 1024;

// Everything the command line decides.
struct TStartOptions {
    QByteArray StartAddress;  // url, trimmed
    QByteArray Command;       // cmd, trimmed, A-Z lower-cased
    QByteArray OutputFile;    // toFile, trimmed; emptied when not a valid absolute path
    QByteArray GivenOutputFile; // toFile, trimmed, as given
    bool PdfCommand = false;  // cmd is savetopdf or saveaspdf
    int OutputMode = omInteractive;
    bool ShowWindowAtStart = true;
    int LoadTimeoutMs = DefaultLoadTimeoutMs; // loadTimeout
    int PdfTimeoutMs = DefaultPdfTimeoutMs;   // pdfTimeout
    int SettleMs = 0;                         // settle
    QByteArray WaitFor;                       // waitFor: a script expression, empty = none
    TPdfPageOptions Page; // pageSize, landscape, margins, pages, background, header, footer,
                          // outline, tagged, preferCssPageSize, scale, media
    QByteArray SearchEndpoint;                // searchEndpoint; empty = the built-in one
    QByteArray LogFile;  // logTo: absolute .csv or .har path the conversion writes its request log to
    QByteArray JobsSource;                    // jobs: a file, or "-" for standard input; empty = no batch
    int Parallel = DefaultParallel;           // parallel: pages converted at once in a batch
    // online, javascript, adblock: 0 or 1 as given, -1 when not given (the
    // window's own default then holds; adblock=1 needs a block list).
    int Online = -1;
    int JavaScript = -1;
    int AdBlock = -1;
    // engine: which engine converts (command line, or per job).
    TConversionEngineChoice Engine = TConversionEngineChoice::ecDefault;
    // failOnStatus: a main document answered with status >= 400 ends the
    // conversion with exit 4 (1, the default, as it always did); with 0 the
    // server's error page is printed.
    bool FailOnStatus = true;
    // lang: the language the window and the engine's pages speak, "de" or
    // "en"; empty when not given (the desktop's language decides, see
    // ChooseProgramLanguage).
    QByteArray Language;
    // window: where the window starts, the top-left corner of its frame and
    // the size of its inside ("Neues Fenster" passes the place next to the
    // current window); invalid when not given.
    QRect WindowPlace;
};

// A duration parameter: a number of seconds ("60", "2.5", "30s") or of
// milliseconds ("500ms"). False for anything else or outside 0 .. 24 hours.
bool ParseDuration(const QByteArray& text, int& milliseconds);

// The names of the parameters a conversion (cmd=savetopdf) understands, in
// the order the usage text lists them.
QList<QByteArray> ConversionParameterNames();

// The options a batch job may set after its address (time-outs, settle,
// waitFor, page options, engine, failOnStatus).
QList<QByteArray> JobOptionNames();

// Reads one job option (any letter case) into options. False with one line
// naming it for an unknown option or a wrong value.
bool ReadJobOption(const QByteArray& name, const QByteArray& value, TStartOptions& options,
                   QByteArray& error);

// The value engine= takes for the choice: "chromium", "qtwebengine", or
// empty for the default.
QByteArray EngineChoiceName(TConversionEngineChoice choice);

// Whether the engine the conversion runs on can do what the options ask:
// Qt WebEngine (chromium false) has no header or footer templates, outline,
// tagged PDF, @page size, scale or screen media. False with the line that
// names the first option it cannot do.
bool CheckEngineOptions(const TStartOptions& options, bool chromium, QByteArray& error);

// A conversion is strict about its command line, so that a typo never turns
// into a PDF of the wrong page: every parameter must be a known one, none
// may be given twice, and url must name an address. False with the one line
// that names the parameter at fault.
bool CheckConversionParameters(const TPgmParams& params, QByteArray& error);

// Reads the options from the parameters. displayAvailable decides what a PDF
// command without a usable toFile does: with a display the save dialog asks
// (output mode 1). False with error set when a parameter is wrong, the
// command is unknown, or (for a conversion) CheckConversionParameters fails.
bool ReadStartOptions(const TPgmParams& params, bool displayAvailable, TStartOptions& options,
                      QByteArray& error);

// The text of a batch's jobs: the file named by source, or standard input
// for "-". False with the reason when it cannot be read or is too large.
bool ReadJobsText(const QByteArray& source, QByteArray& text, QByteArray& error);

// Whether the start as asked can go on on this machine: ecOk, or an exit code
// with the one line that explains it.
int CheckStartConditions(const TStartOptions& options, bool displayAvailable, QByteArray& error);

// The switches given on the command line (online, javascript, adblock) put
// into a window's or conversion's configuration; those not given keep its
// defaults. adblock=1 holds only with a loaded block list.
void ApplyStartSwitches(const TStartOptions& options, TWebViewConfigRec& config);

// The administrator's policy put into a window's or conversion's
// configuration, before the start switches: its switch values as defaults,
// its hosts files beside the built-in block list, its allow-list and whether
// local files may be opened.
void ApplyPolicy(const TPolicy& policy, TWebViewConfigRec& config);

// The policy's start address and search endpoint for options that name none.
void ApplyPolicyToOptions(const TPolicy& policy, TStartOptions& options);

// A start switch (online, javascript, adblock) that asks a switch the policy
// locked for another value: false with the line naming it.
bool CheckLockedStartSwitches(const TStartOptions& options, const TPolicy& policy, QByteArray& error);

// A batch's job line that names a switch the policy locked: false with the
// line naming the job line and the switch.
bool CheckLockedJobSwitches(const QByteArray& jobsText, const TPolicy& policy, QByteArray& error);

// Whether a window can be shown: an X11 or Wayland display is named, or the
// Qt platform was chosen explicitly and needs neither (offscreen, vnc, ...).
bool DisplayAvailable();

// Whether the PDF file can be written: its folder exists and takes new files,
// and an existing file there is a file we may replace. False with the reason.
bool CheckOutputTarget(const QString& path, QByteArray& error);

// The folder of the program's executable, with a trailing "/". Works before
// the application object exists.
QString ProgramFolder();

// The engine's user-data folder: below $XDG_DATA_HOME, else below
// ~/.local/share. Ends with "/"; empty when neither is known.
QString UserDataFolderFromEnvironment();

// The same folder rule with the environment values given.
QString UserDataFolderFor(const QString& xdgDataHome, const QString& home);

} // namespace lv
