// The browser control on the fake engine: life cycle, script slots, PDF and
// screenshot, request handling, local files and the user-data folder.
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "core/BlockList.h"
#include "core/RequestLog.h"
#include "core/UserDataFolder.h"

#include "FakeEngine.h"

#include "support/WaitFor.h"
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

using namespace lv;
using lv::fake::TFakeEngineScope;
using lv::fake::TFakePage;
using lv::fake::TFakeWVBrowser;
using lv::fake::TFakeWVEngine;

namespace {

// Shortens the calls below and sets a limit of five seconds. On a timeout it returns false, so the
// caller has to check the result.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    return lv::test::WaitFor(done, timeoutMs);
}

// The condition never holds, so events run for the full 30 ms. Used before checks that something
// did not happen, to give a late signal or callback the chance to show up.
void Settle()
{
    WaitFor([] { return false; }, 30);
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike; tests that care check for existence as well.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects pointers into the log, not copies, so they are good only as long as the log keeps those
// entries. A configuration without a log gives an empty list.
QList<const TLogObj*> LogEntries(const TWebViewConfigRec& config)
{
    QList<const TLogObj*> entries;
    if (config.RequestLog)
        for (const TLogObj& entry : *config.RequestLog)
            entries << &entry;
    return entries;
}

// A device that records the size of every read asked of it.
class TCountingDevice : public QIODevice {
public:
    explicit TCountingDevice(QByteArray data) : FData(std::move(data)) {}
    QList<qint64> Reads;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Noted before anything is copied, so the read that finds no more data is recorded too.
        Reads << maxSize;
        // At the end FData.size() - FPos is 0, so nothing is copied and 0 is returned; a request
        // larger than the rest gets just the rest.
        const qint64 n = qMin(maxSize, qint64(FData.size()) - FPos);
        memcpy(data, FData.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    // Reports an error, since the device is meant for reading.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FData;
    qint64 FPos = 0;
};

struct TWritten {
    int Calls = 0;
    bool Ok = false;
    QString Error;
    // The returned function writes through this, so the object has to stay where it is and outlive
    // any event that can still reach it. Calls tells a missing event from a failed one, since Ok
    // is false in both cases.
    TFileWrittenEvent Handler()
    {
        return [this](bool ok, const QString& error) {
            ++Calls;
            Ok = ok;
            Error = error;
        };
    }
};

// Runs the bare control without a frame. Tests keep their views as locals, so these are gone
// before the panel, the configuration and the engine scope are destroyed.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message texts are part of what is tested, and several tests also need the list to be
        // empty at the end. The former hook is restored in TearDown, as this one refers to the
        // fixture.
        FPreviousHook = SetMessageBoxHook([this](const QString& text) { Messages << text; });
        Panel = std::make_unique<QWidget>();
        Panel->resize(320, 240);
        Panel->show();
        ASSERT_TRUE(Temp.isValid());
    }
    void TearDown() override { SetMessageBoxHook(FPreviousHook); }

    TFakeWVEngine& Engine() { return Scope.Engine(); }

    // Takes a control through loader, browser objects and connection, in the order these steps
    // require. Without an argument it uses the shared Config, so several views made this way act
    // like tabs of one program, all in the same panel.
    std::unique_ptr<TWebView> NewView(TWebViewConfigRec* config = nullptr)
    {
        auto view = std::make_unique<TWebView>();
        EXPECT_TRUE(view->StartLoader(config ? config : &Config));
        EXPECT_TRUE(view->CreateBrowserObjects(Panel.get()));
        EXPECT_TRUE(view->ConnectBrowser());
        return view;
    }
    // Valid because the browsers made under Scope are fakes; a view whose browser has been freed
    // gives null.
    static TFakeWVBrowser* Fake(const TWebView& view) { return static_cast<TFakeWVBrowser*>(view.Browser.data()); }

    // Loads the list and turns the blocker on, as a loaded list alone refuses nothing. A failing
    // assertion leaves just this helper, so the test would go on with the blocker still off.
    void BlockHosts(const QByteArray& text)
    {
        ASSERT_TRUE(LoadBlockListText(Config, text));
        Config.AdBlockEnabled = true;
    }

    // First member, so the fake engine is set up before everything else here and taken down last.
    TFakeEngineScope Scope;
    TWebViewConfigRec Config;
    std::unique_ptr<QWidget> Panel;
    QTemporaryDir Temp;
    QStringList Messages;

private:
    TMessageBoxHook FPreviousHook;
};

// ------------------------------------------------------------------ life cycle

TEST_F(WebViewTest, SwitchesAreThe13InOrderEachWithBlanksAround)
{
    const QStringList expected = {
        "--no-default-browser-check", "--disable-background-networking",
        "--disable-client-side-phishing-detection", "--disable-component-update",
        "--disable-features=TranslateUI,AutofillServerCommunication", "--metrics-recording-only",
        "--safebrowsing-disable-auto-update", "--disable-default-apps", "--disable-sync",
        "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
        "--disable-web-resources", "--no-pings"};
    // Each switch has one blank on either side, so two neighbours are two blanks apart: " a "
    // followed by " b " gives " a  b ".
    EXPECT_EQ(BrowserSwitches(), QLatin1Char(' ') + expected.join(QLatin1String("  ")) + QLatin1Char(' '));
}

TEST_F(WebViewTest, CreatesConnectsAndWiresTheBrowser)
{
    int sourceChanges = 0, titleChanges = 0, completions = 0, newWindows = 0, created = 0, connected = 0;
    Engine().AddPage("http://site.test/", TFakePage{200, "Site", "Hello", {}});
    // Whoever shows the browser connects to it when it is made.
    auto view = std::make_unique<TWebView>();
    // Connected before the loader is started, because the signal comes while the browser objects
    // are being made. Handlers attached inside it miss none of the browser's events.
    QObject::connect(view.get(), &TWebView::BrowserCreated, [&](TWVBrowser* made) {
        ++created;
        EXPECT_FALSE(made->CreationStarted()) << "announced before its creation starts";
        QObject::connect(made, &TWVBrowser::SourceChanged, [&] { ++sourceChanges; });
        QObject::connect(made, &TWVBrowser::DocumentTitleChanged, [&] { ++titleChanges; });
        QObject::connect(made, &TWVBrowser::NavigationCompleted, [&] { ++completions; });
        QObject::connect(made, &TWVBrowser::NewWindowRequested, [&](TWVNewWindowRequestedEventArgs* args) {
            ++newWindows;
            args->Handled = true;
        });
    });
    QObject::connect(view.get(), &TWebView::BrowserConnected, [&] { ++connected; });
    ASSERT_TRUE(view->StartLoader(&Config));
    ASSERT_TRUE(view->CreateBrowserObjects(Panel.get()));
    ASSERT_TRUE(view->ConnectBrowser());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(connected, 1) << "a ready browser is wired at once";
    EXPECT_TRUE(view->Connected());

    TFakeWVBrowser* browser = Fake(*view);
    ASSERT_NE(browser, nullptr);
    // The panel is the parent of both browser and host, not the control, so the panel's owner can
    // delete them behind the control's back.
    EXPECT_EQ(browser->parent(), Panel.get());
    ASSERT_NE(view->WindowParent, nullptr);
    EXPECT_EQ(view->WindowParent->parentWidget(), Panel.get());
    EXPECT_EQ(view->WindowParent->Browser(), browser);
    EXPECT_EQ(browser->CreationArguments, BrowserSwitches());
    // The fake starts with this on, so finding it off shows that the wiring was really carried
    // out.
    EXPECT_FALSE(browser->AllowExternalDrop);
    EXPECT_EQ(Engine().FakeLoader().StartCount, 1);

    ASSERT_TRUE(browser->Navigate("http://site.test/"));
    ASSERT_TRUE(WaitFor([&] { return completions == 1; }));
    EXPECT_EQ(sourceChanges, 1);
    EXPECT_EQ(titleChanges, 1);
    EXPECT_TRUE(browser->RaiseNewWindowRequested("http://site.test/new"));
    EXPECT_EQ(newWindows, 1);
    // One entry for the document. The page has no resources, and the request for a new window is
    // not logged.
    EXPECT_EQ(LogEntries(Config).size(), 1) << "the request handler is subscribed";
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(WebViewTest, TwoTabsShareOneLoaderStart)
{
    auto first = NewView();
    auto second = NewView();
    // The second control finds the engine running and goes straight on; what is shared is the
    // start, not the browser.
    EXPECT_EQ(Engine().FakeLoader().StartCount, 1);
    EXPECT_NE(first->Browser, second->Browser);
    EXPECT_EQ(Engine().Browsers().size(), 2);
}

TEST_F(WebViewTest, AFailedStartShowsOneMessageAndIsFinal)
{
    // A text here makes the fake loader refuse to start, and the same text has to turn up in the
    // message.
    Engine().FakeLoader().FailStartWith = "File missing: /opt/engine/helper";
    TWebView view;
    EXPECT_FALSE(view.StartLoader(&Config));
    // The failure is kept in the shared configuration rather than in the control, which is how the
    // second control below knows of it.
    EXPECT_TRUE(Config.StartFailed);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Die Browser-Engine konnte nicht gestartet werden")) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains("neu starten")) << "says what to do";
    EXPECT_TRUE(Messages[0].contains("File missing: /opt/engine/helper")) << "says why";

    TWebView second;
    EXPECT_TRUE(second.StartLoader(&Config)) << "later starts report nothing";
    // This is where a later control learns of the failure, as its StartLoader call returned true
    // without trying again.
    EXPECT_FALSE(second.CreateBrowserObjects(Panel.get()));
    EXPECT_EQ(Messages.size(), 1);
    // The fake does not count a failed start, so zero also shows that nothing started afterwards.
    EXPECT_EQ(Engine().FakeLoader().StartCount, 0);
}

TEST_F(WebViewTest, StartLoaderNeedsAConfigurationAndFreesOneItOwns)
{
    TWebView view;
    // Without an earlier configuration there is nothing to fall back on; further down the same
    // call succeeds because one is already set.
    EXPECT_FALSE(view.StartLoader(nullptr));

    auto* owned = new TWebViewConfigRec;
    // The control now owns the record and has to free it once another takes its place, but not
    // when it is handed in again or when null is passed.
    view.OwnedConfig.reset(owned);
    ASSERT_TRUE(view.StartLoader(owned));
    EXPECT_EQ(view.Config, owned);
    EXPECT_TRUE(view.StartLoader(nullptr)) << "keeps the current one";
    EXPECT_EQ(view.Config, owned);
    EXPECT_TRUE(view.StartLoader(&Config)); // frees the owned record (checked by sanitizer builds)
    EXPECT_EQ(view.Config, &Config);
    EXPECT_EQ(view.OwnedConfig, nullptr);
}

struct SwitchCase {
    bool Offline;
    bool ScriptDisabled;
};

class WebViewSwitchTest : public WebViewTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(WebViewSwitchTest, OfflineAndScriptSwitchesAreAppliedOnlyWhenSet)
{
    // Set before the view is made, because the configuration is applied while the browser is being
    // wired.
    Config.Offline = GetParam().Offline;
    Config.ScriptDisabled = GetParam().ScriptDisabled;
    auto view = NewView();
    TFakeWVBrowser* browser = Fake(*view);
    // Counts calls rather than looking at the state alone: a switch that is off must not lead to a
    // call with its default value.
    EXPECT_EQ(browser->OfflineCalls, GetParam().Offline ? 1 : 0);
    EXPECT_EQ(browser->ScriptEnabledCalls, GetParam().ScriptDisabled ? 1 : 0);
    EXPECT_EQ(browser->Offline(), GetParam().Offline);
    EXPECT_EQ(browser->IsScriptEnabled(), !GetParam().ScriptDisabled);
}

// The four combinations show that neither switch depends on the other.
INSTANTIATE_TEST_SUITE_P(Switches, WebViewSwitchTest,
                         ::testing::Values(SwitchCase{false, false}, SwitchCase{true, false},
                                           SwitchCase{false, true}, SwitchCase{true, true}));

TEST_F(WebViewTest, ConnectWiresABrowserThatBecomesReadyLaterAndKeepsItsNavigation)
{
    // The browser object is there at once but reports ready about 150 ms later, so the steps in
    // between can be checked one by one.
    Engine().ReadyAfterMs = 150;
    Engine().AddPage("http://site.test/", TFakePage{200, "Site", "Hello", {}});
    Config.Offline = true;
    TWebView view;
    int connected = 0;
    QObject::connect(&view, &TWebView::BrowserConnected, [&] { ++connected; });
    ASSERT_TRUE(view.StartLoader(&Config));
    ASSERT_TRUE(view.CreateBrowserObjects(Panel.get()));
    EXPECT_FALSE(view.Browser->Initialized());
    EXPECT_TRUE(view.ConnectBrowser()) << "waits for the browser, without an event loop of its own";
    // The first request is still open, so this one must not register a second; the count of one at
    // the end confirms it.
    EXPECT_TRUE(view.ConnectBrowser()) << "asking twice wires once";
    EXPECT_FALSE(view.Connected());
    // The host is given its browser at wiring time, not when the objects are made.
    EXPECT_EQ(view.WindowParent->Browser(), nullptr);
    // Accepted and remembered; the browser itself has seen no navigation until it is ready.
    EXPECT_TRUE(view.Navigate("http://site.test/")) << "kept until the browser is ready";
    EXPECT_TRUE(Fake(view)->Navigations.isEmpty());

    ASSERT_TRUE(WaitFor([&] { return connected > 0; }));
    EXPECT_TRUE(view.Browser->Initialized());
    EXPECT_TRUE(view.Connected());
    EXPECT_EQ(view.WindowParent->Browser(), view.Browser);
    EXPECT_TRUE(view.Browser->Offline()) << "the configuration is applied when wired";
    EXPECT_EQ(Fake(view)->Navigations, QStringList{"http://site.test/"});
    // Leaves time for a second signal, which a doubled connection would send.
    Settle();
    EXPECT_EQ(connected, 1);
}

TEST_F(WebViewTest, ABrowserFreedBeforeItIsReadyIsNeverWired)
{
    // A negative value means that the browser does not become ready by itself.
    Engine().ReadyAfterMs = -1;
    TWebView view;
    int connected = 0;
    QObject::connect(&view, &TWebView::BrowserConnected, [&] { ++connected; });
    ASSERT_TRUE(view.StartLoader(&Config));
    ASSERT_TRUE(view.CreateBrowserObjects(Panel.get()));
    EXPECT_TRUE(view.ConnectBrowser());
    EXPECT_TRUE(view.Navigate("http://site.test/"));
    // Frees the browser while both a connection and a navigation are waiting for it; the control
    // has to forget both.
    view.FreeBrowser();
    EXPECT_EQ(view.Browser, nullptr);
    EXPECT_FALSE(view.ConnectBrowser());
    EXPECT_FALSE(view.Navigate("http://site.test/"));

    // A new browser does not inherit the old one's navigation.
    Engine().ReadyAfterMs = 0;
    ASSERT_TRUE(view.CreateBrowserObjects(Panel.get()));
    ASSERT_TRUE(view.ConnectBrowser());
    // The single signal belongs to the second browser; the first was freed before it could be
    // wired.
    EXPECT_EQ(connected, 1);
    Settle();
    EXPECT_TRUE(Fake(view)->Navigations.isEmpty());
}

TEST_F(WebViewTest, AControlFreedBeforeItsBrowserIsReadyHearsNothing)
{
    // Closing the tab while its browser starts frees the control; the
    // browser that becomes ready afterwards must not reach it (a sanitizer
    // or valgrind run shows the access).
    Engine().ReadyAfterMs = -1;
    auto view = std::make_unique<TWebView>();
    ASSERT_TRUE(view->StartLoader(&Config));
    ASSERT_TRUE(view->CreateBrowserObjects(Panel.get()));
    EXPECT_TRUE(view->ConnectBrowser());
    // The browser belongs to the panel; take it out of the control's hands.
    QPointer<TWVBrowser> browser = view->Browser.data();
    // With the field cleared, the control's destructor has no browser to free, and the browser
    // lives on under the panel.
    view->Browser = nullptr;
    view.reset();
    ASSERT_FALSE(browser.isNull());
    // Sends the ready event after the control is gone. A connection that had not been cut would
    // call into freed memory here.
    static_cast<TFakeWVBrowser*>(browser.data())->MakeReady();
    Settle();
    // Wiring turns this off, so the untouched default shows that no wiring took place.
    EXPECT_EQ(static_cast<TFakeWVBrowser*>(browser.data())->AllowExternalDrop, true) << "never wired";
    delete browser.data();
}

TEST_F(WebViewTest, ConnectWithoutObjectsFails)
{
    TWebView view;
    EXPECT_FALSE(view.ConnectBrowser());
    ASSERT_TRUE(view.StartLoader(&Config));
    // A configuration alone is not enough: the browser objects have to exist first.
    EXPECT_FALSE(view.ConnectBrowser());
}

TEST_F(WebViewTest, FreeBrowserThenCreateAgainGivesAFreshlyWiredBrowser)
{
    auto view = NewView();
    // Guarded pointers show that browser and host are really deleted, not merely dropped from the
    // control's fields.
    QPointer<TWVBrowser> old = view->Browser.data();
    QPointer<TWVWindowParent> oldHost = view->WindowParent.data();
    view->FreeBrowser();
    EXPECT_EQ(view->Browser, nullptr);
    EXPECT_EQ(view->WindowParent, nullptr);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(oldHost.isNull());
    // Freeing the browser leaves the configuration in place, so the control can go through the
    // same steps again.
    EXPECT_EQ(view->Config, &Config);

    // The engine is still running, so this call starts nothing; the loader's count stays at one to
    // the end.
    ASSERT_TRUE(view->StartLoader(&Config));
    ASSERT_TRUE(view->CreateBrowserObjects(Panel.get()));
    ASSERT_TRUE(view->ConnectBrowser());
    TFakeWVBrowser* browser = Fake(*view);
    EXPECT_EQ(browser->CreationArguments, BrowserSwitches()) << "the switches once, on the fresh object";
    browser->RaiseWebResourceRequested("http://a.test/");
    // Exactly one entry for one request: the new browser is connected once, and nothing is left
    // over from the old one.
    EXPECT_EQ(LogEntries(Config).size(), 1);
    bool done = false;
    ASSERT_TRUE(view->RunScript("1+1", [&](TScriptExecutionRec*) { done = true; }));
    EXPECT_TRUE(WaitFor([&] { return done; }));
    EXPECT_EQ(Engine().FakeLoader().StartCount, 1);
}

TEST_F(WebViewTest, FieldsClearWhenTheOwnerFreesBrowserOrHost)
{
    auto view = NewView();
    // Deletes the browser the way its owning widget would, without telling the control.
    delete view->Browser.data();
    EXPECT_EQ(view->Browser, nullptr);
    delete view->WindowParent.data();
    EXPECT_EQ(view->WindowParent, nullptr);
    // The field has cleared itself, so these calls find no browser and refuse instead of using a
    // dangling pointer.
    EXPECT_FALSE(view->RunScript("1", nullptr));
    EXPECT_FALSE(view->SaveAsPdf(Temp.filePath("x.pdf").toUtf8()));
    EXPECT_FALSE(view->CaptureScreenshot(0));
}

// ------------------------------------------------------------------ scripts

TEST_F(WebViewTest, SixteenScriptsRunTheSeventeenthIsRefusedUntilOneCompletes)
{
    // Keeps the scripts from completing, so the slots stay taken and can be filled to the last
    // one.
    Engine().HoldCompletions = true;
    auto view = NewView();
    TFakeWVBrowser* browser = Fake(*view);
    QList<int> completed;
    auto callback = [&](TScriptExecutionRec* slot) { completed << slot->ExecutionID; };

    for (int i = 0; i < ScriptSlotCount; ++i)
        ASSERT_TRUE(view->RunScript(QString("s%1").arg(i), callback)) << i;
    for (int i = 0; i < ScriptSlotCount; ++i) {
        // Ids count from 1 and slots from 0: slot 0 has id 1 and slot 15 has id 16. That leaves id
        // 0 for scripts that use no slot.
        EXPECT_EQ(browser->ScriptCalls[i].ExecutionId, i + 1);
        EXPECT_EQ(view->Scripts[i].State, ssRunning);
    }
    EXPECT_TRUE(Messages.isEmpty());

    EXPECT_FALSE(view->RunScript("s17", callback));
    EXPECT_EQ(Messages, QStringList{"There are already 16 scripts running."});
    // The refused script never reached the browser; still just the sixteen calls.
    EXPECT_EQ(browser->ScriptCalls.size(), ScriptSlotCount);

    // Completes the script in the slot with index 8. It is the one free slot now, so the next
    // script gets id 9 again.
    browser->RaiseScriptCompleted(true, "7", 9);
    EXPECT_EQ(completed, QList<int>{9});
    ASSERT_TRUE(view->RunScript("again", callback));
    EXPECT_EQ(browser->ScriptCalls.last().ExecutionId, 9);
    // Lets the waiting scripts finish while the list their callbacks write to still exists.
    Engine().HoldCompletions = false;
    Engine().Flush();
}

TEST_F(WebViewTest, TheLowestFreeSlotIsReusedFirst)
{
    Engine().HoldCompletions = true;
    auto view = NewView();
    TFakeWVBrowser* browser = Fake(*view);
    auto ignore = [](TScriptExecutionRec*) {};
    // Occupies ids 1, 2 and 3. Once 2 completes, the next script has to go there and not to the
    // untouched slot 4.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view->RunScript("x", ignore));
    browser->RaiseScriptCompleted(true, "null", 2);
    // A completed slot keeps its data and counts as free; it is reset when the next script takes
    // it, which is why the old result is gone below.
    EXPECT_EQ(view->Scripts[1].State, ssCompleted);
    ASSERT_TRUE(view->RunScript("y", ignore));
    EXPECT_EQ(browser->ScriptCalls.last().ExecutionId, 2);
    EXPECT_EQ(view->Scripts[1].State, ssRunning);
    EXPECT_EQ(view->Scripts[1].Script, "y");
    EXPECT_EQ(view->Scripts[1].ResultJson, "") << "the slot was reset";
}

TEST_F(WebViewTest, ACompletionPassesCodeAndJsonAndFreesTheSlotAfterwards)
{
    // The fake looks up its answer by the script's text. The value is JSON, so quotes are part of
    // it and the control passes them on undecoded.
    Engine().ScriptResults.insert("document.body.innerText", "\"Hi \\\"you\\\"\"");
    auto view = NewView();
    int calls = 0;
    TScriptExecutionRec seen;
    ASSERT_TRUE(view->RunScript("document.body.innerText", [&](TScriptExecutionRec* slot) {
        ++calls;
        // Copied, because the slot may be taken by another script once the callback has returned.
        seen = *slot;
        EXPECT_EQ(slot->State, ssCompleted);
    }));
    ASSERT_TRUE(WaitFor([&] { return calls == 1; }));
    EXPECT_EQ(seen.ExecutionID, 1);
    EXPECT_TRUE(seen.Ok);
    EXPECT_EQ(seen.ResultJson, "\"Hi \\\"you\\\"\"");
    EXPECT_EQ(seen.WebView, view.get());
    EXPECT_EQ(seen.Script, "document.body.innerText");
    // Asking twice and still getting id 1 shows that acquiring a slot does not occupy it; that
    // happens when a script is started.
    EXPECT_NE(view->AcquireScriptSlot(), nullptr);
    EXPECT_EQ(view->AcquireScriptSlot()->ExecutionID, 1) << "a completed slot is free again";

    Fake(*view)->RaiseScriptCompleted(-5, "null", 1); // no callback any more after the reset
    EXPECT_EQ(calls, 1);
}

TEST_F(WebViewTest, SlotsOfAGoneBrowserAreFreeAgain)
{
    // The browser goes while all slots wait: freed by the control, or by the
    // widget that owns it. Its scripts never complete.
    for (const bool byOwner : {false, true}) {
        SCOPED_TRACE(byOwner ? "freed by its owner" : "FreeBrowser");
        // Set again in each round, because the end of the loop body releases it.
        Engine().HoldCompletions = true;
        auto view = NewView();
        int calls = 0;
        for (int i = 0; i < ScriptSlotCount; ++i)
            ASSERT_TRUE(view->RunScript("x", [&](TScriptExecutionRec*) { ++calls; })) << i;
        // Deleting the browser directly bypasses FreeBrowser, so the control has to win back its
        // slots without having been called.
        if (byOwner)
            delete view->Browser.data();
        else
            view->FreeBrowser();
        ASSERT_TRUE(view->StartLoader(&Config));
        ASSERT_TRUE(view->CreateBrowserObjects(Panel.get()));
        ASSERT_TRUE(view->ConnectBrowser());
        // All sixteen fit only if not one slot is still held by a script of the old browser. A
        // single lost slot would make the last call fail with a message.
        for (int i = 0; i < ScriptSlotCount; ++i)
            ASSERT_TRUE(view->RunScript("y", [&](TScriptExecutionRec*) { ++calls; })) << i;
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();
        Engine().HoldCompletions = false;
        Engine().Flush();
        // Both rounds of callbacks raise the same counter, so an old one still alive would push it
        // above 16 and at most to 32.
        ASSERT_TRUE(WaitFor([&] { return calls == ScriptSlotCount; }));
        Settle();
        EXPECT_EQ(calls, ScriptSlotCount) << "only the new browser's scripts complete";
    }
}

TEST_F(WebViewTest, ACallbackThatStartsAScriptKeepsItsOwnSlot)
{
    auto view = NewView();
    QString seenScript;
    std::int32_t seenId = 0;
    std::int32_t innerId = 0;
    ASSERT_TRUE(view->RunScript("first", [&](TScriptExecutionRec* slot) {
        // Started from within the first script's callback. Slot 1 is still in use at that moment,
        // so this one has to take slot 2; reusing slot 1 would overwrite what the outer callback
        // reads next.
        EXPECT_TRUE(view->RunScript("second", [&](TScriptExecutionRec* inner) { innerId = inner->ExecutionID; }));
        // Read after starting the other script: still this script's slot.
        seenScript = slot->Script;
        seenId = slot->ExecutionID;
    }));
    ASSERT_TRUE(WaitFor([&] { return innerId != 0; }));
    EXPECT_EQ(seenScript, "first");
    EXPECT_EQ(seenId, 1);
    EXPECT_EQ(innerId, 2);
    EXPECT_EQ(view->AcquireScriptSlot()->ExecutionID, 1) << "free once its callback has returned";
}

TEST_F(WebViewTest, MoreThanSixteenScriptsOneAfterAnotherAllRun)
{
    auto view = NewView();
    int done = 0;
    // Twenty is more than there are slots. Each script is waited for before the next starts, so
    // the loop gets through only if slots are given back.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(view->RunScript("x", [&](TScriptExecutionRec*) { ++done; })) << i;
        ASSERT_TRUE(WaitFor([&] { return done == i + 1; }));
    }
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(WebViewTest, ACompletionWithoutCallbackFreesTheSlotSilently)
{
    Engine().HoldCompletions = true;
    auto view = NewView();
    // A null callback is allowed: the script runs and its result is dropped.
    ASSERT_TRUE(view->RunScript("x", nullptr));
    EXPECT_EQ(view->Scripts[0].State, ssRunning);
    Engine().Flush();
    // Goes straight to free, while a slot with a callback is left as completed with its result.
    EXPECT_EQ(view->Scripts[0].State, ssFree);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(WebViewTest, ScriptsAreRefusedWithoutAReadyBrowserAndLeaveSlotsFree)
{
    TWebView view;
    EXPECT_FALSE(view.RunScript("x", nullptr)) << "no browser";

    Engine().ReadyAfterMs = -1;
    ASSERT_TRUE(view.StartLoader(&Config));
    // The browser now exists but is not ready, so a script is refused for a different reason than
    // with no browser at all.
    ASSERT_TRUE(view.CreateBrowserObjects(Panel.get()));
    EXPECT_FALSE(view.RunScript("x", nullptr)) << "browser not initialized";
    Fake(view)->MakeReady();
    // This refusal comes from the engine, so a slot chosen for the script has to be given back.
    // The loop below would find one left running.
    EXPECT_FALSE(view.RunScript("", nullptr)) << "the engine refuses an empty script";
    for (const auto& slot : view.Scripts)
        EXPECT_EQ(slot.State, ssFree);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(WebViewTest, CompletionIdsAreChecked)
{
    Engine().HoldCompletions = true;
    auto view = NewView();
    // Supplies a valid control that is not the one under test, for the mismatch further down.
    auto other = NewView();
    int calls = 0;
    ASSERT_TRUE(view->RunScript("x", [&](TScriptExecutionRec*) { ++calls; }));

    // Calls the handler directly with ids the fake would not produce by itself.
    view->ScriptCompleted(view->Browser, true, "1", 0);
    EXPECT_TRUE(Messages.isEmpty()) << "id 0: a script outside the slots";
    EXPECT_EQ(view->Scripts[0].State, ssRunning);

    // One past the last valid id, 17 with sixteen slots. It has to be caught before it is used as
    // an index, and the running script must not be disturbed.
    view->ScriptCompleted(view->Browser, true, "1", ScriptSlotCount + 1);
    EXPECT_EQ(Messages, QStringList{"ExecutionID not valid."});
    EXPECT_EQ(view->Scripts[0].State, ssRunning);

    // A slot filled by hand for another control.
    view->Scripts[0].WebView = other.get();
    view->ScriptCompleted(view->Browser, true, "1", 1);
    EXPECT_EQ(Messages.last(), "WebView does not match.");
    // A slot that names another control is freed all the same, or it would be lost for good, but
    // its callback is not run.
    EXPECT_EQ(view->Scripts[0].State, ssFree);
    EXPECT_EQ(calls, 0);
    Engine().HoldCompletions = false;
    Engine().Flush();
}

TEST_F(WebViewTest, ACallbackMayDestroyTheControl)
{
    auto view = NewView();
    // Taken out of the unique_ptr, because the callback deletes the control itself and a second
    // owner would delete it again.
    TWebView* raw = view.release();
    bool called = false;
    ASSERT_TRUE(raw->RunScript("x", [&, raw](TScriptExecutionRec*) {
        called = true;
        // Deletes the control while its own completion handler is still running, so that handler
        // may not touch any member after the callback returns.
        delete raw;
    }));
    EXPECT_TRUE(WaitFor([&] { return called; }));
}

// ------------------------------------------------------------------ PDF

TEST_F(WebViewTest, ThePdfStreamIsReadInChunksOf32256Bytes)
{
    auto view = NewView();
    // With a chunk of 32256 bytes this makes 3 * 32256 + 1000 = 97768 bytes: three full chunks and
    // a short fourth.
    QByteArray pdf(3 * PdfReadChunk + 1000, Qt::Uninitialized);
    for (qsizetype i = 0; i < pdf.size(); ++i)
        pdf[i] = char(i * 7);
    QByteArray received;
    // Registers the receiver; the stream itself is handed over by the direct call below, so the
    // test controls what is read.
    ASSERT_TRUE(view->PrintToPdf([&](QIODevice* stream) { received = stream->readAll(); }));

    TCountingDevice stream(pdf);
    // Unbuffered, so that the sizes recorded are those the control asks for and not those of
    // QIODevice's own buffer.
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    view->PdfStreamCompleted(view->Browser, true, &stream);

    EXPECT_EQ(received, pdf);
    // The short fourth read still asks for a full chunk, and a fifth is needed because just an
    // empty read shows the end.
    EXPECT_EQ(stream.Reads, (QList<qint64>{PdfReadChunk, PdfReadChunk, PdfReadChunk, PdfReadChunk, PdfReadChunk}))
        << "four reads with data, one that finds the end";
}

TEST_F(WebViewTest, SaveAsPdfWritesTheWholeFileAndClearsTheName)
{
    QByteArray pdf = "%PDF-1.4\n";
    // 100009 bytes in all, more than three chunks, so a writer that stopped early would leave a
    // shorter file.
    pdf += QByteArray(100000, 'x');
    Engine().PdfBytes = pdf;
    auto view = NewView();
    TWritten written;
    QObject::connect(&*view, &TWebView::PdfWritten, written.Handler());
    const QString file = Temp.filePath("page.pdf");

    ASSERT_TRUE(view->SaveAsPdf(file.toUtf8()));
    // The name is held in the control until the PDF arrives and is cleared once it is written.
    EXPECT_EQ(view->PdfFileName, file.toUtf8());
    ASSERT_TRUE(WaitFor([&] { return written.Calls == 1; }));
    EXPECT_TRUE(written.Ok) << written.Error.toStdString();
    EXPECT_EQ(ReadAll(file), pdf);
    EXPECT_TRUE(view->PdfFileName.isEmpty());

    // A later job without handler reuses the writer but has no file to write.
    QFile::remove(file);
    // Null means keeping the handler of the earlier job. That one finds no name, so it writes
    // nothing and reports nothing, although the second print job did run.
    ASSERT_TRUE(view->PrintToPdf(nullptr));
    Settle();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(written.Calls, 1);
    EXPECT_EQ(Fake(*view)->PdfCount, 2);
}

TEST_F(WebViewTest, SaveAsPdfRefusesAnEmptyNameOrMissingBrowser)
{
    auto view = NewView();
    // Refused before anything is stored, which the next two lines rely on: no name is set and no
    // handler is there to reuse.
    EXPECT_FALSE(view->SaveAsPdf(""));
    EXPECT_TRUE(view->PdfFileName.isEmpty());
    EXPECT_FALSE(view->PrintToPdf(nullptr)) << "no handler from an earlier job";
    EXPECT_EQ(Fake(*view)->PdfCount, 0);

    TWebView bare;
    // Without a browser the name must not stick either, or a later job might write to it.
    EXPECT_FALSE(bare.SaveAsPdf("/tmp/x.pdf"));
    EXPECT_TRUE(bare.PdfFileName.isEmpty());
    EXPECT_FALSE(bare.PrintToPdf(nullptr)) << "no handler";
}

TEST_F(WebViewTest, AnUnwritablePdfTargetLeavesNoFileAndIsReported)
{
    auto view = NewView();
    TWritten written;
    QObject::connect(&*view, &TWebView::PdfWritten, written.Handler());
    QFile plain(Temp.filePath("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Treats an ordinary file as a folder, so creating the target fails whatever rights the test
    // runs with.
    const QString target = Temp.filePath("plain.txt/page.pdf"); // a file is no folder, even for root

    ASSERT_TRUE(view->SaveAsPdf(target.toUtf8()));
    ASSERT_TRUE(WaitFor([&] { return written.Calls == 1; }));
    EXPECT_FALSE(written.Ok);
    EXPECT_TRUE(written.Error.contains(target)) << written.Error.toStdString();
    // Cleared although the writing failed; after a failed print job, in contrast, the name is
    // kept.
    EXPECT_TRUE(view->PdfFileName.isEmpty());
    // Lists the whole folder, so a temporary or half-written file left behind would be noticed
    // too.
    EXPECT_EQ(QDir(Temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plain.txt"});
}

TEST_F(WebViewTest, AFailedPdfJobWritesNothingKeepsTheNameAndIsReported)
{
    // The fake job itself fails, so there is no stream to read, yet the listener still has to hear
    // of it.
    Engine().PdfFails = true;
    auto view = NewView();
    TWritten written;
    QObject::connect(&*view, &TWebView::PdfWritten, written.Handler());
    const QString file = Temp.filePath("page.pdf");
    ASSERT_TRUE(view->SaveAsPdf(file.toUtf8()));
    ASSERT_TRUE(WaitFor([&] { return written.Calls == 1; }));
    EXPECT_FALSE(written.Ok);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(view->PdfFileName, file.toUtf8());
}

TEST_F(WebViewTest, ASecondSaveBeforeTheFirstPdfArrivesWritesTheNewerName)
{
    Engine().HoldCompletions = true;
    Engine().PdfBytes = "%PDF-1.4 one";
    auto view = NewView();
    const QString first = Temp.filePath("first.pdf"), second = Temp.filePath("second.pdf");
    ASSERT_TRUE(view->SaveAsPdf(first.toUtf8()));
    // There is room for one name, so the second call replaces the first before any data has
    // arrived.
    ASSERT_TRUE(view->SaveAsPdf(second.toUtf8()));
    Engine().Flush();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(ReadAll(second), QByteArray("%PDF-1.4 one"));
    EXPECT_TRUE(view->PdfFileName.isEmpty());
}

// ------------------------------------------------------------------ screenshots

TEST_F(WebViewTest, CaptureWritesAPngOfTheViewsSize)
{
    auto view = NewView();
    // The size of the host sets the size of the browser's view, which in turn determines the size
    // of the picture.
    view->WindowParent->resize(300, 200);
    ASSERT_EQ(view->Browser->View()->size(), QSize(300, 200));
    TWritten written;
    QObject::connect(&*view, &TWebView::ScreenshotWritten, written.Handler());
    const QString file = Temp.filePath("shot.png");
    view->ScreenshotFileName = file.toUtf8();

    ASSERT_TRUE(view->CaptureScreenshot(0));
    // The stream the engine writes into must exist until the capture completes, so the control
    // holds it meanwhile. It is let go afterwards, which also marks the control as free for the
    // next capture.
    EXPECT_NE(view->CaptureStream, nullptr);
    ASSERT_TRUE(WaitFor([&] { return written.Calls == 1; }));
    EXPECT_TRUE(written.Ok);
    QImage image;
    ASSERT_TRUE(image.load(file, "PNG"));
    EXPECT_EQ(image.size(), QSize(300, 200));
    // Cleared after use; otherwise a later capture meant for the clipboard would overwrite this
    // file.
    EXPECT_TRUE(view->ScreenshotFileName.isEmpty());
    EXPECT_EQ(view->CaptureStream, nullptr);
}

TEST_F(WebViewTest, CaptureWithoutFileNameGoesToTheClipboard)
{
    auto view = NewView();
    view->WindowParent->resize(64, 48);
    ASSERT_EQ(view->Browser->View()->size(), QSize(64, 48));
    // Emptied first, so a picture from an earlier test cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    TWritten written;
    QObject::connect(&*view, &TWebView::ScreenshotWritten, written.Handler());

    ASSERT_TRUE(view->CaptureScreenshot(0));
    ASSERT_TRUE(WaitFor([&] { return written.Calls == 1; }));
    EXPECT_TRUE(written.Ok) << written.Error.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(64, 48));
    // The capture leaves no file behind when no name was given.
    EXPECT_TRUE(QDir(Temp.path()).isEmpty());
}

TEST_F(WebViewTest, ASecondCaptureWhilePendingIsRefusedAndTheFirstKeepsItsFile)
{
    Engine().HoldCompletions = true;
    auto view = NewView();
    const QString first = Temp.filePath("first.png"), second = Temp.filePath("second.png");
    view->ScreenshotFileName = first.toUtf8();
    ASSERT_TRUE(view->CaptureScreenshot(0));
    // Kept for comparison: the refused second call must neither replace nor free the stream the
    // engine still writes to.
    QBuffer* pending = view->CaptureStream.get();

    // Changes the name while the first capture is under way. That one took its name when it
    // started, so it still writes first.png.
    view->ScreenshotFileName = second.toUtf8();
    EXPECT_FALSE(view->CaptureScreenshot(0));
    EXPECT_EQ(view->CaptureStream.get(), pending) << "the engine's stream stays";
    EXPECT_EQ(Fake(*view)->CaptureCount, 1);

    Engine().Flush();
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(view->ScreenshotFileName, second.toUtf8()) << "the newer name waits for its own capture";
    EXPECT_TRUE(view->CaptureScreenshot(0)) << "free again";
    Engine().Flush();
    EXPECT_TRUE(QFileInfo::exists(second));
}

TEST_F(WebViewTest, AFailedCaptureWritesNothing)
{
    Engine().CaptureFails = true;
    auto view = NewView();
    TWritten written;
    QObject::connect(&*view, &TWebView::ScreenshotWritten, written.Handler());
    const QString file = Temp.filePath("shot.png");
    view->ScreenshotFileName = file.toUtf8();
    ASSERT_TRUE(view->CaptureScreenshot(0));
    ASSERT_TRUE(WaitFor([&] { return written.Calls == 1; }));
    EXPECT_FALSE(written.Ok);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(view->CaptureStream, nullptr);
    // Accepted again, so a failure has to release the stream just as a success does.
    EXPECT_TRUE(view->CaptureScreenshot(0));
}

TEST_F(WebViewTest, APendingCaptureOfAFreedBrowserDoesNotBlockTheNext)
{
    Engine().HoldCompletions = true;
    auto view = NewView();
    ASSERT_TRUE(view->CaptureScreenshot(0));
    // The held completion will not come for a freed browser, so the control has to drop the stream
    // here; otherwise the next capture would be refused as still pending.
    view->FreeBrowser();
    EXPECT_EQ(view->CaptureStream, nullptr);
    ASSERT_TRUE(view->CreateBrowserObjects(Panel.get()));
    ASSERT_TRUE(view->ConnectBrowser());
    EXPECT_TRUE(view->CaptureScreenshot(0));
    Engine().Flush();
}

TEST_F(WebViewTest, CaptureRefusesOtherFormatsAndNoPngOnTheClipboard)
{
    auto view = NewView();
    // The tests capture with format 0; another value is turned down before a stream is made.
    EXPECT_FALSE(view->CaptureScreenshot(1));
    EXPECT_EQ(view->CaptureStream, nullptr);

    QBuffer notPng;
    notPng.setData("not a png");
    notPng.open(QIODevice::ReadOnly);
    // The data is checked before it reaches the clipboard, so bytes that are no picture give
    // false.
    EXPECT_FALSE(TWebView::CopyPngToClipboard(&notPng));
}

// ------------------------------------------------------------------ requests

TEST_F(WebViewTest, RequestsAreLoggedAndListedHostsRefusedWith403)
{
    // A line in hosts-file form; the name after the address is the one refused, together with its
    // subdomains, as the second case shows.
    BlockHosts("127.0.0.1 blocked.test\n");
    auto view = NewView();
    TFakeWVBrowser* browser = Fake(*view);

    struct Case {
        const char* Uri;
        bool Refused;
    };
    const Case cases[] = {
        {"http://blocked.test/ad.js", true},
        {"https://sub.blocked.test/x.png", true},
        {"http://fine.test/page", false},
        {"file://blocked.test/share/doc.html", false}, // a local file is never refused
        {"file:///home/user/blocked.test.html", false},
        {"FILE://blocked.test/share/doc.html", false}, // whatever the case of the scheme
    };
    for (const Case& c : cases) {
        const auto args = browser->RaiseWebResourceRequested(c.Uri, "POST");
        EXPECT_EQ(args.Refused(), c.Refused) << c.Uri;
        if (c.Refused) {
            EXPECT_EQ(args.Reason(), TRefusalReason::rrBlockList);
            EXPECT_TRUE(args.RefusalPage().isEmpty()) << "a part of the page is refused silently";
        }
    }
    const auto entries = LogEntries(Config);
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The log holds the encoded form of the address, so the expected value goes through QUrl
        // as well. Entries are in the order of the requests, which lets one index serve both
        // lists.
        EXPECT_EQ(entries[i]->URI, QUrl(cases[i].Uri).toEncoded());
        EXPECT_EQ(entries[i]->Method, QByteArray("POST"));
        EXPECT_EQ(entries[i]->Status, cases[i].Refused ? BlockStatusBlocked : BlockStatusPassed) << cases[i].Uri;
    }
    // A refused page, unlike its parts, says why in the tab.
    const auto document = browser->RaiseWebResourceRequested("http://blocked.test/", "GET", TWVResourceKind::rkDocument);
    EXPECT_TRUE(document.RefusalPage().contains("Vom Werbe-Blocker gesperrt: blocked.test"));
}

TEST_F(WebViewTest, WithTheBlockerOffEverythingIsLoggedAndPasses)
{
    BlockHosts("127.0.0.1 blocked.test\n");
    // The list stays loaded; the switch alone decides, and the request is still logged.
    Config.AdBlockEnabled = false;
    auto view = NewView();
    const auto args = Fake(*view)->RaiseWebResourceRequested("http://blocked.test/ad.js");
    EXPECT_FALSE(args.Refused());
    ASSERT_EQ(LogEntries(Config).size(), 1);
    EXPECT_EQ(LogEntries(Config)[0]->Status, BlockStatusPassed);
}

TEST_F(WebViewTest, TenBlockedAndFivePassedGiveFifteenEntries)
{
    BlockHosts("127.0.0.1 ads.test\n");
    auto view = NewView();
    TFakeWVBrowser* browser = Fake(*view);
    for (int i = 0; i < 10; ++i)
        browser->RaiseWebResourceRequested(QString("http://ads.test/%1.js").arg(i));
    for (int i = 0; i < 5; ++i)
        browser->RaiseWebResourceRequested(QString("http://cdn.test/%1.css").arg(i));
    const auto entries = LogEntries(Config);
    ASSERT_EQ(entries.size(), 15);
    // Checks the split as well as the total, since fifteen entries could also come from a blocker
    // that refused nothing.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const TLogObj* e) { return e->Status == BlockStatusBlocked; }),
              10);
}

TEST_F(WebViewTest, APageLoadKeepsBlockedResourcesOffTheNetwork)
{
    BlockHosts("127.0.0.1 ads.test\n");
    TFakePage page{200, "Page", "Text", {}};
    for (int i = 0; i < 10; ++i)
        page.Resources << QString("http://ads.test/%1.js").arg(i);
    for (int i = 0; i < 5; ++i)
        page.Resources << QString("http://cdn.test/%1.css").arg(i);
    Engine().AddPage("http://site.test/", page);
    auto view = NewView();
    bool done = false;
    QObject::connect(Fake(*view), &TWVBrowser::NavigationCompleted, [&] { done = true; });
    ASSERT_TRUE(view->Browser->Navigate("http://site.test/"));
    ASSERT_TRUE(WaitFor([&] { return done; }));

    // 1 + 10 + 5 = 16: refused requests are logged too, although they never get to the network.
    EXPECT_EQ(LogEntries(Config).size(), 16) << "the document and fifteen resources";
    QStringList reached;
    // Holds what the fake engine actually let through, so it shows the effect of a refusal and not
    // just the decision.
    for (const auto& request : Engine().NetworkRequests)
        reached << request.Uri;
    EXPECT_EQ(reached.filter("ads.test").size(), 0);
    EXPECT_EQ(reached.filter("cdn.test").size(), 5);
}

TEST_F(WebViewTest, EachBrowserAsksItsOwnControlAndAControlWithoutConfigurationLogsNothing)
{
    BlockHosts("127.0.0.1 blocked.test\n");
    auto view = NewView();
    auto other = NewView();
    // The control itself acts as its browser's request policy, which is what makes per-tab counts
    // and numbers possible.
    EXPECT_EQ(view->Browser->RequestPolicy(), view.get());
    EXPECT_EQ(other->Browser->RequestPolicy(), other.get());

    TWebView unconfigured;
    const TWVRequest request{QUrl("http://blocked.test/x"), "GET", TWVResourceKind::rkImage};
    // The host is on the list in Config, but this control has no configuration, so it lets the
    // request pass and writes to no log.
    EXPECT_FALSE(unconfigured.DecideRequest(request).Refused());
    EXPECT_TRUE(LogEntries(Config).isEmpty());
}

TEST_F(WebViewTest, TheBlockerSwitchTakesEffectAtTheNextRequest)
{
    BlockHosts("127.0.0.1 blocked.test\n");
    auto view = NewView();
    auto other = NewView();
    EXPECT_TRUE(Fake(*view)->RaiseWebResourceRequested("http://blocked.test/1").Refused());
    // Changed after both views were wired. The other view obeys at once, so the switch is read for
    // each request and not copied when connecting.
    Config.AdBlockEnabled = false;
    EXPECT_FALSE(Fake(*other)->RaiseWebResourceRequested("http://blocked.test/2").Refused());
    EXPECT_EQ(LogEntries(Config).size(), 2) << "both tabs write one log";
}

TEST_F(WebViewTest, EntriesKnowTypeTabAndReason)
{
    BlockHosts("127.0.0.1 ads.test\n");
    auto first = NewView();
    auto second = NewView();
    // Entries carry this number, so each control needs its own, and none may use the value that
    // stands for no tab.
    EXPECT_NE(first->TabNumber, NoTab);
    EXPECT_NE(first->TabNumber, second->TabNumber);
    Fake(*first)->RaiseWebResourceRequested("http://site.test/", "GET", TWVResourceKind::rkDocument);
    // A frame inside the page is logged as a document as well; the log does not tell the two
    // apart, while the count of refusals does.
    Fake(*first)->RaiseWebResourceRequested("http://site.test/f.html", "GET", TWVResourceKind::rkSubFrame);
    Fake(*second)->RaiseWebResourceRequested("http://ads.test/a.js", "GET", TWVResourceKind::rkScript);
    Fake(*second)->RaiseWebResourceRequested("http://site.test/w.js", "GET", TWVResourceKind::rkWorker);
    Fake(*second)->RaiseWebResourceRequested("ws://site.test/s", "GET", TWVResourceKind::rkWebSocket);
    // Set on the browser after the earlier requests, so they stay unaffected and the next one is
    // refused for a different reason than the block list.
    Fake(*second)->SetOffline(true);
    const auto offline = Fake(*second)->RaiseWebResourceRequested("http://site.test/x.png", "GET",
                                                                  TWVResourceKind::rkImage);
    EXPECT_TRUE(offline.Refused());
    EXPECT_EQ(offline.Reason(), TRefusalReason::rrOffline);
    // A data address carries its content in itself and needs no network, so being offline does not
    // stop it.
    EXPECT_FALSE(Fake(*second)->RaiseWebResourceRequested("data:text/plain,x", "GET",
                                                          TWVResourceKind::rkOther).Refused());

    const auto entries = LogEntries(Config);
    ASSERT_EQ(entries.size(), 7);
    // One row per request above, in the same order; the type, the tab and the reason are compared
    // one by one so that a failure names the row.
    const struct {
        TLogResourceType Type;
        std::uint16_t Tab;
        TRefusalReason Reason;
    } expected[] = {
        {TLogResourceType::ltDocument, first->TabNumber, TRefusalReason::rrNone},
        {TLogResourceType::ltDocument, first->TabNumber, TRefusalReason::rrNone},
        {TLogResourceType::ltScript, second->TabNumber, TRefusalReason::rrBlockList},
        {TLogResourceType::ltWorker, second->TabNumber, TRefusalReason::rrNone},
        {TLogResourceType::ltWebSocket, second->TabNumber, TRefusalReason::rrNone},
        {TLogResourceType::ltImage, second->TabNumber, TRefusalReason::rrOffline},
        {TLogResourceType::ltOther, second->TabNumber, TRefusalReason::rrNone},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(entries[i]->Type, expected[i].Type) << i;
        EXPECT_EQ(entries[i]->Tab, expected[i].Tab) << i;
        EXPECT_EQ(entries[i]->Reason, expected[i].Reason) << i;
    }
}

TEST_F(WebViewTest, EachTabCountsItsOwnRefusalsUntilItsNextTopLevelNavigation)
{
    BlockHosts("127.0.0.1 ads.test\n");
    auto view = NewView();
    auto other = NewView();
    int changes = 0;
    QObject::connect(&*view, &TWebView::BlockedCountChanged, [&] { ++changes; });
    TFakeWVBrowser* browser = Fake(*view);

    browser->RaiseWebResourceRequested("http://site.test/", "GET", TWVResourceKind::rkDocument);
    browser->RaiseWebResourceRequested("http://ads.test/1.js", "GET", TWVResourceKind::rkScript);
    browser->RaiseWebResourceRequested("http://cdn.test/1.css", "GET", TWVResourceKind::rkStylesheet);
    browser->RaiseWebResourceRequested("http://ads.test/2.png", "GET", TWVResourceKind::rkImage);
    Fake(*other)->RaiseWebResourceRequested("http://ads.test/3.png", "GET", TWVResourceKind::rkImage);
    EXPECT_EQ(view->BlockedCount(), 2) << "only its own tab's refusals";
    EXPECT_EQ(other->BlockedCount(), 1);
    // Two refusals, two signals. The opening document found the count at 0 already and the
    // stylesheet passed, so neither changed anything.
    EXPECT_EQ(changes, 2);

    // A frame inside the page is no new page.
    browser->RaiseWebResourceRequested("http://site.test/frame.html", "GET", TWVResourceKind::rkSubFrame);
    browser->RaiseWebResourceRequested("http://ads.test/in-frame.js", "GET", TWVResourceKind::rkScript);
    EXPECT_EQ(view->BlockedCount(), 3);

    // A new page starts the count afresh; a refused page counts itself.
    browser->RaiseWebResourceRequested("http://next.test/", "GET", TWVResourceKind::rkDocument);
    EXPECT_EQ(view->BlockedCount(), 0);
    // Three refusals and the reset from 3 to 0 make four signals.
    EXPECT_EQ(changes, 4);
    browser->RaiseWebResourceRequested("http://ads.test/", "GET", TWVResourceKind::rkDocument);
    // The count is reset first and the refusal added after that, so a refused page shows 1 and not
    // 0.
    EXPECT_EQ(view->BlockedCount(), 1);
    EXPECT_EQ(other->BlockedCount(), 1);
}

// ------------------------------------------------------------------ local files

TEST_F(WebViewTest, OpenFileAcceptsViewableFilesAndFoldersOnly)
{
    auto view = NewView();
    TFakeWVBrowser* browser = Fake(*view);
    const QString folder = Temp.path();
    const QString html = Temp.filePath("page.html");
    QFile(html).open(QIODevice::WriteOnly);

    EXPECT_TRUE(view->OpenFile(folder.toUtf8()));
    EXPECT_TRUE(view->OpenFile(html.toUtf8()));
    // The decision rests on the name's ending, not on the file, so a file that is not there is
    // still passed to the engine.
    EXPECT_TRUE(view->OpenFile(Temp.filePath("missing.pdf").toUtf8())) << "the file need not exist";
    EXPECT_FALSE(view->OpenFile(Temp.filePath("letter.docx").toUtf8()));
    EXPECT_FALSE(view->OpenFile(Temp.filePath("archive.zip").toUtf8()));
    EXPECT_FALSE(view->OpenFile(""));
    EXPECT_FALSE(view->OpenFile("relative.html")) << "the engine takes absolute names only";
    // The folder, the page and the missing PDF; the four refused names in between never reached
    // the browser.
    ASSERT_EQ(browser->Navigations.size(), 3);
    EXPECT_EQ(browser->Navigations[0], QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded));

    TWebView bare;
    EXPECT_FALSE(bare.OpenFile(html.toUtf8()));
}

// ------------------------------------------------------------------ user-data folder

class WebViewUserDataTest : public WebViewTest {
protected:
    // Adds to the base fixture a profile location and a folder outside it with a file that must
    // survive any wiping. It has to run after the base SetUp.
    void SetUp() override
    {
        WebViewTest::SetUp();
        // Just a path; the folder is not created here but when the engine is started.
        UserData = Temp.filePath("UserData");
        Outside = Temp.filePath("outside");
        ASSERT_TRUE(QDir().mkpath(Outside));
        QFile precious(Outside + "/precious.txt");
        ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
        precious.write("keep");
        Config.UserDataFolder = UserData;
        // Turns on the wiping of the profile after the last control.
        Config.UserDataFolderSet = true;
    }
    QString UserData;
    QString Outside;
};

TEST_F(WebViewUserDataTest, TheProfileLivesInAFolderOfThisProcessAndIsWipedAfterTheLastControl)
{
    // Left by a process that has ended.
    QProcess ended;
    ended.start("/bin/true", {});
    ended.waitForFinished();
    const QString stale = UserData + QString("/p%1-old").arg(ended.processId());
    // The folder has a subfolder in it, so removing it takes a recursive delete.
    ASSERT_TRUE(QDir().mkpath(stale + "/Cache"));

    auto first = NewView();
    auto second = NewView();
    const QString profile = Engine().FakeLoader().UserDataFolder;
    EXPECT_EQ(QFileInfo(profile).absolutePath(), QFileInfo(UserData).absoluteFilePath());
    // The process id in the name is what tells the folder of a running process from one left
    // behind, so two running programs do not share a profile.
    EXPECT_TRUE(QFileInfo(profile).fileName().startsWith(QString("p%1-").arg(QCoreApplication::applicationPid())));
    EXPECT_TRUE(QFileInfo(profile).isDir());
    EXPECT_FALSE(QFileInfo::exists(stale)) << "removed at start";

    QFile cookies(profile + "/Cookies");
    ASSERT_TRUE(cookies.open(QIODevice::WriteOnly));
    cookies.close();
    // A link inside the profile that points out of it. The wipe must remove the link itself and
    // must not follow it.
    ASSERT_TRUE(QFile::link(Outside, profile + "/linkToOutside"));

    first.reset();
    EXPECT_TRUE(QFileInfo::exists(profile + "/Cookies")) << "the other tab still uses the profile";
    // Freeing one of two controls must not release the profile; that waits for the last one.
    EXPECT_EQ(Engine().FakeLoader().ReleaseCount, 0);

    second.reset();
    EXPECT_TRUE(QFileInfo::exists(profile + "/Cookies")) << "the engine gets time to let go of its files";
    // The profile is released from the event loop and wiped a moment later.
    ASSERT_TRUE(WaitFor([&] { return !QFileInfo::exists(profile + "/Cookies"); }));
    EXPECT_EQ(Engine().FakeLoader().ReleaseCount, 1);
    EXPECT_TRUE(QFileInfo(profile).isDir());
    // Hidden and system entries are included, as QDir would otherwise pass over them and call the
    // folder empty. The folder itself stays.
    EXPECT_TRUE(QDir(profile).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // isSymLink() looks at the link itself, whereas exists() would follow it to its target.
    EXPECT_FALSE(QFileInfo(profile + "/linkToOutside").isSymLink());
    // Read back in full, because a wipe that followed the link would have deleted this file.
    EXPECT_EQ(ReadAll(Outside + "/precious.txt"), QByteArray("keep"));
}

TEST_F(WebViewUserDataTest, WithoutTheWipeSwitchTheProfileStaysAfterTheLastControl)
{
    // Undoes the fixture's setting before the view is made, so the profile folder is used but
    // kept.
    Config.UserDataFolderSet = false;
    auto view = NewView();
    const QString profile = Engine().FakeLoader().UserDataFolder;
    QFile cookies(profile + "/Cookies");
    ASSERT_TRUE(cookies.open(QIODevice::WriteOnly));
    cookies.close();
    view.reset();
    // There is no signal for something that does not happen, so the test lets events run for 600
    // ms and then looks.
    WaitFor([] { return false; }, 600);
    EXPECT_TRUE(QFileInfo::exists(profile + "/Cookies"));
    EXPECT_EQ(Engine().FakeLoader().ReleaseCount, 0);
}

TEST_F(WebViewUserDataTest, AUserDataFolderThatCannotBeMadeGivesAProfileInMemory)
{
    QFile plain(Temp.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Lies below an ordinary file, so the folder cannot be created.
    Config.UserDataFolder = Temp.filePath("plain/UserData");
    auto view = NewView();
    EXPECT_TRUE(Engine().FakeLoader().UserDataFolder.isEmpty());
    // The program goes on without a profile on disk: this is no failed start, so no message
    // appears and later controls are not held up.
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(Config.StartFailed);
}

} // namespace
