#pragma once
// A real X server (Xvfb) for the tests that need the window system: the
// display it picked, xdotool run against it, optionally a window manager
// (openbox), and the screen's pixels as Xvfb keeps them in its frame-buffer
// file.
#include "ProgramRunner.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

namespace lv::test {

class TXServer {
public:
    ~TXServer()
    {
        for (QProcess* p : {&FWindowManager, &FServer})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(5000);
            }
    }

    // What is missing to run (empty when nothing is).
    static QString Missing(bool windowManager)
    {
        QStringList missing;
        for (const char* tool : {"Xvfb", "xdotool", windowManager ? "openbox" : nullptr})
            if (tool && QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                missing << QString::fromLatin1(tool);
        return missing.join(QLatin1Char(' '));
    }

    // Starts the server with a screen of size; an empty result is success.
    QString Start(const QString& size, bool windowManager)
    {
        // Xvfb picks a free display itself and names it on standard output:
        // a number guessed from the lock files can be taken by another test
        // run between the guess and the start.
        FServer.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), size + QStringLiteral("x24"), QStringLiteral("-fbdir"),
                       FFrameBufferDir.path(), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!FServer.waitForStarted(5000))
            return QStringLiteral("Xvfb did not start");
        QByteArray number;
        const QDeadlineTimer named(10000);
        while (!number.endsWith('\n')) {
            if (named.hasExpired())
                return QStringLiteral("Xvfb named no display");
            FServer.waitForReadyRead(100);
            number += FServer.readAllStandardOutput();
        }
        Display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        const QDeadlineTimer ready(10000);
        while (Xdotool({QStringLiteral("getdisplaygeometry")}).isEmpty()) {
            if (ready.hasExpired())
                return QStringLiteral("Xvfb did not come up");
            QThread::msleep(50);
        }
        if (!windowManager)
            return {};
        FWindowManager.setProcessEnvironment(Environment());
        FWindowManager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                             {QStringLiteral("--sm-disable")});
        if (!FWindowManager.waitForStarted(5000))
            return QStringLiteral("openbox did not start");
        // Once it manages the screen, openbox has made its own windows.
        const QDeadlineTimer managing(10000);
        while (Xdotool({QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("^OPENBOX_")}).isEmpty()) {
            if (managing.hasExpired() || FWindowManager.state() == QProcess::NotRunning)
                return QStringLiteral("openbox does not manage the screen");
            QThread::msleep(50);
        }
        return {};
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Display);
        return env;
    }

    // The program's environment (see ProgramEnvironment) for a window on
    // this display.
    QProcessEnvironment ProgramOnDisplay(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("DISPLAY"), Display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Ends a program started on the display, as a window manager would.
    static void Stop(QProcess& program)
    {
        program.terminate();
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // xdotool's trimmed output; empty on failure.
    QString Xdotool(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
        if (!process.waitForFinished(5000))
            return {};
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The screen as it is now, read from the server's frame-buffer file
    // (XWD, 32 bits per pixel); a null image when it cannot be read.
    QImage Screen() const
    {
        QFile file(QDir(FFrameBufferDir.path()).filePath(QStringLiteral("Xvfb_screen0")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = file.readAll();
        if (data.size() < 100)
            return {};
        const auto field = [&](int index) { return qFromBigEndian<quint32>(data.constData() + 4 * index); };
        const quint32 headerSize = field(0), width = field(4), height = field(5), bitsPerPixel = field(11),
                      bytesPerLine = field(12), colours = field(19);
        const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
        if (bitsPerPixel != 32 || data.size() < start + qsizetype(bytesPerLine) * height)
            return {};
        // The server writes its own byte order: little-endian BGRX here.
        return QImage(reinterpret_cast<const uchar*>(data.constData() + start), int(width), int(height),
                      int(bytesPerLine), QImage::Format_RGB32)
            .copy();
    }

    QString Display;

private:
    QTemporaryDir FFrameBufferDir;
    QProcess FServer;
    QProcess FWindowManager;
};

// A test with an X server of its own (screen Size, a window manager when
// WindowManager), skipped where a tool it needs is missing.
class TXServerTest : public ::testing::Test {
protected:
    TXServerTest(const QString& Size, bool WindowManager) : FSize(Size), FWindowManager(WindowManager) {}
    void SetUp() override
    {
        if (const QString missing = TXServer::Missing(FWindowManager); !missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        const QString failed = X.Start(FSize, FWindowManager);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }

    TXServer X;

private:
    QString FSize;
    bool FWindowManager;
};

// The program with its window on an X server, showing one page that a
// loopback server serves; stopped when it goes.
class TProgramWindow {
public:
    TProgramWindow(const TXServer& x, const QByteArray& path, const QByteArray& html) : FX(x)
    {
        Http.SetPage(path, html);
    }
    ~TProgramWindow()
    {
        if (Process.state() != QProcess::NotRunning)
            TXServer::Stop(Process);
    }
    // Starts the program on address (any host name reaches the server).
    bool Start(const QString& address)
    {
        if (!Http.IsListening() || !Program.IsValid() || !Temp.isValid())
            return false;
        QProcessEnvironment env = FX.ProgramOnDisplay(ProgramEnvironment(Temp.path(), Http.HostResolverRules()));
        env.insert(Environment);
        Process.setProcessEnvironment(env);
        Process.setWorkingDirectory(Temp.path());
        Process.start(Program.Program(), {QStringLiteral("url=") + address});
        return Process.waitForStarted(5000);
    }

    QProcessEnvironment Environment; // added to the program's environment
    TestHttpServer Http;
    TProgramFolder Program;
    QTemporaryDir Temp;
    QProcess Process;

private:
    const TXServer& FX;
};

} // namespace lv::test
