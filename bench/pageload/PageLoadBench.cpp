// A page of 200 images from a server on loopback, loaded again and again by
// the real engine, with the network guard or without it (the only run the
// program never makes). Prints the milliseconds of each load, from the
// navigation to the page's load event, one per line; bench/pageload.sh runs
// both modes and compares the medians.
//
//   lv_pageload_bench guard|direct [loads] [keep-alive|close]
//
// keep-alive (the default): the server keeps its connections open, as
// HTTP/1.1 servers do, and the engine sends the images over a few of them.
// close: every answer closes its connection, so every image comes on a new
// one: the most a relay that sees each connection can cost.

#include "browser/WebView.h"
#include "core/BrowserConfig.h"
#include "engine/EngineLoader.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace lv;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool guard = args.value(1) != QLatin1String("direct");
    const int loads = args.size() > 2 ? args.value(2).toInt() : 10;
    const bool keepAlive = args.value(3) != QLatin1String("close");

    test::TestHttpServer server;
    server.SetKeepAlive(keepAlive);
    QByteArray png;
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    for (int i = 0; i < 200; ++i)
        server.SetResponse("/img/" + QByteArray::number(i) + ".png", {200, png, "image/png"});
    QByteArray page = "<html><body>";
    for (int i = 0; i < 200; ++i)
        page += "<img src='/img/" + QByteArray::number(i) + ".png?load=LOAD'>";
    page += "</body></html>";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", server.HostResolverRules());

    QTemporaryDir temp;
    TWebViewConfigRec config;
    config.UserDataFolder = temp.filePath(QStringLiteral("UserData"));
    config.UserDataFolderSet = true;
    WVEngine().Loader()->UseNetworkGuard = guard;
    QWidget panel;
    panel.resize(800, 600);
    panel.show();
    TWebView view;
    if (!view.StartLoader(&config) || !view.CreateBrowserObjects(&panel) || !view.ConnectBrowser()) {
        std::fprintf(stderr, "lv_pageload_bench: the engine does not start\n");
        return 3;
    }
    bool completed = false;
    QObject::connect(view.Browser.data(), &TWVBrowser::NavigationCompleted, &view, [&] { completed = true; });
    // One load to warm the engine up, then the measured ones; every load
    // asks for new addresses, so nothing comes from the cache.
    for (int load = 0; load <= loads; ++load) {
        const QByteArray path = "/page" + QByteArray::number(load) + ".html";
        server.SetPage(path, QByteArray(page).replace("LOAD", QByteArray::number(load)));
        completed = false;
        QElapsedTimer timer;
        timer.start();
        view.Browser->Navigate(QStringLiteral("http://www.bench.test") + QString::fromLatin1(path));
        while (!completed && timer.elapsed() < 60000) {
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!completed) {
            std::fprintf(stderr, "lv_pageload_bench: load %d timed out\n", load);
            return 5;
        }
        if (load > 0)
            std::printf("%.1f\n", double(timer.nsecsElapsed()) / 1e6);
    }
    return 0;
}
