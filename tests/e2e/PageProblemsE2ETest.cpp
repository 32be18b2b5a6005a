// What the browser does when a page cannot be shown or asks for something,
// on the real engine, headless: a certificate it refuses, a renderer that is
// killed, permissions, an address for another program and a server's log-in.
// Every host name reaches the tests' own servers on 127.0.0.1.
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "engine/EngineLoader.h"
#include "support/TestHttpServer.h"
#include "support/TestHttpsServer.h"
#include "support/WaitFor.h"
#include "ui/Downloads.h"
#include "ui/PageRequests.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <signal.h>

using namespace lv;

namespace {

// Fixes the default limit at 20 s for the waits in this file. Calls that need another limit pass
// their own: 3 s for each click in ClickUntil, 60 s for the download that breaks off.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return test::WaitFor(done, timeoutMs);
}

// One view together with the navigation completions it has reported, oldest first. NewTab creates
// it on the heap and hands out references and a raw pointer to it, so it must not be moved or
// copied once its signal is connected.
struct TTab {
    std::unique_ptr<TWebView> View;
    std::vector<TWVNavigationCompletedEventArgs> Completions;

    // Null when the browser could not be created, which is why the tests assert on it before their
    // first Navigate. View itself is dereferenced unchecked and has to be set.
    TWVBrowser* Browser() const { return View->Browser.data(); }
    // An empty string stands in for a missing browser, so WaitForTitle can poll this and time out
    // instead of crashing.
    QString Title() const { return Browser() ? Browser()->DocumentTitle() : QString(); }
    bool WaitForTitle(const QString& title) { return WaitFor([&] { return Title() == title; }); }
    // Makes the engine's asynchronous script call synchronous: the callback stores the result and
    // the wait runs until it is there. What comes back is JSON text, so a page string keeps its
    // quotes ("\"secure.test\"") while a number or boolean reads 4 or true. An empty string means
    // that the script could not be started or gave no result in time.
    QString Run(const QString& script)
    {
        std::optional<QString> json;
        if (!View->RunScript(script, [&](TScriptExecutionRec* slot) { json = slot->ResultJson; }))
            return {};
        WaitFor([&] { return json.has_value(); });
        return json.value_or(QString());
    }
};

// Answers what the shared test server cannot: /intern.html with 401 and a
// Basic challenge until a request brings the one right user and password
// (recording what each request brought), /bericht as an attachment and
// /abbruch as an attachment whose connection breaks halfway.
class TSpecialServer : public QObject {
public:
    // One newConnection signal can stand for several waiting sockets, hence the inner loop. Each
    // socket is also the context of its own readyRead connection, so the handler goes away with
    // it.
    TSpecialServer()
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
        });
        // Port 0 lets the system pick a free port; Port() tells the tests which one it was.
        FServer.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return FServer.serverPort(); }
    QList<QByteArray> Authorizations; // one per request of the page, empty when none came
    // 16 bytes repeated 5000 times, 80000 bytes in all. It is public so that the download test can
    // compare the written file with exactly what was sent.
    static inline const QByteArray Report = QByteArray("Zeile 1\nZeile 2\n").repeated(5000);

private:
    // Called for every chunk that arrives. A request can come in pieces, so they are collected per
    // socket until the blank line that ends the headers; a GET has no body to wait for after that.
    void Read(QTcpSocket* socket)
    {
        // A reference into the hash, created empty on the socket's first chunk. It dangles as soon
        // as the entry is removed, which Send does first of all, so buffer must not be read after
        // an answer has begun.
        QByteArray& buffer = FBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The space after the path makes the match exact, as "/bericht2" would not fit. The "../"
        // in the file name is deliberate input: the download test checks that the proposed name
        // does not keep it.
        if (buffer.startsWith("GET /bericht "))
            return Send(socket, "200 OK", "Content-Disposition: attachment; filename=\"../Bericht 1.txt\"\r\n", Report);
        if (buffer.startsWith("GET /abbruch ")) {
            // Announces 200000 bytes but supplies 50000, so the browser can tell that the body is
            // incomplete.
            FBuffers.remove(socket);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                          "Content-Disposition: attachment; filename=\"abbruch.bin\"\r\n"
                          "Content-Length: 200000\r\nConnection: close\r\n\r\n" + QByteArray(50000, 'x'));
            // abort() throws away whatever is still in the write buffer, so the headers and the
            // first part are handed to the system before it. Without the flush the browser might
            // see no response at all instead of a broken one.
            socket->flush();
            socket->abort();
            return;
        }
        // Other paths, such as an icon the browser asks for by itself, end here and leave no entry
        // in Authorizations.
        if (!buffer.startsWith("GET /intern.html "))
            return Send(socket, "404 Not Found", {}, "nein");
        QByteArray authorization;
        // Header names are compared in lower case because their case is free; the value keeps its
        // own, since Base64 depends on it. "authorization:" has 14 characters, so mid(14) starts
        // right behind the colon, and trimmed() removes the leading space and the '\r' that
        // splitting at '\n' leaves behind.
        for (const QByteArray& line : buffer.split('\n'))
            if (line.toLower().startsWith("authorization:"))
                authorization = line.mid(14).trimmed();
        Authorizations << authorization;
        // Basic authentication sends user and password joined by a colon in Base64. The accented
        // letter is spelled as its two UTF-8 bytes, so a browser sending it in Latin-1 would be
        // turned away. The markup in the realm of the 401 answer lets the login test see that it
        // arrives as plain text.
        if (authorization == "Basic " + QByteArray("anna:s3cr\xC3\xA9t").toBase64())
            Send(socket, "200 OK", {}, "<html><head><title>Drinnen</title></head><body>ok</body></html>");
        else
            Send(socket, "401 Unauthorized", "WWW-Authenticate: Basic realm=\"Intern <b>Bereich</b>\"\r\n",
                 "<html><head><title>Abgewiesen</title></head><body>401</body></html>");
    }
    // Writes one complete answer and closes. The extra headers are pasted in as they are, so each
    // must end with its own "\r\n"; an empty value adds nothing. The content type follows from the
    // body: one that starts with "<html>" is sent as HTML, the rest as plain text.
    void Send(QTcpSocket* socket, const QByteArray& status, const QByteArray& headers, const QByteArray& body)
    {
        FBuffers.remove(socket);
        const QByteArray type = body.startsWith("<html>") ? "text/html" : "text/plain";
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Unlike abort(), this closes after the pending bytes have been written, so even the 80000
        // bytes of the report go out whole.
        socket->disconnectFromHost();
    }
    QTcpServer FServer;
    // What each socket has sent so far, until its request is answered.
    QHash<QTcpSocket*, QByteArray> FBuffers;
};

// The servers, the configuration and the parent window are built once and shared by the tests of
// the suite, while the tabs belong to a single test. Pages, profile folder and server counters
// therefore carry over from one test to the next, which is why tests use host names and paths to
// keep their requests apart.
class PageProblemsE2E : public ::testing::Test {
protected:
    // Runs before any view exists. The environment variables have to be in place by then, because
    // the engine reads them when it starts, and later changes would have no effect.
    static void SetUpTestSuite()
    {
        // A value already set in the environment wins; otherwise the engine's sandbox is switched
        // off for the test run.
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Server = new test::TestHttpServer;
        Https = new test::TestHttpsServer;
        ASSERT_TRUE(Server->IsListening());
        ASSERT_TRUE(Https->IsListening());
        // Both servers on loopback, each at its own port given in the address.
        // nirgends.test has no address at all.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--host-resolver-rules=\"MAP nirgends.test ~NOTFOUND, MAP * 127.0.0.1\"");
        // Each page has a title of its own, since the tests recognise by the title which page a
        // tab has reached.
        Server->SetPage("/alive.html", "<html><head><title>Lebendig</title></head><body>da</body></html>");
        Server->SetPage("/other.html", "<html><head><title>Nebenan</title></head><body>da</body></html>");
        // Calls ask() twice while loading, which gives two answers for the location and two for
        // the camera, plus one for notifications: five in all. The doubled requests are what shows
        // that a refusal is reported once per page.
        Server->SetPage("/ask.html",
                        "<html><head><title>Frage</title></head><body><script>"
                        "var answers = [];"
                        "function ask() {"
                        "  navigator.geolocation.getCurrentPosition(function() { answers.push('ort:ja'); },"
                        "    function(e) { answers.push('ort:' + e.code); });"
                        "  navigator.mediaDevices.getUserMedia({video: true}).then(function() { answers.push('kamera:ja'); },"
                        "    function(e) { answers.push('kamera:' + e.name); });"
                        "}"
                        "ask(); ask();"
                        "Notification.requestPermission().then(function(p) { answers.push('nachricht:' + p); });"
                        "</script></body></html>");
        // Clipboard and local fonts, asked on a click (both want a user's
        // gesture); every answer, or that the page lacks the call, lands in
        // answers.
        Server->SetPage("/zugriff.html",
                        "<html><head><title>Zugriff</title></head><body style='margin:0'>"
                        "<button id=b style='display:block;width:300px;height:100px' onclick='ask()'>Fragen</button>"
                        "<script>"
                        "var answers = [];"
                        "function settle(name, call) {"
                        "  var promise;"
                        "  try { promise = call(); } catch (e) { answers.push(name + ':' + e.name); return; }"
                        "  if (!promise) { answers.push(name + ':fehlt'); return; }"
                        "  promise.then(function(v) { answers.push(name + ':ja:' + (v && v.length)); },"
                        "    function(e) { answers.push(name + ':' + e.name); });"
                        "}"
                        "function ask() {"
                        "  settle('ablage', function() { return navigator.clipboard && navigator.clipboard.readText(); });"
                        "  settle('schriften', function() { return window.queryLocalFonts && window.queryLocalFonts(); });"
                        "}"
                        "</script></body></html>");
        // The link is a block of 300 by 100 pixels at the page's corner, so Click hits it at (150,
        // 50), well inside the panel.
        Server->SetPage("/links.html",
                        "<html><head><title>Links</title></head><body style='margin:0'>"
                        "<a id=m href='mailto:anna@example.test?subject=Hallo' "
                        "style='display:block;width:300px;height:100px'>Post</a></body></html>");
        // Full screen goes through a button because the engine grants it only in response to a
        // user's gesture.
        Server->SetPage("/video.html",
                        "<html><head><title>Video</title></head><body style='margin:0'>"
                        "<button id=f style='display:block;width:300px;height:100px' "
                        "onclick='document.documentElement.requestFullscreen()'>Gross</button></body></html>");
        Special = new TSpecialServer;
        Temp = new QTemporaryDir;
        ASSERT_TRUE(Temp->isValid());
        // The profile lies in the temporary folder, so a run starts without stored permissions,
        // log-ins or cache and leaves nothing behind.
        Config = new TWebViewConfigRec;
        Config->UserDataFolder = Temp->filePath("UserData");
        Config->UserDataFolderSet = true;
        // The parent of every tab's view and a window of its own. It must be visible for the views
        // to be drawn and clicked, and the full-screen test watches its state.
        Panel = new QWidget;
        Panel->resize(640, 480);
        Panel->show();
        // Collects the texts of message boxes in a list that TearDown expects to be empty.
        SetMessageBoxHook([](const QString& text) { Messages << text; });
    }

    // Each test's TearDown has already destroyed its tabs, so no view still uses the panel, the
    // configuration or the profile folder when they are deleted here.
    static void TearDownTestSuite()
    {
        SetMessageBoxHook(nullptr);
        delete Panel;
        delete Config;
        delete Temp;
        delete Special;
        delete Https;
        delete Server;
    }

    void TearDown() override
    {
        // The tabs go first, so that a message raised while they close still counts against this
        // test. Clearing the list afterwards keeps one test's failure out of the next.
        Tabs.clear();
        EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join('\n'));
        Messages.clear();
    }

    // Reports of the refused permissions, as the frame's message panel gets them.
    static void WatchRequests(TTab& tab, QStringList& reports)
    {
        // The same callback also delivers the notes about refused log-ins and about downloads, so
        // those tests read their results from this list as well. The text arrives as UTF-8.
        WatchPageRequests(*tab.Browser(), Panel, [&reports](const QByteArray& text) {
            reports << QString::fromUtf8(text);
        });
    }

    // A real mouse click (the page sees a user's gesture) on the element's middle.
    static void Click(TTab& tab, const QString& id)
    {
        // Asks the page for the element's centre, as a JSON array of two numbers: [150,50] for a
        // block of 300 by 100 at the corner. The coordinates are used unscaled as widget
        // positions, which holds at a zoom of 1.
        const QString json = tab.Run(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                    ".getBoundingClientRect();return [r.left+r.width/2,"
                                                    "r.top+r.height/2];})()").arg(id));
        const QJsonArray at = QJsonDocument::fromJson(json.toUtf8()).array();
        // An unknown id makes the script fail and gives no pair of numbers. The assertion then
        // leaves only this function; the test that called it goes on, marked as failed.
        ASSERT_EQ(at.size(), 2) << qPrintable(json);
        QWidget* view = tab.Browser()->View();
        // Qt WebEngine takes its input in an inner widget that is the view's focus proxy. Events
        // sent to the outer view would not reach the page.
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        const QPointF pos(at.at(0).toDouble(), at.at(1).toDouble());
        QMouseEvent press(QEvent::MouseButtonPress, pos, target->mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        // The button is named as the one that changed, but the set of held buttons is empty, as it
        // is after a real release. Press and release on the same spot make the page's click.
        QMouseEvent release(QEvent::MouseButtonRelease, pos, target->mapToGlobal(pos), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }

    // A click that reaches the view before its first frame is dropped by the
    // engine: clicks again while the click's effect has not come within 3 s
    // (at most three clicks).
    static void ClickUntil(TTab& tab, const QString& id, const std::function<bool()>& happened)
    {
        // Returns nothing and reports no failure when the effect never comes, so the caller has to
        // check for it afterwards. An effect that is already there costs no further click.
        for (int click = 0; click < 3; ++click) {
            Click(tab, id);
            if (WaitFor(happened, 3000))
                return;
        }
    }

    // Takes a view through its start in the order the calls need: loader, browser objects,
    // connection. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value; a failed start therefore still yields a tab, and the caller must test Browser() for
    // null.
    TTab& NewTab()
    {
        auto tab = std::make_unique<TTab>();
        tab->View = std::make_unique<TWebView>();
        TWebView& view = *tab->View;
        EXPECT_TRUE(view.StartLoader(Config)) << qPrintable(Messages.join('\n'));
        EXPECT_TRUE(view.CreateBrowserObjects(Panel));
        // Gives the view the full size of the panel, so that the elements to be clicked lie inside
        // it.
        if (view.WindowParent)
            view.WindowParent->setGeometry(Panel->rect());
        EXPECT_TRUE(view.ConnectBrowser());
        if (view.Browser) {
            // The plain pointer stays valid when the unique_ptr moves into Tabs, because the
            // object itself does not move. The view is the context of the connection, so the
            // recording ends with the tab.
            TTab* raw = tab.get();
            QObject::connect(view.Browser.data(), &TWVBrowser::NavigationCompleted, &view,
                             [raw](const TWVNavigationCompletedEventArgs& args) { raw->Completions.push_back(args); });
        }
        Tabs.push_back(std::move(tab));
        // Refers to the heap object and not to the vector's slot, so a test may keep it while it
        // opens further tabs.
        return *Tabs.back();
    }

    // Any host name will do, as the resolver rule sends it to loopback, apart from the one mapped
    // to no address. Tests choose different names so that CountFor can tell their requests apart.
    // The port is that of the shared HTTP server; the other two servers need addresses built with
    // their own.
    static QString Address(const char* host, const char* path)
    {
        return QStringLiteral("http://%1:%2%3").arg(QLatin1String(host)).arg(Server->Port()).arg(QLatin1String(path));
    }

    static test::TestHttpServer* Server;
    static test::TestHttpsServer* Https;
    static TSpecialServer* Special;
    static QTemporaryDir* Temp;
    static TWebViewConfigRec* Config;
    static QWidget* Panel;
    static QStringList Messages;
    // Emptied after each test.
    std::vector<std::unique_ptr<TTab>> Tabs;
};

test::TestHttpServer* PageProblemsE2E::Server = nullptr;
test::TestHttpsServer* PageProblemsE2E::Https = nullptr;
TSpecialServer* PageProblemsE2E::Special = nullptr;
QTemporaryDir* PageProblemsE2E::Temp = nullptr;
TWebViewConfigRec* PageProblemsE2E::Config = nullptr;
QWidget* PageProblemsE2E::Panel = nullptr;
QStringList PageProblemsE2E::Messages;

TEST_F(PageProblemsE2E, SelfSignedCertificateIsRefusedAndTheTabNamesHostAndError)
{
    TTab& tab = NewTab();
    ASSERT_NE(tab.Browser(), nullptr);
    const QString address = QStringLiteral("https://secure.test:%1/geheim.html").arg(Https->Port());
    ASSERT_TRUE(tab.Browser()->Navigate(address));
    // The refusal is recognised by the title of the page shown in place of the site.
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Zertifikatsfehler: secure.test"))) << qPrintable(tab.Title());
    // The site itself never completes as loaded.
    for (const auto& completion : tab.Completions)
        EXPECT_FALSE(completion.IsSuccess && completion.Uri.startsWith(QStringLiteral("https:")));
    // Run returns JSON, hence the quotes inside the expected string.
    EXPECT_EQ(tab.Run(QStringLiteral("document.getElementById('host').textContent")), QStringLiteral("\"secure.test\""));
    EXPECT_EQ(tab.Run(QStringLiteral("document.getElementById('error').textContent")),
              QStringLiteral("\"Das Zertifikat stammt nicht von einer vertrauenswürdigen Stelle.\""));
    // The engine reached the server but sent it nothing over the refused connection.
    EXPECT_GE(Https->Connections(), 1);
    EXPECT_EQ(Https->Requests(), 0);
    EXPECT_FALSE(tab.Title().contains(QStringLiteral("Sicher")));
    // The page about it keeps the refused address, so it can be corrected.
    EXPECT_EQ(tab.Browser()->Source(), address);
    // Must hold before back() is called, which is undefined on an empty vector.
    ASSERT_FALSE(tab.Completions.empty());
    EXPECT_EQ(tab.Completions.back().Uri, address);
}

// A host that cannot be reached: the tab names host and port and what really
// happened, not the engine's words about its proxy (the network guard).
TEST_F(PageProblemsE2E, UnreachableHostsAreNamedWithTheRealCause)
{
    quint16 closedPort = 0;
    {
        // Binds a port the system considers free, notes its number and closes it again at the end
        // of the block. The block matters: while the probe lives, the port would accept the
        // connection the test wants refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // The expected host includes the port even where the address names none: the second case
    // expects 80, the default for http.
    const struct {
        QString Address;
        QString Title;
        QString Host;
        QString Reason;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/seite.html").arg(closedPort),
         QStringLiteral("Nicht erreichbar: 127.0.0.1"), QStringLiteral("127.0.0.1:%1").arg(closedPort),
         QStringLiteral("Die Verbindung wurde abgelehnt: Der Rechner ist erreichbar, aber an diesem Port "
                        "nimmt kein Dienst Verbindungen an.")},
        {QStringLiteral("http://nirgends.test/seite.html"), QStringLiteral("Nicht erreichbar: nirgends.test"),
         QStringLiteral("nirgends.test:80"),
         QStringLiteral("Der Rechnername wurde nicht gefunden: Zu diesem Namen gibt es keine Adresse.")},
    };
    TTab& tab = NewTab();
    ASSERT_NE(tab.Browser(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address.toStdString());
        // Drops the completions of the case before, so that front() below is the first one of this
        // navigation.
        tab.Completions.clear();
        ASSERT_TRUE(tab.Browser()->Navigate(c.Address));
        ASSERT_TRUE(tab.WaitForTitle(c.Title)) << qPrintable(tab.Title());
        EXPECT_EQ(tab.Run(QStringLiteral("document.getElementById('host').textContent")), '"' + c.Host + '"');
        EXPECT_EQ(tab.Run(QStringLiteral("document.getElementById('reason').textContent")), '"' + c.Reason + '"');
        // The link for another try has to lead to the address that failed and not to the page
        // describing the failure.
        EXPECT_EQ(tab.Run(QStringLiteral("document.getElementById('reload').getAttribute('href')")),
                  '"' + c.Address + '"');
        // innerText holds just the text a reader sees, so scripts and attributes cannot trip the
        // two checks. "ERR_" is how Chromium's own error names begin.
        const QString text = tab.Run(QStringLiteral("document.body.innerText"));
        EXPECT_FALSE(text.contains(QStringLiteral("ERR_"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("Proxy"), Qt::CaseInsensitive)) << qPrintable(text);
        ASSERT_FALSE(tab.Completions.empty());
        EXPECT_FALSE(tab.Completions.front().IsSuccess);
    }
    // A reachable page in the same tab loads as ever.
    ASSERT_TRUE(tab.Browser()->Navigate(Address("wieder.test", "/alive.html")));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Lebendig")));
}

TEST_F(PageProblemsE2E, KilledRendererShowsTheCrashPageAndReloadBringsThePageBack)
{
    TTab& other = NewTab();
    TTab& tab = NewTab();
    ASSERT_NE(tab.Browser(), nullptr);
    ASSERT_TRUE(other.Browser()->Navigate(Address("other.test", "/other.html")));
    ASSERT_TRUE(tab.Browser()->Navigate(Address("site.test", "/alive.html")));
    ASSERT_TRUE(other.WaitForTitle(QStringLiteral("Nebenan")));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Lebendig")));
    // The baseline for the count of 2 at the end, which shows that the reload fetched the page
    // from the server again.
    EXPECT_EQ(Server->CountFor("site.test", "/alive.html"), 1);

    const qint64 pid = tab.Browser()->RenderProcessId();
    // More than a formality: kill() with 0 would signal the test's own process group, and -1 every
    // process it may reach.
    ASSERT_GT(pid, 0);
    // The engine may place both tabs in one renderer. That has to be found out before the kill, as
    // the other tab can be expected to survive only in a process of its own.
    const bool shared = other.Browser()->RenderProcessId() == pid;
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);

    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Seite abgestürzt"))) << qPrintable(tab.Title());
    const QString reason = tab.Run(QStringLiteral("document.getElementById('reason').textContent"));
    EXPECT_TRUE(reason.contains(QStringLiteral("wurde beendet"))) << qPrintable(reason);
    EXPECT_EQ(tab.Run(QStringLiteral("document.getElementById('reload').textContent")), QStringLiteral("\"Neu laden\""));
    if (!shared) {
        // A tab in a renderer of its own goes on.
        EXPECT_EQ(other.Title(), QStringLiteral("Nebenan"));
        EXPECT_EQ(other.Run(QStringLiteral("document.title")), QStringLiteral("\"Nebenan\""));
    }

    // click() yields undefined; the ", 1" gives the script a plain number as its result.
    tab.Run(QStringLiteral("document.getElementById('reload').click(), 1"));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Lebendig"))) << qPrintable(tab.Title());
    EXPECT_EQ(Server->CountFor("site.test", "/alive.html"), 2);
    EXPECT_NE(tab.Browser()->RenderProcessId(), pid);
}

TEST_F(PageProblemsE2E, PermissionsAreRefusedWithoutAskingAndReportedOncePerPage)
{
    TTab& tab = NewTab();
    ASSERT_NE(tab.Browser(), nullptr);
    QStringList reports;
    // Has to come before Navigate, because the page asks for its permissions while it is still
    // loading.
    WatchRequests(tab, reports);
    // localhost: a secure context, where the page may ask at all.
    ASSERT_TRUE(tab.Browser()->Navigate(Address("localhost", "/ask.html")));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Frage")));
    QString answers;
    ASSERT_TRUE(WaitFor([&] {
        // Sorting makes the text independent of the order in which the answers arrive. Each answer
        // contains exactly one colon, as in "ort:1", so five colons mean that all five requests
        // have been settled.
        answers = tab.Run(QStringLiteral("answers.slice().sort().join(' ')"));
        return answers.count(QLatin1Char(':')) == 5;
    })) << qPrintable(answers);
    // 1 = PERMISSION_DENIED. Without a camera on the machine the engine
    // refuses it before asking (NotFoundError); with one, as not allowed.
    EXPECT_EQ(answers.count(QStringLiteral("ort:1")), 2) << qPrintable(answers);
    // The shared beginning "No" covers both NotFoundError and NotAllowedError, so the test passes
    // with and without a camera.
    EXPECT_EQ(answers.count(QStringLiteral("kamera:No")), 2) << qPrintable(answers);
    EXPECT_TRUE(answers.contains(QStringLiteral("nachricht:denied"))) << qPrintable(answers);
    reports.sort();
    // Whether the camera is reported depends on the machine, so that line is taken out before the
    // exact comparison. The location was asked for twice and must still appear once.
    reports.removeAll(QStringLiteral("Zugriff auf Kamera verweigert"));
    EXPECT_EQ(reports, QStringList({QStringLiteral("Zugriff auf Benachrichtigungen verweigert"),
                                    QStringLiteral("Zugriff auf Standort verweigert")}));
}

// Reading the clipboard and listing the machine's fonts. Qt WebEngine 6.8
// asks the browser for both, which refuses and reports them once per page;
// 6.4 refuses the clipboard itself without asking and has no call for the
// fonts. On either, every promise of the page is settled: nothing waits for
// an answer that never comes.
TEST_F(PageProblemsE2E, ClipboardAndLocalFontsAreRefusedAndNothingStaysPending)
{
    TTab& tab = NewTab();
    ASSERT_NE(tab.Browser(), nullptr);
    QStringList reports;
    WatchRequests(tab, reports);
    // The clipboard answers only a page that has the keyboard focus.
    Panel->activateWindow();
    tab.Browser()->View()->setFocus();
    QString answers;
    // Waits until the page has collected the given number of answers. The length is read before
    // the text, so when it matches, the text holds at least those answers; after a timeout it
    // shows in the failure message what had arrived.
    const auto settled = [&](int count) {
        return WaitFor([&] {
            const bool all = tab.Run(QStringLiteral("answers.length")) == QString::number(count);
            answers = tab.Run(QStringLiteral("answers.slice().sort().join(' ')"));
            return all;
        });
    };
    // A second page of the same origin asks anew and is reported anew: the
    // engine keeps no refusal to answer it with unseen.
    for (const char* path : {"/zugriff.html", "/zugriff.html?wieder"}) {
        SCOPED_TRACE(path);
        reports.clear();
        ASSERT_TRUE(tab.Browser()->Navigate(Address("localhost", path)));
        // Both rounds load a page with the same title, so in the second one the title alone would
        // already match the old page. The address tells them apart.
        ASSERT_TRUE(WaitFor([&] { return tab.Browser()->Source().endsWith(QLatin1String(path)); }));
        ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Zugriff")));
        ClickUntil(tab, QStringLiteral("b"), [&] { return tab.Run(QStringLiteral("answers.length")) != QStringLiteral("0"); });
        ASSERT_TRUE(settled(2)) << qPrintable(answers);
        // Asks a second time on the same page, which brings the answers to four while the reports
        // must stay at one of each kind. A single click is enough, as the view has already reacted
        // to one.
        Click(tab, QStringLiteral("b"));
        ASSERT_TRUE(settled(4)) << qPrintable(answers);
        // Split into whole entries, so that count() compares complete answers and not parts of the
        // text.
        const QStringList each = QString(answers).remove(QLatin1Char('"')).split(QLatin1Char(' '));
        EXPECT_EQ(each.count(QStringLiteral("ablage:NotAllowedError")), 2) << qPrintable(answers);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Refused, the call gives the page no font at all.
        EXPECT_EQ(each.count(QStringLiteral("schriften:ja:0")), 2) << qPrintable(answers);
        // Gives a surplus report time to arrive before the list is compared exactly.
        test::Settle(300);
        reports.sort();
        EXPECT_EQ(reports, QStringList({QStringLiteral("Zugriff auf Zwischenablage verweigert"),
                                        QStringLiteral("Zugriff auf lokale Schriften verweigert")}));
#else
        // The page notes "fehlt" when the call does not exist, so here too each click settles both
        // requests.
        EXPECT_EQ(each.count(QStringLiteral("schriften:fehlt")), 2) << qPrintable(answers);
        test::Settle(300);
        EXPECT_TRUE(reports.isEmpty()) << qPrintable(reports.join('\n'));
#endif
    }
}

TEST_F(PageProblemsE2E, PageFullScreenIsAllowedAndEscapeLeavesIt)
{
    TTab& tab = NewTab();
    ASSERT_NE(tab.Browser(), nullptr);
    ASSERT_TRUE(tab.Browser()->Navigate(Address("site.test", "/video.html")));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Video")));
    const QString isFull = QStringLiteral("document.fullscreenElement !== null");
    // A real mouse event is needed, since a click() from a script does not count as a user's
    // gesture.
    ClickUntil(tab, QStringLiteral("f"), [&] { return tab.Run(isFull) == QStringLiteral("true"); });
    EXPECT_TRUE(WaitFor([&] { return tab.Run(isFull) == QStringLiteral("true"); }));
    EXPECT_TRUE(Panel->isFullScreen());

    QWidget* view = tab.Browser()->View();
    // Keys go to the same inner widget as the clicks.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    // Page and window leave full screen separately, so both are waited for.
    EXPECT_TRUE(WaitFor([&] { return tab.Run(isFull) == QStringLiteral("false"); }));
    EXPECT_TRUE(WaitFor([&] { return !Panel->isFullScreen(); }));
}

TEST_F(PageProblemsE2E, MailtoLinkAsksFirstAndStartsNothingWhenDeclined)
{
    TTab& tab = NewTab();
    ASSERT_NE(tab.Browser(), nullptr);
    QStringList reports;
    WatchRequests(tab, reports);
    QStringList questions;
    bool answer = false;
    QList<QUrl> started;
    // The two hooks stand in for the question to the user and for the start of the other program.
    // The test sets the reply through answer and sees in started what would have been launched.
    SetExternalQuestionHook([&](const QString& text) {
        questions << text;
        return answer;
    });
    SetExternalLaunchHook([&](const QUrl& url) {
        started << url;
        return true;
    });
    ASSERT_TRUE(tab.Browser()->Navigate(Address("site.test", "/links.html")));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Links")));

    ClickUntil(tab, QStringLiteral("m"), [&] { return !questions.isEmpty(); });
    EXPECT_TRUE(WaitFor([&] { return questions.size() == 1; })) << questions.size();
    // A second question or a launch despite the refusal would come late, so the exact counts are
    // checked after a pause.
    test::Settle(300);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(QStringLiteral("\"mailto:\""))) << qPrintable(questions.first());
    EXPECT_TRUE(questions.first().contains(QStringLiteral("mailto:anna@example.test?subject=Hallo")))
        << qPrintable(questions.first());
    EXPECT_TRUE(started.isEmpty());
    // The declined link must not have taken the tab away from its page.
    EXPECT_EQ(tab.Title(), QStringLiteral("Links"));

    answer = true;
    // Only one click, because a repeat would raise a further question and upset the count of two.
    Click(tab, QStringLiteral("m"));
    EXPECT_TRUE(WaitFor([&] { return started.size() == 1; }));
    EXPECT_EQ(questions.size(), 2);
    if (!started.isEmpty()) {
        EXPECT_EQ(started.first().toString(), QStringLiteral("mailto:anna@example.test?subject=Hallo"));
    }
    // The hooks refer to local variables of this test, hence the reset at its end.
    SetExternalQuestionHook(nullptr);
    SetExternalLaunchHook(nullptr);
}

TEST_F(PageProblemsE2E, LoginDialogNamesTheRequestsHostAndTheGivenUserIsSent)
{
    TTab& tab = NewTab();
    ASSERT_NE(tab.Browser(), nullptr);
    QStringList reports;
    WatchRequests(tab, reports);
    // The arguments of one call of the login hook. ShownUser is the name the dialog would have
    // been filled with.
    struct TAsked {
        QString Host;
        QString Realm;
        bool Proxy;
        int Refused;
        QString ShownUser;
    };
    QList<TAsked> asked;
    bool give = false;
    QString password = QString::fromUtf8("s3cr\xC3\xA9t");
    // Returning false cancels the log-in, true sends what was put into user and secret. As user
    // also brings in the name from the previous try, it is recorded before it is overwritten.
    SetLoginHook([&](const QString& host, const QString& realm, bool proxy, int refused, QString& user,
                     QString& secret) {
        asked << TAsked{host, realm, proxy, refused, user};
        if (!give)
            return false;
        user = QStringLiteral("anna");
        secret = password;
        return true;
    });
    const QString address = QStringLiteral("http://intern.test:%1/intern.html").arg(Special->Port());

    // Cancelled: the server's own 401 page stays.
    ASSERT_TRUE(tab.Browser()->Navigate(address));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Abgewiesen"))) << qPrintable(tab.Title());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().Host, QStringLiteral("intern.test"));
    EXPECT_EQ(asked.first().Realm, QStringLiteral("Intern <b>Bereich</b>"));
    EXPECT_FALSE(asked.first().Proxy);
    EXPECT_EQ(asked.first().Refused, 0);

    // A wrong password: asked again, saying the last one was refused and
    // keeping the name; after the third refusal no more questions, the
    // server's refusal stays and the window says why.
    give = true;
    password = QStringLiteral("falsch");
    asked.clear();
    ASSERT_TRUE(tab.Browser()->Navigate(address));
    // Waits for the report and not for the title, because "Abgewiesen" is still showing from the
    // cancelled attempt and would match at once.
    ASSERT_TRUE(WaitFor([&] { return !reports.filter(QStringLiteral("Anmeldung")).isEmpty(); }))
        << reports.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Abgewiesen"))) << qPrintable(tab.Title());
    ASSERT_EQ(asked.size(), MaxLoginRefusals);
    // With a limit of 3, Refused runs 0, 1, 2; the first question has an empty name and the next
    // two show the one given before. The expected report below spells out "3-mal", so a change to
    // MaxLoginRefusals has to be followed there.
    for (int i = 0; i < MaxLoginRefusals; ++i) {
        EXPECT_EQ(asked[i].Refused, i);
        EXPECT_EQ(asked[i].ShownUser, i == 0 ? QString() : QStringLiteral("anna"));
    }
    EXPECT_EQ(reports.filter(QStringLiteral("Anmeldung")),
              QStringList{QStringLiteral("Anmeldung bei intern.test 3-mal abgelehnt, es wird nicht weiter gefragt")});
    test::Settle(300);
    EXPECT_EQ(asked.size(), MaxLoginRefusals);

    // The right one: the page opens, the name sent is the one given.
    password = QString::fromUtf8("s3cr\xC3\xA9t");
    asked.clear();
    ASSERT_TRUE(tab.Browser()->Navigate(address));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Drinnen"))) << qPrintable(tab.Title());
    ASSERT_EQ(asked.size(), 1);
    // The refusals of the previous navigation are not carried over: the count starts at 0 again.
    EXPECT_EQ(asked.first().Refused, 0);
    ASSERT_FALSE(Special->Authorizations.isEmpty());
    // Looks at the last entry alone, since the list also holds the earlier tries and requests that
    // brought no credentials.
    EXPECT_EQ(Special->Authorizations.last(), "Basic " + QByteArray("anna:s3cr\xC3\xA9t").toBase64());
    SetLoginHook(nullptr);
}

TEST_F(PageProblemsE2E, DownloadsAreWrittenWholeUnderTheChosenNameAndNothingOtherwise)
{
    TTab& tab = NewTab();
    ASSERT_NE(tab.Browser(), nullptr);
    QStringList reports;
    WatchRequests(tab, reports);
    // Gives the tab a page to keep, so that the test can show that a download replaces neither the
    // page nor its address.
    ASSERT_TRUE(tab.Browser()->Navigate(Address("site.test", "/other.html")));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Nebenan")));
    const QString folder = Temp->filePath(QStringLiteral("Downloads"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Hidden entries are included, so a partial file with a leading dot would be noticed too.
    const auto entries = [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    QStringList proposals;
    QString choice;
    // The hook's return value is the target path, and an empty one means cancelled. What it
    // receives is the proposed path, kept for the checks on the name.
    SetSaveDialogHook([&](const QString& proposed) {
        proposals << proposed;
        return choice;
    });
    // Address() would give the port of the shared server; downloads come from the special one.
    const auto address = [](const char* path) {
        return QStringLiteral("http://files.test:%1%2").arg(Special->Port()).arg(QLatin1String(path));
    };

    // Cancelled in the dialog: nothing is written.
    choice.clear();
    ASSERT_TRUE(tab.Browser()->Navigate(address("/bericht")));
    ASSERT_TRUE(WaitFor([&] { return proposals.size() == 1; }));
    test::Settle(500);
    // The tab still shows the page, and its address is the page's.
    EXPECT_EQ(tab.Browser()->Source(), Address("site.test", "/other.html"));
    EXPECT_TRUE(entries().isEmpty()) << qPrintable(entries().join(' '));
    // The server's name, made valid: it cannot climb out of the folder.
    const QFileInfo proposal(proposals.first());
    EXPECT_TRUE(proposal.isAbsolute());
    // Only the end of the name is fixed, which leaves open what becomes of the "../" in front, as
    // long as the name does not begin with a dot.
    EXPECT_TRUE(proposal.fileName().endsWith(QStringLiteral("Bericht 1.txt"))) << qPrintable(proposals.first());
    EXPECT_FALSE(proposal.fileName().startsWith(QLatin1Char('.'))) << qPrintable(proposals.first());

    // Chosen: the whole file under the chosen name, no temporary file left.
    choice = folder + QStringLiteral("/Bericht.txt");
    ASSERT_TRUE(tab.Browser()->Navigate(address("/bericht")));
    // The file is read only after the completion report, as before that it may be incomplete.
    ASSERT_TRUE(WaitFor([&] { return reports.contains(QStringLiteral("Download abgeschlossen: Bericht.txt")); }))
        << qPrintable(reports.join('|'));
    QFile written(choice);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), TSpecialServer::Report);
    EXPECT_EQ(entries(), QStringList({QStringLiteral("Bericht.txt")}));
    EXPECT_EQ(tab.Title(), QStringLiteral("Nebenan")); // the page stays

    // Broken off halfway: a failure is reported and no file is at the target.
    choice = folder + QStringLiteral("/abbruch.bin");
    ASSERT_TRUE(tab.Browser()->Navigate(address("/abbruch")));
    ASSERT_TRUE(WaitFor([&] {
        // The text after the last colon is the cause and is left open; the test requires just that
        // the failure is reported for this file.
        return !reports.filter(QStringLiteral("Download fehlgeschlagen: abbruch.bin: ")).isEmpty();
    }, 60000)) << qPrintable(reports.join('|'));
    test::Settle(300);
    // The listing still holds just the earlier download, so neither the target nor a partial file
    // has been left by the broken one.
    EXPECT_EQ(entries(), QStringList({QStringLiteral("Bericht.txt")}));
    SetSaveDialogHook(nullptr);
}

} // namespace
