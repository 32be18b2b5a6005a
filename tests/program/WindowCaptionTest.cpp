// The real window under a real X server (Xvfb): the caption the window
// system shows follows the page's title as "<title> — Lanternview", never
// with the title before it. Skipped where Xvfb or xdotool is missing.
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

// The title changes twice after the load.
const QByteArray TitlesPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Loading 1000</title></head>"
    "<body><p>Titel</p><script>"
    "setTimeout(function(){document.title='Done 1000';}, 400);"
    "setTimeout(function(){document.title='Fertig \\u00e4 2000';}, 1200);"
    "</script></body></html>";

class WindowCaptionTest : public TXServerTest {
protected:
    WindowCaptionTest() : TXServerTest(QStringLiteral("1280x1024"), false) {}

    // The name of the first window whose name matches pattern, polled until
    // deadline; empty when none appeared.
    QString WaitForWindowNamed(const QString& pattern, const QDeadlineTimer& deadline)
    {
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(); // the test server answers meanwhile
            const QString ids = X.Xdotool({QStringLiteral("search"), QStringLiteral("--name"), pattern});
            if (!ids.isEmpty()) {
                const QString id = ids.split(QLatin1Char('\n')).first();
                return X.Xdotool({QStringLiteral("getwindowname"), id});
            }
            QThread::msleep(50);
        }
        return {};
    }

};

TEST_F(WindowCaptionTest, CaptionIsTheCurrentTitleAndTheProgramName)
{
    TProgramWindow window(X, "/titles.html", TitlesPage);
    ASSERT_TRUE(window.Start(QStringLiteral("http://captions.test/titles.html")));

    const QDeadlineTimer deadline(60000);
    const QString dash = QStringLiteral(" \u2014 Lanternview");
    EXPECT_EQ(WaitForWindowNamed(QStringLiteral("^Done 1000"), deadline), QStringLiteral("Done 1000") + dash);
    EXPECT_EQ(WaitForWindowNamed(QStringLiteral("^Fertig"), deadline),
              QStringLiteral("Fertig \u00e4 2000") + dash);

}

// A file that is not there: the engine's error page has no title of its own
// and is named by the address's end, percent-encoded; the caption reads it
// with its blanks, not as "%20".
TEST_F(WindowCaptionTest, MissingFileIsNamedByItsPathWithBlanks)
{
    TProgramWindow window(X, "/unused.html", "<!DOCTYPE html><title>x</title>");
    const QString missing = window.Temp.filePath(QStringLiteral("kein Ordner/eine Datei.html"));
    ASSERT_TRUE(window.Start(missing));

    const QString shown = WaitForWindowNamed(QStringLiteral("Datei\\.html"), QDeadlineTimer(60000));
    EXPECT_FALSE(shown.contains(QLatin1String("%20"))) << shown.toStdString();
    // The engine names it by its path or the file's name, as it goes.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("eine Datei.html \u2014 Lanternview"))) << shown.toStdString();
}

} // namespace
} // namespace lv::test
