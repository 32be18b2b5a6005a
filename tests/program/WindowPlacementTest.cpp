// The real window under a real X server with a window manager (openbox): the
// half-screen command fills its half down to the bottom edge, a dialog opens
// over the window rather than in the middle of the screen, and "Neues
// Fenster" (Ctrl+N) opens its window a step down and right of the current
// one, as large, with the start page's caption naming the program once.
// With LV_SCREENSHOT_DIR set the screens are saved there as PNG, to look at
// (toolbar icons, message bar). Skipped where Xvfb, xdotool or openbox is
// missing.
#include "ProgramRunner.h"
#include "XServer.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QDeadlineTimer>
#include <QRect>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace lv::test {
namespace {

const QByteArray GreenPage =
    "<!DOCTYPE html><html><head><title>Gruen</title><style>html,body{margin:0;height:100%;"
    "background:#00ff00}</style></head><body></body></html>";

class WindowPlacementTest : public TXServerTest {
protected:
    WindowPlacementTest() : TXServerTest(QStringLiteral("1280x1024"), true) {}

    ~WindowPlacementTest() override
    {
        // A window the program started as a process of its own ("Neues
        // Fenster") ends here, by its own process id.
        for (const qint64 pid : FOtherProcesses)
            if (pid > 1)
                ::kill(pid_t(pid), SIGTERM);
    }

    // The inside of a window (without the window manager's frame).
    QRect Geometry(const QString& id) const
    {
        QRect r;
        for (const QString& line : X.Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})
                                       .split(QLatin1Char('\n'))) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("X=")))
                r.moveLeft(value.toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                r.moveTop(value.toInt());
            else if (line.startsWith(QLatin1String("WIDTH=")))
                r.setWidth(value.toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                r.setHeight(value.toInt());
        }
        return r;
    }

    template <typename F>
    bool WaitUntil(F condition, int deadlineMs = 20000)
    {
        const QDeadlineTimer deadline(deadlineMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        return true;
    }

    // The ids of the windows whose name matches pattern.
    QStringList WindowsNamed(const QString& pattern) const
    {
        const QString ids = X.Xdotool({QStringLiteral("search"), QStringLiteral("--name"), pattern});
        return ids.isEmpty() ? QStringList() : ids.split(QLatin1Char('\n'));
    }

    void Keys(const QString& id, const QStringList& keys)
    {
        X.Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        for (const QString& key : keys) {
            X.Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
            QThread::msleep(300);
        }
    }

    void SaveScreen(const QString& name) const
    {
        if (const QString dir = qEnvironmentVariable("LV_SCREENSHOT_DIR"); !dir.isEmpty())
            X.Screen().save(dir + QLatin1Char('/') + name, "PNG");
    }

    // The program's window showing the green page, once it is there.
    QString StartWindow(TProgramWindow& window)
    {
        if (!window.Start(QStringLiteral("http://colours.test/green.html")))
            return {};
        QString id;
        WaitUntil([&] {
            id = WindowsNamed(QStringLiteral("^Gruen")).value(0);
            return !id.isEmpty();
        }, 60000);
        return id;
    }

    QList<qint64> FOtherProcesses;
};

TEST_F(WindowPlacementTest, LeftHalfReachesTheBottomAndADialogOpensOverTheWindow)
{
    TProgramWindow window(X, "/green.html", GreenPage);
    const QString id = StartWindow(window);
    ASSERT_FALSE(id.isEmpty());
    const QRect screen(0, 0, 1280, 1024);

    // Fenster > Bildschirmhälfte links.
    Keys(id, {QStringLiteral("alt+f"), QStringLiteral("l")});
    ASSERT_TRUE(WaitUntil([&] { return Geometry(id).left() < 20 && Geometry(id).width() < 700; }))
        << Geometry(id).x() << "," << Geometry(id).y() << " " << Geometry(id).width() << "x" << Geometry(id).height();
    QThread::msleep(500);
    const QRect half = Geometry(id);
    // What the screen shows (xdotool's place of a framed window is not to be
    // trusted for its top): the bare screen is black, the window is not. The
    // window's frame ends at the screen's bottom edge, no strip left empty,
    // and at the screen's middle on the right.
    const QImage shot = X.Screen();
    ASSERT_FALSE(shot.isNull());
    const auto bare = [&](int x, int y) { return (shot.pixel(x, y) & 0xffffff) == 0; };
    int emptyRows = 0;
    for (int y = screen.bottom(); y >= 0 && bare(320, y); --y)
        ++emptyRows;
    EXPECT_LE(emptyRows, 1) << "rows left empty below the window";
    int right = 320;
    while (right < screen.width() && !bare(right, 512))
        ++right;
    EXPECT_GE(right, screen.width() / 2 - 2);
    EXPECT_LE(right, screen.width() / 2 + 2);
    SaveScreen(QStringLiteral("left-half.png"));

    // Datei > PDF speichern unter: the dialog's middle is the window's, not
    // the screen's (they lie 320 pixels apart now).
    Keys(id, {QStringLiteral("alt+e"), QStringLiteral("p")});
    QString dialog;
    ASSERT_TRUE(WaitUntil([&] {
        dialog = WindowsNamed(QStringLiteral("^PDF speichern")).value(0);
        return !dialog.isEmpty() && !Geometry(dialog).isEmpty();
    }));
    QThread::msleep(500);
    const QRect box = Geometry(dialog);
    SaveScreen(QStringLiteral("pdf-dialog.png"));
    EXPECT_LE(qAbs(box.center().x() - half.center().x()), 40)
        << "dialog at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_LE(qAbs(box.center().y() - half.center().y()), 60)
        << "dialog at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    X.Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
}

TEST_F(WindowPlacementTest, NewWindowStartsAStepDownAndRightAsLarge)
{
    TProgramWindow window(X, "/green.html", GreenPage);
    const QString id = StartWindow(window);
    ASSERT_FALSE(id.isEmpty());
    QThread::msleep(500);
    const QRect first = Geometry(id);
    ASSERT_FALSE(first.isEmpty());
    SaveScreen(QStringLiteral("window.png"));

    Keys(id, {QStringLiteral("ctrl+n")});
    // The new window shows the start page: its caption names the program
    // once, after the page's own words.
    QString second;
    ASSERT_TRUE(WaitUntil([&] {
        second = WindowsNamed(QStringLiteral("Startseite")).value(0);
        return !second.isEmpty();
    }, 60000));
    if (const qint64 pid = X.Xdotool({QStringLiteral("getwindowpid"), second}).toLongLong(); pid > 1)
        FOtherProcesses << pid;
    EXPECT_EQ(X.Xdotool({QStringLiteral("getwindowname"), second}), QStringLiteral("Startseite \u2014 Lanternview"));
    ASSERT_TRUE(WaitUntil([&] { return !Geometry(second).isEmpty(); }));
    QThread::msleep(500);
    const QRect next = Geometry(second);
    SaveScreen(QStringLiteral("new-window.png"));
    EXPECT_EQ(next.size(), first.size());
    EXPECT_EQ(next.topLeft() - first.topLeft(), QPoint(30, 30))
        << "first at " << first.x() << "," << first.y() << ", second at " << next.x() << "," << next.y();
}

// A page whose script keeps changing its title. Switched off from the menu,
// JavaScript stops at once: the page is loaded again without its script, the
// title stays the document's own, and the message saying so is a bar above
// the page that leaves the page's bottom where it was.
TEST_F(WindowPlacementTest, JavaScriptOffStopsTheRunningScriptAndSaysSoInABar)
{
    const QByteArray ticking =
        "<!DOCTYPE html><html><head><title>Gruen</title><style>html,body{margin:0;height:100%;"
        "background:#00ff00}</style></head><body><script>var n=0;"
        "setInterval(function(){document.title='Tick '+(++n);},200);</script></body></html>";
    TProgramWindow window(X, "/green.html", ticking);
    ASSERT_TRUE(window.Start(QStringLiteral("http://colours.test/green.html")));
    QString id;
    ASSERT_TRUE(WaitUntil([&] {
        id = WindowsNamed(QStringLiteral("^Tick")).value(0);
        return !id.isEmpty();
    }, 60000)) << "the page's script runs";
    QThread::msleep(300);
    const QImage before = X.Screen();

    // Browser > JavaScript zulassen.
    Keys(id, {QStringLiteral("alt+b"), QStringLiteral("j")});
    ASSERT_TRUE(WaitUntil([&] {
        return X.Xdotool({QStringLiteral("getwindowname"), id}) == QStringLiteral("Gruen \u2014 Lanternview");
    })) << X.Xdotool({QStringLiteral("getwindowname"), id}).toStdString();
    QThread::msleep(1500); // seven ticks, had the script survived
    EXPECT_EQ(X.Xdotool({QStringLiteral("getwindowname"), id}), QStringLiteral("Gruen \u2014 Lanternview"));
    QThread::msleep(500);
    SaveScreen(QStringLiteral("javascript-off.png"));

    // In the window's middle column: the page (green) now starts lower, below
    // the bar, and still ends where it ended.
    const QImage after = X.Screen();
    ASSERT_FALSE(before.isNull() || after.isNull());
    const auto isGreen = [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60; };
    const auto greenSpan = [&](const QImage& img) {
        int top = -1, bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            if (isGreen(img.pixel(640, y))) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return std::pair{top, bottom};
    };
    const auto [topBefore, bottomBefore] = greenSpan(before);
    const auto [topAfter, bottomAfter] = greenSpan(after);
    ASSERT_GT(topBefore, 0);
    EXPECT_GT(topAfter, topBefore + 10) << "the bar stands above the page";
    EXPECT_EQ(bottomAfter, bottomBefore);
    // Between the toolbar and the page nothing is green: the bar is whole.
    for (int y = topBefore; y < topAfter; ++y)
        EXPECT_FALSE(isGreen(after.pixel(640, y))) << y;
}

} // namespace
} // namespace lv::test
