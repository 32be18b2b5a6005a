#include "app/StartOptions.h"

#include "core/Files.h"
#include "core/LogExport.h"
#include "core/Strings.h"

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

QByteArray AsciiLower(QByteArray text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool ReadDurationParam(const TPgmParams& params, const char* name, bool allowZero, int& value,
                       QByteArray& error)
{
    QByteArray text;
    if (params.findParam(name, &text) == 0)
        return true;
    int ms = 0;
    if (!ParseDuration(Trimmed(text), ms) || (!allowZero && ms == 0)) {
        error = QByteArray(name) + " must be a duration in seconds (\"30\", \"2.5\") or "
                                   "milliseconds (\"500ms\")"
            + (allowZero ? "" : " above 0") + ", not \"" + text + "\"";
        return false;
    }
    value = ms;
    return true;
}

bool ValidSearchEndpoint(const QByteArray& text)
{
    const QUrl url(DecodeUtf8(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/"))
        && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
}

} // namespace

bool ParseDuration(const QByteArray& text, int& milliseconds)
{
    QByteArray number = Trimmed(text);
    double factor = 1000;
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
    const double ms = std::round(value * factor);
    if (ms < 0 || ms > MaxDurationMs)
        return false;
    milliseconds = int(ms);
    return true;
}

bool ReadStartOptions(const TPgmParams& params, bool displayAvailable, TStartOptions& options,
                      QByteArray& error)
{
    options = TStartOptions();
    error.clear();
    options.StartAddress = Trimmed(params.getParamValue("url"));
    options.Command = AsciiLower(Trimmed(params.getParamValue("cmd")));
    options.GivenOutputFile = Trimmed(params.getParamValue("toFile"));
    // Paths travel as UTF-8 text from here on: other bytes would name another file.
    if (!IsValidUtf8(options.GivenOutputFile)) {
        error = "toFile must be a path in UTF-8, not \"" + options.GivenOutputFile + "\"";
        return false;
    }
    options.OutputFile = options.GivenOutputFile;
    if (!options.OutputFile.isEmpty()
        && !(IsValidPathChars(DecodeUtf8(options.OutputFile))
             && IsAbsolutePath(options.OutputFile)))
        options.OutputFile.clear();

    options.PdfCommand = options.Command == "savetopdf" || options.Command == "saveaspdf";
    if (options.PdfCommand) {
        options.OutputMode = omPdfHidden;
        options.ShowWindowAtStart = false;
        if (options.OutputFile.isEmpty()) {
            options.OutputMode = omPdfWithDialog;
            options.ShowWindowAtStart = true;
        }
    }

    options.LogFile = Trimmed(params.getParamValue("logTo"));
    if (!options.LogFile.isEmpty()) {
        if (options.OutputMode != omPdfHidden) {
            error = "logTo is written by the conversion without a window only "
                    "(cmd=savetopdf url=... toFile=/absolute/file.pdf)";
            return false;
        }
        if (!(IsValidPathChars(QString::fromUtf8(options.LogFile)) && IsAbsolutePath(options.LogFile))) {
            error = "logTo must be an absolute path, not \"" + options.LogFile + "\"";
            return false;
        }
        if (!IsHarFileName(options.LogFile) && !options.LogFile.toLower().endsWith(".csv")) {
            error = "logTo must name a .csv or .har file, not \"" + options.LogFile + "\"";
            return false;
        }
    }

    if (!ReadDurationParam(params, "loadTimeout", false, options.LoadTimeoutMs, error)
        || !ReadDurationParam(params, "pdfTimeout", false, options.PdfTimeoutMs, error)
        || !ReadDurationParam(params, "settle", true, options.SettleMs, error))
        return false;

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
        error = options.GivenOutputFile.isEmpty()
            ? QByteArray("cmd=" + options.Command + " needs toFile=/absolute/path.pdf when "
                         "no display is available")
            : QByteArray("toFile must be an absolute path when no display is available, not \""
                         + options.GivenOutputFile + "\"");
        return false;
    }
    return true;
}

int CheckStartConditions(const TStartOptions& options, bool displayAvailable, QByteArray& error)
{
    error.clear();
    if (options.ShowWindowAtStart && !displayAvailable) {
        error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); the window "
                "cannot be shown. Convert without a window with cmd=savetopdf url=... "
                "toFile=/absolute/file.pdf";
        return ecNoDisplay;
    }
    if (options.OutputMode == omPdfHidden) {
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
        if (!CheckOutputTarget(QString::fromUtf8(options.LogFile), why)) {
            error = "logTo: " + why;
            return ecBadParameters;
        }
    }
    return ecOk;
}

bool DisplayAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").trimmed().toLower();
    return !platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland");
}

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
    if (::access(folderName.constData(), W_OK | X_OK) != 0) {
        error = "cannot write " + shown + ": no permission to create files in "
            + folder.toUtf8();
        return false;
    }
    if (target.exists() || target.isSymLink()) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(path);
        if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = "cannot write " + shown + ": it exists and is not a regular file";
            return false;
        }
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
    if (folder.isEmpty())
        folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString UserDataFolderFor(const QString& localAppData, const QString& xdgDataHome,
                          const QString& home)
{
    QString root = localAppData;
    if (root.isEmpty())
        root = xdgDataHome;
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
    return UserDataFolderFor(qEnvironmentVariable("LOCALAPPDATA"),
                             qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

} // namespace lv
