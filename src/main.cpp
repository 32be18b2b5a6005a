// Lanternview: the browser window, or with cmd=savetopdf url=... toFile=...
// the conversion of a page to PDF without a window.
#include "app/CommandLineHelp.h"
#include "app/ConversionRunner.h"
#include "app/StartOptions.h"
#include "app/MainWindow.h"
#include "app/PdfConversion.h"
#include "core/AuditLog.h"
#include "core/Localization.h"
#include "core/Parameters.h"
#include "core/Policy.h"
#include "core/Strings.h"
#include "core/UserFolders.h"
#include "engine/ConversionEngine.h"
#include "engine/EngineLoader.h"
#include "ui/ToolkitSetup.h"

#include <QApplication>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace lv;

// The hidden conversion speaks to its caller through the exit code and one
// line on stderr; the toolkit's and the engine's chatter would bury that line.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "lanternview: %s\n", EscapeControlChars(message.toUtf8()).constData());
        std::fflush(stderr);
    }
}

// The reason may quote what the caller typed: control characters in it are
// shown escaped, never sent to the terminal.
int Refuse(int exitCode, const QByteArray& why)
{
    std::fprintf(stderr, "lanternview: %s\n", EscapeControlChars(why).constData());
    return exitCode;
}

int Answer(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? ecOk : ecBadParameters;
}

// --verify-log FILE: "intact" and 0, or the first line where the audit log's
// chain breaks and 1; 2 when the file cannot be read.
int VerifyLog(const QList<QByteArray>& arguments)
{
    if (arguments.size() != 2)
        return Refuse(ecBadParameters, "--verify-log needs one file: lanternview --verify-log FILE");
    QFile file(QFile::decodeName(arguments[1]));
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(ecBadParameters, "cannot read " + arguments[1] + ": " + file.errorString().toUtf8());
    QByteArray why;
    const qsizetype line = VerifyAuditLogText(file.readAll(), why);
    if (line == 0)
        return Answer("intact\n");
    Answer("broken at line " + QByteArray::number(line) + ": " + why + '\n');
    return 1;
}

// A display that is named but cannot be used (a stale DISPLAY, a server that
// is gone) makes the toolkit abort with several lines. While it connects, its
// messages are held back: a fatal one ends the program with the one line of
// a missing display; otherwise they are passed on once the toolkit runs.
struct THeldMessage {
    QtMsgType Type;
    QByteArray File;
    int Line;
    QByteArray Function;
    QByteArray Category;
    QString Text;
};

QList<THeldMessage> HeldMessages;
QByteArray UnusableDisplayLine;

void HoldMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "lanternview: %s\n", EscapeControlChars(UnusableDisplayLine).constData());
        std::fflush(stderr);
        std::_Exit(lv::ecNoDisplay);
    }
    HeldMessages.append({type, context.file, context.line, context.function, context.category, message});
}

void PassHeldMessagesOn()
{
    for (const THeldMessage& m : std::as_const(HeldMessages)) {
        const QMessageLogContext context(m.File.isNull() ? nullptr : m.File.constData(), m.Line,
                                         m.Function.isNull() ? nullptr : m.Function.constData(),
                                         m.Category.isNull() ? nullptr : m.Category.constData());
        qt_message_output(m.Type, context, m.Text);
    }
    HeldMessages.clear();
}

QByteArray NamedDisplay()
{
    QList<QByteArray> named;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name))
            named << QByteArray(name) + '=' + qgetenv(name);
    return named.join(' ');
}

// SIGTERM, SIGINT and SIGHUP end the program the way closing it does: a
// conversion or batch as a failure (no partial file, no child process left)
// instead of being killed mid-way, a window with its browsers freed and the
// profile folder emptied, as when the user closes it. The handler only notes
// the signal; the rest runs in the event loop.
int SignalPipe[2] = {-1, -1};
// The exit code a signal asked the window for; the window's start-up runs
// before the event loop, where asking the loops to end has no effect yet.
int SignalExitCode = 0;

void NoteSignal(int signalNumber)
{
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &number, 1);
}

QByteArray SignalText(int number)
{
    switch (number) {
    case SIGINT: return "interrupted (SIGINT)";
    case SIGHUP: return "ended by SIGHUP";
    default: return "ended by SIGTERM";
    }
}

// Calls stop with the exit code and the text of the first signal that comes.
void EndOnSignals(QObject* context, std::function<void(int exitCode, const QByteArray& why)> stop)
{
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, stop] {
        unsigned char number = 0;
        if (::read(SignalPipe[0], &number, 1) != 1)
            return;
        notifier->setEnabled(false); // the first signal decides
        stop(128 + number, SignalText(number));
    });
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}

// The maintained Chromium when it is installed (empty program: it is not).
// False with the reason when the run asks for it and it is not there; a run
// that falls back to Qt WebEngine says so once.
bool FindHeadlessChromium(const TStartOptions& options, QString& program, QByteArray& error)
{
    program = HeadlessChromiumPath();
    if (!program.isEmpty())
        return true;
    if (options.Engine == TConversionEngineChoice::ecChromium) {
        error = "engine=chromium needs chromium-headless-shell, which is not installed "
                "(apt-get install chromium-headless-shell)";
        return false;
    }
    if (options.Engine == TConversionEngineChoice::ecDefault) {
        std::fprintf(stderr, "lanternview: chromium-headless-shell is not installed; converting with "
                             "engine=qtwebengine\n");
        std::fflush(stderr);
    }
    return true;
}

int RunConversion(int argc, char** argv, const TStartOptions& options, const QByteArray& jobsText,
                  const QString& program)
{
    // Qt WebEngine needs a GUI application, on the offscreen platform: the
    // conversion shows nothing and must not depend on a display that happens
    // to be set (or is gone). The maintained Chromium needs no toolkit GUI.
    std::unique_ptr<QCoreApplication> app;
    if (ConversionNeedsQtWebEngine(options, program, jobsText)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Chromium logs on its own, also from its helper processes.
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
        if (!flags.contains("--log-level"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --log-level=3").trimmed());
        PrepareWVEngine();
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Lanternview"));
    int exitCode = 0;
    {
        TConversionRunner runner(options, jobsText, program);
        QObject::connect(&runner, &TConversionRunner::Finished, [](int code, const QByteArray& message) {
            if (!message.isEmpty())
                Refuse(code, message);
            QCoreApplication::exit(code);
        });
        EndOnSignals(&runner, [&runner](int code, const QByteArray& why) { runner.Stop(code, why); });
        runner.Start();
        exitCode = QCoreApplication::exec();
        // A page was given up while its PDF was still in the making: tearing
        // the engine down now would crash it. Its renderer ends with this
        // process, and the profile lives in memory only.
        if (TPdfConversion::EngineLeftBusy()) {
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(exitCode);
        }
    }
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace lv;
    // Before any thread starts: the engine moves HOME later (UserFolders.h).
    TakeUserFolders();

    // Everything the command line can get wrong is checked here, before the
    // engine or even the toolkit starts, so a wrong call ends at once.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    if (!arguments.isEmpty() && arguments.first() == "--verify-log")
        return VerifyLog(arguments);
    switch (HelpRequested(arguments)) {
    case THelpRequest::hrUsage:
        return Answer(UsageText());
    case THelpRequest::hrVersion:
        return Answer(VersionText());
    case THelpRequest::hrNone:
        break;
    }
    // The administrator's policy, whole or not at all: a file that cannot be
    // read or holds a wrong key ends the start here (exit 2, one line).
    QByteArray error;
    {
        TPolicy policy;
        if (!ReadPolicyFolder(PolicyFolder(), policy, error))
            return Refuse(ecBadParameters, error);
        SetProgramPolicy(policy);
    }
    const TPolicy& policy = ProgramPolicy();
    const TPgmParams params(arguments);
    const bool display = DisplayAvailable();
    TStartOptions options;
    if (!ReadStartOptions(params, display, options, error))
        return Refuse(ecBadParameters, error);
    if (!CheckLockedStartSwitches(options, policy, error))
        return Refuse(ecBadParameters, error);
    ApplyPolicyToOptions(policy, options);
    // The language of the window and of the engine's pages: lang=, else the
    // desktop's. Chosen before any engine starts, which reads it once.
    SetProgramLanguageTag(ChooseProgramLanguage(options.Language, QLocale::system().uiLanguages()));
    if (const int code = CheckStartConditions(options, display, error); code != ecOk)
        return Refuse(code, error);
    QByteArray jobsText;
    if (!options.JobsSource.isEmpty() && !ReadJobsText(options.JobsSource, jobsText, error))
        return Refuse(ecBadParameters, error);
    if (!CheckLockedJobSwitches(jobsText, policy, error))
        return Refuse(ecBadParameters, error);
    // A policy that asks for an audit log the program cannot append to is a
    // failed start, for the window and the conversion alike.
    if (!policy.AuditLog.isEmpty()
        && !StartAuditLog(policy.AuditLog, ProgramVersion(), PolicyDescription(policy), error))
        return Refuse(ecBadParameters, "auditLog: " + error);

    // A conversion (one page or a batch) builds no window: it runs on the
    // engine it was given, the maintained Chromium when installed.
    if (options.OutputMode == omPdfHidden) {
        qInstallMessageHandler(QuietMessages);
        QString program;
        if (!FindHeadlessChromium(options, program, error))
            return Refuse(ecEngineNotStarted, error);
        const bool chromium =
            ResolveConversionEngine(options.Engine, program) == TConversionEngineChoice::ecChromium;
        if (!CheckEngineOptions(options, chromium, error))
            return Refuse(ecBadParameters, error);
        return RunConversion(argc, argv, options, jobsText, program);
    }

    PrepareWVEngine();
    QtMessageHandler previousHandler = nullptr;
    if (options.ShowWindowAtStart) {
        UnusableDisplayLine = "no display available: " + NamedDisplay()
            + " cannot be used; the window cannot be shown. Convert without a window with "
              "cmd=savetopdf url=... toFile=/absolute/file.pdf";
        previousHandler = qInstallMessageHandler(HoldMessages);
    }
    QApplication app(argc, argv);
    if (options.ShowWindowAtStart) {
        qInstallMessageHandler(previousHandler);
        PassHeldMessagesOn();
    }
    QApplication::setApplicationName(QStringLiteral("Lanternview"));
    // The platform shows every caption as "<title> — Lanternview".
    QApplication::setApplicationDisplayName(QStringLiteral("Lanternview"));
    TWebViewForm::SetApplicationTitle(QStringLiteral("Lanternview"));
    // The window's texts in the program's language (German needs no
    // translation), and Qt's dialogs with them.
    InstallProgramTranslation(ProgramLanguageTag());
    InstallToolkitTranslations(ProgramLanguageTag());

    TMainWindow form;
    AdjustStartSize(&form, options.WindowPlace);
    EndOnSignals(&form, [&form](int exitCode, const QByteArray&) {
        SignalExitCode = exitCode;
        // A page still printing to PDF must not go before the engine has
        // delivered it: the window closes as the user's close would, and
        // the program ends once it has.
        if (form.PdfPending()) {
            form.close();
            return;
        }
        // Every event loop ends, dialogs' included; the window and its
        // browsers go as main() returns.
        QCoreApplication::exit(SignalExitCode);
    });
    // A close that waited for a PDF comes when the window is hidden already,
    // which Qt does not count as the last window closing.
    QObject::connect(&form, &TMainWindow::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.ShowAfterStartUp();
    // A signal that came during start-up ends the window before its loop runs.
    if (SignalExitCode)
        return SignalExitCode;
    const int exitCode = app.exec();
    return SignalExitCode ? SignalExitCode : exitCode;
}
