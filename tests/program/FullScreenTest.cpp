// The real window under a real X server with a window manager: F11 covers
// the whole screen (no title bar, menu bar or toolbar), F11 again brings
// back place, size and panels, and the window stays the same X window all
// along. Skipped where Xvfb, xdotool or openbox is missing.
#include "ProgramRunner.h"
#include "XServer.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

namespace lv::test {
namespace {

// A page that is one colour from edge to edge.
const QByteArray GreenPage =
    "<!DOCTYPE html><html><head><title>Gruen</title><style>html,body{margin:0;height:100%;"
    "background:#00ff00}</style></head><body></body></html>";

bool IsGreen(QRgb pixel)
{
    return qGreen(pixel) > 200 && qRed(pixel) < 60 && qBlue(pixel) < 60;
}

class FullScreenTest : public TXServerTest {
protected:
    FullScreenTest() : TXServerTest(QStringLiteral("1280x1024"), true) {}

    // The window's place and size as the window system has them (the client
    // area, without the window manager's frame).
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

    // Polls until condition holds (processing events, so the test server
    // answers meanwhile); false once deadlineMs have passed.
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

    // How many rows from the top of r are not the page's green, looking at
    // the column in r's middle.
    int RowsAboveThePage(const QRect& r) const
    {
        const QImage screen = X.Screen();
        if (screen.isNull())
            return -1;
        const int x = r.center().x();
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (IsGreen(screen.pixel(x, y)))
                return y - r.top();
        return r.height();
    }

};

TEST_F(FullScreenTest, F11CoversTheScreenAndF11AgainBringsEverythingBack)
{
    TProgramWindow window(X, "/green.html", GreenPage);
    ASSERT_TRUE(window.Start(QStringLiteral("http://colours.test/green.html")));

    QString id;
    ASSERT_TRUE(WaitUntil([&] {
        id = X.Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Gruen")})
                 .section(QLatin1Char('\n'), 0, 0);
        return !id.isEmpty();
    }, 60000));
    const QRect before = Geometry(id);
    ASSERT_FALSE(before.isEmpty());
    // Once the page shows, the menu bar and the toolbar stand above it.
    ASSERT_TRUE(WaitUntil([&] {
        const int rows = RowsAboveThePage(before);
        return rows > 40 && rows < before.height();
    })) << RowsAboveThePage(before) << " rows above the page";
    const int panels = RowsAboveThePage(before);

    X.Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    X.Xdotool({QStringLiteral("key"), QStringLiteral("F11")});
    const QRect screen(0, 0, 1280, 1024);
    EXPECT_TRUE(WaitUntil([&] { return Geometry(id) == screen; })) << Geometry(id).x() << "," << Geometry(id).y()
                                                                    << " " << Geometry(id).width() << "x"
                                                                    << Geometry(id).height();
    // The page reaches the top edge of the screen (its frame's line aside):
    // no title bar, menu bar or toolbar.
    EXPECT_TRUE(WaitUntil([&] { return RowsAboveThePage(screen) >= 0 && RowsAboveThePage(screen) <= 2; }))
        << RowsAboveThePage(screen);
    EXPECT_TRUE(X.Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Gruen")})
                    .split(QLatin1Char('\n'))
                    .contains(id))
        << "the same X window";

    X.Xdotool({QStringLiteral("key"), QStringLiteral("F11")});
    EXPECT_TRUE(WaitUntil([&] { return Geometry(id) == before; }))
        << Geometry(id).x() << "," << Geometry(id).y() << " " << Geometry(id).width() << "x" << Geometry(id).height();
    EXPECT_TRUE(WaitUntil([&] { return RowsAboveThePage(before) == panels; }))
        << RowsAboveThePage(before) << " rows above the page, " << panels << " before";

}

// A kiosk policy: the window starts covering the screen, the page reaches its
// top edge (no menu bar, no toolbar with the address field), and neither F11
// nor Escape brings them back.
TEST_F(FullScreenTest, AKioskStartsFullScreenWithoutAnAddressField)
{
    TProgramWindow window(X, "/green.html", GreenPage);
    const QString policies = window.Temp.filePath(QStringLiteral("policies"));
    ASSERT_TRUE(QDir().mkpath(policies));
    ASSERT_TRUE(WriteFile(policies + QStringLiteral("/10-kiosk.json"), R"({"kiosk": true})"));
    window.Environment.insert(QStringLiteral("LANTERNVIEW_POLICY_DIR"), policies);
    ASSERT_TRUE(window.Start(QStringLiteral("http://colours.test/green.html")));

    QString id;
    ASSERT_TRUE(WaitUntil([&] {
        id = X.Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Gruen")})
                 .section(QLatin1Char('\n'), 0, 0);
        return !id.isEmpty();
    }, 60000));
    const QRect screen(0, 0, 1280, 1024);
    EXPECT_TRUE(WaitUntil([&] { return Geometry(id) == screen; })) << Geometry(id).x() << "," << Geometry(id).y()
                                                                    << " " << Geometry(id).width() << "x"
                                                                    << Geometry(id).height();
    EXPECT_TRUE(WaitUntil([&] { return RowsAboveThePage(screen) >= 0 && RowsAboveThePage(screen) <= 2; }))
        << RowsAboveThePage(screen);

    X.Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    for (const char* key : {"F11", "Escape", "ctrl+l", "F10"}) {
        X.Xdotool({QStringLiteral("key"), QString::fromLatin1(key)});
        QThread::msleep(700);
        EXPECT_EQ(Geometry(id), screen) << key;
        EXPECT_LE(RowsAboveThePage(screen), 2) << key;
    }
}

} // namespace
} // namespace lv::test
