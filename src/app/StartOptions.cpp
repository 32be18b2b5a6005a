/*
 * Turns command-line parameters and batch job options into one TStartOptions and finds wrong input
 * before an engine starts. ReadStartOptions checks the names against a single table, derives the
 * output mode and reads the values, sharing ReadJobOption with batch lines so that both accept the
 * same spellings. Separate checks then cover what the text alone cannot tell, such as the display,
 * writable targets and switches locked by policy. ApplyStartSwitches and ApplyPolicy write to the
 * same configuration fields, so whichever is called later wins. Failures come back as false or an
 * exit code, with the reason in error.
 */
#include "app/StartOptions.h"

#include "core/BatchJobs.h"
#include "core/BlockList.h"
#include "core/BrowserConfig.h"
#include "core/Policy.h"
#include "core/Files.h"
#include "core/Localization.h"
#include "core/LogExport.h"
#include "core/Strings.h"
#include "core/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace lv {

namespace {

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 characters pass through intact.
// The argument is a copy and the caller's text keeps its spelling for messages.
QByteArray AsciiLower(QByteArray text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Where a conversion parameter may stand: on the command line, after the
// address of a batch job, or both.
enum TParameterUse { puCommandLine = 1, puJobLine = 2, puBoth = 3 };

// Every parameter a conversion accepts; anything else is refused before the
// engine starts. A new parameter is one more row here (and its reading in
// ReadJobOption or ReadStartOptions).
struct TConversionParameter {
    // The spelling shown in messages; lookups ignore its case.
    const char* Name;
    // Bits of TParameterUse, tested with &, so that puBoth answers to either place.
    int Use;
};

// The order matters in two ways: error messages list the names in it, and ReadStartOptions reads
// job options in it, so the first wrong value in this order is the one reported.
constexpr TConversionParameter ConversionParameters[] = {
    {"cmd", puCommandLine},
    {"url", puCommandLine},
    {"toFile", puCommandLine},
    {"loadTimeout", puBoth},
    {"pdfTimeout", puBoth},
    {"settle", puBoth},
    {"waitFor", puBoth},
    {"pageSize", puBoth},
    {"landscape", puBoth},
    {"margins", puBoth},
    {"pages", puBoth},
    {"background", puBoth},
    {"header", puBoth},
    {"footer", puBoth},
    {"outline", puBoth},
    {"tagged", puBoth},
    {"preferCssPageSize", puBoth},
    {"scale", puBoth},
    {"media", puBoth},
    {"engine", puBoth},
    {"failOnStatus", puBoth},
    {"jobs", puCommandLine},
    {"parallel", puCommandLine},
    {"searchEndpoint", puCommandLine},
    {"logTo", puCommandLine},
    {"online", puCommandLine},
    {"javascript", puCommandLine},
    {"adblock", puCommandLine},
    {"lang", puCommandLine},
    {"window", puCommandLine},
};

// Both sides are lowered, so LOADTIMEOUT finds loadTimeout. The result points into the constant
// table and needs no release; null means the name is unknown.
const TConversionParameter* FindConversionParameter(const QByteArray& name)
{
    const QByteArray key = AsciiLower(name);
    for (const TConversionParameter& parameter : ConversionParameters)
        if (key == AsciiLower(parameter.Name))
            return &parameter;
    return nullptr;
}

// Expects a command already trimmed and lowered, as ReadStartOptions stores it.
bool IsPdfCommand(const QByteArray& command)
{
    return command == "savetopdf" || command == "saveaspdf";
}

// On failure value keeps what it held, so a default survives a refused text. allowZero is for
// settle, where 0 means no pause; a time-out of 0 is refused.
bool ReadDuration(const QByteArray& name, const QByteArray& text, bool allowZero, int& value,
                  QByteArray& error)
{
    int ms = 0;
    if (!ParseDuration(Trimmed(text), ms) || (!allowZero && ms == 0)) {
        error = name + " must be a duration in seconds (\"30\", \"2.5\") or milliseconds "
                       "(\"500ms\")"
            + (allowZero ? "" : " above 0") + ", not \"" + text + "\"";
        return false;
    }
    value = ms;
    return true;
}

// ecDefault is left out on purpose of the search: its name is empty, so an empty engine= would
// match it instead of being refused.
constexpr TConversionEngineChoice EngineChoices[] = {TConversionEngineChoice::ecChromium,
                                                     TConversionEngineChoice::ecQtWebEngine};

bool ReadEngine(const QByteArray& name, const QByteArray& value, TConversionEngineChoice& engine,
                QByteArray& error)
{
    const QByteArray key = AsciiLower(Trimmed(value));
    for (TConversionEngineChoice choice : EngineChoices) {
        if (key == EngineChoiceName(choice)) {
            engine = choice;
            return true;
        }
    }
    error = name + " must be chromium or qtwebengine, not \"" + value + "\"";
    return false;
}

// 0 or 1, or nothing for 1, as the page switches (landscape, outline, ...)
// read them, so that every switch of a job reads alike.
bool ReadSwitch(const QByteArray& name, const QByteArray& value, bool& on, QByteArray& error)
{
    // An empty value counts as on, so "landscape=" and "landscape=1" mean the same; on is written
    // only when the text is accepted.
    const QByteArray text = Trimmed(value);
    if (text != "0" && text != "1" && !text.isEmpty()) {
        error = name + " must be 0 or 1, not \"" + value + "\"";
        return false;
    }
    on = text != "0";
    return true;
}

bool ValidSearchEndpoint(const QByteArray& text)
{
    // Strict mode makes a malformed address invalid instead of having QUrl repair it.
    const QUrl url(DecodeUtf8(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/"))
        && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
}

} // namespace

// A plain number or one ending in s is seconds, one ending in ms is milliseconds: "2.5" gives 2500
// and "500ms" gives 500. milliseconds is written only on success.
bool ParseDuration(const QByteArray& text, int& milliseconds)
{
    QByteArray number = Trimmed(text);
    double factor = 1000;
    // Must be tested before the single s, because "500ms" ends in s as well and would leave
    // "500m".
    if (number.endsWith("ms")) {
        number.chop(2);
        factor = 1;
    } else if (number.endsWith('s')) {
        number.chop(1);
    }
    if (number.isEmpty())
        return false;
    for (char c : number)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false; // no sign, exponent or blanks inside
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    // Rounded to the nearest millisecond, so "0.0004" becomes 0 and ReadDuration then refuses it
    // wherever zero is not allowed.
    const double ms = std::round(value * factor);
    // The range is checked while the value is still a double, since converting one that does not
    // fit into an int is undefined.
    if (ms < 0 || ms > MaxDurationMs)
        return false;
    milliseconds = int(ms);
    return true;
}

namespace {

QList<QByteArray> ParameterNamesFor(TParameterUse use)
{
    QList<QByteArray> names;
    for (const TConversionParameter& parameter : ConversionParameters)
        if (parameter.Use & use)
            names << parameter.Name;
    return names;
}

} // namespace

QList<QByteArray> ConversionParameterNames()
{
    return ParameterNamesFor(puCommandLine);
}

QList<QByteArray> JobOptionNames()
{
    return ParameterNamesFor(puJobLine);
}

// Reads one option for a batch line or, through ReadStartOptions, for the command line. The table
// decides whether the name is allowed at all; the branches below only choose the reader. Errors
// quote the name as the caller wrote it.
bool ReadJobOption(const QByteArray& name, const QByteArray& value, TStartOptions& options,
                   QByteArray& error)
{
    const TConversionParameter* parameter = FindConversionParameter(name);
    if (!parameter || !(parameter->Use & puJobLine)) {
        error = "unknown option \"" + name + "\"; a job takes " + JobOptionNames().join(", ");
        return false;
    }
    const QByteArray key = AsciiLower(name);
    if (key == "loadtimeout")
        return ReadDuration(name, value, false, options.LoadTimeoutMs, error);
    if (key == "pdftimeout")
        return ReadDuration(name, value, false, options.PdfTimeoutMs, error);
    if (key == "settle")
        return ReadDuration(name, value, true, options.SettleMs, error);
    if (key == "waitfor") {
        if (Trimmed(value).isEmpty()) {
            error = "waitFor needs a JavaScript expression";
            return false;
        }
        // Kept untrimmed, exactly as given; trimming served only to detect a blank expression.
        options.WaitFor = value;
        return true;
    }
    if (key == "engine")
        return ReadEngine(name, value, options.Engine, error);
    if (key == "failonstatus")
        return ReadSwitch(name, value, options.FailOnStatus, error);
    // Each remaining job name in the table is a page option. A new row without a branch above ends
    // up here too, so it needs either a branch or support in ReadPdfPageOption.
    return ReadPdfPageOption(name, value, options.Page, error);
}

QByteArray EngineChoiceName(TConversionEngineChoice choice)
{
    switch (choice) {
    case TConversionEngineChoice::ecChromium: return "chromium";
    case TConversionEngineChoice::ecQtWebEngine: return "qtwebengine";
    case TConversionEngineChoice::ecDefault: break;
    }
    // Reached for ecDefault, which has no name a user could type.
    return {};
}

// Refuses page options that only Chromium can carry out, naming the first one found in the order
// of the table below. With chromium true there is nothing to check.
bool CheckEngineOptions(const TStartOptions& options, bool chromium, QByteArray& error)
{
    if (chromium)
        return true;
    const TPdfPageOptions& page = options.Page;
    const struct {
        bool Asked;
        const char* Name;
    } needs[] = {{!page.HeaderHtml.isEmpty(), "header"},
                 {!page.FooterHtml.isEmpty(), "footer"},
                 {page.Outline, "outline"},
                 {page.Tagged, "tagged"},
                 {page.PreferCssPageSize, "preferCssPageSize"},
                 {page.Scale != 1.0, "scale"},
                 {page.ScreenMedia, "media=screen"}};
    // Only a value that asks for something counts: a scale of exactly 1.0 or an empty header
    // passes with either engine.
    for (const auto& need : needs) {
        if (need.Asked) {
            error = QByteArray(need.Name) + " is not available with engine=qtwebengine";
            return false;
        }
    }
    return true;
}

// Checks names and combinations, not values; those are read afterwards. There are two valid
// shapes: jobs without url and toFile, or a url that is not blank and no parallel.
bool CheckConversionParameters(const TPgmParams& params, QByteArray& error)
{
    QList<QByteArray> seen;
    for (const QByteArray& entry : params.Entries()) {
        if (entry.isEmpty())
            continue;
        QByteArray name, value;
        TPgmParams::SplitEntry(entry, name, value);
        // Compared in lower case, so "settle=1 Settle=2" counts as given twice.
        const QByteArray key = AsciiLower(name);
        const TConversionParameter* parameter = FindConversionParameter(name);
        if (!parameter || !(parameter->Use & puCommandLine)) {
            error = "unknown parameter \"" + name + "\" in \"" + entry
                + "\"; a conversion takes " + ConversionParameterNames().join(", ")
                + " (see --help)";
            return false;
        }
        if (seen.contains(key)) {
            error = "parameter " + name + " is given twice";
            return false;
        }
        seen << key;
    }
    QByteArray url;
    // Presence decides here, even when the value is empty; ReadStartOptions refuses an empty jobs
    // later with its own message.
    if (params.findParam("jobs") != 0) {
        for (const char* single : {"url", "toFile"}) {
            if (params.findParam(single) != 0) {
                error = QByteArray(single) + " does not go with jobs: a batch takes the address and "
                                             "the target of each job from its line";
                return false;
            }
        }
        // A batch leaves here, before parallel and the missing url are refused for a single
        // conversion.
        return true;
    }
    if (params.findParam("parallel") != 0) {
        error = "parallel goes with jobs=FILE only";
        return false;
    }
    if (params.findParam("url", &url) == 0) {
        error = "url is missing: a conversion needs url=ADDRESS";
        return false;
    }
    if (Trimmed(url).isEmpty()) {
        error = "url is empty: a conversion needs url=ADDRESS";
        return false;
    }
    return true;
}

// The order of steps matters: the output mode is settled first because the checks of logTo and of
// the display depend on it, and names are checked before most values. On false, options may be
// partly filled and should not be used.
bool ReadStartOptions(const TPgmParams& params, bool displayAvailable, TStartOptions& options,
                      QByteArray& error)
{
    // Starts from the defaults, so parameters that are not given cannot keep values of an earlier
    // call.
    options = TStartOptions();
    error.clear();
    options.StartAddress = Trimmed(params.getParamValue("url"));
    options.Command = AsciiLower(Trimmed(params.getParamValue("cmd")));
    // The text as given is kept next to OutputFile, which may be cleared below, so that a later
    // message can quote it.
    options.GivenOutputFile = Trimmed(params.getParamValue("toFile"));
    // Paths travel as UTF-8 text from here on: other bytes would name another file.
    if (!IsValidUtf8(options.GivenOutputFile)) {
        error = "toFile must be a path in UTF-8, not \"" + options.GivenOutputFile + "\"";
        return false;
    }
    options.OutputFile = options.GivenOutputFile;
    // A relative or invalid path is not refused yet. It only clears OutputFile, so
    // "toFile=out.pdf" leads to the save dialog below, or to an error when there is no display to
    // show one.
    if (!options.OutputFile.isEmpty()
        && !(IsValidPathChars(DecodeUtf8(options.OutputFile))
             && IsAbsolutePath(options.OutputFile)))
        options.OutputFile.clear();

    options.PdfCommand = IsPdfCommand(options.Command);
    if (options.PdfCommand) {
        // Read ahead of the other options because the output mode depends on it.
        params.findParam("jobs", &options.JobsSource);
        options.JobsSource = Trimmed(options.JobsSource);
    }
    if (options.PdfCommand) {
        options.OutputMode = omPdfHidden;
        options.ShowWindowAtStart = false;
        // A single conversion without a usable target needs the window to ask for one. A batch
        // stays hidden, as its targets stand in its lines.
        if (options.OutputFile.isEmpty() && params.findParam("jobs") == 0) {
            options.OutputMode = omPdfWithDialog;
            options.ShowWindowAtStart = true;
        }
    }

    // Tests for presence and not for a non-empty command, so that a bare "cmd=" is refused too
    // instead of opening the window.
    if (params.findParam("cmd") != 0 && !options.PdfCommand) {
        error = "unknown command cmd=" + params.getParamValue("cmd")
            + "; known commands: savetopdf, saveaspdf";
        return false;
    }
    // Done before the values are read, so a misspelt name is reported ahead of a wrong duration or
    // switch.
    if (options.PdfCommand && !CheckConversionParameters(params, error))
        return false;

    options.LogFile = Trimmed(params.getParamValue("logTo"));
    if (!options.LogFile.isEmpty()) {
        // A batch passes as well, since jobs also gives omPdfHidden.
        if (options.OutputMode != omPdfHidden) {
            error = "logTo is written by the conversion without a window only "
                    "(cmd=savetopdf url=... toFile=/absolute/file.pdf)";
            return false;
        }
        if (!(IsValidPathChars(DecodeUtf8(options.LogFile)) && IsAbsolutePath(options.LogFile))) {
            error = "logTo must be an absolute path, not \"" + options.LogFile + "\"";
            return false;
        }
        if (!IsHarFileName(options.LogFile) && !options.LogFile.toLower().endsWith(".csv")) {
            error = "logTo must name a .csv or .har file, not \"" + options.LogFile + "\"";
            return false;
        }
    }

    // Durations are read in every mode (the window has always refused wrong
    // ones); the other job options only where a PDF is made.
    for (const char* name : {"loadTimeout", "pdfTimeout", "settle"}) {
        // Filled by findParam only when the parameter is present; a missing one keeps its default.
        QByteArray value;
        if (params.findParam(name, &value) != 0 && !ReadJobOption(name, value, options, error))
            return false;
    }
    if (options.PdfCommand) {
        // Goes through the table, so a new job option is read here without another change. The
        // three durations are simply read again with the same result.
        for (const QByteArray& name : JobOptionNames()) {
            QByteArray value;
            if (params.findParam(name, &value) != 0 && !ReadJobOption(name, value, options, error))
                return false;
        }
        // Needs all page options read first, as it judges them together.
        if (!CheckPdfPageOptions(options.Page, error))
            return false;
        // An empty source must not get past this point: CheckStartConditions takes an empty
        // JobsSource for a single conversion and would check an output file that was never given.
        if (params.findParam("jobs") != 0 && Trimmed(options.JobsSource).isEmpty()) {
            error = "jobs needs a file name, or - for standard input";
            return false;
        }
        QByteArray parallel;
        if (params.findParam("parallel", &parallel) != 0) {
            bool ok = false;
            // toInt refuses trailing text and fractions, so "4x" and "2.5" fail here instead of
            // being cut to a number.
            const int value = Trimmed(parallel).toInt(&ok);
            if (!ok || value < 1 || value > MaxParallel) {
                error = "parallel must be a number from 1 to " + QByteArray::number(MaxParallel)
                    + ", not \"" + parallel + "\"";
                return false;
            }
            options.Parallel = value;
        }
    }

    // The window's switches as it starts; a new window gets the current ones.
    const struct {
        const char* Name;
        // Points into options, so an accepted value is stored directly and a switch that is not
        // given keeps its default.
        int* Value;
    } switches[] = {{"online", &options.Online},
                    {"javascript", &options.JavaScript},
                    {"adblock", &options.AdBlock}};
    for (const auto& sw : switches) {
        QByteArray value;
        if (params.findParam(sw.Name, &value) == 0)
            continue;
        value = Trimmed(value);
        // Stricter than ReadSwitch: an empty value is refused here.
        if (value != "0" && value != "1") {
            error = QByteArray(sw.Name) + " must be 0 or 1, not \"" + value + "\"";
            return false;
        }
        *sw.Value = value == "1" ? 1 : 0;
    }

    // The language, in every mode: the window's texts and the pages' (the
    // engine's own pages, Accept-Language), also those a conversion prints.
    QByteArray language;
    if (params.findParam("lang", &language) != 0) {
        // Stored in lower case, so "DE" and "de" give the same language.
        const QByteArray tag = AsciiLower(Trimmed(language));
        if (!IsProgramLanguage(tag)) {
            error = "lang must be de or en, not \"" + language + "\"";
            return false;
        }
        options.Language = tag;
    }

    QByteArray place;
    if (params.findParam("window", &place) != 0) {
        // "10,20,800,600" becomes a window at 10,20 that is 800 wide and 600 high. X and Y may be
        // negative; width and height must be above 0.
        const QList<QByteArray> parts = Trimmed(place).split(',');
        QList<int> numbers;
        for (const QByteArray& part : parts) {
            bool ok = false;
            const int n = Trimmed(part).toInt(&ok);
            // Stopping at the first bad part leaves fewer numbers than parts, which the size test
            // below turns into the error.
            if (!ok)
                break;
            numbers << n;
        }
        // The sizes are tested first, so that numbers[2] and numbers[3] are read only when they
        // exist.
        if (parts.size() != 4 || numbers.size() != 4 || numbers[2] <= 0 || numbers[3] <= 0) {
            error = "window must be X,Y,WIDTH,HEIGHT with a width and height above 0, not \"" + place + "\"";
            return false;
        }
        options.WindowPlace = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    }

    QByteArray endpoint;
    if (params.findParam("searchEndpoint", &endpoint) != 0) {
        endpoint = Trimmed(endpoint);
        if (!ValidSearchEndpoint(endpoint)) {
            error = "searchEndpoint must be http:// or https:// followed by a host (and port), "
                    "not \"" + endpoint + "\"";
            return false;
        }
        while (endpoint.endsWith('/'))
            endpoint.chop(1);
        options.SearchEndpoint = endpoint;
    }

    // Without a display no dialog can ever be answered: a PDF command then
    // needs its file on the command line, or the process would wait forever.
    if (options.OutputMode == omPdfWithDialog && !displayAvailable) {
        // Tells a missing toFile from a relative or invalid one; both arrive here with an empty
        // OutputFile.
        error = options.GivenOutputFile.isEmpty()
            ? QByteArray("cmd=" + options.Command + " needs toFile=/absolute/path.pdf when "
                         "no display is available")
            : QByteArray("toFile must be an absolute path when no display is available, not \""
                         + options.GivenOutputFile + "\"");
        return false;
    }
    return true;
}

// Reads the whole job list, from standard input when source is "-". On false text may hold a part
// of it and must not be used.
bool ReadJobsText(const QByteArray& source, QByteArray& text, QByteArray& error)
{
    QFile file;
    const bool standardInput = Trimmed(source) == "-";
    // The comma expression sets the file name before opening. A file opened from stdin does not
    // close it when the QFile goes.
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly)
                                      : (file.setFileName(DecodeUtf8(source)),
                                         file.open(QIODevice::ReadOnly));
    const QByteArray shown = standardInput ? QByteArray("standard input") : source;
    if (!opened) {
        error = "jobs: cannot read " + shown + ": " + file.errorString().toUtf8();
        return false;
    }
    // One byte more than allowed is asked for, so that an oversized source shows itself without a
    // known size, which a pipe does not have.
    text = file.read(MaxJobsBytes + 1);
    if (text.size() > MaxJobsBytes) {
        error = "jobs: " + shown + " is larger than " + QByteArray::number(MaxJobsBytes / 1024 / 1024)
            + " MB";
        return false;
    }
    // A read that breaks off returns what it got so far; without this test a shortened list would
    // pass as complete.
    if (file.error() != QFileDevice::NoError) {
        error = "jobs: cannot read " + shown + ": " + file.errorString().toUtf8();
        return false;
    }
    return true;
}

// Returns ecOk or the exit code of the first failed condition: display, then PDF target, then log
// target. Expects options that ReadStartOptions accepted.
int CheckStartConditions(const TStartOptions& options, bool displayAvailable, QByteArray& error)
{
    error.clear();
    if (options.ShowWindowAtStart && !displayAvailable) {
        error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); the window "
                "cannot be shown. Convert without a window with cmd=savetopdf url=... "
                "toFile=/absolute/file.pdf";
        return ecNoDisplay;
    }
    // OutputFile is set here, because a hidden conversion without jobs exists only with a valid
    // target. The targets of a batch are not checked at this point.
    if (options.OutputMode == omPdfHidden && options.JobsSource.isEmpty()) {
        QByteArray why;
        if (!CheckOutputTarget(DecodeUtf8(options.OutputFile), why)) {
            error = why;
            return ecNotWritable;
        }
    }
    // A log that cannot be written is a wrong parameter: found out before the
    // engine starts, not after the page was converted.
    if (!options.LogFile.isEmpty()) {
        QByteArray why;
        if (!CheckOutputTarget(DecodeUtf8(options.LogFile), why)) {
            error = "logTo: " + why;
            return ecBadParameters;
        }
    }
    return ecOk;
}

// A negative value means that the switch was not given and leaves the configuration alone. Online
// and JavaScript are stored inverted, as Offline and ScriptDisabled.
void ApplyStartSwitches(const TStartOptions& options, TWebViewConfigRec& config)
{
    if (options.Online >= 0)
        config.Offline = options.Online == 0;
    if (options.JavaScript >= 0)
        config.ScriptDisabled = options.JavaScript == 0;
    // adblock=1 has no effect without a loaded block list.
    if (options.AdBlock >= 0)
        config.AdBlockEnabled = options.AdBlock == 1 && config.BlockList != nullptr;
}

void ApplyPolicy(const TPolicy& policy, TWebViewConfigRec& config)
{
    // The lists are loaded first because the AdBlock settings below depend on whether
    // config.BlockList exists.
    for (const QString& list : policy.BlockLists)
        LoadBlockList(config, list.toUtf8());
    // Lists named by the policy switch blocking on by themselves, unless the policy also sets the
    // adblock switch, which then decides.
    if (!policy.BlockLists.isEmpty() && !policy.AdBlock.Set)
        config.AdBlockEnabled = config.BlockList != nullptr;
    if (policy.Online.Set)
        config.Offline = !policy.Online.Value;
    if (policy.JavaScript.Set)
        config.ScriptDisabled = !policy.JavaScript.Value;
    if (policy.AdBlock.Set)
        config.AdBlockEnabled = policy.AdBlock.Value && config.BlockList != nullptr;
    // A policy with an empty allow list still installs a list object, which is not the same as
    // having none.
    if (policy.HasAllowList) {
        auto list = std::make_shared<TAllowList>();
        for (const QByteArray& host : policy.AllowList)
            list->Add(host);
        config.AllowList = std::move(list);
    } else {
        config.AllowList.reset();
    }
    config.LocalFilesRefused = !policy.LocalFiles;
}

// Fills gaps only: an address or endpoint from the command line stays. The start address applies
// to the interactive window alone, so a conversion never gets a page it was not asked for.
void ApplyPolicyToOptions(const TPolicy& policy, TStartOptions& options)
{
    if (options.StartAddress.isEmpty() && options.OutputMode == omInteractive)
        options.StartAddress = policy.StartUrl;
    if (options.SearchEndpoint.isEmpty())
        options.SearchEndpoint = policy.SearchEndpoint;
}

// Stops at the first conflict, so error describes that one.
bool CheckLockedStartSwitches(const TStartOptions& options, const TPolicy& policy, QByteArray& error)
{
    return CheckLockedSwitch(policy, "online", options.Online, error)
        && CheckLockedSwitch(policy, "javascript", options.JavaScript, error)
        && CheckLockedSwitch(policy, "adblock", options.AdBlock, error);
}

// Checks the whole batch text in advance and names the line of the first locked switch. The value
// is not compared, so even one equal to the locked value is refused. Names without a policy switch
// are passed over.
bool CheckLockedJobSwitches(const QByteArray& jobsText, const TPolicy& policy, QByteArray& error)
{
    for (const TBatchJob& job : ParseBatchJobs(jobsText)) {
        for (const auto& [name, value] : job.Options) {
            const TPolicySwitch* sw = PolicySwitch(policy, name);
            if (!sw || !sw->Locked)
                continue;
            // Sources is looked up by the lower-case name, while the message quotes the option as
            // it was written.
            const QByteArray key = AsciiLower(name);
            error = "jobs line " + QByteArray::number(job.Line) + ": " + name + '=' + value + " is refused: "
                + key + " is locked to " + (sw->Value ? "1" : "0") + " by the administrator's policy ("
                + policy.Sources.value(key).toUtf8() + ')';
            return false;
        }
    }
    return true;
}

bool DisplayAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    // Platforms that need no display server count as available: with neither variable set,
    // "offscreen" gives true, while "xcb", "wayland-egl" or nothing gives false.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").trimmed().toLower();
    return !platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland");
}

// Predicts whether path can be written without creating or changing anything. The answer holds for
// this moment only, so the later write must still report its own failure.
bool CheckOutputTarget(const QString& path, QByteArray& error)
{
    const QByteArray shown = path.toUtf8();
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists()) {
        error = "cannot write " + shown + ": the folder " + folder.toUtf8() + " does not exist";
        return false;
    }
    if (!folderInfo.isDir()) {
        error = "cannot write " + shown + ": " + folder.toUtf8() + " is not a folder";
        return false;
    }
    const QByteArray folderName = QFile::encodeName(folder);
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(folderName.constData(), W_OK | X_OK) != 0) {
        error = "cannot write " + shown + ": no permission to create files in "
            + folder.toUtf8();
        return false;
    }
    // exists() follows links and is false for one whose target is missing, hence the separate test
    // for a link.
    if (target.exists() || target.isSymLink()) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(path);
        // stat follows links, so a link to a regular file passes, while a folder or a device is
        // refused.
        if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = "cannot write " + shown + ": it exists and is not a regular file";
            return false;
        }
        // ENOENT means a link to a missing file, which does not count as write-protected.
        if (::access(name.constData(), W_OK) != 0 && errno != ENOENT) {
            error = "cannot write " + shown + ": the file is write-protected";
            return false;
        }
    }
    return true;
}

QString ProgramFolder()
{
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    // Without an application object Qt cannot tell the folder, so the link to the running
    // executable is read instead.
    if (folder.isEmpty())
        folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    // Callers append names directly, as the start page code does with "libs/...", and rely on this
    // slash.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Follows the XDG rule: XDG_DATA_HOME when set, else .local/share in the home folder, so "/home/u"
// leads below "/home/u/.local/share/". An empty result means that neither is known. The folder is
// not created here.
QString UserDataFolderFor(const QString& xdgDataHome, const QString& home)
{
    QString root = xdgDataHome;
    if (root.isEmpty() && !home.isEmpty())
        root = home + QLatin1String("/.local/share");
    if (root.isEmpty())
        return {};
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + QLatin1String("Bruvo Lanternview/WebView-UserData/");
}

QString UserDataFolderFromEnvironment()
{
    return UserDataFolderFor(qEnvironmentVariable("XDG_DATA_HOME"), UserHomeFolder());
}

} // namespace lv
