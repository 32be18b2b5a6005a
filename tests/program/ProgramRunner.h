// Running the lanternview program from tests: a copy of it in a folder of its
// own (so its libs/ can be the test's), an environment without a display,
// and a run that keeps the test's HTTP server answering while it waits.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace lv::test {

struct TProgramRun {
    bool Started = false;
    bool Finished = false;   // ended by itself within the time given
    bool Crashed = false;
    int ExitCode = -1;
    QByteArray Stdout;
    QByteArray Stderr;
    qint64 ElapsedMs = 0;

    // Non-empty lines of standard error.
    QList<QByteArray> StderrLines() const;
};

// The built program copied with the shipped libs/ files, the block list
// replaced by blockList when it is given.
class TProgramFolder {
public:
    explicit TProgramFolder(const QByteArray& blockList = {});
    bool IsValid() const { return FValid; }
    QString Folder() const { return FDir.path() + QLatin1Char('/'); }
    QString Program() const { return Folder() + QLatin1String("lanternview"); }

private:
    QTemporaryDir FDir;
    bool FValid = false;
};

// The caller's environment without any display, with home and data folders
// below root, the sandbox switched off for this child only (root cannot run
// it) and chromiumFlags as QTWEBENGINE_CHROMIUM_FLAGS.
QProcessEnvironment ProgramEnvironment(const QString& root, const QByteArray& chromiumFlags);

// A conversion's arguments with engine=$LV_TEST_ENGINE added when that is set
// and the test did not choose an engine itself: the conversion tests run
// once for each engine.
QStringList WithTestEngine(const QStringList& arguments);

// Runs program and waits at most timeoutMs, processing events meanwhile;
// a program still running then is killed (Finished stays false).
TProgramRun RunProgram(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, const QString& workingDir,
                       int timeoutMs);

// More control over a run: standard input, and a signal sent once a
// condition holds, asked with the standard output so far whenever more
// comes and every 50 ms.
struct TRunControl {
    QByteArray Input;  // written to standard input, which is then closed
    std::function<bool(const QByteArray& stdoutSoFar)> SignalWhen;
    int Signal = 15;   // SIGTERM
    bool Signalled = false; // set by the run when the signal was sent
};
TProgramRun RunProgram(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, const QString& workingDir,
                       int timeoutMs, TRunControl& control);

// Processes whose environment holds name=value: the program and every
// process it started (they inherit its environment) while they exist.
QList<qint64> ProcessesWithEnvironment(const QByteArray& name, const QByteArray& value);

// The text of a PDF file as pdftotext reads it; empty when it cannot.
QString PdfText(const QString& pdfFile);
bool PdfToTextAvailable();

QByteArray ReadFile(const QString& path);
bool WriteFile(const QString& path, const QByteArray& content);

// A port on 127.0.0.1 where nothing listens (bound, then closed again).
quint16 ClosedPort();

} // namespace lv::test
