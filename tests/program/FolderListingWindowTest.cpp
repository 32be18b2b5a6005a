// The real program under a real X server with a window manager, JavaScript
// switched off on its command line, opening a local folder: the window's
// caption names the listed folder. With LV_SCREENSHOT_FILE set the screen is
// saved there as PNG, to look at. Skipped where Xvfb, xdotool or openbox is
// missing.
#include "ProgramRunner.h"
#include "XServer.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace lv::test {
namespace {

class FolderListingWindowTest : public TXServerTest {
protected:
    FolderListingWindowTest() : TXServerTest(QStringLiteral("1280x1024"), true) {}

};

TEST_F(FolderListingWindowTest, FolderListsWithJavaScriptOffAndTheCaptionNamesIt)
{
    TProgramWindow window(X, "/unused.html", "<!DOCTYPE html><title>x</title>");
    const QString folder = window.Temp.filePath(QStringLiteral("Ordner")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Unterordner")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Bilder")));
    const struct {
        const char* Name;
        qsizetype Bytes;
    } files[] = {{"Bericht 2024.pdf", 1536}, {"notizen.txt", 312}, {"Daten & Zahlen <neu>.csv", 2300000}};
    for (const auto& f : files) {
        QFile file(folder + QString::fromUtf8(f.Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(f.Bytes, 'x'));
    }
    ASSERT_TRUE(window.Http.IsListening() && window.Program.IsValid());
    window.Process.setProcessEnvironment(
        X.ProgramOnDisplay(ProgramEnvironment(window.Temp.path(), window.Http.HostResolverRules())));
    window.Process.setWorkingDirectory(window.Temp.path());
    window.Process.start(window.Program.Program(), {QStringLiteral("url=") + folder, QStringLiteral("javascript=0")});
    ASSERT_TRUE(window.Process.waitForStarted(5000));

    const QString caption = QStringLiteral("Index von ") + folder + QStringLiteral(" \u2014 Lanternview");
    QString id;
    QString shown;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && shown != caption) {
        QCoreApplication::processEvents();
        id = X.Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Index von ")})
                 .section(QLatin1Char('\n'), 0, 0);
        if (!id.isEmpty())
            shown = X.Xdotool({QStringLiteral("getwindowname"), id});
        QThread::msleep(100);
    }
    EXPECT_EQ(shown.toStdString(), caption.toStdString());

    const QString target = qEnvironmentVariable("LV_SCREENSHOT_FILE");
    if (!target.isEmpty() && !id.isEmpty()) {
        QThread::msleep(1000); // the page has been painted
        const QImage screen = X.Screen();
        ASSERT_FALSE(screen.isNull());
        ASSERT_TRUE(screen.save(target, "PNG"));
    }
}

} // namespace
} // namespace lv::test
