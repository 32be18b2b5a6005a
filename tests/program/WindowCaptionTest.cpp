// The real window under a real X server (Xvfb): the caption the window
// system shows follows the page's title as "<title> — Lanternview", never
// with the title before it. Skipped where Xvfb or xdotool is missing.
#include "ProgramRunner.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace lv::test {
namespace {

// The title changes twice after the load.
const QByteArray TitlesPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Loading 1000</title></head>"
    "<body><p>Titel</p><script>"
    "setTimeout(function(){document.title='Done 1000';}, 400);"
    "setTimeout(function(){document.title='Fertig \\u00e4 2000';}, 1200);"
    "</script></body></html>";

QString OutputOf(const QString& program, const QStringList& arguments, const QString& display)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class WindowCaptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        Xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (Xvfb.isEmpty() || Xdotool.isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        // Xvfb picks a free display itself and names it on standard output:
        // a number guessed from the lock files can be taken by another test
        // run between the guess and the start.
        Server.start(Xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
        ASSERT_TRUE(Server.waitForStarted(5000));
        QByteArray number;
        const QDeadlineTimer named(10000);
        while (!number.endsWith('\n')) {
            ASSERT_FALSE(named.hasExpired()) << "Xvfb named no display";
            Server.waitForReadyRead(100);
            number += Server.readAllStandardOutput();
        }
        Display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        const QDeadlineTimer ready(10000);
        while (OutputOf(Xdotool, {QStringLiteral("getdisplaygeometry")}, Display).isEmpty()) {
            ASSERT_FALSE(ready.hasExpired()) << "Xvfb did not come up";
            QThread::msleep(50);
        }
    }
    void TearDown() override
    {
        if (Server.state() != QProcess::NotRunning) {
            Server.terminate();
            Server.waitForFinished(5000);
        }
    }

    // The name of the first window whose name matches pattern, polled until
    // deadline; empty when none appeared.
    QString WaitForWindowNamed(const QString& pattern, const QDeadlineTimer& deadline)
    {
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(); // the test server answers meanwhile
            const QString ids = OutputOf(Xdotool, {QStringLiteral("search"), QStringLiteral("--name"), pattern}, Display);
            if (!ids.isEmpty()) {
                const QString id = ids.split(QLatin1Char('\n')).first();
                return OutputOf(Xdotool, {QStringLiteral("getwindowname"), id}, Display);
            }
            QThread::msleep(50);
        }
        return {};
    }

    QString Xvfb, Xdotool, Display;
    QProcess Server;
};

TEST_F(WindowCaptionTest, CaptionIsTheCurrentTitleAndTheProgramName)
{
    TestHttpServer http;
    ASSERT_TRUE(http.IsListening());
    http.SetPage("/titles.html", TitlesPage);
    TProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    QTemporaryDir temp;
    QProcessEnvironment env = ProgramEnvironment(temp.path(), http.HostResolverRules());
    env.insert(QStringLiteral("DISPLAY"), Display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess browser;
    browser.setProcessEnvironment(env);
    browser.setWorkingDirectory(temp.path());
    browser.start(program.Program(), {QStringLiteral("url=http://captions.test/titles.html")});
    ASSERT_TRUE(browser.waitForStarted(5000));

    const QDeadlineTimer deadline(60000);
    const QString dash = QStringLiteral(" \u2014 Lanternview");
    EXPECT_EQ(WaitForWindowNamed(QStringLiteral("^Done 1000"), deadline), QStringLiteral("Done 1000") + dash);
    EXPECT_EQ(WaitForWindowNamed(QStringLiteral("^Fertig"), deadline),
              QStringLiteral("Fertig \u00e4 2000") + dash);

    browser.terminate();
    if (!browser.waitForFinished(20000)) {
        browser.kill();
        browser.waitForFinished(5000);
    }
}

} // namespace
} // namespace lv::test
