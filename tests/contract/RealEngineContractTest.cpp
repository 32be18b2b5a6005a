// The engine contract against Qt WebEngine, plus what only the real engine
// can show: page scripts, keys, new windows, the start checks and where the
// profile writes. One Chromium start serves the whole executable.
#include "EngineContract.h"

#include "engine/qtwebengine/QtEngineLoader.h"
#include "engine/qtwebengine/QtWebEngineBackend.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QDirIterator>
#include <QKeyEvent>
#include <QTimer>
#include <QTcpSocket>

#include <unistd.h>

namespace lv::contract {
namespace {

// Checks the engine contract on Qt WebEngine and adds tests that need real Chromium. The set-up
// starts a local server, puts its host rules into Chromium's flags, gives the process an empty
// home and points the loader at a profile folder, which has to happen before the engine starts.
// Tests then publish pages on the server, load them through the shared fixture's browser and judge
// by signals, titles and the requests that the server counted. Server, folders and environment
// belong to the whole process, so a test that changes them affects those after it.
struct RealBackend {
    static test::TestHttpServer* Server;
    static QTemporaryDir* Home;
    static QTemporaryDir* Data;
    static QByteArray FlagsFromEnvironment;

    static void SetUpEngine()
    {
        // A further call finds the server and stops here, so the port, folders and flags of the
        // first call stay in force. Chromium takes its switches once, at its start.
        if (Server)
            return;
        // Only this test process runs without the sandbox (CI runs as root).
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Server = new test::TestHttpServer;
        ASSERT_TRUE(Server->IsListening());
        FlagsFromEnvironment = Server->HostResolverRules();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", FlagsFromEnvironment);
        // An empty home of its own, to see whether the engine writes there.
        Home = new QTemporaryDir;
        Data = new QTemporaryDir;
        // Libraries fall back to folders below HOME when the XDG variables are unset. Were one of
        // them still set, files could go there and the check for an empty home would miss them.
        qputenv("HOME", QFile::encodeName(Home->path()));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qunsetenv(name);
        // Lies in Data and not in Home, so that a write to the right place is not mistaken for one
        // to the home folder.
        Engine().Loader()->UserDataFolder = Data->filePath(QStringLiteral("profile"));
    }
    static TWVEngine& Engine() { return qtwebengine::RealWVEngine(); }

    // The host is ignored: a page is published by path and can be loaded under whichever test host
    // resolves to the server.
    static void ServePage(const QString&, const QString& path, const QByteArray& html, int status = 200)
    {
        Server->SetPage(path.toUtf8(), html, status);
    }
    static int Received(const QString& host, const QString& path = {})
    {
        return Server->CountFor(host.toUtf8(), path.toUtf8());
    }
};

test::TestHttpServer* RealBackend::Server = nullptr;
QTemporaryDir* RealBackend::Home = nullptr;
QTemporaryDir* RealBackend::Data = nullptr;
QByteArray RealBackend::FlagsFromEnvironment;

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Real, EngineContract, RealBackend);

class RealEngine : public EngineContract<RealBackend> {
protected:
    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
    {
        // Qt WebEngine takes keys on an inner widget, the view's focus proxy, and not on the view
        // itself.
        QWidget* target = Browser->View()->focusProxy();
        ASSERT_NE(target, nullptr);
        QKeyEvent event(type, key, modifiers, text);
        // sendEvent delivers before it returns, so the tests may look at what the handler recorded
        // right after SendKey.
        QCoreApplication::sendEvent(target, &event);
    }
};

TEST_F(RealEngine, JavaScriptOffStopsPageScripts)
{
    // The markup gives one title and the script another, so the title tells whether the script
    // ran.
    RealBackend::ServePage({}, "/scripted.html",
                           "<html><head><title>Static</title>"
                           "<script>document.title = 'Scripted';</script></head><body>x</body></html>");
    ASSERT_TRUE(Load(QStringLiteral("http://pages.test/scripted.html")));
    EXPECT_TRUE(WaitFor([this] { return Browser->DocumentTitle() == "Scripted"; }));

    EXPECT_TRUE(Browser->IsScriptEnabled());
    ASSERT_TRUE(Browser->SetIsScriptEnabled(false));
    EXPECT_FALSE(Browser->IsScriptEnabled());
    ASSERT_TRUE(Load(QStringLiteral("http://pages.test/scripted.html?again")));
    // A change that must not happen cannot be waited for; the pause gives a script that still ran
    // time to show its title.
    Settle(300);
    EXPECT_EQ(Browser->DocumentTitle(), QStringLiteral("Static"));

    // The program's own scripts still run (the page's HTML can still be saved).
    QString result;
    QObject receiver;
    // The receiver is declared after result and so destroyed before it, which cuts the connection
    // while the string still exists. The browser belongs to the fixture and outlives both.
    QObject::connect(Browser.get(), &TWVBrowser::ExecuteScriptCompleted, &receiver,
                     [&](int, const QString& json, int) { result = json; });
    // Results are JSON text, so even an empty title would come as two quote marks. An empty string
    // therefore means no answer yet.
    ASSERT_TRUE(Browser->ExecuteScript(QStringLiteral("document.title"), 1));
    ASSERT_TRUE(WaitFor([&] { return !result.isEmpty(); }));
    EXPECT_EQ(result, QStringLiteral("\"Static\""));
}

TEST_F(RealEngine, ScriptValuesKeepTheirJsonForm)
{
    ASSERT_TRUE(LoadString(QStringLiteral("<html><head><title>t</title></head><body></body></html>")));
    QHash<int, QString> results;
    QObject receiver;
    QObject::connect(Browser.get(), &TWVBrowser::ExecuteScriptCompleted, &receiver,
                     [&](int, const QString& json, int id) { results[id] = json; });
    // Left the script, right the expected JSON. The second script yields a real line break and an
    // a-umlaut, of which JSON escapes the break alone. The brackets around the object keep it from
    // being read as a block, and a thrown error comes back as null.
    const QList<std::pair<QString, QString>> cases = {
        {"42", "42"},
        {"'line\\nbreak \\u00e4'", "\"line\\nbreak \u00e4\""},
        {"true", "true"},
        {"null", "null"},
        {"({a: [1, 'b']})", "{\"a\":[1,\"b\"]}"},
        {"throw new Error('x')", "null"},
    };
    for (int i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(Browser->ExecuteScript(cases[i].first, i + 1));
    ASSERT_TRUE(WaitFor([&] { return results.size() == cases.size(); }));
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(results.value(i + 1), cases[i].second) << qPrintable(cases[i].first);
}

TEST_F(RealEngine, NewWindowRequestReportsTheAddressAndOpensNothing)
{
    ASSERT_TRUE(LoadString(QStringLiteral("<html><head><title>opener</title></head><body></body></html>")));
    QStringList asked;
    QObject receiver;
    QObject::connect(Browser.get(), &TWVBrowser::NewWindowRequested, &receiver,
                     [&](TWVNewWindowRequestedEventArgs* args) {
                         asked << args->Uri;
                         args->Handled = true;
                     });
    ASSERT_TRUE(Browser->ExecuteScript(QStringLiteral("window.open('http://popup.test/new.html')"), 1));
    ASSERT_TRUE(WaitFor([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.first(), QStringLiteral("http://popup.test/new.html"));
    Settle(300);
    EXPECT_EQ(RealBackend::Received("popup.test"), 0);
    // topLevelWidgets lists hidden windows too, so a popup that was made but not shown would also
    // raise the count.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 1); // only our host
}

TEST_F(RealEngine, KeysReachTheHandlerAndHandledKeysStayFromThePage)
{
    // The page writes the last key it saw into its title; as long as the title is "keys", none has
    // reached it.
    ASSERT_TRUE(LoadString(QStringLiteral(
        "<html><head><title>keys</title></head><body><script>"
        "document.addEventListener('keydown', e => { document.title = 'key:' + e.key; });"
        "</script></body></html>")));
    std::vector<TWVAcceleratorKeyPressedEventArgs> seen;
    QObject receiver;
    QObject::connect(Browser.get(), &TWVBrowser::AcceleratorKeyPressed, &receiver,
                     [&](TWVAcceleratorKeyPressedEventArgs& args) {
                         seen.push_back(args);
                         args.Handled = args.Key == Qt::Key_L && args.Modifiers.testFlag(Qt::ControlModifier);
                     });
    ASSERT_TRUE(Browser->MoveFocus());

    SendKey(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].KeyEventKind, TWVKeyEventKind::kekKeyDown);
    EXPECT_EQ(seen[0].Key, Qt::Key_L);
    Settle(300);
    EXPECT_EQ(Browser->DocumentTitle(), QStringLiteral("keys"));

    // Press and release are reported separately: with Ctrl+L before them that makes three entries,
    // the release at index 2.
    SendKey(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    SendKey(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(WaitFor([this] { return Browser->DocumentTitle() == "key:a"; }));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].KeyEventKind, TWVKeyEventKind::kekKeyUp);

    SendKey(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].KeyEventKind, TWVKeyEventKind::kekSystemKeyDown);
}

TEST_F(RealEngine, StopEndsALoadThatNeverGetsAnAnswer)
{
    RealBackend::Server->NeverAnswer("/hang.html");
    const size_t before = Completions.size();
    ASSERT_TRUE(Browser->Navigate(QStringLiteral("http://slow.test/hang.html")));
    // Stop has to meet a load under way. Once the server has counted the request, the engine is
    // waiting for the answer.
    ASSERT_TRUE(WaitFor([] { return RealBackend::Received("slow.test", "/hang.html") == 1; }));
    Settle(100);
    EXPECT_EQ(Completions.size(), before);
    ASSERT_TRUE(Browser->Stop());
    ASSERT_TRUE(WaitFor([&] { return Completions.size() > before; }));
    EXPECT_FALSE(Completions.back().IsSuccess);
    EXPECT_EQ(Completions.back().HttpStatusCode, 0);
}

TEST_F(RealEngine, DropsAreLeftToTheWidgetsAroundTheView)
{
    ASSERT_TRUE(LoadString(QStringLiteral("<html><head><title>drop</title></head><body></body></html>")));
    ASSERT_TRUE(Browser->SetAllowExternalDrop(false));
    EXPECT_FALSE(Browser->View()->acceptDrops());
    // In Qt WebEngine the render widget lies on top of the view and would get the drag first, so
    // it is checked as well as the view.
    ASSERT_NE(Browser->View()->focusProxy(), nullptr);
    EXPECT_FALSE(Browser->View()->focusProxy()->acceptDrops());
    // Another site gets another render widget; it must refuse drops as well.
    RealBackend::ServePage({}, "/other.html", "<html><head><title>other</title></head></html>");
    ASSERT_TRUE(Load(QStringLiteral("http://other-site.test/other.html")));
    // children() also returns layouts and other plain objects; the type check keeps the cast
    // valid.
    for (QObject* child : Browser->View()->children())
        if (child->isWidgetType()) {
            EXPECT_FALSE(static_cast<QWidget*>(child)->acceptDrops()) << child->metaObject()->className();
        }
}

TEST_F(RealEngine, PrintUIShowsTheDialog)
{
    ASSERT_TRUE(LoadString(QStringLiteral("<html><head><title>print</title></head><body>p</body></html>")));
    bool dialogSeen = false;
    // ShowPrintUI does not return while the dialog is open, so the timer must be started
    // beforehand; it fires inside the dialog's event loop. It repeats every 50 ms until a modal
    // window is up, and closing that lets the call return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialogSeen = true;
            dialog->close();
        }
    });
    closer.start(50);
    EXPECT_TRUE(Browser->ShowPrintUI());
    EXPECT_TRUE(dialogSeen);
}

TEST_F(RealEngine, FolderListingOfALocalFolderOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile(dir.filePath(QStringLiteral("listed.txt"))).open(QIODevice::WriteOnly);
    const auto done = Load(dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);
    QString html;
    QObject receiver;
    QObject::connect(Browser.get(), &TWVBrowser::ExecuteScriptCompleted, &receiver,
                     [&](int, const QString& json, int) { html = json; });
    ASSERT_TRUE(Browser->ExecuteScript(QStringLiteral("document.body.innerText"), 1));
    ASSERT_TRUE(WaitFor([&] { return !html.isEmpty(); }));
    EXPECT_TRUE(html.contains(QLatin1String("listed.txt"))) << qPrintable(html);
}

TEST_F(RealEngine, SwitchesGoToChromiumAndTheEnvironmentIsLeftAsItWas)
{
    // The host-resolver rule from the environment works (every test host
    // reached the server), and the variable is back to what the test set.
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), RealBackend::FlagsFromEnvironment);
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_DATA_HOME"));

    // ctest passes "--webEngineArgs --remote-debugging-port=9339"; Chromium
    // must not have opened that port.
    if (!QCoreApplication::arguments().contains(QStringLiteral("--webEngineArgs")))
        GTEST_SKIP() << "run without --webEngineArgs";
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), 9339);
    EXPECT_FALSE(probe.waitForConnected(1000));
}

TEST_F(RealEngine, ProfileKeepsToTheUserDataFolder)
{
    // Storage and a cookie with a lifetime give the profile something to write to disk; a cookie
    // without max-age would last for the session alone.
    RealBackend::ServePage({}, "/storage.html",
                           "<html><head><title>Storage</title></head><body><script>"
                           "localStorage.setItem('k', 'v'); document.cookie = 'c=1; max-age=3600';"
                           "</script></body></html>");
    ASSERT_TRUE(Load(QStringLiteral("http://pages.test/storage.html")));
    TWVLoader* loader = RealBackend::Engine().Loader();
    EXPECT_FALSE(loader->ReleaseProfile()); // a browser still uses it
    // While the browser exists the profile is in use, so both objects go before the second
    // attempt, the browser ahead of the window that holds it.
    Browser.reset();
    Host.reset();
    ASSERT_TRUE(loader->ReleaseProfile());
    Settle(500);

    EXPECT_FALSE(QDir(loader->UserDataFolder).isEmpty());
    QStringList outside;
    // Hidden entries must be included, because names such as .cache and .config would otherwise be
    // passed over. Folders count too, even empty ones.
    QDirIterator it(RealBackend::Home->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        outside << it.next();
    EXPECT_TRUE(outside.isEmpty()) << qPrintable(outside.join(QLatin1Char('\n')));

    // The next browser gets a fresh profile on the same folder.
    Host.reset(RealBackend::Engine().NewWindowParent(nullptr));
    Browser.reset(RealBackend::Engine().NewBrowser(nullptr));
    ASSERT_TRUE(Browser->CreateBrowser(Host.get()));
    Host->SetBrowser(Browser.get());
    // The old connection ended with the old browser; without this one Completions would not grow.
    QObject::connect(Browser.get(), &TWVBrowser::NavigationCompleted, &Receiver,
                     [this](const TWVNavigationCompletedEventArgs& args) { Completions.push_back(args); });
    const auto done = Load(QStringLiteral("http://pages.test/storage.html"));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);
}

TEST(RealEngineStart, RefusesRootWithSandboxAndNamesAMissingHelper)
{
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qtwebengine::TQtWVLoader asRoot;
    const bool started = asRoot.StartEngine();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
    // Chromium refuses to run as root with its sandbox on, so the expected outcome depends on the
    // user who runs the test: root gets an error that names the variable, others get a started
    // engine.
    if (::geteuid() == 0) {
        EXPECT_FALSE(started);
        EXPECT_TRUE(asRoot.InitializationError());
        EXPECT_TRUE(asRoot.ErrorMessage().contains(QLatin1String("QTWEBENGINE_DISABLE_SANDBOX=1")))
            << qPrintable(asRoot.ErrorMessage());
        EXPECT_FALSE(asRoot.StartEngine()); // final for the process
    } else {
        EXPECT_TRUE(started);
    }

    qtwebengine::TQtWVLoader noHelper;
    noHelper.HelperProcessPath = QStringLiteral("/nonexistent/libexec/QtWebEngineProcess");
    EXPECT_FALSE(noHelper.StartEngine());
    EXPECT_EQ(noHelper.ErrorMessage(), QStringLiteral("File missing: /nonexistent/libexec/QtWebEngineProcess"));

    const QString helper = RealBackend::Engine().DefaultHelperProcessPath();
    EXPECT_TRUE(helper.endsWith(QLatin1String("/QtWebEngineProcess"))) << qPrintable(helper);
    EXPECT_TRUE(QFileInfo(helper).isExecutable()) << qPrintable(helper);
}

} // namespace lv::contract
