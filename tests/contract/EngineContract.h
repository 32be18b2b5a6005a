// The contract of the engine interface, as one typed suite. Each backend
// (fake, real Qt WebEngine) instantiates it with a small traits class:
//
//   struct Backend {
//       static void SetUpEngine();                  // once per process
//       static lv::TWVEngine& Engine();
//       // Serves html (status) at http://<host><path>; the fake also reads the
//       // absolute src="http..." addresses as the page's resources.
//       static void ServePage(const QString& host, const QString& path,
//                             const QByteArray& html, int status = 200);
//       // Requests that reached the network for host (and path, if given).
//       static int Received(const QString& host, const QString& path = {});
//   };
#pragma once

#include "engine/EngineLoader.h"

#include "support/WaitFor.h"
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace lv::contract {

// Runs the event loop until done() or the time is up; the engine delivers
// everything through the loop.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    // The 20 second default is the limit for each wait in this suite that names no other; the
    // waiting itself is done by the shared test support.
    return test::WaitFor(done, timeoutMs);
}

using test::Settle;

// One request as the policy was asked about it. Uri holds the fully encoded text, so tests compare
// it with encoded addresses, and the entry stays usable after the request object is gone.
struct TRequestSeen {
    QString Uri;
    QString Method;
    TWVResourceKind Kind;
};

// The fixture builds one shown host and one working browser for each test and records what the
// browser reports: sources, titles, completions and policy questions. Tests start a page with Load
// or LoadString, then compare these lists with what Backend says reached the network. Since
// googletest makes a new fixture object for each test, the lists start empty and Refuse starts
// unset.
template <class Backend>
class EngineContract : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Backend::SetUpEngine(); }

    // The order matters: the engine runs first, the host is shown, the browser is created in it
    // and announces Ready, and only then are the recorders and the policy attached. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        TWVEngine& engine = Backend::Engine();
        ASSERT_TRUE(engine.Loader()->StartEngine()) << qPrintable(engine.Loader()->ErrorMessage());
        // Both objects are made without a Qt parent because the unique_ptr members own them; a
        // parent would delete them a second time.
        Host.reset(engine.NewWindowParent(nullptr));
        Host->resize(400, 300);
        Host->show();
        Browser.reset(engine.NewBrowser(nullptr));
        // Set before CreateBrowser, with a leading, a doubled and a trailing blank, so creation
        // has to cope with untidy spacing between the arguments.
        Browser->AdditionalBrowserArguments = QStringLiteral(" --no-pings  --disable-background-networking ");
        ASSERT_FALSE(Browser->Initialized());
        // Ready comes once, from the event loop, when the browser works.
        int readies = 0;
        QObject::connect(Browser.get(), &TWVBrowser::Ready, &Receiver, [&] {
            EXPECT_TRUE(Browser->Initialized());
            ++readies;
        });
        ASSERT_TRUE(Browser->CreateBrowser(Host.get()));
        // Callers may finish their own setup after CreateBrowser returns, so an announcement from
        // inside the call counts as a breach of the contract.
        EXPECT_EQ(readies, 0) << "Ready announced inside CreateBrowser";
        ASSERT_TRUE(WaitFor([&] { return readies > 0; }));
        ASSERT_TRUE(Browser->Initialized());
        // The wait above ends at the first Ready; a second one could still follow, so the count is
        // taken again after a short pause and must still be exactly 1.
        Settle(50);
        EXPECT_EQ(readies, 1);
        // The lambda refers to the local variable readies, so this connection has to end before
        // SetUp returns. The null slot drops the Ready connections to Receiver only, and the
        // recorders are connected after it.
        QObject::disconnect(Browser.get(), &TWVBrowser::Ready, &Receiver, nullptr);
        Host->SetBrowser(Browser.get());
        QObject::connect(Browser.get(), &TWVBrowser::SourceChanged, &Receiver,
                         [this] { Sources << Browser->Source(); });
        QObject::connect(Browser.get(), &TWVBrowser::DocumentTitleChanged, &Receiver,
                         [this] { Titles << Browser->DocumentTitle(); });
        QObject::connect(Browser.get(), &TWVBrowser::NavigationCompleted, &Receiver,
                         [this](const TWVNavigationCompletedEventArgs& args) { Completions.push_back(args); });
        // The browser is handed a pointer to a member of the fixture, so it must not outlive the
        // fixture's Policy; TearDown sees to that.
        Browser->SetRequestPolicy(&Policy);
    }

    void TearDown() override
    {
        // The browser goes while Policy, Receiver and the lists still exist. Left to the
        // destructors, Policy would go first, as the member declared last, while the browser still
        // had its address. The opposite order of host and browser has its own test,
        // HostMayGoBeforeItsBrowser.
        Browser.reset();
        Host.reset();
    }

    // Navigates and waits for the navigation's completion.
    std::optional<TWVNavigationCompletedEventArgs> Load(const QString& uri)
    {
        // The count is taken before the call, so completions of earlier pages cannot end the wait:
        // with 2 entries already recorded, only a third one does.
        const size_t before = Completions.size();
        if (!Browser->Navigate(uri))
            return std::nullopt;
        // An empty result means that either Navigate refused the address or no completion came in
        // time. A load that failed still gives a result, with IsSuccess false, so tests check the
        // optional first and the outcome after it.
        if (!WaitFor([&] { return Completions.size() > before; }))
            return std::nullopt;
        return Completions.back();
    }

    // Works like Load for a document given as text: the completion is the first sign that the
    // document was handled, and an empty result means a refused call or a timeout.
    std::optional<TWVNavigationCompletedEventArgs> LoadString(const QString& html)
    {
        const size_t before = Completions.size();
        if (!Browser->NavigateToString(html))
            return std::nullopt;
        if (!WaitFor([&] { return Completions.size() > before; }))
            return std::nullopt;
        return Completions.back();
    }

    // Compares whole strings, so the address must be written in its encoded form: a blank in a
    // path is found as %20, not as a blank.
    int RequestsFor(const QString& uri) const
    {
        int count = 0;
        for (const auto& request : Requests)
            count += request.Uri == uri ? 1 : 0;
        return count;
    }

    std::unique_ptr<TWVWindowParent> Host;
    std::unique_ptr<TWVBrowser> Browser;
    QObject Receiver; // context of the fixture's connections
    QStringList Sources;
    QStringList Titles;
    std::vector<TWVNavigationCompletedEventArgs> Completions;
    std::vector<TRequestSeen> Requests;
    // Names the addresses to refuse. While it is unset every request is allowed, so a test sets it
    // before the load it is meant for.
    std::function<bool(const QString&)> Refuse;

    // Records every request the browser asks about and refuses what Refuse names.
    struct TRecordingPolicy final : TWVRequestPolicy {
        explicit TRecordingPolicy(EngineContract& test) : Test(test) {}
        TRequestVerdict DecideRequest(const TWVRequest& request) override
        {
            const QString uri = request.Url.toString(QUrl::FullyEncoded);
            // Recording comes before the verdict, so refused requests appear in Requests too.
            // Tests rely on this to tell a request that was asked about and refused from one that
            // was never made.
            Test.Requests.push_back({uri, QString::fromLatin1(request.Method), request.Kind});
            // The first check is needed because calling an empty std::function throws.
            if (Test.Refuse && Test.Refuse(uri))
                return TRequestVerdict::Refuse(TRefusalReason::rrBlockList);
            return TRequestVerdict::Allow();
        }
        EngineContract& Test;
    };
    // Only a reference to the fixture is stored here, so passing *this while the fixture is still
    // being constructed does no harm.
    TRecordingPolicy Policy{*this};
};

// The tests below are patterns for a type still to be named: TypeParam is the backend, and the
// fixture's members need this-> because the base class depends on that type. Nothing runs until a
// backend instantiates the suite.
TYPED_TEST_SUITE_P(EngineContract);

TYPED_TEST_P(EngineContract, NavigateReportsSourceTitleAndCompletion)
{
    TypeParam::ServePage("pages.test", "/page.html",
                         "<html><head><title>Contract Page</title></head><body>Contract text</body></html>");
    const QString uri = QStringLiteral("http://pages.test/page.html");
    const auto done = this->Load(uri);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);
    EXPECT_EQ(done->HttpStatusCode, 200);
    EXPECT_EQ(done->Uri, uri);
    EXPECT_EQ(this->Browser->Source(), uri);
    EXPECT_TRUE(this->Sources.contains(uri));
    // The title may arrive after the completion, so it is waited for instead of being compared at
    // once.
    EXPECT_TRUE(WaitFor([this] { return this->Browser->DocumentTitle() == "Contract Page"; }));
    // value() gives an empty string when no title was recorded, so the comparison fails cleanly
    // instead of reading outside the list.
    EXPECT_EQ(this->Titles.value(this->Titles.size() - 1), QStringLiteral("Contract Page"));
    EXPECT_EQ(TypeParam::Received("pages.test", "/page.html"), 1);
}

TYPED_TEST_P(EngineContract, ServerErrorStatusReachesTheCompletion)
{
    for (const int status : {404, 503}) {
        // Each status gets an address of its own, such as /status-404.html, so the second round
        // cannot be answered with the page of the first.
        const QString path = QStringLiteral("/status-%1.html").arg(status);
        TypeParam::ServePage("pages.test", path,
                             "<html><head><title>Error page</title></head><body>gone</body></html>", status);
        const auto done = this->Load(QStringLiteral("http://pages.test") + path);
        ASSERT_TRUE(done) << status;
        // A server's error page is a loaded document; the status tells the rest.
        EXPECT_TRUE(done->IsSuccess) << status;
        EXPECT_EQ(done->HttpStatusCode, status);
    }
}

TYPED_TEST_P(EngineContract, RequestEventSeesEveryRequestAndRefusalKeepsItOffTheNetwork)
{
    TypeParam::ServePage("pages.test", "/mixed.html",
                         "<html><head><title>Mixed</title></head><body>"
                         "<img src=\"http://ads.test/banner.png\">"
                         "<img src=\"http://cdn.test/logo.png\">"
                         "</body></html>");
    TypeParam::ServePage("cdn.test", "/logo.png", "not really a png");
    // Compares the parsed host and not the whole text, so an address that only mentions ads.test
    // in its path or query would still be allowed.
    this->Refuse = [](const QString& uri) { return QUrl(uri).host() == QLatin1String("ads.test"); };
    const auto done = this->Load(QStringLiteral("http://pages.test/mixed.html"));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);

    ASSERT_FALSE(this->Requests.empty());
    // The document must come first, since the images are known only once its text has been read.
    EXPECT_EQ(this->Requests.front().Uri, QStringLiteral("http://pages.test/mixed.html"));
    EXPECT_EQ(this->Requests.front().Method, QStringLiteral("GET"));
    EXPECT_EQ(this->Requests.front().Kind, TWVResourceKind::rkDocument);
    EXPECT_EQ(this->RequestsFor("http://ads.test/banner.png"), 1);
    EXPECT_EQ(this->RequestsFor("http://cdn.test/logo.png"), 1);
    for (const auto& request : this->Requests)
        if (request.Uri.endsWith(QLatin1String(".png"))) {
            // Both images must be reported as images, although one is refused before any data
            // arrives and the other is served as plain text. The kind therefore follows from how
            // the page uses the address, not from the content.
            EXPECT_EQ(request.Kind, TWVResourceKind::rkImage) << qPrintable(request.Uri);
        }

    EXPECT_TRUE(WaitFor([] { return TypeParam::Received("cdn.test", "/logo.png") == 1; }));
    // That nothing was sent can only be checked after giving a late request time to show up; an
    // immediate check would pass too easily.
    Settle(200);
    EXPECT_EQ(TypeParam::Received("ads.test"), 0);
}

TYPED_TEST_P(EngineContract, RefusedDocumentFailsAndNeverLeaves)
{
    this->Refuse = [](const QString& uri) { return uri.contains(QLatin1String("refused.test")); };
    const auto done = this->Load(QStringLiteral("http://refused.test/index.html"));
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->IsSuccess);
    // Without an answer from a server there is no status, so 0 stands beside IsSuccess false. A
    // server's own error page differs in both values.
    EXPECT_EQ(done->HttpStatusCode, 0);
    EXPECT_EQ(this->RequestsFor("http://refused.test/index.html"), 1);
    Settle(200);
    EXPECT_EQ(TypeParam::Received("refused.test"), 0);
}

TYPED_TEST_P(EngineContract, OfflineRefusesTheNetworkButOpensLocalFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The blank in the name is deliberate: the path is passed to Load as it is, while Source must
    // show the encoded file address with %20.
    const QString file = dir.filePath(QStringLiteral("local page.html"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<html><head><title>Local file</title></head><body>on disk</body></html>");
    // Closing writes the buffered text to disk, so the browser finds the whole page when it opens
    // the file.
    out.close();
    TypeParam::ServePage("offline.test", "/page.html", "<html><head><title>Online</title></head></html>");

    EXPECT_FALSE(this->Browser->Offline());
    ASSERT_TRUE(this->Browser->SetOffline(true));
    EXPECT_TRUE(this->Browser->Offline());

    const auto online = this->Load(QStringLiteral("http://offline.test/page.html"));
    ASSERT_TRUE(online);
    EXPECT_FALSE(online->IsSuccess);
    Settle(100);
    EXPECT_EQ(TypeParam::Received("offline.test"), 0);
    // Refused after the request event: the log still sees the request.
    EXPECT_EQ(this->RequestsFor("http://offline.test/page.html"), 1);

    // A plain absolute path becomes a file: address.
    const auto local = this->Load(file);
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->IsSuccess);
    EXPECT_EQ(local->HttpStatusCode, 200); // the engine's word for a loaded local document
    EXPECT_EQ(this->Browser->Source(), QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(WaitFor([this] { return this->Browser->DocumentTitle() == "Local file"; }));

    ASSERT_TRUE(this->Browser->SetOffline(false));
    EXPECT_FALSE(this->Browser->Offline());
    // The address that failed offline must load once the network is back, so the earlier refusal
    // may not stick. The count of 1 below belongs to this load alone.
    const auto again = this->Load(QStringLiteral("http://offline.test/page.html"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IsSuccess);
    EXPECT_EQ(TypeParam::Received("offline.test", "/page.html"), 1);
}

TYPED_TEST_P(EngineContract, ScriptResultArrivesAsJsonWithItsId)
{
    TypeParam::ServePage("pages.test", "/script.html",
                         "<html><head><title>Say \"hi\"</title></head><body>x</body></html>");
    ASSERT_TRUE(this->Load(QStringLiteral("http://pages.test/script.html")));
    ASSERT_TRUE(WaitFor([this] { return this->Browser->DocumentTitle() == "Say \"hi\""; }));

    struct Result { bool Ok; QString Json; int Id; };
    std::vector<Result> results;
    bool insideCall = false;
    // Declared after the variables its connection refers to, so it is destroyed before them and
    // the connection ends first, also when an ASSERT leaves the test early.
    QObject receiver;
    QObject::connect(this->Browser.get(), &TWVBrowser::ExecuteScriptCompleted, &receiver,
                     [&](bool ok, const QString& json, int id) {
                         EXPECT_FALSE(insideCall) << "completion raised inside ExecuteScript";
                         results.push_back({ok, json, id});
                     });
    // The flag is up during both calls, so a result delivered from inside either of them is caught
    // by the handler.
    insideCall = true;
    ASSERT_TRUE(this->Browser->ExecuteScript(QStringLiteral("document.title"), 7));
    ASSERT_TRUE(this->Browser->ExecuteScript(QStringLiteral("var unused = 1;"), 8));
    insideCall = false;
    // An empty script is refused and must not produce a result; the final count of 2 would show
    // one for id 9.
    EXPECT_FALSE(this->Browser->ExecuteScript(QString(), 9));

    ASSERT_TRUE(WaitFor([&] { return results.size() == 2; }));
    // The contract sets no order for the two answers; sorting by id makes the checks below
    // independent of it.
    std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.Id < b.Id; });
    EXPECT_EQ(results[0].Id, 7);
    EXPECT_TRUE(results[0].Ok);
    // The result is JSON text, not the bare string: the title Say "hi" arrives with outer quotes
    // and with its inner quotes escaped by backslashes.
    EXPECT_EQ(results[0].Json, QStringLiteral("\"Say \\\"hi\\\"\""));
    EXPECT_EQ(results[1].Id, 8);
    // A var statement yields no value in JavaScript, and the contract reports that as the JSON
    // word null.
    EXPECT_EQ(results[1].Json, QStringLiteral("null"));
    Settle(100);
    EXPECT_EQ(results.size(), 2u);
}

TYPED_TEST_P(EngineContract, PdfArrivesAsReadableStream)
{
    TypeParam::ServePage("pages.test", "/print.html",
                         "<html><head><title>Print me</title></head><body>Printable text</body></html>");
    ASSERT_TRUE(this->Load(QStringLiteral("http://pages.test/print.html")));
    QByteArray pdf;
    // Holds three states: -1 while no answer has come, 0 for a failed job and 1 for a finished
    // one. The wait below ends at either answer, so a failure is reported at once and not as a
    // timeout.
    int error = -1;
    bool insideCall = true;
    QObject receiver;
    QObject::connect(this->Browser.get(), &TWVBrowser::PrintToPdfStreamCompleted, &receiver,
                     [&](bool ok, QIODevice* stream) {
                         EXPECT_FALSE(insideCall);
                         error = ok ? 1 : 0;
                         ASSERT_NE(stream, nullptr);
                         EXPECT_TRUE(stream->isReadable());
                         // The data is copied out inside the handler, so the test does not depend
                         // on the stream existing after the signal.
                         pdf = stream->readAll();
                     });
    ASSERT_TRUE(this->Browser->PrintToPdfStream());
    insideCall = false;
    ASSERT_TRUE(WaitFor([&] { return error != -1; }));
    EXPECT_EQ(error, 1) << "the job failed";
    EXPECT_TRUE(pdf.startsWith("%PDF")) << pdf.left(16).constData();
    EXPECT_FALSE(this->Browser->PdfPending());
}

TYPED_TEST_P(EngineContract, CaptureWritesPngOfTheViewAfterTheCall)
{
    TypeParam::ServePage("pages.test", "/shot.html",
                         "<html><head><title>Shot</title></head><body style='background:#fff'>Shot</body></html>");
    ASSERT_TRUE(this->Load(QStringLiteral("http://pages.test/shot.html")));
    QBuffer png;
    png.open(QIODevice::ReadWrite);
    int error = -1;
    QObject receiver;
    QObject::connect(this->Browser.get(), &TWVBrowser::CapturePreviewCompleted, &receiver,
                     [&](bool ok) { error = ok ? 1 : 0; });
    // The two refused calls come before the valid one and share its handler, so the check that
    // error is still -1 also covers them.
    EXPECT_FALSE(this->Browser->CapturePreview(1, &png)); // only PNG
    EXPECT_FALSE(this->Browser->CapturePreview(0, nullptr));
    ASSERT_TRUE(this->Browser->CapturePreview(0, &png));
    EXPECT_EQ(error, -1) << "completion raised inside CapturePreview";
    ASSERT_TRUE(WaitFor([&] { return error != -1; }));
    EXPECT_EQ(error, 1) << "the job failed";
    // data() returns the whole buffer whatever its read position, so there is no need to go back
    // to the start after the capture has written to it.
    const QImage image = QImage::fromData(png.data(), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), this->Browser->View()->size());
    EXPECT_EQ(image.size(), this->Host->size());
}

TYPED_TEST_P(EngineContract, AddressesThatAreNotAbsoluteAreRefused)
{
    // Three forms are refused: an empty address, a relative name and a host without a scheme. The
    // refusal is the return value alone; neither a request nor a completion may follow.
    EXPECT_FALSE(this->Browser->Navigate(QString()));
    EXPECT_FALSE(this->Browser->Navigate(QStringLiteral("page.html")));
    EXPECT_FALSE(this->Browser->Navigate(QStringLiteral("pages.test/page.html")));
    Settle(100);
    EXPECT_TRUE(this->Requests.empty());
    EXPECT_TRUE(this->Completions.empty());
}

TYPED_TEST_P(EngineContract, NavigateToStringShowsSmallAndLargeDocuments)
{
    const auto small = this->LoadString(QStringLiteral("<html><head><title>Inline</title></head><body>hi</body></html>"));
    ASSERT_TRUE(small);
    EXPECT_TRUE(small->IsSuccess);
    EXPECT_TRUE(WaitFor([this] { return this->Browser->DocumentTitle() == "Inline"; }));
    // The document lives in a data: address; callers see about:blank.
    EXPECT_EQ(this->Browser->Source(), QStringLiteral("about:blank"));
    EXPECT_EQ(small->Uri, QStringLiteral("about:blank"));

    // Beyond what the engine takes in memory; must still show, also offline.
    ASSERT_TRUE(this->Browser->SetOffline(true));
    QString big = QStringLiteral("<html><head><title>Big</title></head><body><p>");
    // Six characters repeated 204800 times make 1228800 characters. The title differs from that of
    // the small document, so the wait below cannot be met by the page shown before.
    big += QStringLiteral("lorem ").repeated(200 * 1024); // 1.2 MB
    big += QStringLiteral("</p></body></html>");
    const auto large = this->LoadString(big);
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->IsSuccess);
    EXPECT_TRUE(WaitFor([this] { return this->Browser->DocumentTitle() == "Big"; }));
    // Served from an internal address, but shown like the small one.
    EXPECT_EQ(this->Browser->Source(), QStringLiteral("about:blank"));
    EXPECT_EQ(large->Uri, QStringLiteral("about:blank"));
}

TYPED_TEST_P(EngineContract, InternalPagesAreServedByName)
{
    TWVLoader* loader = TypeParam::Engine().Loader();
    loader->SetInternalPage(QStringLiteral("contract-log"),
                            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Log</title></head>"
                            "<body>entries</body></html>");
    const auto done = this->Load(QStringLiteral("lanternview:contract-log"));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);
    EXPECT_TRUE(WaitFor([this] { return this->Browser->DocumentTitle() == "Log"; }));
    // The loader belongs to the engine and not to the fixture, so the page's content is emptied
    // here instead of being left for later tests.
    loader->SetInternalPage(QStringLiteral("contract-log"), {});

    // An unknown name must still end in a completion that reports failure; a refused call or a
    // load without an end would fail the ASSERT.
    const auto missing = this->Load(QStringLiteral("lanternview:no-such-page"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->IsSuccess);
}

TYPED_TEST_P(EngineContract, InternalPageSourcesGetTheQuery)
{
    TWVLoader* loader = TypeParam::Engine().Loader();
    QStringList queries;
    // The source refers to the local list queries, so it has to be taken out of the loader before
    // the test ends.
    loader->SetInternalPageSource(QStringLiteral("contract-pages"), [&queries](const QString& query) {
        queries << query;
        // The query is put into the title, which proves that the answer was made for this request:
        // ?page=2 arrives as page=2, without the question mark, and gives the title "Page page=2".
        return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Page ")
            + query.toUtf8() + "</title></head><body>x</body></html>";
    });
    const auto done = this->Load(QStringLiteral("lanternview:contract-pages?page=2"));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsSuccess);
    EXPECT_TRUE(WaitFor([this] { return this->Browser->DocumentTitle() == "Page page=2"; }));
    EXPECT_EQ(queries.value(0), QStringLiteral("page=2"));
    // An empty function removes the source, and the next load of the same name must then fail.
    loader->SetInternalPageSource(QStringLiteral("contract-pages"), {});

    const auto gone = this->Load(QStringLiteral("lanternview:contract-pages?page=3"));
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->IsSuccess);
}

TYPED_TEST_P(EngineContract, BrowserRefusesEverythingBeforeItIsCreated)
{
    std::unique_ptr<TWVBrowser> fresh(TypeParam::Engine().NewBrowser(nullptr));
    QBuffer sink;
    // The sink is open and the arguments here are usable ones, so each refusal below comes from
    // the browser's state and not from its input.
    sink.open(QIODevice::ReadWrite);
    EXPECT_FALSE(fresh->CreationStarted());
    EXPECT_FALSE(fresh->Initialized());
    EXPECT_EQ(fresh->View(), nullptr);
    EXPECT_FALSE(fresh->Navigate(QStringLiteral("http://pages.test/page.html")));
    EXPECT_FALSE(fresh->NavigateToString(QStringLiteral("<p>x</p>")));
    EXPECT_FALSE(fresh->ExecuteScript(QStringLiteral("1"), 1));
    EXPECT_FALSE(fresh->PrintToPdfStream());
    EXPECT_FALSE(fresh->PdfPending());
    // The callback must not run when the call is refused; if it does, it fails the test.
    EXPECT_FALSE(fresh->EndRenderProcess([] { ADD_FAILURE() << "no renderer to end"; }));
    EXPECT_FALSE(fresh->CapturePreview(0, &sink));
    EXPECT_FALSE(fresh->SetOffline(true));
    EXPECT_FALSE(fresh->SetIsScriptEnabled(false));
    EXPECT_FALSE(fresh->MoveFocus());
    EXPECT_FALSE(fresh->FindText(QStringLiteral("x"), false));
    EXPECT_FALSE(fresh->SetZoomFactor(1.5));
    EXPECT_TRUE(fresh->Source().isEmpty());
    // A browser is created once; the loader counts it while it exists.
    EXPECT_GE(TypeParam::Engine().Loader()->BrowserCount(), 2);
    // The second creation is refused on the fixture's browser, which already works, and must leave
    // it started.
    EXPECT_FALSE(this->Browser->CreateBrowser(this->Host.get()));
    EXPECT_TRUE(this->Browser->CreationStarted());
}

// Find counts the matches whatever their letter case and moves between them
// (from the event loop, never inside the call); an empty text ends the
// search without an answer. The zoom stays with the browser across pages.
TYPED_TEST_P(EngineContract, FindCountsMatchesAndZoomStaysWithTheBrowser)
{
    ASSERT_TRUE(this->LoadString(QStringLiteral("<title>Farben</title><p>Rot und gelb</p><p>noch rot</p><div>ROT</div>")));
    std::vector<TWVFindTextCompletedEventArgs> found;
    QObject receiver;
    QObject::connect(this->Browser.get(), &TWVBrowser::FindTextCompleted, &receiver,
                     [&](const TWVFindTextCompletedEventArgs& args) { found.push_back(args); });
    // Starts one search and returns its answer, or nothing when the call is refused or times out.
    // It also checks each time that the answer did not come from inside the call.
    const auto find = [&](const QString& text, bool backward) -> std::optional<TWVFindTextCompletedEventArgs> {
        const size_t before = found.size();
        if (!this->Browser->FindText(text, backward))
            return std::nullopt;
        EXPECT_EQ(found.size(), before) << "answered inside the call";
        if (!WaitFor([&] { return found.size() > before; }))
            return std::nullopt;
        return found.back();
    };
    // The steps form one sequence, each starting from the match the last one left active. Three
    // forward steps from the first reach match 3, the fourth wraps to 1, and the backward step
    // from 1 wraps to 3. A text without matches gives 0 of 0.
    const struct {
        const char* text;
        bool backward;
        int active;
        int count;
    } steps[] = {{"rot", false, 1, 3}, {"rot", false, 2, 3}, {"rot", false, 3, 3}, {"rot", false, 1, 3},
                 {"rot", true, 3, 3}, {"violett", false, 0, 0}};
    for (const auto& step : steps) {
        const auto result = find(QString::fromLatin1(step.text), step.backward);
        ASSERT_TRUE(result) << step.text;
        EXPECT_EQ(result->Text, QString::fromLatin1(step.text));
        EXPECT_EQ(result->ActiveMatch, step.active) << step.text;
        EXPECT_EQ(result->NumberOfMatches, step.count) << step.text;
    }
    const size_t before = found.size();
    EXPECT_TRUE(this->Browser->FindText(QString(), false));
    Settle(200);
    EXPECT_EQ(found.size(), before);

    EXPECT_DOUBLE_EQ(this->Browser->ZoomFactor(), 1.0);
    EXPECT_TRUE(this->Browser->SetZoomFactor(1.5));
    EXPECT_DOUBLE_EQ(this->Browser->ZoomFactor(), 1.5);
    // One value lies below the range and one above it. NaN is tried as well because every ordered
    // comparison with it is false, so a test for too small or too large alone would let it
    // through.
    for (const double wrong : {0.1, 6.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(this->Browser->SetZoomFactor(wrong)) << wrong;
    EXPECT_DOUBLE_EQ(this->Browser->ZoomFactor(), 1.5);
    ASSERT_TRUE(this->LoadString(QStringLiteral("<title>Weiter</title><p>x</p>")));
    EXPECT_DOUBLE_EQ(this->Browser->ZoomFactor(), 1.5);
}

TYPED_TEST_P(EngineContract, HostMayGoBeforeItsBrowser)
{
    // A frame's panel deletes its children in creation order: host first.
    auto* host = TypeParam::Engine().NewWindowParent(nullptr);
    std::unique_ptr<TWVBrowser> browser(TypeParam::Engine().NewBrowser(nullptr));
    ASSERT_TRUE(browser->CreateBrowser(host));
    ASSERT_TRUE(WaitFor([&] { return browser->Initialized(); }));
    host->SetBrowser(browser.get());
    EXPECT_EQ(host->Browser(), browser.get());
    EXPECT_EQ(browser->View()->parentWidget(), host);
    // Starts a load and does not wait for it, so the host may be deleted while the navigation is
    // still under way.
    ASSERT_TRUE(browser->NavigateToString(QStringLiteral("<title>gone soon</title>")));
    // Qt deletes a widget's children with it, and the view is a child of the host. The browser has
    // to notice this: View turns null instead of dangling, and later calls are refused.
    delete host;
    EXPECT_EQ(browser->View(), nullptr);
    EXPECT_FALSE(browser->Initialized());
    EXPECT_FALSE(browser->Navigate(QStringLiteral("http://pages.test/page.html")));
    // Gives events still on their way time to reach the browser that has lost its view, before the
    // browser is deleted too.
    Settle(100);
    browser.reset();
}

// googletest checks this list against the tests defined above, so a new TYPED_TEST_P needs its
// name here as well, and a renamed one has to be changed in both places.
REGISTER_TYPED_TEST_SUITE_P(EngineContract, HostMayGoBeforeItsBrowser, NavigateReportsSourceTitleAndCompletion,
                            ServerErrorStatusReachesTheCompletion,
                            RequestEventSeesEveryRequestAndRefusalKeepsItOffTheNetwork,
                            RefusedDocumentFailsAndNeverLeaves,
                            OfflineRefusesTheNetworkButOpensLocalFiles, ScriptResultArrivesAsJsonWithItsId,
                            PdfArrivesAsReadableStream, CaptureWritesPngOfTheViewAfterTheCall,
                            AddressesThatAreNotAbsoluteAreRefused, NavigateToStringShowsSmallAndLargeDocuments,
                            InternalPagesAreServedByName, InternalPageSourcesGetTheQuery,
                            BrowserRefusesEverythingBeforeItIsCreated,
                            FindCountsMatchesAndZoomStaysWithTheBrowser);

} // namespace lv::contract
