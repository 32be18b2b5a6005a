// The browser control on the real engine, headless, against the tests' own
// HTTP server on 127.0.0.1: every host name reaches it through Chromium's
// host resolver rules, so the server sees exactly what left the engine.
// One Chromium start serves the whole executable.
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "core/BlockList.h"
#include "core/RequestLog.h"
#include "engine/EngineLoader.h"
#include "support/TestHttpServer.h"

#include "support/WaitFor.h"
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

using namespace lv;

namespace {

// Drives the browser control on the real engine and judges it by what the local server received,
// what the request log holds and what lies on disk. The suite set-up makes server, configuration,
// block list and host panel once, ahead of the first tab. Tests set the switches in the shared
// configuration and then build tabs, which record completed loads; loading, opening and running
// scripts start an action and wait for its result. After a test the tabs are closed and an
// unexpected message box fails it; the next set-up resets log and switches.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return test::WaitFor(done, timeoutMs);
}

using test::Settle;

void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(content);
}

QStringList Entries(const QString& folder)
{
    // Hidden and System are asked for so that dot files and broken links show up as well. A
    // missing folder gives the same empty list as an empty one, and names come sorted, which the
    // comparisons with fixed lists need.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// One control with its browser and what its events reported.
struct TTab {
    std::unique_ptr<TWebView> View;
    std::vector<TWVNavigationCompletedEventArgs> Completions;

    // before is the number of completions ahead of the action. With 1 before, the wait ends at 2
    // and the newest is returned; after 20 seconds without one the result is nullopt.
    std::optional<TWVNavigationCompletedEventArgs> WaitForCompletion(size_t before)
    {
        if (!WaitFor([&] { return Completions.size() > before; }))
            return std::nullopt;
        return Completions.back();
    }
    std::optional<TWVNavigationCompletedEventArgs> Load(const QString& uri)
    {
        // Counted before Navigate, because a completion that arrives during the call would
        // otherwise be taken for an old one.
        const size_t before = Completions.size();
        if (!View->Browser->Navigate(uri))
            return std::nullopt;
        return WaitForCompletion(before);
    }
    std::optional<TWVNavigationCompletedEventArgs> Open(const QString& path)
    {
        const size_t before = Completions.size();
        if (!View->OpenFile(path.toUtf8()))
            return std::nullopt;
        return WaitForCompletion(before);
    }
    // The script's completion value as JSON text; empty when it never came.
    QString Run(const QString& script)
    {
        std::optional<QString> json;
        if (!View->RunScript(script, [&](TScriptExecutionRec* slot) { json = slot->ResultJson; }))
            return {};
        WaitFor([&] { return json.has_value(); });
        return json.value_or(QString());
    }
};

class BrowserControlE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Only this test process runs without the sandbox (CI runs as root).
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Server = new test::TestHttpServer;
        ASSERT_TRUE(Server->IsListening());
        // Must be set before a tab starts the engine, as Chromium reads its switches at the start.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", Server->HostResolverRules());
        Temp = new QTemporaryDir;
        ASSERT_TRUE(Temp->isValid());
        Config = new TWebViewConfigRec;
        Config->UserDataFolder = Temp->filePath("UserData");
        Config->UserDataFolderSet = true;
        // One line in hosts-file form. The tests expect it to cover the names below blocked.test
        // too.
        ASSERT_TRUE(LoadBlockListText(*Config, "127.0.0.1 blocked.test\n"));
        Config->AdBlockEnabled = true;
        // Shown and given a fixed size, because the tabs fill it and the screenshot test compares
        // with that size.
        Panel = new QWidget;
        Panel->resize(640, 480);
        Panel->show();
        // Texts are collected instead of shown, so no box waits for a click; TearDown expects the
        // list to be empty.
        SetMessageBoxHook([](const QString& text) { Messages << text; });

        // A profile folder left by a process that has ended.
        QProcess ended;
        ended.start("/bin/true", {});
        ended.waitForFinished();
        StaleFolder = Config->UserDataFolder + QString("/p%1-stale").arg(ended.processId());
        // The folder has to exist before the first loader starts: the profile test expects the
        // start to have removed it.
        WriteFile(StaleFolder + "/Cookies", "old");
    }

    static void TearDownTestSuite()
    {
        // The hook goes first because it writes to Messages. TearDown has already closed the tabs,
        // so they no longer use panel or configuration when these are deleted.
        SetMessageBoxHook(nullptr);
        delete Panel;
        delete Config;
        delete Temp;
        delete Server;
    }

    void SetUp() override
    {
        Messages.clear();
        // The configuration is shared by the suite, so a test that turned a switch on would
        // otherwise pass it on to the next.
        Config->RequestLog.reset();
        Config->Offline = false;
        Config->ScriptDisabled = false;
    }

    void TearDown() override
    {
        // Closed before the check, so a message raised while closing also fails the test.
        Tabs.clear();
        EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join('\n'));
    }

    // The three steps build on each other: loader, then browser objects in the panel, then the
    // connection. EXPECT is used since ASSERT cannot stand in a function that returns a value; the
    // null checks keep a failed step from crashing here.
    TTab& NewTab()
    {
        auto tab = std::make_unique<TTab>();
        tab->View = std::make_unique<TWebView>();
        TWebView& view = *tab->View;
        EXPECT_TRUE(view.StartLoader(Config)) << qPrintable(Messages.join('\n'));
        EXPECT_TRUE(view.CreateBrowserObjects(Panel));
        if (view.WindowParent)
            view.WindowParent->setGeometry(Panel->rect());
        EXPECT_TRUE(view.ConnectBrowser());
        if (view.Browser) {
            // The tab lives on the heap, so its address still holds after the unique_ptr moves
            // into Tabs and when the vector grows. The reference returned below rests on the same.
            TTab* raw = tab.get();
            QObject::connect(view.Browser.data(), &TWVBrowser::NavigationCompleted, &view,
                             [raw](const TWVNavigationCompletedEventArgs& args) { raw->Completions.push_back(args); });
        }
        Tabs.push_back(std::move(tab));
        return *Tabs.back();
    }

    static QList<const TLogObj*> Log()
    {
        // The pointers lead into the shared log and must not be kept past its next reset. Without
        // a log the list is empty.
        QList<const TLogObj*> entries;
        if (Config->RequestLog)
            for (const TLogObj& entry : *Config->RequestLog)
                entries << &entry;
        return entries;
    }
    static int ReceivedFromHostsEndingIn(const QByteArray& suffix)
    {
        int count = 0;
        for (const auto& request : Server->Requests())
            count += request.Host.endsWith(suffix) ? 1 : 0;
        return count;
    }

    static test::TestHttpServer* Server;
    static QTemporaryDir* Temp;
    static TWebViewConfigRec* Config;
    static QWidget* Panel;
    static QStringList Messages;
    static QString StaleFolder;
    std::vector<std::unique_ptr<TTab>> Tabs;
};

test::TestHttpServer* BrowserControlE2E::Server = nullptr;
QTemporaryDir* BrowserControlE2E::Temp = nullptr;
TWebViewConfigRec* BrowserControlE2E::Config = nullptr;
QWidget* BrowserControlE2E::Panel = nullptr;
QStringList BrowserControlE2E::Messages;
QString BrowserControlE2E::StaleFolder;

} // namespace

TEST_F(BrowserControlE2E, ListedHostsAreLoggedAsBlockedAndNeverReachTheServer)
{
    QByteArray png;
    {
        // A real, if tiny, PNG, so the engine has an image it can decode; the inner scope closes
        // the buffer before the bytes are used.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    Server->SetResponse("/logo.png", {200, png, "image/png", {}});
    Server->SetResponse("/style.css", {200, "p { color: blue; }", "text/css", {}});
    Server->SetPage("/mixed.html",
                    "<html><head><title>Mixed</title>"
                    "<link rel=\"stylesheet\" href=\"http://cdn.test/style.css\">"
                    "<script src=\"http://tracker.blocked.test/t.js\"></script></head><body>"
                    "<p>Mixed page</p>"
                    "<img src=\"http://ads.blocked.test/banner1.png\">"
                    "<img src=\"http://ads.blocked.test/banner2.png\">"
                    "<img src=\"http://BLOCKED.test/banner3.png\">"
                    "<img src=\"http://cdn.test/logo.png\">"
                    "</body></html>");
    Server->ClearRequests();
    TTab& tab = NewTab();

    const auto done = tab.Load("http://pages.test/mixed.html");
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);
    EXPECT_EQ(done->HttpStatusCode, 200);
    ASSERT_TRUE(WaitFor([] { return Server->CountFor("cdn.test", "/logo.png") == 1; }));
    EXPECT_EQ(Server->CountFor("pages.test", "/mixed.html"), 1);
    EXPECT_EQ(Server->CountFor("cdn.test", "/style.css"), 1);
    Settle(300);
    EXPECT_EQ(ReceivedFromHostsEndingIn("blocked.test"), 0);

    int blocked = 0;
    QStringList passed;
    for (const TLogObj* entry : Log()) {
        // QUrl gives the host in lower case, so BLOCKED.test falls under the same comparison.
        const QByteArray host = QUrl(QString::fromUtf8(entry->URI)).host(QUrl::FullyEncoded).toUtf8();
        if (host.endsWith("blocked.test")) {
            EXPECT_EQ(entry->Status, BlockStatusBlocked) << entry->URI.constData();
            ++blocked;
        } else {
            EXPECT_EQ(entry->Status, BlockStatusPassed) << entry->URI.constData();
            passed << QString::fromUtf8(entry->URI);
        }
    }
    // The tracker script and the three banners; the one in capitals counts like the others.
    EXPECT_EQ(blocked, 4);
    EXPECT_TRUE(passed.contains("http://pages.test/mixed.html"));
    EXPECT_TRUE(passed.contains("http://cdn.test/logo.png"));
    EXPECT_TRUE(passed.contains("http://cdn.test/style.css"));
}

TEST_F(BrowserControlE2E, OfflineRefusesTheNetworkButOpensLocalFiles)
{
    Server->SetPage("/offline.html", "<html><head><title>Online only</title></head><body>x</body></html>");
    Server->ClearRequests();
    const QString local = Temp->filePath("local/page.html");
    WriteFile(local, "<html><head><title>Local page</title></head><body>Local text 815</body></html>");
    // Set before the tab is made, which takes the value over; the next check confirms it.
    Config->Offline = true;
    TTab& tab = NewTab();
    EXPECT_TRUE(tab.View->Browser->Offline());

    const auto refused = tab.Load("http://pages.test/offline.html");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->IsSuccess);
    Settle(200);
    // The whole request list is empty, so not even a side request such as an icon left the engine.
    EXPECT_EQ(Server->Requests().size(), 0);
    ASSERT_FALSE(Log().isEmpty());
    EXPECT_EQ(Log().first()->URI, QByteArray("http://pages.test/offline.html")) << "logged before it is refused";

    const auto opened = tab.Open(local);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->IsSuccess);
    EXPECT_TRUE(tab.Run("document.body.innerText").contains("Local text 815"));
}

TEST_F(BrowserControlE2E, JavaScriptOffStopsPageScripts)
{
    Server->SetPage("/script.html", "<html><head><title>Static</title></head><body>"
                                    "<script>document.title = 'Changed by script';</script></body></html>");
    TTab& withScripts = NewTab();
    ASSERT_TRUE(withScripts.Load("http://pages.test/script.html"));
    EXPECT_TRUE(WaitFor([&] { return withScripts.View->Browser->DocumentTitle() == "Changed by script"; }))
        << "the page's script runs with JavaScript on";

    // The first tab showed that the script works, so an unchanged title in the second comes from
    // the switch and not from the page.
    Config->ScriptDisabled = true;
    TTab& withoutScripts = NewTab();
    EXPECT_FALSE(withoutScripts.View->Browser->IsScriptEnabled());
    const auto done = withoutScripts.Load("http://pages.test/script.html");
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);
    Settle(300);
    EXPECT_EQ(withoutScripts.View->Browser->DocumentTitle(), "Static");
}

TEST_F(BrowserControlE2E, RunScriptReturnsPageValuesAsJson)
{
    Server->SetPage("/json.html", "<html><head><title>JSON page</title></head><body>"
                                  "<script>window.answer = {text: 'say \"hi\"', n: 42};</script></body></html>");
    TTab& tab = NewTab();
    ASSERT_TRUE(tab.Load("http://pages.test/json.html"));

    EXPECT_EQ(tab.Run("document.title"), "\"JSON page\"");
    EXPECT_EQ(tab.Run("6 * 7"), "42");
    EXPECT_EQ(tab.Run("undefined"), "null");
    // Parsed and not compared as text, so the order of the keys does not matter.
    const QString json = tab.Run("window.answer");
    const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8());
    ASSERT_TRUE(parsed.isObject()) << qPrintable(json);
    EXPECT_EQ(parsed.object().value("text").toString(), "say \"hi\"");
    EXPECT_EQ(parsed.object().value("n").toInt(), 42);
    // Run waited for each answer, so a slot that is still running would have been left occupied.
    for (const auto& slot : tab.View->Scripts)
        EXPECT_NE(slot.State, ssRunning);
}

TEST_F(BrowserControlE2E, SaveAsPdfWritesThePagesText)
{
    Server->SetPage("/print.html", "<html><head><title>Print</title></head><body>"
                                   "<h1>Lanternview prints this page 4711</h1></body></html>");
    TTab& tab = NewTab();
    ASSERT_TRUE(tab.Load("http://pages.test/print.html"));
    std::optional<bool> written;
    QObject::connect(tab.View.get(), &TWebView::PdfWritten, [&](bool ok, const QString& error) {
        written = ok;
        EXPECT_TRUE(ok) << qPrintable(error);
    });
    const QString file = Temp->filePath("out/page.pdf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));

    ASSERT_TRUE(tab.View->SaveAsPdf(file.toUtf8()));
    ASSERT_TRUE(WaitFor([&] { return written.has_value(); }));
    EXPECT_TRUE(tab.View->PdfFileName.isEmpty());
    QProcess text;
    // "-" makes pdftotext write to standard output. It has to be installed, or the wait fails.
    text.start("pdftotext", {file, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Lanternview prints this page 4711"));
    EXPECT_EQ(Entries(QFileInfo(file).path()), QStringList{"page.pdf"}) << "no stray temporary file";
}

TEST_F(BrowserControlE2E, CaptureScreenshotWritesAPngOfTheViewsSize)
{
    Server->SetPage("/shot.html", "<html><body style=\"background:#00ff00\">Shot</body></html>");
    TTab& tab = NewTab();
    ASSERT_TRUE(tab.Load("http://pages.test/shot.html"));
    std::optional<bool> written;
    QObject::connect(tab.View.get(), &TWebView::ScreenshotWritten, [&](bool ok, const QString& error) {
        written = ok;
        EXPECT_TRUE(ok) << qPrintable(error);
    });
    const QString file = Temp->filePath("shot.png");
    // Unlike the PDF, the target is a field set before the call; it is empty again once the file
    // is written.
    tab.View->ScreenshotFileName = file.toUtf8();

    ASSERT_TRUE(tab.View->CaptureScreenshot(0));
    EXPECT_FALSE(tab.View->CaptureScreenshot(0)) << "one capture at a time";
    ASSERT_TRUE(WaitFor([&] { return written.has_value(); }));
    QImage image;
    ASSERT_TRUE(image.load(file, "PNG"));
    const QWidget* view = tab.View->Browser->View();
    // At a pixel ratio of 2 a view of 640 by 480 gives an image of 1280 by 960. The next check,
    // against the panel, therefore holds at ratio 1 and with the view filling the panel.
    EXPECT_EQ(image.size(), view->size() * view->devicePixelRatioF());
    EXPECT_EQ(image.size(), Panel->size());
    EXPECT_TRUE(tab.View->ScreenshotFileName.isEmpty());
}

TEST_F(BrowserControlE2E, TheListingOfALocalFolderOpens)
{
    const QString folder = Temp->filePath("listing");
    WriteFile(folder + "/alpha-file.txt", "a");
    WriteFile(folder + "/beta-page.html", "<html></html>");
    TTab& tab = NewTab();
    const auto done = tab.Open(folder);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);
    const QString text = tab.Run("document.body.innerText");
    EXPECT_TRUE(text.contains("alpha-file.txt")) << qPrintable(text);
    EXPECT_TRUE(text.contains("beta-page.html"));
}

TEST_F(BrowserControlE2E, TheProfileIsWipedAfterTheLastControlButNothingOutsideIt)
{
    EXPECT_FALSE(QFileInfo::exists(StaleFolder)) << "a dead process's folder is removed at the start";
    Server->SetPage("/store.html", "<html><head><title>Store</title></head><body>"
                                   "<script>localStorage.setItem('k', 'v'); document.cookie = 'c=1';</script>"
                                   "</body></html>");
    // Lies beside the profile and not in it; the link made below is the one way from there to this
    // file.
    const QString outside = Temp->filePath("outside");
    WriteFile(outside + "/precious.txt", "keep me");

    TTab& first = NewTab();
    TTab& second = NewTab();
    ASSERT_TRUE(first.Load("http://pages.test/store.html"));
    ASSERT_TRUE(second.Load("http://pages.test/store.html"));
    const QString profile = WVEngine().Loader()->UserDataFolder;
    ASSERT_EQ(QFileInfo(profile).absolutePath(), QFileInfo(Config->UserDataFolder).absoluteFilePath());
    ASSERT_TRUE(WaitFor([&] { return !Entries(profile).isEmpty(); }));
    // A wipe that followed the link would delete the file outside, so the link itself must go and
    // its target stay.
    ASSERT_TRUE(QFile::link(outside, profile + "/linkToOutside"));
    const QString name = QFileInfo(profile).fileName();
    EXPECT_EQ(Entries(Config->UserDataFolder), (QStringList{name, name + ".lock"}))
        << "the engine keeps everything inside this process's own folder";

    // Destroys the first tab, so the reference first must not be used from here on.
    Tabs.erase(Tabs.begin());
    EXPECT_TRUE(QFileInfo(profile + "/linkToOutside").isSymLink()) << "the other tab still uses the profile";

    Tabs.clear();
    EXPECT_EQ(WVEngine().Loader()->BrowserCount(), 0);
    // Wiped from the event loop, once the engine has let go of the profile.
    EXPECT_TRUE(WaitFor([&] { return Entries(profile).isEmpty(); }));
    // An empty list could also mean a missing folder, so the folder's existence is checked on its
    // own.
    EXPECT_TRUE(QFileInfo(profile).isDir());
    EXPECT_EQ(Entries(profile), QStringList());
    // The engine could still write something late; the pause gives it the chance before the second
    // look.
    Settle(1000);
    EXPECT_EQ(Entries(profile), QStringList()) << "nothing comes back after the wipe";
    QFile precious(outside + "/precious.txt");
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("keep me"));

    // The next tab works on a fresh profile in the same folder.
    TTab& again = NewTab();
    const auto done = again.Load("http://pages.test/store.html");
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);
}
