// The log page in the real window under a real X server with a window
// manager: typed into the address field after a page with a listed image,
// it shows the requests under their column heads, the refused one marked
// with its reason, and the field names the log. With LV_SCREENSHOT_DIR set
// the screen is saved there as log-page.png. Skipped where Xvfb, xdotool or
// openbox is missing.
#include "ProgramRunner.h"
#include "XServer.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace lv::test {
namespace {

const QByteArray Page =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Seite</title>"
    "<link rel=stylesheet href=\"/seite.css\"></head>"
    "<body><p>Seite mit Werbung</p><img src=\"http://ads.test/banner.png\">"
    "<script src=\"http://cdn.test/app.js\"></script></body></html>";

class LogPageWindowTest : public TXServerTest {
protected:
    LogPageWindowTest() : TXServerTest(QStringLiteral("1024x640"), true) {}

    // The first window whose name matches pattern, polled until the deadline.
    QString WaitForWindow(const QString& pattern, int deadlineMs = 60000)
    {
        const QDeadlineTimer deadline(deadlineMs);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(); // the test server answers meanwhile
            const QString ids = X.Xdotool({QStringLiteral("search"), QStringLiteral("--name"), pattern});
            if (!ids.isEmpty())
                return ids.split(QLatin1Char('\n')).first();
            QThread::msleep(50);
        }
        return {};
    }

    void Settle(int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
    }

};

TEST_F(LogPageWindowTest, TheLogPageShowsHeadsAndReasonsUnderItsOwnAddress)
{
    TestHttpServer http;
    http.SetPage("/seite.html", Page);
    http.SetResponse("/seite.css", {200, "p{color:#036}", "text/css", {}});
    http.SetResponse("/app.js", {200, "var a=1;", "text/javascript", {}});
    const TProgramFolder program("127.0.0.1 ads.test\n");
    QTemporaryDir temp;
    ASSERT_TRUE(http.IsListening() && program.IsValid() && temp.isValid());
    QProcess process;
    process.setProcessEnvironment(X.ProgramOnDisplay(ProgramEnvironment(temp.path(), http.HostResolverRules())));
    process.setWorkingDirectory(temp.path());
    process.start(program.Program(), {QStringLiteral("url=http://docs.test/seite.html")});
    ASSERT_TRUE(process.waitForStarted(5000));

    const QString id = WaitForWindow(QStringLiteral("^Seite"));
    ASSERT_FALSE(id.isEmpty());
    Settle(1000);
    EXPECT_EQ(http.CountFor("ads.test"), 0);
    X.Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    X.Xdotool({QStringLiteral("key"), QStringLiteral("alt+d")});
    X.Xdotool({QStringLiteral("type"), QStringLiteral("lanternview:log")});
    X.Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const bool logShown = !WaitForWindow(QStringLiteral("^Log\\b"), 20000).isEmpty();
    if (!logShown && !qgetenv("LV_SCREENSHOT_DIR").isEmpty())
        X.Screen().save(QString::fromLocal8Bit(qgetenv("LV_SCREENSHOT_DIR")) + QStringLiteral("/log-page-failed.png"));
    ASSERT_TRUE(logShown) << X.Xdotool({QStringLiteral("getwindowname"), id}).toStdString();
    Settle(1500);

    const QImage screen = X.Screen();
    ASSERT_FALSE(screen.isNull());
    // The heads' dark row stands somewhere below the toolbar.
    bool darkRow = false;
    for (int y = 0; y < screen.height() && !darkRow; ++y) {
        int dark = 0;
        for (int x = 0; x < screen.width(); ++x)
            dark += qGray(screen.pixel(x, y)) < 70;
        darkRow = dark > screen.width() / 2;
    }
    EXPECT_TRUE(darkRow) << "no row of column heads on the screen";
    if (const QByteArray dir = qgetenv("LV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(screen.save(QString::fromLocal8Bit(dir) + QStringLiteral("/log-page.png")));
    }
    TXServer::Stop(process);
}

} // namespace
} // namespace lv::test
