// What the browser control does when a page cannot be shown, on the real
// engine, headless: a certificate it refuses and a renderer that is killed.
// Every host name reaches the tests' own servers on 127.0.0.1.
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "engine/EngineLoader.h"
#include "support/TestHttpServer.h"
#include "support/TestHttpsServer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include <signal.h>

using namespace lv;

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return test::WaitFor(done, timeoutMs);
}

struct TTab {
    std::unique_ptr<TWebView> View;
    std::vector<TWVNavigationCompletedEventArgs> Completions;

    TWVBrowser* Browser() const { return View->Browser.data(); }
    QString Title() const { return Browser() ? Browser()->DocumentTitle() : QString(); }
    bool WaitForTitle(const QString& title) { return WaitFor([&] { return Title() == title; }); }
    QString Run(const QString& script)
    {
        std::optional<QString> json;
        if (!View->RunScript(script, [&](TScriptExecutionRec* slot) { json = slot->ResultJson; }))
            return {};
        WaitFor([&] { return json.has_value(); });
        return json.value_or(QString());
    }
};

class PageProblemsE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Server = new test::TestHttpServer;
        Https = new test::TestHttpsServer;
        ASSERT_TRUE(Server->IsListening());
        ASSERT_TRUE(Https->IsListening());
        // Both servers on loopback, each at its own port given in the address.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * 127.0.0.1\"");
        Server->SetPage("/alive.html", "<html><head><title>Lebendig</title></head><body>da</body></html>");
        Server->SetPage("/other.html", "<html><head><title>Nebenan</title></head><body>da</body></html>");
        Temp = new QTemporaryDir;
        ASSERT_TRUE(Temp->isValid());
        Config = new TWebViewConfigRec;
        Config->UserDataFolder = Temp->filePath("UserData");
        Config->UserDataFolderSet = true;
        Panel = new QWidget;
        Panel->resize(640, 480);
        Panel->show();
        SetMessageBoxHook([](const QString& text) { Messages << text; });
    }

    static void TearDownTestSuite()
    {
        SetMessageBoxHook(nullptr);
        delete Panel;
        delete Config;
        delete Temp;
        delete Https;
        delete Server;
    }

    void TearDown() override
    {
        Tabs.clear();
        EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join('\n'));
        Messages.clear();
    }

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
            TTab* raw = tab.get();
            view.Browser->OnNavigationCompleted = [raw](TWVBrowser*, const TWVNavigationCompletedEventArgs& args) {
                raw->Completions.push_back(args);
            };
        }
        Tabs.push_back(std::move(tab));
        return *Tabs.back();
    }

    static QString Address(const char* host, const char* path)
    {
        return QStringLiteral("http://%1:%2%3").arg(QLatin1String(host)).arg(Server->Port()).arg(QLatin1String(path));
    }

    static test::TestHttpServer* Server;
    static test::TestHttpsServer* Https;
    static QTemporaryDir* Temp;
    static TWebViewConfigRec* Config;
    static QWidget* Panel;
    static QStringList Messages;
    std::vector<std::unique_ptr<TTab>> Tabs;
};

test::TestHttpServer* PageProblemsE2E::Server = nullptr;
test::TestHttpsServer* PageProblemsE2E::Https = nullptr;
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
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Zertifikatsfehler: secure.test"))) << qPrintable(tab.Title());
    // The failed navigation itself completes as a failure first.
    ASSERT_FALSE(tab.Completions.empty());
    EXPECT_FALSE(tab.Completions.front().IsSuccess);
    EXPECT_EQ(tab.Run(QStringLiteral("document.getElementById('host').textContent")), QStringLiteral("\"secure.test\""));
    EXPECT_EQ(tab.Run(QStringLiteral("document.getElementById('error').textContent")),
              QStringLiteral("\"Das Zertifikat stammt nicht von einer vertrauenswürdigen Stelle.\""));
    // The engine reached the server but sent it nothing over the refused connection.
    EXPECT_GE(Https->Connections(), 1);
    EXPECT_EQ(Https->Requests(), 0);
    EXPECT_FALSE(tab.Title().contains(QStringLiteral("Sicher")));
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
    EXPECT_EQ(Server->CountFor("site.test", "/alive.html"), 1);

    const qint64 pid = tab.Browser()->RenderProcessId();
    ASSERT_GT(pid, 0);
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

    tab.Run(QStringLiteral("document.getElementById('reload').click(), 1"));
    ASSERT_TRUE(tab.WaitForTitle(QStringLiteral("Lebendig"))) << qPrintable(tab.Title());
    EXPECT_EQ(Server->CountFor("site.test", "/alive.html"), 2);
    EXPECT_NE(tab.Browser()->RenderProcessId(), pid);
}

} // namespace
