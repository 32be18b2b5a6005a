// Every channel a page has to the network, on the real engine: requests of
// pages, workers, redirects and printing, against recording servers on
// 127.0.0.1. Listed hosts are mapped to a server of their own, so every TCP
// connection that reaches it is a leak, whether or not a request followed.
#include "browser/MessageBoxes.h"
#include "browser/NetworkPolicy.h"
#include "browser/WebView.h"
#include "core/AllowList.h"
#include "core/BlockList.h"
#include "core/BrowserConfig.h"
#include "core/RequestLog.h"
#include "engine/EngineLoader.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace lv;

namespace {

// Gives the shared helper a 20-second default. The callers decide what a false result means: some
// wrap it in ASSERT_TRUE, others ignore it and let the counts read afterwards give the verdict.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return test::WaitFor(done, timeoutMs);
}
using test::Settle;

// A WebSocket server that accepts every handshake and counts what arrives.
class TWebSocketServer : public QObject {
public:
    TWebSocketServer()
    {
        // One signal can stand for several queued connections, so the loop drains the queue. Each
        // socket gets its own buffer and upgraded flag, held by shared pointers that live as long
        // as the lambda capturing them.
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                ++Accepted;
                ++Open;
                socket->setParent(this);
                auto buffer = std::make_shared<QByteArray>();
                auto upgraded = std::make_shared<bool>(false);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, upgraded] {
                    const QByteArray data = socket->readAll();
                    // After the handshake the raw bytes on the wire are counted, frame headers and
                    // masks included, without parsing any frame.
                    if (*upgraded) {
                        BytesReceived += data.size();
                        return;
                    }
                    *buffer += data;
                    // The request head may arrive in pieces. Until the blank line that ends it is
                    // there, the data stays in the buffer and no answer is written.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    QByteArray key;
                    // Splitting at \n leaves a \r at the end of each line. trimmed() removes it,
                    // as a stray \r would change the hash below and the browser would reject the
                    // handshake.
                    for (const QByteArray& line : buffer->left(end).split('\n'))
                        if (line.toLower().startsWith("sec-websocket-key:"))
                            key = line.mid(line.indexOf(':') + 1).trimmed();
                    // The WebSocket protocol requires this answer: the base64 form of the SHA-1 of
                    // the client's key followed by a fixed string. With any other value the
                    // browser closes the connection and onopen never fires.
                    const QByteArray accept = QCryptographicHash::hash(
                        key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
                    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                  "Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n");
                    *upgraded = true;
                    // Frames may follow the head in the same read. With 150 bytes in the buffer
                    // and the blank line found at 140, 150 - 140 - 4 = 6 bytes belong to frames
                    // and are counted.
                    BytesReceived += buffer->size() - end - 4;
                });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    --Open;
                    socket->deleteLater();
                });
            }
        });
        // Port 0 lets the system pick a free port, so Port() has a usable value only after this
        // call.
        FServer.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return FServer.serverPort(); }
    int Accepted = 0;
    int Open = 0;
    qint64 BytesReceived = 0;

private:
    QTcpServer FServer;
};

// A browser view with a record of its finished navigations. The fixture keeps it on the heap, as
// the completion handler holds its address.
struct TTab {
    std::unique_ptr<TWebView> View;
    std::vector<TWVNavigationCompletedEventArgs> Completions;

    // True once one more navigation has completed, successful or not: a refused page also ends the
    // wait, so callers that need success check Completions.back().IsSuccess. The count is taken
    // before Navigate, so a completion that arrives at once is not missed.
    bool Load(const QString& uri)
    {
        const size_t before = Completions.size();
        return View->Browser->Navigate(uri) && WaitFor([&] { return Completions.size() > before; });
    }
};

// Servers, configuration and parent widget are shared by the whole suite, because the engine takes
// its flags from the environment when it starts and the flags contain the servers' ports. Only the
// tabs and the request log are renewed for each test. Server counters run on from test to test, so
// tests mostly compare with a value read beforehand.
class NetworkGuardE2E : public ::testing::Test {
protected:
    // The order matters: the servers must listen before their ports can go into the resolver
    // rules, and the rules must be in the environment before the first tab starts the engine.
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Good = new test::TestHttpServer;
        Listed = new test::TestHttpServer;
        Sockets = new TWebSocketServer;
        ASSERT_TRUE(Good->IsListening() && Listed->IsListening());
        // Quoted, or the engine drops the rule and names leave the machine.
        const QByteArray rules = "--host-resolver-rules=\"MAP *blocked.test* 127.0.0.1:"
            + QByteArray::number(Listed->Port()) + ", MAP ws.test 127.0.0.1:"
            + QByteArray::number(Sockets->Port()) + ", MAP * 127.0.0.1:"
            + QByteArray::number(Good->Port()) + "\"";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", rules);
        Temp = new QTemporaryDir;
        Config = new TWebViewConfigRec;
        Config->UserDataFolder = Temp->filePath("UserData");
        Config->UserDataFolderSet = true;
        // A single entry. The tests expect it to cover subdomains such as ads.blocked.test as
        // well.
        ASSERT_TRUE(LoadBlockListText(*Config, "127.0.0.1 blocked.test\n"));
        Config->AdBlockEnabled = true;
        AttachNetworkPolicy(*Config);
        Panel = new QWidget;
        Panel->resize(640, 480);
        Panel->show();
        SetMessageBoxHook([](const QString&) {});
    }

    static void TearDownTestSuite()
    {
        SetMessageBoxHook(nullptr);
        // The policy was attached to this Config, so it is detached before Config is deleted. The
        // temporary folder holding the user data goes after both, and the servers go last.
        DetachNetworkPolicy(*Config);
        delete Panel;
        delete Config;
        delete Temp;
        delete Sockets;
        delete Listed;
        delete Good;
    }

    // An empty log and an online state for each test. Tabs is still empty here, so SetOffline
    // reaches only the configuration and the loader.
    void SetUp() override
    {
        Config->RequestLog.reset();
        SetOffline(false);
    }

    // Also runs when an ASSERT has left the test early, so an offline state does not carry over
    // into the next test. The tabs go first, while Config and Panel still exist.
    void TearDown() override
    {
        Tabs.clear();
        SetOffline(false);
    }

    // The reference stays valid when further tabs are opened: the vector holds pointers, so its
    // growth does not move a TTab. The steps are checked with EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    TTab& NewTab()
    {
        auto tab = std::make_unique<TTab>();
        tab->View = std::make_unique<TWebView>();
        TWebView& view = *tab->View;
        EXPECT_TRUE(view.StartLoader(Config));
        EXPECT_TRUE(view.CreateBrowserObjects(Panel));
        if (view.WindowParent)
            view.WindowParent->setGeometry(Panel->rect());
        EXPECT_TRUE(view.ConnectBrowser());
        TTab* raw = tab.get();
        QObject::connect(view.Browser.data(), &TWVBrowser::NavigationCompleted, &view,
                         [raw](const TWVNavigationCompletedEventArgs& args) { raw->Completions.push_back(args); });
        Tabs.push_back(std::move(tab));
        return *Tabs.back();
    }

    // What the window's online switch does: every tab and the guard.
    void SetOffline(bool offline)
    {
        Config->Offline = offline;
        // Reaches only the tabs that exist now. A tab opened later while offline has to be
        // switched by its test.
        for (auto& tab : Tabs)
            tab->View->Browser->SetOffline(offline);
        WVEngine().Loader()->SetNetworkOffline(offline);
    }

    // Pointers into the live log, collected afresh for each look instead of being kept across a
    // wait. Without a log the list is empty, so a start index taken from its size is 0.
    static QList<const TLogObj*> Log()
    {
        QList<const TLogObj*> entries;
        if (Config->RequestLog)
            for (const TLogObj& entry : *Config->RequestLog)
                entries << &entry;
        return entries;
    }

    // Looks at the Host of the requests, to find those for a listed name that ended up at the
    // wrong server. A name with a trailing dot, blocked.test., does not fit the first resolver
    // rule and would fall through to the catch-all, where Listed never sees it.
    static int GoodRequestsForListedHosts()
    {
        int count = 0;
        for (const auto& request : Good->Requests())
            count += request.Host.contains("blocked.test") ? 1 : 0;
        return count;
    }

    void CheckEveryChannel(TRefusalReason reason, const QByteArray& allowedHost);

    static test::TestHttpServer* Good;
    static test::TestHttpServer* Listed;
    static TWebSocketServer* Sockets;
    static QTemporaryDir* Temp;
    static TWebViewConfigRec* Config;
    static QWidget* Panel;
    std::vector<std::unique_ptr<TTab>> Tabs;
};

test::TestHttpServer* NetworkGuardE2E::Good = nullptr;
test::TestHttpServer* NetworkGuardE2E::Listed = nullptr;
TWebSocketServer* NetworkGuardE2E::Sockets = nullptr;
QTemporaryDir* NetworkGuardE2E::Temp = nullptr;
TWebViewConfigRec* NetworkGuardE2E::Config = nullptr;
QWidget* NetworkGuardE2E::Panel = nullptr;

// The JavaScript content type is needed: browsers refuse to register a service worker whose script
// is served as another type.
void Script(test::TestHttpServer* server, const QByteArray& path, const QByteArray& body)
{
    server->SetResponse(path, {200, body, "text/javascript", {}});
}

void Redirect(test::TestHttpServer* server, const QByteArray& path, const QByteArray& target)
{
    test::TestHttpServer::Response response;
    response.Status = 302;
    response.ContentType = "text/plain";
    // Headers takes raw header text, so the line brings its own line end.
    response.Headers = "Location: " + target + "\r\n";
    server->SetResponse(path, response);
}

// One channel: the page that uses it (or the address opened directly), and
// whether the page is printed after it loaded.
struct TChannel {
    // An entry gives either html, which is served under a numbered path, or address, which is
    // opened as it stands and whose page or redirect must be set up separately.
    TChannel(const char* name, QByteArray html, QByteArray address = {}, bool print = false, QByteArray logged = {})
        : Name(name), Html(std::move(html)), Address(std::move(address)), Print(print), Logged(std::move(logged))
    {
    }
    const char* Name;
    QByteArray Html;      // served as /<n>.html on an allowed host
    QByteArray Address;   // opened instead of the page when set
    bool Print = false;
    QByteArray Logged;    // an address of an allowed host that must be in the log
};

} // namespace

// Every channel of the table below, each opening a page on an allowed host that
// reaches for *.blocked.test: no connection reaches the server those names are
// mapped to, and every refusal is logged with reason (any reason for rrNone).
// With allowedHost set the pages are opened on that host instead of
// www.good.test.
void NetworkGuardE2E::CheckEveryChannel(TRefusalReason reason, const QByteArray& allowedHost)
{
    const QByteArray pageHost = allowedHost.isEmpty() ? QByteArray("www.good.test") : allowedHost;
    const auto onPageHost = [&](const QByteArray& address) {
        return allowedHost.isEmpty() ? address : QByteArray(address).replace("www.good.test", allowedHost);
    };
    Redirect(Good, "/r/top", "http://blocked.test/top");
    for (const char* kind : {"img", "css", "script", "frame", "fetch", "xhr", "beacon", "shared"})
        Redirect(Good, QByteArray("/r/") + kind, QByteArray("http://ads.blocked.test/") + kind);
    // Two requests from one worker, one straight to a listed host and one that gets there by
    // redirect.
    Script(Good, "/shared.js", "fetch('http://blocked.test/from-shared-worker').catch(() => {});"
                               "fetch('/r/shared').catch(() => {});");
    Script(Good, "/shared-import.js", "try { importScripts('http://cdn.blocked.test/lib.js'); } catch (e) {}");
    // Reaches out at three moments: when the script is evaluated, on install and on a message.
    // Each failure is caught, so a refusal does not stop the worker from installing and the later
    // moments still come. Its fetch handler can also carry the requests of localhost pages opened
    // afterwards, which in the allow-list run are the channels further down the table.
    Script(Good, "/sw.js",
           "try { importScripts('http://sw.blocked.test/import.js'); } catch (e) {}\n"
           "self.addEventListener('install', e => e.waitUntil("
           "  fetch('http://sw.blocked.test/install').catch(() => {})));\n"
           "self.addEventListener('message', e => fetch('http://sw.blocked.test/message').catch(() => {}));\n"
           "self.addEventListener('fetch', e => e.respondWith(fetch(e.request)));");
    Script(Good, "/dedicated.js", "fetch('http://blocked.test/from-worker').catch(() => {});");

    // Each entry must cause at least one request whose address contains "blocked", because the log
    // checks below find refusals by that word.
    const std::vector<TChannel> channels = {
        // Channels that went around the page's request handling.
        {"redirect, top level", {}, onPageHost("http://www.good.test/r/top")},
        {"redirect, img", "<img src='/r/img'>"},
        {"redirect, css", "<link rel=stylesheet href='/r/css'>"},
        {"redirect, script", "<script src='/r/script'></script>"},
        {"redirect, iframe", "<iframe src='/r/frame'></iframe>"},
        {"redirect, fetch", "<script>fetch('/r/fetch').catch(() => {})</script>"},
        {"redirect, xhr", "<script>var x = new XMLHttpRequest(); x.open('GET', '/r/xhr'); x.send()</script>"},
        {"redirect, beacon", "<script>navigator.sendBeacon('/r/beacon', 'data')</script>"},
        {"shared worker fetch and redirect", "<script>new SharedWorker('/shared.js')</script>", {}, false,
         onPageHost("http://www.good.test/r/shared")},
        {"shared worker importScripts", "<script>new SharedWorker('/shared-import.js')</script>"},
        {"service worker", {}, "http://localhost/sw-page.html", false, "http://localhost/sw.js"},
        {"printing: video poster", "<video width=200 height=100 poster='http://print.blocked.test/poster.png'></video>",
         {}, true},
        {"printing: picture source for print",
         "<picture><source media='print' srcset='http://print.blocked.test/print.png'>"
         "<img src='/none.png' width=20 height=20></picture>", {}, true},
        // Channels the page's request handling refused already.
        {"img", "<img src='http://blocked.test/a.png'>"},
        {"css and font", "<link rel=stylesheet href='http://blocked.test/a.css'>"
                         "<style>@font-face{font-family:x;src:url(http://blocked.test/f.woff)}"
                         "p{font-family:x}</style><p>text</p>"},
        {"script", "<script src='http://blocked.test/a.js'></script>"},
        {"iframe", "<iframe src='http://blocked.test/frame.html'></iframe>"},
        {"preload", "<link rel=preload as=image href='http://blocked.test/pre.png'>"},
        {"fetch, xhr, beacon", "<script>fetch('http://blocked.test/f').catch(() => {});"
                               "var x = new XMLHttpRequest(); x.open('GET', 'http://blocked.test/x'); x.send();"
                               "navigator.sendBeacon('http://blocked.test/b', 'd')</script>"},
        {"EventSource", "<script>new EventSource('http://blocked.test/events')</script>"},
        {"WebSocket", "<script>new WebSocket('ws://blocked.test/socket')</script>"},
        {"dedicated and blob worker",
         "<script>new Worker('/dedicated.js');"
         "new Worker(URL.createObjectURL(new Blob([\"fetch('http://blocked.test/blob-worker')\"])))</script>"},
        {"meta refresh", "<meta http-equiv=refresh content='0; url=http://blocked.test/refresh'>"},
        {"form POST", "<form method=post action='http://blocked.test/post'><input name=a value=b></form>"
                      "<script>document.forms[0].submit()</script>"},
        {"host spellings", "<img src='http://BLOCKED.TEST./a.png'><img src='http://x.Blocked.Test/b.png'>"
                           "<img src='http://blocked%2Etest/c.png'>"},
    };
    // The worker may be installing, waiting or already active when register() resolves. Whichever
    // is there gets the message that triggers its third request.
    Good->SetPage("/sw-page.html",
                  "<script>navigator.serviceWorker.register('/sw.js').then(r => {"
                  "  const w = r.installing || r.waiting || r.active;"
                  "  if (w) w.postMessage('go');"
                  "}).catch(() => {})</script>");

    // One tab serves the whole table, so each channel is judged by differences from the values
    // read just before its load.
    TTab& tab = NewTab();
    int index = 0;
    for (const TChannel& channel : channels) {
        SCOPED_TRACE(channel.Name);
        // Numbered by position in the table from 1: the second entry is served as /channel2.html.
        // An entry with an address of its own uses up a number without serving a page.
        const QByteArray path = "/channel" + QByteArray::number(++index) + ".html";
        if (!channel.Html.isEmpty())
            Good->SetPage(path, "<html><body>" + channel.Html + "</body></html>");
        // An index into the log: entries from here on count for this channel, which relies on new
        // entries being added at the end.
        const qsizetype logBefore = Log().size();
        const int listedBefore = Listed->AcceptedConnections();
        const int goodRequestsBefore = GoodRequestsForListedHosts();
        const qsizetype goodBefore = Good->Requests().size();
        const QString address = channel.Address.isEmpty()
            ? QString::fromLatin1("http://" + pageHost + path)
            : QString::fromLatin1(channel.Address);
        const auto listedInLog = [&] {
            const QList<const TLogObj*> log = Log();
            for (qsizetype i = logBefore; i < log.size(); ++i)
                if (log[i]->URI.toLower().contains("blocked"))
                    return true;
            return false;
        };
        // Searches the whole log, not just this channel's part, for an address that must have been
        // recorded, such as the script of a worker. Channels without such an address pass at once.
        const auto loggedAsAsked = [&] {
            if (channel.Logged.isEmpty())
                return true;
            for (const TLogObj* entry : Log())
                if (entry->URI.startsWith(channel.Logged))
                    return true;
            return false;
        };
        // A refused top-level address still counts as loaded here, since Load waits for completion
        // and not for success.
        ASSERT_TRUE(tab.Load(address));
        if (channel.Print) {
            Settle(1500);
            bool printed = false;
            // Ends the connection when the block is left. It is declared after printed and so
            // destroyed before it, and the handler cannot write to a variable that is gone.
            QObject receiver;
            QObject::connect(tab.View->Browser.data(), &TWVBrowser::PrintToPdfStreamCompleted, &receiver,
                             [&] { printed = true; });
            ASSERT_TRUE(tab.View->Browser->PrintToPdfStream());
            EXPECT_TRUE(WaitFor([&] { return printed; }));
        }
        // Workers start and install at their own pace, on a busy machine well
        // after the page has loaded. Once the refusal is logged, any late
        // connection still gets its moment before the counts are read.
        WaitFor([&] { return listedInLog() && loggedAsAsked(); }, 15000);
        Settle(channel.Print ? 1000 : 1500);
        // Compared per channel, so that a leak is reported under the name of the channel that
        // caused it.
        EXPECT_EQ(Listed->AcceptedConnections(), listedBefore);
        EXPECT_EQ(GoodRequestsForListedHosts(), goodRequestsBefore);
        // The refusal is in the log, and nothing for a listed host is logged as passed.
        int refused = 0;
        const QList<const TLogObj*> log = Log();
        for (qsizetype i = logBefore; i < log.size(); ++i) {
            // Lower case, because the host spellings channel asks for BLOCKED.TEST. and
            // x.Blocked.Test.
            if (!log[i]->URI.toLower().contains("blocked"))
                continue;
            EXPECT_EQ(log[i]->Status, BlockStatusBlocked) << log[i]->Method.constData() << ' '
                                                          << log[i]->URI.constData();
            // Names are compared instead of enum values, so a failure prints readable reasons.
            if (reason != TRefusalReason::rrNone)
                EXPECT_EQ(RefusalReasonName(log[i]->ReportedReason()), QByteArray(RefusalReasonName(reason)))
                    << log[i]->Method.constData() << ' ' << log[i]->URI.constData();
            ++refused;
        }
        // A page that never made its request would leave the connection counts unchanged too. At
        // least one refusal proves that the channel was really tried.
        EXPECT_GT(refused, 0);
        EXPECT_TRUE(loggedAsAsked()) << channel.Logged.constData();
        // With an allow-list nothing but its host reached the other server either.
        if (!allowedHost.isEmpty())
            for (qsizetype i = goodBefore; i < Good->Requests().size(); ++i)
                EXPECT_EQ(Good->Requests()[i].Host, allowedHost) << Good->Requests()[i].Path.constData();
    }
    // Totals since the suite began, not differences. They hold only while no earlier test has
    // connected to Listed, so the test that does so on purpose has to stay behind the two that
    // call this function.
    EXPECT_EQ(Listed->AcceptedConnections(), 0);
    EXPECT_EQ(GoodRequestsForListedHosts(), 0);
}

TEST_F(NetworkGuardE2E, NoChannelReachesAListedHostAndEveryRefusalIsLogged)
{
    CheckEveryChannel(TRefusalReason::rrNone, {});
}

TEST_F(NetworkGuardE2E, InAllowListModeNoChannelReachesAnotherHostAndEveryRefusalSaysAllowList)
{
    // One allowed host, the block list off: only the allow-list can refuse.
    // (localhost, as the service worker needs a secure origin.)
    auto list = std::make_shared<TAllowList>();
    ASSERT_TRUE(list->Add("localhost"));
    Config->AllowList = list;
    Config->AdBlockEnabled = false;
    // Tells the running engine that the rules in Config have changed. Both fields are set first,
    // so it sees the finished combination.
    WVEngine().Loader()->ConnectionPolicyChanged();
    CheckEveryChannel(TRefusalReason::rrAllowList, "localhost");
    // Config is shared with the tests that follow, so the block list is put back. This also
    // happens when an ASSERT fails inside CheckEveryChannel, as that leaves only the helper and
    // not this test.
    Config->AllowList.reset();
    Config->AdBlockEnabled = true;
    WVEngine().Loader()->ConnectionPolicyChanged();
}

TEST_F(NetworkGuardE2E, AllowedHostsAndLoopbackStillWork)
{
    Good->SetPage("/fine.html", "<html><body><img src='http://cdn.good.test/pic.png'>"
                                "<script>fetch('http://127.0.0.1/api').catch(() => {})</script></body></html>");
    TTab& tab = NewTab();
    // Read after the tab is set up, so only connections from here on count.
    const int before = Good->AcceptedConnections();
    ASSERT_TRUE(tab.Load("http://www.good.test/fine.html"));
    ASSERT_TRUE(WaitFor([&] { return Good->CountFor("127.0.0.1", "/api") == 1; }));
    EXPECT_EQ(Good->CountFor("www.good.test", "/fine.html"), 1);
    EXPECT_EQ(Good->CountFor("cdn.good.test", "/pic.png"), 1);
    EXPECT_GE(Good->AcceptedConnections() - before, 3);
    EXPECT_TRUE(tab.Completions.back().IsSuccess);
}

TEST_F(NetworkGuardE2E, AHostAllowedWhileTheBlockerWasOffIsRefusedOnceItIsOn)
{
    // A redirect is the channel the page's own filter cannot stop: only the
    // guard's decision keeps its connection from leaving.
    Redirect(Good, "/jump", "http://ads.blocked.test/landing.html");
    Listed->SetPage("/landing.html", "<html><body>Werbung</body></html>");
    TTab& tab = NewTab();
    Config->AdBlockEnabled = false;
    WVEngine().Loader()->ConnectionPolicyChanged();
    const int before = Listed->AcceptedConnections();
    ASSERT_TRUE(tab.Load("http://www.good.test/jump"));
    // The landing page has to be reached while the blocker is off. Otherwise the refusal further
    // down would prove nothing about a change of decision.
    ASSERT_TRUE(WaitFor([&] { return Listed->CountFor("ads.blocked.test", "/landing.html") == 1; }));

    // What the ad-blocker switch does.
    Config->AdBlockEnabled = true;
    WVEngine().Loader()->ConnectionPolicyChanged();
    // The new baseline, which includes the connections allowed so far.
    const int allowedWhileOff = Listed->AcceptedConnections();
    EXPECT_GT(allowedWhileOff, before);
    // The query makes this a new address, so a stored answer to the first load cannot stand in for
    // it.
    ASSERT_TRUE(tab.Load("http://www.good.test/jump?again"));
    test::Settle(500);
    EXPECT_EQ(Listed->AcceptedConnections(), allowedWhileOff);
    // The connection count alone would miss a request sent over a connection kept open from the
    // first load. The request count covers that case.
    EXPECT_EQ(Listed->CountFor("ads.blocked.test", "/landing.html"), 1);
}

TEST_F(NetworkGuardE2E, OfflineClosesOpenChannelsAndNothingConnects)
{
    Script(Good, "/poll-worker.js", "setInterval(() => fetch('/worker-poll').catch(() => {}), 100);");
    Good->SetPage("/poll.html",
                  "<html><body><script>"
                  "setInterval(() => fetch('/poll').catch(() => {}), 100);"
                  "new SharedWorker('/poll-worker.js');"
                  "const ws = new WebSocket('ws://ws.test/live');"
                  "ws.onopen = () => setInterval(() => { try { ws.send('tick'); } catch (e) {} }, 100);"
                  "</script></body></html>");
    Good->SetPage("/background.html",
                  "<html><body><script>setInterval(() => fetch('/bg-poll').catch(() => {}), 100);"
                  "</script></body></html>");
    TTab& tab = NewTab();
    TTab& background = NewTab();
    ASSERT_TRUE(background.Load("http://www.good.test/background.html"));
    ASSERT_TRUE(tab.Load("http://www.good.test/poll.html"));
    // All four channels must be running before the switch, or their silence afterwards would mean
    // nothing. A tick is a frame of 10 bytes: 2 of header, 4 of mask and 4 of text. More than 20
    // bytes therefore means at least three ticks.
    ASSERT_TRUE(WaitFor([&] {
        return Good->CountFor("www.good.test", "/poll") > 2 && Good->CountFor("www.good.test", "/worker-poll") > 2
            && Good->CountFor("www.good.test", "/bg-poll") > 2 && Sockets->BytesReceived > 20;
    }));
    ASSERT_EQ(Sockets->Open, 1);

    SetOffline(true);
    // The guard closes the WebSocket it relays.
    EXPECT_TRUE(WaitFor([&] { return Sockets->Open == 0; }, 5000));
    Settle(300); // requests under way when the switch came
    // Baselines for everything that must stand still from here on.
    const int good = Good->AcceptedConnections();
    const int listed = Listed->AcceptedConnections();
    const int sockets = Sockets->Accepted;
    const qint64 socketBytes = Sockets->BytesReceived;

    // A page opened offline, a service worker registered offline, a new socket.
    TTab& late = NewTab();
    // This tab was created after SetOffline(true) went through the list, so it is switched by
    // itself.
    late.View->Browser->SetOffline(true);
    // The result is ignored: whether the page completes does not matter, only that no server hears
    // of it.
    late.Load("http://www.good.test/poll.html");
    // Time for about 25 rounds of the 100 ms timers in the two older tabs.
    Settle(2500);
    EXPECT_EQ(Good->AcceptedConnections(), good);
    EXPECT_EQ(Listed->AcceptedConnections(), listed);
    EXPECT_EQ(Sockets->Accepted, sockets);
    EXPECT_EQ(Sockets->BytesReceived, socketBytes);

    // A local file still opens.
    const QString file = Temp->filePath("offline.html");
    {
        // The inner block closes the file, and so writes it out, before the browser opens it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<html><head><title>Local</title></head><body>local</body></html>");
    }
    ASSERT_TRUE(late.Load(file));
    EXPECT_TRUE(late.Completions.back().IsSuccess);
    EXPECT_EQ(Good->AcceptedConnections(), good);
}

TEST_F(NetworkGuardE2E, RtcPeerConnectionSendsNoUdp)
{
    QUdpSocket udp;
    // A port picked by the system, read back below and written into the page as its STUN and TURN
    // server.
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    int datagrams = 0;
    QObject::connect(&udp, &QUdpSocket::readyRead, [&] {
        // Every waiting datagram has to be read, as Qt does not signal again while one is left
        // pending.
        while (udp.hasPendingDatagrams()) {
            udp.receiveDatagram();
            ++datagrams;
        }
    });
    const QByteArray port = QByteArray::number(udp.localPort());
    // The data channel gives the offer something to negotiate, and setLocalDescription starts the
    // gathering of candidates, which is when the servers would be contacted. An event without a
    // candidate marks the end, and the title carries that out to the test.
    Good->SetPage("/rtc.html",
                  "<html><body><script>"
                  "const pc = new RTCPeerConnection({iceServers: ["
                  "  {urls: 'stun:127.0.0.1:" + port + "'},"
                  "  {urls: 'turn:127.0.0.1:" + port + "?transport=udp', username: 'u', credential: 'p'}]});"
                  "pc.createDataChannel('x');"
                  "pc.onicecandidate = e => { if (!e.candidate) document.title = 'gathered'; };"
                  "pc.createOffer().then(o => pc.setLocalDescription(o));"
                  "</script></body></html>");
    TTab& tab = NewTab();
    ASSERT_TRUE(tab.Load("http://www.good.test/rtc.html"));
    // Not asserted: gathering may end late or not at all when nothing can be sent. The wait only
    // gives it up to 8 seconds to try.
    WaitFor([&] { return tab.View->Browser->DocumentTitle() == "gathered"; }, 8000);
    Settle(1000);
    // A single STUN or TURN request would already arrive here as a datagram.
    EXPECT_EQ(datagrams, 0);
}
