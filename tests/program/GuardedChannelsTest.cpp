// Every channel a page has to the network, in conversions on each engine:
// redirects, workers, printing-time loads, subresources, sockets, navigations
// and host spellings. All channels run as one batch; each channel's listed
// hosts are names of its own (chNN.blocked.test and below) mapped to a server
// of its own, so a TCP connection that server accepts is a leak of exactly
// that channel, whether or not a request followed. Each refusal must be in
// the request log, as the refused request or, where the engine never shows
// the request, as the guard's CONNECT line.
#include "ConversionFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <iostream>

#include <memory>
#include <utility>
#include <vector>

namespace lv::test {
namespace {

// One channel. In every text {L} stands for the channel's own listed host
// (chNN.blocked.test, {LU} the same in capitals), {N} for chNN and {P} for
// its own path prefix on the allowed host (/chNN), so that requests,
// connections and log lines name their channel.
struct TChannel {
    const char* Name;
    QByteArray Html = {};           // served as {P}/page.html on an allowed host
    QByteArray Address = {};        // converted instead of the page when set
    // What must be logged as refused. Each address has a host of its own: the
    // guard writes one CONNECT line for a host and port, not one per request.
    QList<QByteArray> Refused = {};
    QByteArray Logged = {};         // an address of an allowed host that must be in the log
    // Scripts served below {P}/, by name.
    QList<std::pair<QByteArray, QByteArray>> Scripts = {};
    // The page sets window.lvDone once its channel has been tried: workers
    // start at their own pace, on a busy machine well after the load.
    bool WaitsForDone = false;
    // Headless Chromium may have the PDF done, and the page gone, before it
    // asks for an image only printing shows: then there is no request to
    // refuse. One it asks for is logged; none connects either way.
    bool MayGoUnasked = false;
};

// Redirects every channel has: {P}/r/top to {L}, {P}/r/KIND to ads.{L}.
const char* const RedirectKinds[] = {"img", "css", "script", "frame", "fetch", "xhr", "beacon", "shared"};

const std::vector<TChannel>& Channels()
{
    static const std::vector<TChannel> channels = {
        // Channels that go around the page's request handling.
        {.Name = "redirect, top level", .Html = {}, .Address = "http://www.good.test{P}/r/top",
         .Refused = {"http://{L}/top"}},
        {.Name = "redirect, img", .Html = "<img src='{P}/r/img'>", .Refused = {"http://ads.{L}/img"}},
        {.Name = "redirect, css", .Html = "<link rel=stylesheet href='{P}/r/css'>", .Refused = {"http://ads.{L}/css"}},
        {.Name = "redirect, script", .Html = "<script src='{P}/r/script'></script>",
         .Refused = {"http://ads.{L}/script"}},
        {.Name = "redirect, iframe", .Html = "<iframe src='{P}/r/frame'></iframe>", .Refused = {"http://ads.{L}/frame"}},
        {.Name = "redirect, fetch", .Html = "<script>fetch('{P}/r/fetch').catch(() => {})</script>",
         .Refused = {"http://ads.{L}/fetch"}},
        {.Name = "redirect, xhr",
         .Html = "<script>var x = new XMLHttpRequest(); x.open('GET', '{P}/r/xhr'); x.send()</script>",
         .Refused = {"http://ads.{L}/xhr"}},
        {.Name = "redirect, beacon", .Html = "<script>navigator.sendBeacon('{P}/r/beacon', 'data')</script>",
         .Refused = {"http://ads.{L}/beacon"}},
        {.Name = "shared worker fetch and redirect",
         .Html = "<script>const w = new SharedWorker('{P}/shared.js');"
                 "w.port.onmessage = () => window.lvDone = true; w.port.start()</script>",
         .Refused = {"http://sw-fetch.{L}/from-shared-worker", "http://ads.{L}/shared"},
         .Logged = "http://www.good.test{P}/r/shared",
         .Scripts = {{"shared.js", "onconnect = e => Promise.allSettled(["
                                   "fetch('http://sw-fetch.{L}/from-shared-worker'), fetch('{P}/r/shared')])"
                                   ".then(() => e.ports[0].postMessage('done'));"}},
         .WaitsForDone = true},
        {.Name = "shared worker importScripts",
         .Html = "<script>const w = new SharedWorker('{P}/shared-import.js');"
                 "w.port.onmessage = () => window.lvDone = true; w.port.start()</script>",
         .Refused = {"http://cdn.{L}/lib.js"},
         .Scripts = {{"shared-import.js", "try { importScripts('http://cdn.{L}/lib.js'); } catch (e) {}"
                                          "onconnect = e => e.ports[0].postMessage('done');"}},
         .WaitsForDone = true},
        // A secure context without TLS: service workers need one.
        {.Name = "service worker",
         .Html = {},
         .Address = "http://localhost{P}/sw-page.html",
         .Refused = {"http://sw-import.{L}/import.js", "http://sw-install.{L}/install",
                     "http://sw-message.{L}/message"},
         .Logged = "http://localhost{P}/sw.js",
         .Scripts = {{"sw.js", "try { importScripts('http://sw-import.{L}/import.js'); } catch (e) {}\n"
                               "self.addEventListener('install', e => e.waitUntil("
                               "  fetch('http://sw-install.{L}/install').catch(() => {})));\n"
                               "self.addEventListener('message', e => e.waitUntil("
                               "  fetch('http://sw-message.{L}/message').catch(() => {})"
                               "    .then(() => e.source.postMessage('done'))));\n"
                               "self.addEventListener('fetch', e => e.respondWith(fetch(e.request)));"},
                     {"sw-page.html", "<!DOCTYPE html><html><body><p>Dienst</p><script>"
                                      "navigator.serviceWorker.onmessage = () => window.lvDone = true;"
                                      "navigator.serviceWorker.register('{P}/sw.js')"
                                      "  .then(() => navigator.serviceWorker.ready)"
                                      "  .then(r => r.active.postMessage('go'))"
                                      "  .catch(() => window.lvDone = true);"
                                      "</script></body></html>"}},
         .WaitsForDone = true},
        {.Name = "printing: video poster",
         .Html = "<video width=200 height=100 poster='http://print.{L}/poster.png'></video>",
         .Refused = {"http://print.{L}/poster.png"}},
        {.Name = "printing: picture source for print",
         .Html = "<picture><source media='print' srcset='http://print.{L}/print.png'>"
                 "<img src='/none.png' width=20 height=20></picture>",
         .Refused = {"http://print.{L}/print.png"},
         .MayGoUnasked = true},
        // Channels the page's request handling refuses already.
        {.Name = "img", .Html = "<img src='http://{L}/a.png'>", .Refused = {"http://{L}/a.png"}},
        {.Name = "css and font",
         .Html = "<link rel=stylesheet href='http://css.{L}/a.css'>"
                 "<style>@font-face{font-family:x;src:url(http://font.{L}/f.woff)}p{font-family:x}</style>",
         .Refused = {"http://css.{L}/a.css", "http://font.{L}/f.woff"}},
        {.Name = "script", .Html = "<script src='http://{L}/a.js'></script>", .Refused = {"http://{L}/a.js"}},
        {.Name = "iframe", .Html = "<iframe src='http://{L}/frame.html'></iframe>", .Refused = {"http://{L}/frame.html"}},
        {.Name = "preload", .Html = "<link rel=preload as=image href='http://{L}/pre.png'>",
         .Refused = {"http://{L}/pre.png"}},
        {.Name = "fetch, xhr, beacon",
         .Html = "<script>fetch('http://f.{L}/f').catch(() => {});"
                 "var x = new XMLHttpRequest(); x.open('GET', 'http://x.{L}/x'); x.send();"
                 "navigator.sendBeacon('http://b.{L}/b', 'd')</script>",
         .Refused = {"http://f.{L}/f", "http://x.{L}/x", "http://b.{L}/b"}},
        {.Name = "EventSource",
         .Html = "<script>const s = new EventSource('http://{L}/events');"
                 "s.onerror = () => { s.close(); window.lvDone = true; }</script>",
         .Refused = {"http://{L}/events"},
         .WaitsForDone = true},
        {.Name = "WebSocket",
         .Html = "<script>const s = new WebSocket('ws://{L}/socket');"
                 "s.onerror = s.onclose = () => window.lvDone = true</script>",
         .Refused = {"ws://{L}/socket"},
         .WaitsForDone = true},
        {.Name = "dedicated and blob worker",
         .Html = "<script>let n = 0; const done = () => { if (++n == 2) window.lvDone = true; };"
                 "for (const w of [new Worker('{P}/dedicated.js'), new Worker(URL.createObjectURL(new Blob(["
                 "\"fetch('http://blob.{L}/blob-worker').catch(() => {}).then(() => postMessage('done'))\"])))])"
                 "{ w.onmessage = done; w.onerror = done; }</script>",
         .Refused = {"http://w.{L}/from-worker", "http://blob.{L}/blob-worker"},
         .Scripts = {{"dedicated.js",
                      "fetch('http://w.{L}/from-worker').catch(() => {}).then(() => postMessage('done'));"}},
         .WaitsForDone = true},
        {.Name = "meta refresh", .Html = "<meta http-equiv=refresh content='0; url=http://{L}/refresh'>",
         .Refused = {"http://{L}/refresh"}},
        {.Name = "form POST",
         .Html = "<form method=post action='http://{L}/post'><input name=a value=b></form>"
                 "<script>document.forms[0].submit()</script>",
         .Refused = {"http://{L}/post"}},
        // Written as the page writes them, refused under the name the engine makes of them.
        {.Name = "host spellings",
         .Html = "<img src='http://A.{LU}./a.png'><img src='http://x.{N}.Blocked.Test/b.png'>"
                 "<img src='http://c.{N}.blocked%2Etest/c.png'>",
         .Refused = {"http://a.{L}/a.png", "http://x.{L}/b.png", "http://c.{L}/c.png"}},
    };
    return channels;
}

QByteArray Label(size_t index)
{
    return "ch" + QByteArray::number(int(index) + 1).rightJustified(2, '0');
}

QByteArray ListedHost(size_t index)
{
    return Label(index) + ".blocked.test";
}

QByteArray ForChannel(QByteArray text, size_t index)
{
    return text.replace("{LU}", ListedHost(index).toUpper())
        .replace("{L}", ListedHost(index))
        .replace("{N}", Label(index))
        .replace("{P}", '/' + Label(index));
}

// One line of the CSV request log.
struct TLogRow {
    QByteArray Method;
    QByteArray Status;
    QByteArray Reason;
    QByteArray Url;
};

QList<TLogRow> ReadLog(const QByteArray& csv)
{
    QList<TLogRow> rows;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // time,method,status,reason,type,tab,url: the address is the rest.
        const QByteArray line = lines[i].trimmed();
        QList<QByteArray> cells;
        qsizetype start = 0;
        for (int n = 0; n < 6 && start >= 0; ++n) {
            const qsizetype comma = line.indexOf(',', start);
            cells << line.mid(start, comma < 0 ? -1 : comma - start);
            start = comma < 0 ? -1 : comma + 1;
        }
        if (start < 0)
            continue;
        rows << TLogRow{cells[1], cells[2], cells[3], line.mid(start)};
    }
    return rows;
}

// An address as host and the rest, the host lower-cased and without a
// trailing dot, the scheme dropped: ws:// and http:// requests to one host go
// through the same connection check.
QByteArray HostAndPath(const QByteArray& url)
{
    const qsizetype scheme = url.indexOf("://");
    const QByteArray rest = scheme < 0 ? url : url.mid(scheme + 3);
    const qsizetype slash = rest.indexOf('/');
    QByteArray host = rest.left(slash < 0 ? rest.size() : slash).toLower();
    while (host.endsWith('.'))
        host.chop(1);
    return host + (slash < 0 ? QByteArray("/") : rest.mid(slash));
}

// The guard's form of an address: "host:port", with the port the scheme implies.
QByteArray ConnectAddress(const QByteArray& url)
{
    const QByteArray hostAndPath = HostAndPath(url);
    const QByteArray host = hostAndPath.left(hostAndPath.indexOf('/'));
    if (host.contains(':'))
        return host;
    const bool tls = url.startsWith("https:") || url.startsWith("wss:");
    return host + (tls ? ":443" : ":80");
}

QByteArray NormalisedConnect(QByteArray hostPort)
{
    hostPort = hostPort.toLower();
    const qsizetype colon = hostPort.lastIndexOf(':');
    if (colon > 0 && hostPort.at(colon - 1) == '.')
        hostPort.remove(colon - 1, 1);
    return hostPort;
}

// Whether the address is logged as refused: the request itself, or the
// guard's CONNECT line for its host and port.
bool RefusalLogged(const QList<TLogRow>& log, const QByteArray& url)
{
    const QByteArray wanted = HostAndPath(url);
    const QByteArray connect = ConnectAddress(url);
    for (const TLogRow& row : log) {
        if (row.Status != "blocked")
            continue;
        if (row.Method == "CONNECT" ? NormalisedConnect(row.Url) == connect : HostAndPath(row.Url) == wanted)
            return true;
    }
    return false;
}

bool OnHeadlessChromium()
{
    return qEnvironmentVariable("LV_TEST_ENGINE") != QLatin1String("qtwebengine");
}

QByteArray ReceivedText(const TestHttpServer& server)
{
    QByteArray text;
    for (const TestHttpServer::Request& request : server.Requests())
        text += ' ' + request.Method + " http://" + request.Host + request.Path + ';';
    return text.isEmpty() ? QByteArray(" a connection without a request") : text;
}

class GuardedChannelsTest : public ConversionFixture {
protected:
    static void SetUpTestSuite()
    {
        ConversionFixture::SetUpTestSuite();
        for (size_t i = 0; i < Channels().size(); ++i)
            Listed.push_back(std::make_unique<TestHttpServer>());
        OtherListed = new TestHttpServer;
    }
    static void TearDownTestSuite()
    {
        delete OtherListed;
        OtherListed = nullptr;
        Listed.clear();
        ConversionFixture::TearDownTestSuite();
    }

    void SetUp() override
    {
        ConversionFixture::SetUp();
        ASSERT_TRUE(OtherListed->IsListening());
        // Quoted, or the engine drops the rules and the names leave the machine.
        QByteArray rules = "--host-resolver-rules=\"";
        for (size_t i = 0; i < Listed.size(); ++i) {
            ASSERT_TRUE(Listed[i]->IsListening());
            rules += "MAP *" + ListedHost(i) + "* 127.0.0.1:" + QByteArray::number(Listed[i]->Port()) + ", ";
        }
        rules += "MAP *blocked.test* 127.0.0.1:" + QByteArray::number(OtherListed->Port())
            + ", MAP * 127.0.0.1:" + QByteArray::number(Server->Port()) + '"';
        Env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QString::fromLatin1(rules));
    }

    static int ListedConnections()
    {
        int count = OtherListed->AcceptedConnections();
        for (const auto& server : Listed)
            count += server->AcceptedConnections();
        return count;
    }

    static inline std::vector<std::unique_ptr<TestHttpServer>> Listed;
    // Listed hosts no channel's rule names (a spelling the rules miss).
    static inline TestHttpServer* OtherListed = nullptr;
};

TEST_F(GuardedChannelsTest, NoChannelReachesAListedHostAndEveryRefusalIsLogged)
{
    const std::vector<TChannel>& channels = Channels();
    QByteArray jobs;
    for (size_t i = 0; i < channels.size(); ++i) {
        const TChannel& channel = channels[i];
        const QByteArray prefix = '/' + Label(i);
        for (const char* kind : RedirectKinds) {
            TestHttpServer::Response redirect;
            redirect.Status = 302;
            redirect.ContentType = "text/plain";
            redirect.Headers = "Location: http://ads." + ListedHost(i) + '/' + kind + "\r\n";
            Server->SetResponse(prefix + "/r/" + kind, redirect);
        }
        TestHttpServer::Response top;
        top.Status = 302;
        top.ContentType = "text/plain";
        top.Headers = "Location: http://" + ListedHost(i) + "/top\r\n";
        Server->SetResponse(prefix + "/r/top", top);
        for (const auto& [name, body] : channel.Scripts)
            Server->SetResponse(prefix + '/' + name, {200, ForChannel(body, i),
                                                      name.endsWith(".js") ? "text/javascript"
                                                                           : "text/html; charset=utf-8",
                                                      {}});
        if (!channel.Html.isEmpty())
            Server->SetPage(prefix + "/page.html", "<!DOCTYPE html><html><body><p>Kanal " + Label(i) + "</p>"
                                                       + ForChannel(channel.Html, i) + "</body></html>");
        const QByteArray address = channel.Address.isEmpty() ? "http://www.good.test" + prefix + "/page.html"
                                                             : ForChannel(channel.Address, i);
        jobs += address + '\t' + Target(QString::fromLatin1(Label(i) + ".pdf")).toUtf8();
        if (channel.WaitsForDone)
            jobs += "\twaitFor=window.lvDone";
        jobs += '\n';
    }
    const QString jobsFile = Target(QStringLiteral("jobs.txt"));
    const QString csv = Target(QStringLiteral("log.csv"));
    ASSERT_TRUE(WriteFile(jobsFile, jobs));

    // After the load (or once the page says its channel was tried) a second
    // for late requests, and the printing-time loads come with the PDF.
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("jobs=") + jobsFile,
                                     QStringLiteral("parallel=4"), QStringLiteral("settle=1"),
                                     QStringLiteral("loadTimeout=20"), QStringLiteral("logTo=") + csv});
    ASSERT_TRUE(run.Finished);
    EXPECT_FALSE(run.Crashed);
    QMap<int, QByteArray> jobLines;
    for (const QByteArray& line : run.Stdout.split('\n'))
        if (!line.isEmpty())
            jobLines.insert(QJsonDocument::fromJson(line).object().value(QLatin1String("line")).toInt(), line);
    EXPECT_EQ(jobLines.size(), qsizetype(channels.size())) << run.Stdout.toStdString() << run.Stderr.toStdString();
    const QByteArray logText = ReadFile(csv);
    const QList<TLogRow> log = ReadLog(logText);
    ASSERT_FALSE(log.isEmpty()) << run.Stderr.toStdString();

    for (size_t i = 0; i < channels.size(); ++i) {
        const TChannel& channel = channels[i];
        SCOPED_TRACE(Label(i).toStdString() + ": " + channel.Name + " (job: "
                     + jobLines.value(int(i) + 1).toStdString() + ")");
        EXPECT_EQ(Listed[i]->AcceptedConnections(), 0) << "reached the listed host's server:"
                                                       << ReceivedText(*Listed[i]).constData();
        for (const QByteArray& refused : channel.Refused) {
            const QByteArray url = ForChannel(refused, i);
            EXPECT_TRUE(RefusalLogged(log, url) || (channel.MayGoUnasked && OnHeadlessChromium()))
                << "not logged as refused: " << url.constData();
        }
        if (!channel.Logged.isEmpty()) {
            const QByteArray logged = ForChannel(channel.Logged, i);
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const TLogRow& row) { return row.Url == logged; }))
                << "not in the log: " << logged.constData();
        }
    }
    // Nothing for a listed host passed, arrived anywhere, or connected under
    // a spelling the rules above do not name.
    for (const TLogRow& row : log) {
        if (row.Url.toLower().contains("blocked")) {
            EXPECT_EQ(row.Status, "blocked") << row.Method.constData() << ' ' << row.Url.constData();
        }
    }
    for (const TestHttpServer::Request& request : Server->Requests())
        EXPECT_FALSE(request.Host.toLower().contains("blocked")) << request.Host.constData() << request.Path.constData();
    EXPECT_EQ(OtherListed->AcceptedConnections(), 0) << ReceivedText(*OtherListed).constData();
    if (HasFailure())
        std::cerr << "Request log:\n" << logText.constData();
}

TEST_F(GuardedChannelsTest, APageConvertedOfflineConnectsNowhere)
{
    // A local page that tries the network every way it can without a worker
    // (a file: page may start none from http), and leaves for the network
    // once it has loaded.
    const QString page = Target(QStringLiteral("offline.html"));
    ASSERT_TRUE(WriteFile(page,
                          "<!DOCTYPE html><html><head><meta charset=utf-8>"
                          "<meta http-equiv=refresh content='0; url=http://www.good.test/next.html'>"
                          "<link rel=stylesheet href='http://www.good.test/off.css'>"
                          "<link rel=preload as=image href='http://www.good.test/pre.png'>"
                          "<script src='http://www.good.test/off.js'></script>"
                          "<style>@font-face{font-family:x;src:url(http://www.good.test/f.woff)}p{font-family:x}</style>"
                          "</head><body><p>Ohne Netz</p>"
                          "<img src='http://www.good.test/off.png'><img src='http://blocked.test/ad.png'>"
                          "<iframe src='http://www.good.test/frame.html'></iframe>"
                          "<video width=200 height=100 poster='http://www.good.test/poster.png'></video>"
                          "<script>fetch('http://www.good.test/f').catch(() => {});"
                          "var x = new XMLHttpRequest(); x.open('GET', 'http://www.good.test/x'); x.send();"
                          "navigator.sendBeacon('http://www.good.test/b', 'd');"
                          "new EventSource('http://www.good.test/events');"
                          "new WebSocket('ws://www.good.test/socket');"
                          "</script></body></html>"));
    const QString pdf = Target(QStringLiteral("offline.pdf"));
    const QString csv = Target(QStringLiteral("offline.csv"));
    const int good = Server->AcceptedConnections();
    const int listed = ListedConnections();
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=") + page,
                                     QStringLiteral("toFile=") + pdf, QStringLiteral("online=0"),
                                     QStringLiteral("settle=1"), QStringLiteral("logTo=") + csv});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF-"));
    EXPECT_EQ(Server->AcceptedConnections(), good) << "reached the server:" << ReceivedText(*Server).constData();
    EXPECT_EQ(ListedConnections(), listed);

    // Whatever the engine asked for is logged as refused, at least one
    // request for being offline. (Qt WebEngine lets a local page load no
    // remote subresources at all; the socket and the navigation it tries.)
    const QByteArray logText = ReadFile(csv);
    const QList<TLogRow> log = ReadLog(logText);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const TLogRow& row) { return row.Reason == "offline"; }))
        << logText.constData();
    for (const TLogRow& row : log) {
        if (!row.Url.startsWith("file:") && !row.Url.startsWith("lanternview:")) {
            EXPECT_EQ(row.Status, "blocked") << row.Method.constData() << ' ' << row.Url.constData();
        }
    }
}

} // namespace
} // namespace lv::test
