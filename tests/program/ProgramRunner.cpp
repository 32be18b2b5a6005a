/*
 * Starts the lanternview program as a child process and gathers what it did into a TProgramRun. A
 * test usually makes a TProgramFolder, builds an environment with ProgramEnvironment and passes
 * both to RunProgram, which adds the test engine to conversions and then waits in a local event
 * loop. That loop is what lets a server in the test's own thread answer the child. The remaining
 * helpers read and write files, search /proc for processes and extract PDF text; they report
 * failure through an empty, zero or false result.
 */
#include "ProgramRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>

#include <csignal>

#include <sys/types.h>

namespace lv::test {

QList<QByteArray> TProgramRun::StderrLines() const
{
    QList<QByteArray> lines;
    for (const QByteArray& line : Stderr.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

// Each step that fails returns early and leaves FValid false, so a caller has to ask IsValid()
// before using Program().
TProgramFolder::TProgramFolder(const QByteArray& blockList)
{
    if (!FDir.isValid() || !QDir().mkpath(Folder() + QLatin1String("libs")))
        return;
    if (!QFile::copy(QStringLiteral(LV_PROGRAM_FILE), Program()))
        return;
    QFile::setPermissions(Program(), QFile::permissions(QStringLiteral(LV_PROGRAM_FILE)));
    const QDir data(QStringLiteral(LV_DATA_LIBS_DIR));
    for (const QString& name : data.entryList(QDir::Files))
        if (!QFile::copy(data.filePath(name), Folder() + QLatin1String("libs/") + name))
            return;
    if (!blockList.isEmpty()) {
        const QString list = Folder() + QLatin1String("libs/Blocklist.htm");
        // Removing the copied list first lets WriteFile create a new file, whatever permissions
        // the copy took over.
        QFile::remove(list);
        if (!WriteFile(list, blockList))
            return;
    }
    FValid = true;
}

QProcessEnvironment ProgramEnvironment(const QString& root, const QByteArray& chromiumFlags)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without the two XDG folders the program falls back to places below HOME, which is set under
    // root. The caller's Chromium flags are removed too, so an empty chromiumFlags really means
    // none.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "QTWEBENGINE_CHROMIUM_FLAGS"})
        env.remove(QString::fromLatin1(name));
    QDir().mkpath(root + QLatin1String("/home"));
    env.insert(QStringLiteral("HOME"), root + QLatin1String("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QLatin1String("/appdata"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // Without lang= the program speaks the desktop's language: the tests
    // pin it to the one that names none, so the program speaks German.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    if (!chromiumFlags.isEmpty())
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QString::fromUtf8(chromiumFlags));
    return env;
}

TProgramRun RunProgram(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, const QString& workingDir,
                       int timeoutMs)
{
    // A default control has no input and no condition: standard input is closed at once and no
    // signal is sent.
    TRunControl control;
    return RunProgram(program, arguments, environment, workingDir, timeoutMs, control);
}

QStringList WithTestEngine(const QStringList& arguments)
{
    const QString engine = qEnvironmentVariable("LV_TEST_ENGINE");
    if (engine.isEmpty())
        return arguments;
    // The loop goes on after finding cmd=, because an engine= may still follow and then the
    // arguments must stay as they are. Without cmd=, as with --help or a window start, nothing is
    // added.
    bool conversion = false;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("engine="), Qt::CaseInsensitive))
            return arguments; // the test chose its engine itself
        conversion = conversion || argument.startsWith(QLatin1String("cmd="), Qt::CaseInsensitive);
    }
    return conversion ? arguments + QStringList{QStringLiteral("engine=") + engine} : arguments;
}

TProgramRun RunProgram(const QString& program, const QStringList& givenArguments,
                       const QProcessEnvironment& environment, const QString& workingDir,
                       int timeoutMs, TRunControl& control)
{
    const QStringList arguments = WithTestEngine(givenArguments);
    TProgramRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDir);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        // QProcess does not emit finished when the start fails, so the loop must be ended here.
        // After a crash finished does come, so other errors need no handling.
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    // Called both on new output and by the poll timer. Signalled is set before the signal goes
    // out, so at most one is sent per control.
    const auto signalIfDue = [&] {
        if (control.SignalWhen && !control.Signalled && process.state() == QProcess::Running
            && control.SignalWhen(run.Stdout)) {
            control.Signalled = true;
            ::kill(pid_t(process.processId()), control.Signal);
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        run.Stdout += process.readAllStandardOutput();
        signalIfDue();
    });
    // Also asked now and then: the condition may be about something else
    // than the output (a request the test's server received).
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, signalIfDue);
    poll.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);

    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    // This wait blocks without the event loop, so the test's server does not answer until the
    // program has started.
    if (process.waitForStarted(30000)) {
        process.write(control.Input);
        // Closed even when Input is empty, so a program reading standard input sees its end
        // instead of waiting.
        process.closeWriteChannel();
    }
    // The time limit starts after the launch, while ElapsedMs includes it. A program that has
    // already ended must skip the loop: a quit given before exec has no effect, and the wait would
    // last until the deadline.
    deadline.start(timeoutMs);
    // The test's server lives in this thread: the wait must keep it serving.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    run.ElapsedMs = clock.elapsed();
    run.Started = process.error() != QProcess::FailedToStart;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    } else {
        // Not running can also mean never started, so Finished takes the value of Started.
        run.Finished = run.Started;
    }
    // A program killed above at the deadline counts as a crash exit as well. Callers therefore
    // check Finished first and only then Crashed and ExitCode.
    run.Crashed = process.exitStatus() == QProcess::CrashExit;
    run.ExitCode = process.exitCode();
    // Collects output that arrived after the last readyRead signal. Standard error is buffered by
    // QProcess during the run and read once, here.
    run.Stdout += process.readAllStandardOutput();
    run.Stderr = process.readAllStandardError();
    return run;
}

QList<qint64> ProcessesWithEnvironment(const QByteArray& name, const QByteArray& value)
{
    QList<qint64> found;
    // Entries in environ are separated by NUL and compared whole, so a search for A=1 does not
    // match A=12.
    const QByteArray wanted = name + '=' + value;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // /proc also holds folders that are not processes; only names that are numbers count.
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        // A process that has ended meanwhile, or belongs to another user, cannot be read and is
        // passed over.
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        if (environ.readAll().split('\0').contains(wanted))
            found << pid;
    }
    return found;
}

bool PdfToTextAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString PdfText(const QString& pdfFile)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile,
                                                QStringLiteral("-")});
    // Also covers a missing pdftotext: the process never starts and the wait returns false.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Replaces existing content but does not create missing folders. The flush brings out errors
    // that buffering would otherwise hide until the file is closed.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

quint16 ClosedPort()
{
    QTcpServer server;
    // With no port given the system picks a free one. A result of 0 means that listening failed.
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace lv::test
