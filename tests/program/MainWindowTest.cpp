// The main window with the real engine, in this process: the HTML export
// against the page's own outerHTML, the request log page after a load, and
// (on request, under a display) the screenshot of the window for the docs.
#include "ProgramRunner.h"
#include "app/MainWindow.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "core/AllowList.h"
#include "core/BlockList.h"
#include "core/Policy.h"
#include "engine/EngineLoader.h"
#include "core/RequestLog.h"
#include "support/TestHttpServer.h"
#include "support/TestHttpsServer.h"
#include "ui/TabBarFrame.h"
#include "ui/WebViewFrame.h"
#include "ui/Downloads.h"
#include "ui/TextPanel.h"

#include "support/WaitFor.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <csignal>

#include <functional>
#include <memory>

namespace lv {
namespace {

using test::TestHttpServer;

bool WaitFor(const std::function<bool()>& done, int ms = 30000)
{
    return test::WaitFor(done, ms);
}

// Every awkward character the export must carry through unchanged.
const QByteArray SpecialPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sonderzeichen</title></head>"
    "<body><p title='say \"hi\"'>a &lt; b &gt; c &amp; \"double\" 'single' ~tilde~ \\back\\slash\\</p>\n"
    "<pre>line one\r\nline two\n\tindented</pre>\n"
    "<p>Gr\xC3\xBC\xC3\x9F" "e \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x84\xC3\x96\xC3\x9C \xC3\x9F "
    "emoji \xF0\x9F\x98\x80 \xE2\x82\xAC</p>"
    "<script>var s = \"<\\/p> ~003c not an escape \\\\ \";</script></body></html>";

const QByteArray ResourcePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Mit Werbung</title>"
    "<script src=\"http://ads.blocked.test/ad.js\"></script></head><body><p>Seite</p>"
    "<img src=\"http://cdn.allowed.test/pic.png\">"
    "<img src=\"http://blocked.test/pixel.png\"></body></html>";

// Five requests that pass (the page, a style sheet, a script, an image, a
// fetch) and three to listed hosts (a script, an image, a fetch). The empty
// icon keeps the engine from asking for /favicon.ico.
const QByteArray AuditPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Audit</title>"
    "<link rel=\"icon\" href=\"data:,\">"
    "<link rel=\"stylesheet\" href=\"http://audit.test/s.css\">"
    "<script src=\"http://audit.test/a.js\"></script>"
    "<script src=\"http://ads.blocked.test/ad.js\"></script></head>"
    "<body><p>Seite</p><img src=\"http://audit.test/p.png\"><img src=\"http://blocked.test/pixel.png\">"
    "<script>fetch('http://audit.test/data.json').catch(function(){});"
    "fetch('http://blocked.test/track').catch(function(){});</script></body></html>";

// The window with its file dialogs answered from a list (none left: cancelled).
class TAnsweringWindow : public TMainWindow {
public:
    QStringList Answers;
    QString RunFileDialog(QFileDialog*) override { return Answers.isEmpty() ? QString() : Answers.takeFirst(); }
};

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Only this process and nothing it starts runs without the sandbox
        // (Chromium refuses it to root).
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Server = new TestHttpServer;
        Server->SetPage("/special.html", SpecialPage);
        Server->SetPage("/ads.html", ResourcePage);
        Server->SetResponse("/pic.png", {200, QByteArray("\x89PNG", 4), "image/png", {}});
        Server->SetPage("/audit.html", AuditPage);
        Server->SetResponse("/s.css", {200, "p{color:#333}", "text/css", {}});
        Server->SetResponse("/a.js", {200, "var a=1;", "text/javascript", {}});
        Server->SetResponse("/p.png", {200, QByteArray("\x89PNG", 4), "image/png", {}});
        Server->SetResponse("/data.json", {200, "{}", "application/json", {}});
        // secure.test reaches the HTTPS server (a certificate no browser
        // accepts), every other name the HTTP server.
        Https = new test::TestHttpsServer;
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--host-resolver-rules=\"MAP secure.test 127.0.0.1:" + QByteArray::number(Https->Port())
                    + ", MAP * 127.0.0.1:" + QByteArray::number(Server->Port()) + "\"");
        Root = new QTemporaryDir;
        qputenv("HOME", QFile::encodeName(Root->filePath(QStringLiteral("home"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Root->filePath(QStringLiteral("appdata"))));
        SetMessageBoxHook([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    }
    static void TearDownTestSuite()
    {
        SetMessageBoxHook({});
        delete Https;
        Https = nullptr;
        delete Server;
        delete Root;
        Server = nullptr;
        Root = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(Server->IsListening());
        Server->ClearRequests();
        NewWindow(true);
    }
    void TearDown() override { Form.reset(); }

    // A window in place of the one there; startedUp: its start-up counts as
    // done and it shows, else it is left to the caller.
    void NewWindow(bool startedUp)
    {
        Form.reset();
        Form = std::make_unique<TAnsweringWindow>();
        Form->ProgramFolderPath = QStringLiteral(LV_DATA_LIBS_DIR "/../");
        if (!startedUp)
            return;
        Form->StartUpDone = true;
        Form->show();
    }
    QStringList& DialogAnswers() { return static_cast<TAnsweringWindow*>(Form.get())->Answers; }

    // Closes the window as the user does; true once the close was accepted.
    bool CloseWindow()
    {
        QObject context;
        bool closed = false;
        QObject::connect(Form.get(), &TMainWindow::Closed, &context, [&closed] { closed = true; });
        Form->close();
        EXPECT_TRUE(Form->isHidden());
        return WaitFor([&] { return closed; });
    }

    // Once the last browser is gone, every profile folder of the process is
    // emptied.
    static void ExpectProfilesWiped()
    {
        const QDir userData(Root->filePath(QStringLiteral("appdata/Bruvo Lanternview/WebView-UserData")));
        const QStringList profiles = userData.entryList({QStringLiteral("p*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_FALSE(profiles.isEmpty());
        for (const QString& profile : profiles) {
            const QDir folder(userData.filePath(profile));
            EXPECT_TRUE(WaitFor([&] {
                return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
            }, 10000)) << folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
        }
    }

    TWebViewFrame* Frame() const { return qobject_cast<TWebViewFrame*>(Form->ActiveBrowserFrame()); }

    // Opens address in the active tab and waits until it has loaded.
    bool Load(const QByteArray& address)
    {
        if (!Form->EnsureBrowser())
            return false;
        TWebViewFrame* frame = Frame();
        bool done = false;
        TWVBrowser* browser = frame->Browser();
        QObject receiver;
        QObject::connect(browser, &TWVBrowser::NavigationCompleted, &receiver, [&] { done = true; });
        Form->GoToAddress(address);
        const bool loaded = WaitFor([&] { return done; });
        return loaded;
    }

    // A script's value in the active tab, as JSON text.
    QString Evaluate(const QString& script)
    {
        QString result;
        bool done = false;
        EXPECT_TRUE(Frame()->WebView->RunScript(script, [&](TScriptExecutionRec* slot) {
            result = slot->ResultJson;
            done = true;
        }));
        EXPECT_TRUE(WaitFor([&] { return done; }));
        return result;
    }
    QString EvaluateString(const QString& script)
    {
        const QJsonDocument doc = QJsonDocument::fromJson("[" + Evaluate(script).toUtf8() + "]");
        return doc.array().at(0).toString();
    }

    static TestHttpServer* Server;
    static test::TestHttpsServer* Https;
    static QTemporaryDir* Root;
    std::unique_ptr<TMainWindow> Form;
};

TestHttpServer* MainWindowTest::Server = nullptr;
test::TestHttpsServer* MainWindowTest::Https = nullptr;
QTemporaryDir* MainWindowTest::Root = nullptr;

TEST_F(MainWindowTest, ClosingWhileThePageOpensWindowsEndsCleanlyAndWipesTheProfile)
{
    Server->SetPage("/popups.html",
                    "<!DOCTYPE html><html><head><title>Fenster</title></head><body><script>"
                    "setInterval(function() { window.open('/popup.html'); }, 10);</script></body></html>");
    Server->SetPage("/popup.html", "<!DOCTYPE html><html><head><title>Neu</title></head><body>x</body></html>");
    ASSERT_TRUE(Load("http://docs.test/popups.html"));
    ASSERT_TRUE(WaitFor([&] { return Form->TabBar->TabCount() >= 3; }));

    Form->close();
    const int tabs = Form->TabBar->TabCount();
    EXPECT_FALSE(Form->NewTabTimer.isActive());
    // The page goes on asking while the window goes: no tab is made any more.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Form->TabBar->TabCount(), tabs);
    EXPECT_FALSE(Form->NewTabTimer.isActive());

    Form.reset();
    // The last browser is gone: the process's profile folder is emptied.
    ExpectProfilesWiped();
}

// Start-up makes the browser and opens the first page. A window closed
// before its start-up came round makes none; one closed while its first page
// is still opening goes cleanly.
TEST_F(MainWindowTest, ClosingDuringStartUpEndsCleanlyAndWipesTheProfile)
{
    Server->NeverAnswer("/first.html");
    NewWindow(false);
    Form->StartAddress = "http://docs.test/first.html";
    Form->show(); // start-up waits for the next turn of the event loop
    Form->close();
    test::Settle(500);
    EXPECT_FALSE(Form->StartUpDone);
    EXPECT_EQ(Form->ActiveBrowserFrame(), nullptr);
    EXPECT_EQ(Server->CountFor("docs.test", "/first.html"), 0);

    NewWindow(false);
    Form->StartAddress = "http://docs.test/first.html";
    Form->ShowAfterStartUp();
    ASSERT_TRUE(WaitFor([&] { return Server->CountFor("docs.test", "/first.html") > 0; }));
    Form->close();
    EXPECT_TRUE(Form->isHidden());
    Form.reset();
    ExpectProfilesWiped();
}

// An export the engine is still making when the window closes goes with the
// window: no half file is left, whatever came first.
TEST_F(MainWindowTest, ClosingDuringAnExportEndsCleanlyAndWipesTheProfile)
{
    const struct {
        const char* File;
        void (TMainWindow::*Command)();
        QByteArray Start; // how a whole file starts
        QByteArray End;   // and ends
    } exports[] = {
        {"export.pdf", &TMainWindow::SavePdfMenuClick, "%PDF-", "%%EOF"},
        {"export.png", &TMainWindow::SaveScreenshotMenuClick, "\x89PNG", QByteArray("IEND\xAE\x42\x60\x82", 8)},
        {"export.html", &TMainWindow::SaveHtmlMenuClick, "<!DOCTYPE html>", "</html>"},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.File);
        NewWindow(true);
        ASSERT_TRUE(Load("http://docs.test/special.html"));
        const QString file = Root->filePath(QString::fromLatin1(e.File));
        QFile::remove(file);
        DialogAnswers() = {file};
        (Form.get()->*e.Command)();
        EXPECT_TRUE(DialogAnswers().isEmpty());
        ASSERT_TRUE(CloseWindow());
        Form.reset();
        test::Settle(300);
        if (QFileInfo::exists(file)) {
            const QByteArray written = test::ReadFile(file);
            EXPECT_TRUE(written.startsWith(e.Start) && written.trimmed().endsWith(e.End))
                << written.size() << " bytes";
        }
        ExpectProfilesWiped();
    }
}

// A long page keeps the engine printing for a while; the window, or the tab,
// closes while the PDF is still being made. The engine does not survive the
// page going then, so window or tab go once the PDF is there (and written,
// as asked for); the program ends as with any close.
TEST_F(MainWindowTest, ClosingDuringAPendingPdfEndsCleanlyAndWipesTheProfile)
{
    QByteArray longPage = "<!DOCTYPE html><html><head><title>Lang</title></head><body>";
    for (int i = 0; i < 4000; ++i)
        longPage += "<p>Absatz " + QByteArray::number(i) + " mit etwas Text, der gedruckt werden muss.</p>";
    Server->SetPage("/long.html", longPage + "</body></html>");
    for (const bool wholeWindow : {true, false}) {
        SCOPED_TRACE(wholeWindow ? "window" : "tab");
        NewWindow(true);
        ASSERT_TRUE(Load("http://docs.test/long.html"));
        const QString file = Root->filePath(QStringLiteral("pending.pdf"));
        QFile::remove(file);
        DialogAnswers() = {file};
        Form->SavePdfMenuClick();
        ASSERT_TRUE(Form->PdfPending());
        if (wholeWindow) {
            ASSERT_TRUE(CloseWindow()); // main() ends the program on Closed
        } else {
            const QPointer<TWebViewFrame> printing(Frame());
            Form->CloseBrowserFrame();
            EXPECT_FALSE(Form->TabBar->FrameExists(printing.data()));
            ASSERT_TRUE(WaitFor([&] { return !printing; }));
        }
        EXPECT_FALSE(Form->PdfPending());
        Form.reset();
        const QByteArray written = test::ReadFile(file);
        EXPECT_TRUE(written.startsWith("%PDF-") && written.trimmed().endsWith("%%EOF")) << written.size() << " bytes";
        ExpectProfilesWiped();
    }
}

// A download that is still coming in when the window closes is cancelled:
// neither the file nor its hidden part is left in the folder.
TEST_F(MainWindowTest, ClosingDuringADownloadEndsCleanlyAndWipesTheProfile)
{
    test::TestHttpServer::Response endless;
    endless.Body = QByteArray(64 * 1024, 'x');
    endless.ContentType = "application/octet-stream";
    endless.Headers = "Content-Disposition: attachment; filename=\"endlos.bin\"\r\n";
    Server->Trickle("/endlos.bin", endless, qint64(1) << 30, 50);
    const QString folder = Root->filePath(QStringLiteral("downloads"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto entries = [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    SetSaveDialogHook([&](const QString&) { return folder + QStringLiteral("/endlos.bin"); });
    ASSERT_TRUE(Load("http://docs.test/special.html"));
    Frame()->Navigate("http://docs.test/endlos.bin");
    // The download runs: its hidden part file grows beside the target.
    ASSERT_TRUE(WaitFor([&] {
        const QStringList names = entries();
        return names.size() == 1 && QFileInfo(folder + QLatin1Char('/') + names.first()).size() > 0;
    }));
    Form->close();
    Form.reset();
    SetSaveDialogHook(nullptr);
    EXPECT_TRUE(WaitFor([&] { return entries().isEmpty(); }, 10000)) << entries().join(' ').toStdString();
    ExpectProfilesWiped();
}

// A running download can be stopped, by Stop or by closing the message that
// shows its progress: the transfer ends, its partial file goes, and the
// window says so.
TEST_F(MainWindowTest, ARunningDownloadIsStoppedByStopOrByClosingItsProgress)
{
    test::TestHttpServer::Response endless;
    endless.Body = QByteArray(64 * 1024, 'x');
    endless.ContentType = "application/octet-stream";
    endless.Headers = "Content-Disposition: attachment; filename=\"gross.bin\"\r\n";
    Server->Trickle("/gross.bin", endless, qint64(1) << 30, 50);
    const QString folder = Root->filePath(QStringLiteral("stopped"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto entries = [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    SetSaveDialogHook([&](const QString&) { return folder + QStringLiteral("/gross.bin"); });
    ASSERT_TRUE(Load("http://docs.test/special.html"));
    for (const bool byStop : {true, false}) {
        SCOPED_TRACE(byStop ? "Stop" : "closing the progress");
        Frame()->Navigate("http://docs.test/gross.bin");
        // Running: its hidden part file grows, Stop can be used, the panel
        // shows the progress.
        ASSERT_TRUE(WaitFor([&] {
            const QStringList names = entries();
            return names.size() == 1 && QFileInfo(folder + QLatin1Char('/') + names.first()).size() > 0;
        }));
        ASSERT_TRUE(WaitFor([&] { return Form->Action(TCommand::Stop)->isEnabled(); }));
        ASSERT_TRUE(WaitFor([&] {
            return Frame()->MessagePanel && Frame()->MessagePanel->isVisible()
                && Frame()->MessagePanel->MessageText.startsWith("Download: gross.bin");
        }));
        if (byStop)
            Form->Action(TCommand::Stop)->trigger();
        else
            Frame()->MessagePanel->CloseMark->click();
        EXPECT_TRUE(WaitFor([&] { return Frame()->MessagePanel->MessageText == "Download abgebrochen: gross.bin"; }))
            << Frame()->MessagePanel->MessageText.toStdString();
        EXPECT_TRUE(WaitFor([&] { return entries().isEmpty(); }, 10000)) << entries().join(' ').toStdString();
        EXPECT_FALSE(Form->Action(TCommand::Stop)->isEnabled());
        // The page stays as it was.
        EXPECT_EQ(Frame()->Address, "http://docs.test/special.html");
    }
    SetSaveDialogHook(nullptr);
}

// Every file and folder below folder, with the size of each file.
QStringList Tree(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString entry = QDir(folder).relativeFilePath(info.filePath());
        if (info.isFile())
            entry += QLatin1Char(' ') + QString::number(info.size());
        entries << entry;
    }
    entries.sort();
    return entries;
}

// A session with pages, HTTPS, a refused certificate and a download saved
// through the file dialog leaves nothing in the home folder but the saved
// file: the engine's certificate store and everything else of it stay in the
// profile, which goes at the end.
TEST_F(MainWindowTest, ASessionLeavesNothingInTheHomeFolderButWhatTheUserSaved)
{
    const QString home = QDir::homePath();
    ASSERT_TRUE(home.startsWith(Root->path()));
    ASSERT_TRUE(QDir().mkpath(home));
    const QStringList before = Tree(home);
    const QByteArray content = QByteArray("Inhalt der Datei\n").repeated(1000);
    test::TestHttpServer::Response file;
    file.Body = content;
    file.ContentType = "application/octet-stream";
    file.Headers = "Content-Disposition: attachment; filename=\"bericht.bin\"\r\n";
    Server->SetResponse("/bericht.bin", file);
    const QString saved = home + QStringLiteral("/Mein Bericht.bin");

    ASSERT_TRUE(Load("http://docs.test/special.html"));
    ASSERT_TRUE(Load("http://docs.test/audit.html"));
    // HTTPS: the certificate is refused and the tab says so.
    ASSERT_TRUE(Load("https://secure.test/geheim.html"));
    ASSERT_TRUE(WaitFor([&] { return Frame()->DocumentTitle == "Zertifikatsfehler: secure.test"; }))
        << Frame()->DocumentTitle.toStdString();
    EXPECT_GE(Https->Connections(), 1);
    // A download, its target chosen in the real dialog, whose places name the
    // user's home and not the engine's.
    QStringList places;
    QStringList proposed;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (const QUrl& place : dialog->sidebarUrls())
            places << place.toLocalFile();
        proposed << dialog->selectedFiles();
        // Typed into the name field, as a user would.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return;
        name->setText(QFileInfo(saved).fileName());
        static_cast<QDialog*>(dialog)->accept();
    });
    answer.start(100);
    Frame()->Navigate("http://docs.test/bericht.bin");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(saved).size() == content.size(); }))
        << proposed.join(' ').toStdString() << " | " << Tree(home).join(' ').toStdString();
    answer.stop();
    EXPECT_TRUE(places.contains(home)) << places.join(' ').toStdString();
    // No downloads folder here: the dialog proposes the home folder.
    EXPECT_EQ(proposed, QStringList{home + QStringLiteral("/bericht.bin")});
    EXPECT_NE(QDir::homePath().toStdString(), home.toStdString()); // the engine's own, inside the profile
    ASSERT_TRUE(CloseWindow());
    Form.reset();
    ExpectProfilesWiped();
    test::Settle(500);

    QStringList expected = before;
    expected << QStringLiteral("Mein Bericht.bin ") + QString::number(content.size());
    expected.sort();
    EXPECT_EQ(Tree(home).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.pki")));
}

TEST_F(MainWindowTest, HtmlExportEqualsTheLivePageAfterTheTwoHeaderLines)
{
    ASSERT_TRUE(Load("http://docs.test/special.html"));
    const QByteArray outerHtml =
        EvaluateString(QStringLiteral("document.documentElement.outerHTML")).toUtf8();
    ASSERT_TRUE(outerHtml.contains("\xF0\x9F\x98\x80")) << outerHtml.toStdString();

    const QString file = Root->filePath(QStringLiteral("special.html"));
    ASSERT_TRUE(Form->SaveHtmlTo(file.toUtf8()));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(file).size() > 0; }));
    const QByteArray saved = test::ReadFile(file);
    const QByteArray header = "<!DOCTYPE html>\r<!-- File saved from: http://docs.test/special.html"
                              " using Lanternview.exe -->\r";
    ASSERT_TRUE(saved.startsWith(header)) << saved.left(120).toStdString();
    EXPECT_EQ(saved.mid(header.size()), outerHtml);
}

// A folder is listed by the program as a page without a script: with
// JavaScript off it lists however it is reached (a typed path, "~/", the
// folder commands, a link in the listing, Back, Forward, reload), the address
// field shows the folder's path, the switch stays off, and nothing goes to
// the network.
TEST_F(MainWindowTest, FolderListsWithJavaScriptOffHoweverItIsReached)
{
    const QString home = Root->filePath(QStringLiteral("home"));
    const QString top = home + QStringLiteral("/Liste/");
    const QString sub = top + QStringLiteral("Unter/");
    ASSERT_TRUE(QDir().mkpath(sub));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents")));
    auto writeFile = [](const QString& path, qsizetype bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    };
    writeFile(top + QStringLiteral("b & <c>.txt"), 1536);
    writeFile(sub + QStringLiteral("innen.txt"), 12);

    ASSERT_TRUE(Form->EnsureBrowser());
    Form->ScriptEnabledMenuClick();
    ASSERT_TRUE(Form->WebViewConfig.ScriptDisabled);
    ASSERT_FALSE(Frame()->Browser()->IsScriptEnabled());
    Form->ClearLogMenuClick();
    const int connectionsBefore = Server->AcceptedConnections();

    // "name|size" of each row; the program's own scripts run with the
    // page's JavaScript off.
    auto rows = [&] {
        return EvaluateString(QStringLiteral(
            "JSON.stringify(Array.from(document.querySelectorAll('tbody tr')).map(function(r){"
            "return r.cells[0].textContent + '|' + r.cells[1].textContent;}))"));
    };
    const QString topRows = QStringLiteral("[\"..|\",\"Unter/|\",\"b & <c>.txt|1,5 kB\"]");
    const QString subRows = QStringLiteral("[\"..|\",\"innen.txt|12 B\"]");
    auto expectListing = [&](const QString& folder, const QString& expectedRows, const char* how) {
        SCOPED_TRACE(how);
        const QByteArray address = QUrl::fromLocalFile(folder).toEncoded();
        ASSERT_TRUE(WaitFor([&] {
            return Frame()->Address == address && !Frame()->Browser()->IsLoading()
                && Frame()->DocumentTitle == (QStringLiteral("Index von ") + folder).toUtf8();
        })) << Frame()->Address.toStdString() << " / " << Frame()->DocumentTitle.toStdString();
        EXPECT_EQ(Frame()->AddressEdit->text(), folder);
        if (!expectedRows.isEmpty()) {
            EXPECT_EQ(rows(), expectedRows);
        }
        EXPECT_TRUE(Form->WebViewConfig.ScriptDisabled);
        EXPECT_FALSE(Frame()->Browser()->IsScriptEnabled());
    };

    ASSERT_TRUE(Load(top.chopped(1).toUtf8())); // typed, without the final "/"
    expectListing(top, topRows, "typed");
    EXPECT_EQ(EvaluateString(QStringLiteral("getComputedStyle(document.body).fontFamily")), QStringLiteral("sans-serif"));

    Evaluate(QStringLiteral("document.querySelector('tr.folder a').click()"));
    expectListing(sub, subRows, "link in the listing");
    EXPECT_TRUE(Form->Action(TCommand::Back)->isEnabled());

    Form->Action(TCommand::Back)->trigger();
    expectListing(top, topRows, "back");
    ASSERT_TRUE(WaitFor([&] { return Form->Action(TCommand::Forward)->isEnabled(); }));
    Form->Action(TCommand::Forward)->trigger();
    expectListing(sub, subRows, "forward");

    writeFile(sub + QStringLiteral("neu.txt"), 2 * 1024 * 1024);
    Form->Action(TCommand::Reload)->trigger();
    ASSERT_TRUE(WaitFor([&] { return rows().contains(QLatin1String("neu.txt")); }));
    expectListing(sub, QStringLiteral("[\"..|\",\"innen.txt|12 B\",\"neu.txt|2,0 MB\"]"), "reload");

    ASSERT_TRUE(Load("~/"));
    expectListing(home + QLatin1Char('/'), {}, "~/");
    EXPECT_TRUE(rows().contains(QLatin1String("\"Liste/|\""))) << rows().toStdString();

    DialogAnswers() = {top.chopped(1)};
    Form->SelectFolderMenuClick();
    expectListing(top, topRows, "folder command");

    Form->DirDocsMenuClick();
    expectListing(home + QStringLiteral("/Documents/"), QStringLiteral("[\"..|\"]"), "documents command");

    // The folders were logged as local documents, as any local file is; the
    // program's page itself is no request, and nothing reached the network.
    QStringList logged;
    for (const TLogObj& entry : *Form->WebViewConfig.RequestLog)
        logged << QString::fromUtf8(entry.URI);
    EXPECT_TRUE(logged.contains(QUrl::fromLocalFile(top.chopped(1)).toString(QUrl::FullyEncoded)))
        << logged.join(' ').toStdString();
    EXPECT_TRUE(logged.contains(QUrl::fromLocalFile(sub).toString(QUrl::FullyEncoded))) << logged.join(' ').toStdString();
    for (const QString& address : logged)
        EXPECT_TRUE(address.startsWith(QLatin1String("file:///"))) << address.toStdString();
    EXPECT_EQ(Server->AcceptedConnections(), connectionsBefore);
}

TEST_F(MainWindowTest, LogPageListsTheRequestsNewestFirstWithBlockedOnesInRed)
{
    Form->WebViewConfig.BlockList.reset();
    ASSERT_TRUE(LoadBlockListText(Form->WebViewConfig, "127.0.0.1 blocked.test\n"));
    Form->WebViewConfig.AdBlockEnabled = true;
    ASSERT_TRUE(Load("http://docs.test/ads.html"));
    ASSERT_TRUE(WaitFor([&] { return Server->CountFor("cdn.allowed.test", "/pic.png") == 1; }));
    EXPECT_EQ(Server->CountFor("ads.blocked.test"), 0);
    EXPECT_EQ(Server->CountFor("blocked.test"), 0);

    ASSERT_TRUE(Load("lanternview:log"));
    EXPECT_EQ(Frame()->AddressEdit->text(), QStringLiteral("lanternview:log"));
    EXPECT_EQ(EvaluateString(QStringLiteral(
                  "Array.from(document.querySelectorAll('#LogTable th')).map(function(h){return h.textContent;}).join('|')")),
              QStringLiteral("Zeit|Status|Grund|Adresse"));
    // Each row as [address, blocked cell text, its colour, reason], top to bottom.
    const QString rowsJson = EvaluateString(QStringLiteral(
        "JSON.stringify(Array.from(document.querySelectorAll('#LogTable tr')).map(function(r){"
        "var c=r.cells; if(c.length!=4||c[0].tagName!='TD') return null; var s=c[1];"
        "return [c[3].textContent, s.textContent, getComputedStyle(s).color, c[2].textContent];})"
        ".filter(function(x){return x;}))"));
    const QJsonArray rows = QJsonDocument::fromJson(rowsJson.toUtf8()).array();
    ASSERT_GE(rows.size(), 4) << rowsJson.toStdString();

    auto indexOf = [&](const QString& address) {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].toArray().at(0).toString() == address)
                return i;
        return -1;
    };
    const int page = indexOf(QStringLiteral("http://docs.test/ads.html"));
    const int script = indexOf(QStringLiteral("http://ads.blocked.test/ad.js"));
    const int picture = indexOf(QStringLiteral("http://cdn.allowed.test/pic.png"));
    const int pixel = indexOf(QStringLiteral("http://blocked.test/pixel.png"));
    ASSERT_TRUE(page >= 0 && script >= 0 && picture >= 0 && pixel >= 0) << rowsJson.toStdString();
    // The document was asked for first, so it is listed last of them.
    EXPECT_GT(page, script);
    EXPECT_GT(page, picture);
    EXPECT_GT(page, pixel);

    const QString red = QStringLiteral("rgb(255, 0, 0)");
    for (int blocked : {script, pixel}) {
        EXPECT_EQ(rows[blocked].toArray().at(1).toString(), QStringLiteral("blocked"));
        EXPECT_EQ(rows[blocked].toArray().at(2).toString(), red);
        EXPECT_EQ(rows[blocked].toArray().at(3).toString(), QStringLiteral("blocklist"));
    }
    for (int passed : {page, picture})
        EXPECT_TRUE(rows[passed].toArray().at(1).toString().isEmpty()) << rowsJson.toStdString();
}

TEST_F(MainWindowTest, ExportListsPassedAndRefusedRequestsWithTheirTypes)
{
    Form->WebViewConfig.BlockList.reset();
    ASSERT_TRUE(LoadBlockListText(Form->WebViewConfig, "127.0.0.1 blocked.test\n"));
    Form->WebViewConfig.AdBlockEnabled = true;
    Form->ClearLogMenuClick();
    const int connectionsBefore = Server->AcceptedConnections();
    ASSERT_TRUE(Load("http://audit.test/audit.html"));
    auto logged = [&] { return Form->WebViewConfig.RequestLog ? Form->WebViewConfig.RequestLog->Count() : 0; };
    ASSERT_TRUE(WaitFor([&] { return logged() >= 8 && Server->CountFor("audit.test") >= 5; })) << logged();
    WaitFor([] { return false; }, 500); // nothing more comes
    EXPECT_EQ(logged(), 8);
    EXPECT_EQ(Server->CountFor("audit.test"), 5);
    EXPECT_EQ(Server->CountFor("blocked.test"), 0);
    EXPECT_EQ(Server->CountFor("ads.blocked.test"), 0);
    // Every connection the server took carried one of the five passed requests.
    EXPECT_EQ(Server->AcceptedConnections() - connectionsBefore, 5);

    // The tab's title line and tooltip tell how much the page had refused.
    ASSERT_TRUE(WaitFor([&] { return Frame()->DocTitleLabel->text().endsWith(QStringLiteral("3 blockiert")); }))
        << Frame()->DocTitleLabel->text().toStdString();
    EXPECT_EQ(Frame()->DocTitleLabel->text(), QString::fromUtf8("Audit \xE2\x80\x94 3 blockiert"));
    EXPECT_EQ(Form->TabBar->Strip()->tabToolTip(Form->TabBar->IndexOf(Frame())), QStringLiteral("Audit\n3 blockiert"));

    const QString csvFile = Root->filePath(QStringLiteral("audit.csv"));
    const QString harFile = Root->filePath(QStringLiteral("audit.har"));
    ASSERT_TRUE(Form->ExportLogTo(csvFile.toUtf8()));
    ASSERT_TRUE(Form->ExportLogTo(harFile.toUtf8()));

    // address -> "status reason type", from both files.
    QMap<QString, QString> fromCsv, fromHar;
    const QList<QByteArray> lines = test::ReadFile(csvFile).split('\n');
    EXPECT_EQ(lines.value(0), "time,method,status,reason,type,tab,url\r");
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].trimmed().split(',');
        if (cells.size() == 7)
            fromCsv.insert(QString::fromUtf8(cells[6]), QString::fromUtf8(cells[2] + ' ' + cells[3] + ' ' + cells[4]));
    }
    const QJsonArray entries = QJsonDocument::fromJson(test::ReadFile(harFile))
                                   .object().value("log").toObject().value("entries").toArray();
    for (const QJsonValue& v : entries) {
        const QJsonObject e = v.toObject();
        fromHar.insert(e.value("request").toObject().value("url").toString(),
                       (e.value("_blocked").toBool() ? QStringLiteral("blocked ") : QStringLiteral("passed "))
                           + e.value("_reason").toString() + ' ' + e.value("_resourceType").toString());
    }
    const QMap<QString, QString> expected = {
        {"http://audit.test/audit.html", "passed  document"},
        {"http://audit.test/s.css", "passed  stylesheet"},
        {"http://audit.test/a.js", "passed  script"},
        {"http://audit.test/p.png", "passed  image"},
        {"http://audit.test/data.json", "passed  xhr"},
        {"http://ads.blocked.test/ad.js", "blocked blocklist script"},
        {"http://blocked.test/pixel.png", "blocked blocklist image"},
        {"http://blocked.test/track", "blocked blocklist xhr"},
    };
    EXPECT_EQ(fromCsv, expected);
    EXPECT_EQ(fromHar, expected);
    EXPECT_EQ(entries.size(), 8);
}

TEST_F(MainWindowTest, ALongLogPagesThroughItsLinks)
{
    for (int i = 0; i < 2500; ++i)
        AddLogEntry(Form->WebViewConfig, "GET", "https://e" + QByteArray::number(i) + ".test/", 0);
    ASSERT_TRUE(Load("lanternview:log"));
    EXPECT_EQ(Frame()->Address, "lanternview:log");
    EXPECT_EQ(Evaluate(QStringLiteral("document.querySelectorAll('#LogTable td:first-child').length")), "1000");
    // The link to the older entries, clicked in the page.
    bool done = false;
    TWVBrowser* browser = Frame()->Browser();
    QObject receiver;
    QObject::connect(browser, &TWVBrowser::NavigationCompleted, &receiver, [&] { done = true; });
    Evaluate(QStringLiteral("document.querySelector('a[href$=\"page=2\"]').click(); 1"));
    EXPECT_TRUE(WaitFor([&] { return done; }));
    EXPECT_EQ(Frame()->Address, "lanternview:log?page=2");
    const QString first = EvaluateString(QStringLiteral("document.querySelector('#LogTable td:last-child').textContent"));
    // Page 2 starts with the 1,001st newest entry; the log page's own
    // requests were logged on the way, so look for a neighbourhood.
    EXPECT_TRUE(first == "https://e1499.test/" || first == "https://e1500.test/" || first == "https://e1501.test/")
        << first.toStdString();
}

// The log holds what pages ask of the network and of files: the program's
// own pages (a refusal page, the log page itself, pages given as HTML) are no
// entries.
TEST_F(MainWindowTest, TheLogHoldsThePagesRequestsNotTheProgramsOwnPages)
{
    Form->WebViewConfig.BlockList.reset();
    ASSERT_TRUE(LoadBlockListText(Form->WebViewConfig, "127.0.0.1 blocked.test\n"));
    Form->WebViewConfig.AdBlockEnabled = true;
    ASSERT_TRUE(Load("http://docs.test/special.html"));
    ASSERT_TRUE(Load("http://blocked.test/page.html")); // refused: the refusal page stands in
    ASSERT_TRUE(Load("lanternview:log"));
    ASSERT_TRUE(Frame()->Browser()->NavigateToString(QStringLiteral("<p>eigene Seite</p>")));
    ASSERT_TRUE(WaitFor([&] { return !Frame()->Browser()->IsLoading(); }));
    ASSERT_TRUE(Load("lanternview:log")); // again: a log page of a log with a log page in it
    Frame()->Reload(false);
    WaitFor([] { return false; }, 1000);
    ASSERT_NE(Form->WebViewConfig.RequestLog, nullptr);
    QStringList logged;
    // The engine asks for the page's icon when it likes: that is the page's
    // request all the same, but not one this test can wait for.
    for (const TLogObj& entry : *Form->WebViewConfig.RequestLog)
        if (!entry.URI.endsWith("/favicon.ico"))
            logged << QString::fromUtf8(entry.URI);
    EXPECT_EQ(logged, QStringList({QStringLiteral("http://docs.test/special.html"),
                                   QStringLiteral("http://blocked.test/page.html")}));
    // The refusal says why in the page, which the address field names.
    EXPECT_EQ(Frame()->AddressEdit->text(), QStringLiteral("lanternview:log"));
    EXPECT_TRUE(EvaluateString(QStringLiteral("document.body.innerText")).contains(QStringLiteral("blocklist")));
}

// The address field shows the address of the page the tab shows: a typed
// address that became a download leaves the page, and its address, in place.
TEST_F(MainWindowTest, AStartedDownloadLeavesThePagesAddressInTheField)
{
    test::TestHttpServer::Response file;
    file.Body = "Inhalt";
    file.ContentType = "application/octet-stream";
    file.Headers = "Content-Disposition: attachment; filename=\"datei.bin\"\r\n";
    Server->SetResponse("/datei.bin", file);
    int asked = 0;
    SetSaveDialogHook([&](const QString&) {
        ++asked;
        return QString(); // declined: nothing is written
    });
    ASSERT_TRUE(Load("http://docs.test/special.html"));
    Frame()->AddressEdit->setText(QStringLiteral("http://docs.test/datei.bin"));
    Frame()->GoToTypedAddress();
    ASSERT_TRUE(WaitFor([&] { return asked == 1; }));
    WaitFor([] { return false; }, 500);
    SetSaveDialogHook(nullptr);
    EXPECT_EQ(Frame()->DocumentTitle, "Sonderzeichen");
    EXPECT_EQ(Frame()->Address, "http://docs.test/special.html");
    EXPECT_EQ(Frame()->AddressEdit->text(), QStringLiteral("http://docs.test/special.html"));
}

// A policy without downloads: a download is never asked about or written,
// and the tab says why.
TEST_F(MainWindowTest, APolicyWithoutDownloadsRefusesThemAndSaysSo)
{
    TPolicy policy;
    QByteArray error;
    ASSERT_TRUE(ReadPolicyText("test", "10-exam.json", R"({"downloads": false})", policy, error)) << error.constData();
    SetProgramPolicy(policy);
    struct TReset {
        ~TReset() { SetProgramPolicy(TPolicy()); }
    } reset;
    NewWindow(true);
    test::TestHttpServer::Response file;
    file.Body = "Inhalt";
    file.ContentType = "application/octet-stream";
    file.Headers = "Content-Disposition: attachment; filename=\"datei.bin\"\r\n";
    Server->SetResponse("/datei.bin", file);
    int asked = 0;
    SetSaveDialogHook([&](const QString&) {
        ++asked;
        return QString();
    });
    ASSERT_TRUE(Load("http://docs.test/special.html"));
    Frame()->AddressEdit->setText(QStringLiteral("http://docs.test/datei.bin"));
    Frame()->GoToTypedAddress();
    const auto message = [&] {
        TTextPanel* panel = Frame()->MessagePanel;
        return panel && !panel->isHidden() ? panel->MessageText : QByteArray();
    };
    EXPECT_TRUE(WaitFor([&] { return message().startsWith("Downloads sind vom Administrator gesperrt"); }))
        << message().constData();
    SetSaveDialogHook(nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Frame()->Address, "http://docs.test/special.html");
}

TEST_F(MainWindowTest, HistoryPageListsTheVisitsNewestFirst)
{
    ASSERT_TRUE(Load("http://docs.test/special.html"));
    ASSERT_TRUE(Load("http://docs.test/ads.html"));
    ASSERT_TRUE(Load("lanternview:history"));
    const QString text = EvaluateString(QStringLiteral("document.body.innerText"));
    const qsizetype second = text.indexOf(QStringLiteral("http://docs.test/ads.html"));
    const qsizetype first = text.indexOf(QStringLiteral("http://docs.test/special.html"));
    ASSERT_GE(second, 0) << text.toStdString();
    ASSERT_GE(first, 0) << text.toStdString();
    EXPECT_LT(second, first);
}

// Local paths open whatever they hold; only text that is neither an address
// nor a path reaches the search endpoint, here a stand-in on the test server.
TEST_F(MainWindowTest, LocalPathsAreOpenedNeverSearchedFor)
{
    Form->SearchEndpoint = "http://search.test";
    Server->SetPage("/mit%20leer.html", "<!DOCTYPE html><title>Web mit Leerzeichen</title>x");
    const QString folder = Root->filePath(QStringLiteral("Ordner mit Leerzeichen"));
    const QString home = Root->filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Eigene Dateien")));
    ASSERT_TRUE(test::WriteFile(folder + QStringLiteral("/a b.html"),
                                "<!DOCTYPE html><title>Datei mit Leerzeichen</title>x"));
    ASSERT_TRUE(test::WriteFile(home + QStringLiteral("/Eigene Dateien/Gr\u00FC\u00DFe.html"),
                                "<!DOCTYPE html><title>Heimat</title>x"));
    const QByteArray f = folder.toUtf8();
    auto fileUrl = [](const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8(); };
    const QByteArray fileInFolder = fileUrl(folder + QStringLiteral("/a b.html"));
    const struct {
        QByteArray typed;
        QByteArray address;  // where the tab ends up
    } cases[] = {
        {f + "/a b.html", fileInFolder},
        {"  " + f + "/a b.html  ", fileInFolder},
        {"file://" + f + "/a b.html", fileInFolder},
        {f, fileUrl(folder + QLatin1Char('/'))},  // the engine opens a folder with its "/"
        {f + "/", fileUrl(folder + QLatin1Char('/'))},
        {"~/Eigene Dateien/Gr\xC3\xBC\xC3\x9F" "e.html",
         fileUrl(home + QStringLiteral("/Eigene Dateien/Gr\u00FC\u00DFe.html"))},
        {"http://docs.test/mit leer.html", "http://docs.test/mit%20leer.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(Load(c.typed));
        EXPECT_EQ(Frame()->Address.toStdString(), c.address.toStdString());
        // What the field shows after a folder or file opened is opened
        // again by Go, as the folder listing's own address is.
        const QString shown = Frame()->AddressEdit->text();
        ASSERT_TRUE(Load(shown.toUtf8())) << shown.toStdString();
        EXPECT_EQ(Frame()->Address.toStdString(), c.address.toStdString());
    }
    EXPECT_EQ(Server->CountFor("search.test"), 0);
    EXPECT_EQ(Server->CountFor("docs.test", "/mit%20leer.html"), 2);

    // The stand-in does see a real search.
    Server->SetPage("/do/dsearch?q=hallo+welt&cat=web", "<!DOCTYPE html><title>Suche</title>x");
    ASSERT_TRUE(Load("hallo welt"));
    EXPECT_EQ(Server->CountFor("search.test", "/do/dsearch?q=hallo+welt&cat=web"), 1);
}

// A one-page PDF, 200 x 200 points filled red, titled "Bericht".
QByteArray RedPdf()
{
    const QByteArray content = "1 0 0 rg 0 0 200 200 re f\n";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Title (Bericht) >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A PDF opens in the tab (the engine's viewer), typed as a path, from a
// link on a web page, and while offline; it is not offered as a download.
TEST_F(MainWindowTest, PdfFilesAreShownInTheTab)
{
    const QString file = Root->filePath(QStringLiteral("Ordner mit Leerzeichen/Bericht.pdf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(test::WriteFile(file, RedPdf()));
    Server->SetResponse("/bericht.pdf", {200, RedPdf(), "application/pdf", {}});
    Server->SetPage("/links.html", "<!DOCTYPE html><title>Links</title><a id=a href=\"/bericht.pdf\">PDF</a>");

    // Offline first: the viewer needs no network.
    Form->OnlineEnabledMenuClick();
    ASSERT_TRUE(Form->WebViewConfig.Offline);
    ASSERT_TRUE(Load(file.toUtf8()));
    ASSERT_TRUE(WaitFor([&] { return Frame()->DocumentTitle == "Bericht"; }, 20000)) << Frame()->DocumentTitle.toStdString();
    EXPECT_EQ(Frame()->Address.toStdString(), QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toStdString());
    Form->OnlineEnabledMenuClick();
    ASSERT_FALSE(Form->WebViewConfig.Offline);

    ASSERT_TRUE(Load("http://docs.test/links.html"));
    ASSERT_TRUE(WaitFor([&] { return Frame()->DocumentTitle == "Links"; }));
    Evaluate(QStringLiteral("document.getElementById('a').click(); 1"));
    ASSERT_TRUE(WaitFor([&] { return Frame()->DocumentTitle == "Bericht"; }, 20000)) << Frame()->DocumentTitle.toStdString();
    EXPECT_EQ(Frame()->Address, "http://docs.test/bericht.pdf");
    EXPECT_EQ(Server->CountFor("docs.test", "/bericht.pdf"), 1);

    // The log has what the pages asked for, none of the viewer's own files.
    WaitFor([] { return false; }, 1000);
    QStringList logged;
    for (const TLogObj& entry : *Form->WebViewConfig.RequestLog)
        logged << QString::fromUtf8(entry.URI);
    const QString all = logged.join('\n');
    for (const QString& asked : {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded),
                                 QStringLiteral("http://docs.test/links.html"),
                                 QStringLiteral("http://docs.test/bericht.pdf")})
        EXPECT_EQ(logged.count(asked), 1) << all.toStdString();
    for (const QString& address : logged)
        EXPECT_TRUE(address.startsWith(QLatin1String("file:")) || address.startsWith(QLatin1String("http:")))
            << all.toStdString();
}

// "Neues Fenster" starts the program with this window's switches: from an
// offline window, the new one opens no connection.
TEST_F(MainWindowTest, ANewWindowOfAnOfflineWindowStaysOffline)
{
    const test::TProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    Server->SetPage("/neu.html", "<!DOCTYPE html><title>Neu</title>x");
    QTemporaryDir root;
    QProcessEnvironment env = test::ProgramEnvironment(root.path(), Server->HostResolverRules());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto runNewWindow = [&] {
        QStringList arguments = QProcess::splitCommand(Form->SecondInstanceParameters());
        arguments << QStringLiteral("url=http://docs.test/neu.html");
        const int before = Server->AcceptedConnections();
        const test::TProgramRun run = test::RunProgram(program.Program(), arguments, env, root.path(), 8000);
        EXPECT_TRUE(run.Started);
        return Server->AcceptedConnections() - before;
    };

    Form->OnlineEnabledMenuClick();
    ASSERT_TRUE(Form->WebViewConfig.Offline);
    EXPECT_TRUE(Form->SecondInstanceParameters().startsWith(QStringLiteral("online=0 ")));
    EXPECT_EQ(runNewWindow(), 0);
    EXPECT_EQ(Server->CountFor("docs.test", "/neu.html"), 0);

    // The same start from an online window does reach the server.
    Form->OnlineEnabledMenuClick();
    EXPECT_GT(runNewWindow(), 0);
    EXPECT_EQ(Server->CountFor("docs.test", "/neu.html"), 1);
}

// A window ended by a signal (SIGTERM at a logout, SIGHUP when its terminal
// closes) goes as a closed one does: its browsers are freed and the profile
// folder emptied, so nothing of the session stays on disk.
TEST_F(MainWindowTest, ASignalEndsTheWindowLikeClosingIt)
{
    const test::TProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    Server->SetPage("/signal.html", "<!DOCTYPE html><title>Signal</title>"
                                    "<script>document.cookie = 'session=1; max-age=9999';</script>x");
    // SIGINT comes as soon as the profile folder is there: while the engine
    // starts, before the window shows and its event loop runs.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir root;
        QProcessEnvironment env = test::ProgramEnvironment(root.path(), Server->HostResolverRules());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QDir userData(root.filePath(QStringLiteral("appdata/Bruvo Lanternview/WebView-UserData")));
        const int before = Server->CountFor("docs.test", "/signal.html");
        test::TRunControl control;
        control.Signal = signal;
        // Once the page is asked for, the profile is in use on disk.
        control.SignalWhen = [&](const QByteArray&) {
            return (signal == SIGINT || Server->CountFor("docs.test", "/signal.html") > before)
                && !userData.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
        };
        const test::TProgramRun run = test::RunProgram(
            program.Program(), {QStringLiteral("url=http://docs.test/signal.html")}, env, root.path(), 30000, control);
        ASSERT_TRUE(control.Signalled) << run.Stderr.toStdString();
        ASSERT_TRUE(run.Finished);
        EXPECT_FALSE(run.Crashed);
        EXPECT_EQ(run.ExitCode, 128 + signal);
        const QStringList left =
            userData.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
}

// A refused page says why in German, keeps its address in the tab, sends
// nothing to the server, and its parts stay silently refused.
TEST_F(MainWindowTest, RefusedPagesSayWhyInstead)
{
    Form->WebViewConfig.BlockList.reset();
    ASSERT_TRUE(LoadBlockListText(Form->WebViewConfig, "127.0.0.1 blocked.test\n"));
    Form->WebViewConfig.AdBlockEnabled = true;
    Server->SetPage("/page.html", "<!DOCTYPE html><title>Erreichbar</title>x");
    const int connectionsBefore = Server->AcceptedConnections();

    const QByteArray hostile = "http://blocked.test/a?x=%3Cb%3E&y=<i>";
    ASSERT_TRUE(Load(hostile));
    EXPECT_EQ(EvaluateString(QStringLiteral("document.getElementById('reason').textContent")),
              QStringLiteral("Vom Werbe-Blocker gesperrt: blocked.test"));
    // The address is text on the page, not markup.
    EXPECT_EQ(Evaluate(QStringLiteral("document.querySelectorAll('b, i').length")), "0");
    EXPECT_TRUE(EvaluateString(QStringLiteral("document.getElementById('address').textContent"))
                    .startsWith(QStringLiteral("http://blocked.test/a?x=%3Cb%3E&y=")));
    EXPECT_TRUE(Frame()->Address.startsWith("http://blocked.test/a?x=%3Cb%3E")) << Frame()->Address.toStdString();
    EXPECT_TRUE(Frame()->AddressEdit->text().startsWith(QStringLiteral("http://blocked.test/a")));

    Form->OnlineEnabledMenuClick();
    ASSERT_TRUE(Form->WebViewConfig.Offline);
    ASSERT_TRUE(Load("http://docs.test/page.html"));
    EXPECT_EQ(EvaluateString(QStringLiteral("document.getElementById('reason').textContent")),
              QString::fromUtf8("Offline: Der Online-Zugriff ist ausgeschaltet."));
    EXPECT_EQ(EvaluateString(QStringLiteral("document.getElementById('address').textContent")),
              QStringLiteral("http://docs.test/page.html"));
    EXPECT_EQ(Frame()->Address, "http://docs.test/page.html");
    EXPECT_EQ(Frame()->DocumentTitle, "Offline");
    EXPECT_EQ(Server->AcceptedConnections(), connectionsBefore);

    // Back online, reloading asks for the page itself.
    Form->OnlineEnabledMenuClick();
    bool done = false;
    TWVBrowser* browser = Frame()->Browser();
    QObject receiver;
    QObject::connect(browser, &TWVBrowser::NavigationCompleted, &receiver, [&] { done = true; });
    ASSERT_TRUE(browser->Reload(true));
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_TRUE(WaitFor([&] { return Frame()->DocumentTitle == "Erreichbar"; })) << Frame()->DocumentTitle.toStdString();
    EXPECT_EQ(Server->CountFor("docs.test", "/page.html"), 1);
    EXPECT_EQ(Server->CountFor("blocked.test"), 0);
}

// Under the administrator's policy: a locked switch shows its state and
// cannot be changed from the menu, and commands the policy does not offer
// are gone.
TEST_F(MainWindowTest, ThePolicyLocksSwitchesAndHidesCommands)
{
    TPolicy policy;
    QByteArray error;
    ASSERT_TRUE(ReadPolicyText("test", "10-exam.json",
                               R"({"online": {"value": false, "locked": true}, "javascript": {"value": true, "locked": true},
                                   "exports": ["pdf"], "newWindows": false})",
                               policy, error)) << error.constData();
    SetProgramPolicy(policy);
    struct TReset {
        ~TReset() { SetProgramPolicy(TPolicy()); }
    } reset;
    NewWindow(true);
    ASSERT_TRUE(Form->WebViewConfig.Offline);
    QAction* online = Form->Action(TCommand::Online);
    Form->BrowserMainMenuClick();
    EXPECT_FALSE(online->isEnabled());
    EXPECT_FALSE(online->isChecked());
    EXPECT_EQ(online->toolTip(), QStringLiteral("vom Administrator festgelegt"));
    EXPECT_TRUE(Form->Action(TCommand::Script)->isChecked());
    EXPECT_FALSE(Form->Action(TCommand::Script)->isEnabled());
    online->trigger();
    Form->OnlineEnabledMenuClick();
    EXPECT_TRUE(Form->WebViewConfig.Offline);
    EXPECT_FALSE(online->isChecked());
    for (const TCommand hidden : {TCommand::Print, TCommand::SaveScreenshot, TCommand::SaveHtml,
                                  TCommand::ScreenshotClipboard, TCommand::ExportLog, TCommand::NewWindow})
        EXPECT_FALSE(Form->Action(hidden)->isVisible() || Form->Action(hidden)->isEnabled()) << int(hidden);
    EXPECT_TRUE(Form->Action(TCommand::SavePdf)->isVisible());
    // A new window gets the policy's switches from the policy, not from here.
    EXPECT_FALSE(Form->SecondInstanceParameters().contains(QStringLiteral("online=")));
    EXPECT_FALSE(Form->SecondInstanceParameters().contains(QStringLiteral("javascript=")));
    EXPECT_TRUE(Form->SecondInstanceParameters().startsWith(QStringLiteral("adblock=")));
}

// Info -> Richtlinien: every key with its value, the file it comes from (or
// the default) and whether it is locked, read from the page the tab shows.
TEST_F(MainWindowTest, ThePolicyPageListsValuesSourcesAndLocks)
{
    QTemporaryDir folder;
    ASSERT_TRUE(test::WriteFile(folder.filePath("10-school.json"),
                                R"({"online": {"value": true, "locked": true}, "allowList": ["school.test"]})"));
    ASSERT_TRUE(test::WriteFile(folder.filePath("20-room.json"), R"({"javascript": {"value": false}})"));
    TPolicy policy;
    QByteArray error;
    ASSERT_TRUE(ReadPolicyFolder(folder.path(), policy, error)) << error.constData();
    SetProgramPolicy(policy);
    struct TReset {
        ~TReset() { SetProgramPolicy(TPolicy()); }
    } reset;
    NewWindow(true);
    ASSERT_TRUE(Form->EnsureBrowser());
    bool done = false;
    QObject receiver;
    QObject::connect(Frame()->Browser(), &TWVBrowser::NavigationCompleted, &receiver, [&] { done = true; });
    Form->PolicyMenuClick();
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_EQ(Frame()->Address, "lanternview:policy");
    const auto cell = [&](const char* key, const char* column) {
        return EvaluateString(QStringLiteral("document.querySelector('#key-%1 .%2').textContent")
                                  .arg(QLatin1String(key), QLatin1String(column)));
    };
    EXPECT_EQ(cell("online", "value"), QStringLiteral("true"));
    EXPECT_EQ(cell("online", "source"), QStringLiteral("10-school.json"));
    EXPECT_EQ(cell("online", "locked"), QStringLiteral("gesperrt"));
    EXPECT_EQ(cell("javascript", "value"), QStringLiteral("false"));
    EXPECT_EQ(cell("javascript", "source"), QStringLiteral("20-room.json"));
    EXPECT_EQ(cell("javascript", "locked"), QStringLiteral("nicht gesperrt"));
    EXPECT_EQ(cell("allowList", "value"), QStringLiteral("[\"school.test\"]"));
    EXPECT_EQ(cell("kiosk", "source"), QStringLiteral("Voreinstellung"));
    EXPECT_EQ(cell("adblock", "locked"), QStringLiteral("nicht gesperrt"));
    EXPECT_EQ(Evaluate(QStringLiteral("document.querySelectorAll('#policy tr[id^=key-]').length")), "13");
    const QString html = EvaluateString(QStringLiteral("document.documentElement.outerHTML"));
    EXPECT_TRUE(html.contains(QStringLiteral("20-room.json"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QString::fromLatin1(policy.Files[1].Sha256)));
}

TEST_F(MainWindowTest, AnAddressOffTheAllowListShowsWhyAndIsLoggedAsSuch)
{
    auto list = std::make_shared<TAllowList>();
    ASSERT_TRUE(list->Add("docs.test"));
    Form->WebViewConfig.AllowList = list;
    WVEngine().Loader()->ConnectionPolicyChanged();
    Server->SetPage("/allowed.html", "<!DOCTYPE html><title>Erlaubt</title><img src='http://cdn.other.test/p.png'>");
    ASSERT_TRUE(Load("http://www.other.test/page.html"));
    EXPECT_EQ(EvaluateString(QStringLiteral("document.getElementById('reason').textContent")),
              QStringLiteral("Nicht freigegeben: www.other.test"));
    EXPECT_EQ(EvaluateString(QStringLiteral("document.getElementById('host').textContent")),
              QStringLiteral("www.other.test"));
    EXPECT_EQ(EvaluateString(QStringLiteral("document.getElementById('address').textContent")),
              QStringLiteral("http://www.other.test/page.html"));
    ASSERT_TRUE(Load("http://docs.test/allowed.html"));
    EXPECT_TRUE(WaitFor([&] { return Frame()->DocumentTitle == "Erlaubt"; }));
    EXPECT_EQ(Server->CountFor("www.other.test"), 0);
    EXPECT_EQ(Server->CountFor("cdn.other.test"), 0);
    int refused = 0;
    for (const TLogObj& entry : *Form->WebViewConfig.RequestLog)
        if (entry.URI.contains("other.test")) {
            EXPECT_EQ(entry.Reason, TRefusalReason::rrAllowList) << entry.URI.constData();
            ++refused;
        }
    EXPECT_GE(refused, 2);
    Form->WebViewConfig.AllowList.reset();
    WVEngine().Loader()->ConnectionPolicyChanged();
}

// On the real engine: a page that takes its time shows that it loads, Stop
// is on until it ends, and the arrows follow the history.
TEST_F(MainWindowTest, ALoadingPageShowsItAndStopEndsIt)
{
    Server->SetPage("/first.html", "<!DOCTYPE html><title>Erste</title><a id=a href=/slow.html>weiter</a>");
    Server->NeverAnswer("/slow.html");
    ASSERT_TRUE(Load("http://docs.test/first.html"));
    EXPECT_FALSE(Form->Action(TCommand::Stop)->isEnabled());
    EXPECT_FALSE(Form->Action(TCommand::Back)->isEnabled());

    Form->GoToAddress("http://docs.test/slow.html");
    ASSERT_TRUE(WaitFor([&] { return Frame()->Loading; }));
    EXPECT_TRUE(Form->Action(TCommand::Stop)->isEnabled());
    EXPECT_TRUE(Frame()->DocTitleLabel->text().startsWith(QString::fromUtf8("\xE2\x86\xBB")))
        << Frame()->DocTitleLabel->text().toStdString();
    EXPECT_TRUE(Form->TabBar->Caption(Frame()).startsWith(QString::fromUtf8("\xE2\x86\xBB")));
    // Escape stops it, as the Stop button does.
    QTest::keyClick(Frame()->AddressEdit, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !Frame()->Loading; }));
    EXPECT_FALSE(Form->Action(TCommand::Stop)->isEnabled());
    EXPECT_FALSE(Frame()->DocTitleLabel->text().startsWith(QString::fromUtf8("\xE2\x86\xBB")));
}

// On the real engine: the find bar counts the page's matches and moves
// between them; the zoom reaches the page, stays with the tab across its
// navigations and leaves other tabs alone.
TEST_F(MainWindowTest, FindCountsMatchesAndZoomReachesThePage)
{
    Server->SetPage("/farben.html", "<!DOCTYPE html><title>Farben</title><p>Rot und gelb.</p>"
                                    "<p>Noch einmal rot, dann blau.</p><div>ROT</div>");
    Server->SetPage("/weiter.html", "<!DOCTYPE html><title>Weiter</title><p>x</p>");
    ASSERT_TRUE(Load("http://docs.test/farben.html"));
    TWebViewFrame* frame = Frame();
    Form->FindInPage();
    ASSERT_TRUE(frame->FindBar->isVisible());
    const auto count = [&](const char* text) {
        return WaitFor([&] { return frame->FindCountLabel->text() == QString::fromUtf8(text); }, 10000);
    };
    frame->FindEdit->setText(QStringLiteral("rot"));
    frame->FindAgain(false);
    EXPECT_TRUE(count("1 von 3")) << frame->FindCountLabel->text().toStdString();
    frame->FindAgain(false);
    EXPECT_TRUE(count("2 von 3")) << frame->FindCountLabel->text().toStdString();
    frame->FindAgain(true);
    frame->FindAgain(true);
    EXPECT_TRUE(count("3 von 3")) << frame->FindCountLabel->text().toStdString();
    frame->FindEdit->setText(QStringLiteral("violett"));
    frame->FindAgain(false);
    EXPECT_TRUE(count("Keine Treffer")) << frame->FindCountLabel->text().toStdString();
    frame->CloseFindBar();
    EXPECT_FALSE(frame->FindBar->isVisible());

    const auto pageRatio = [&] { return Evaluate(QStringLiteral("window.devicePixelRatio")).toDouble(); };
    const double ratio = pageRatio();
    ASSERT_GT(ratio, 0.0);
    Form->ZoomPage(1);
    Form->ZoomPage(1);
    EXPECT_DOUBLE_EQ(frame->Browser()->ZoomFactor(), 1.25);
    EXPECT_TRUE(WaitFor([&] { return qAbs(pageRatio() - 1.25 * ratio) < 0.01; }, 10000)) << pageRatio();
    ASSERT_TRUE(Load("http://docs.test/weiter.html"));
    EXPECT_DOUBLE_EQ(frame->Browser()->ZoomFactor(), 1.25);
    EXPECT_TRUE(WaitFor([&] { return qAbs(pageRatio() - 1.25 * ratio) < 0.01; }, 10000)) << pageRatio();

    Form->NewTabMenuClick();
    ASSERT_TRUE(Load("http://docs.test/farben.html"));
    ASSERT_NE(Frame(), frame);
    EXPECT_DOUBLE_EQ(Frame()->Browser()->ZoomFactor(), 1.0);
    EXPECT_NEAR(pageRatio(), ratio, 0.01);
    Form->SwitchTab(-1);
    Form->ZoomPage(0);
    EXPECT_TRUE(WaitFor([&] { return qAbs(pageRatio() - ratio) < 0.01; }, 10000)) << pageRatio();
}

// The engine speaks the dialogs' language (German): its own error page is
// German, and servers are asked for German pages.
TEST_F(MainWindowTest, TheEngineSpeaksGerman)
{
    Server->SetPage("/sprache.html", "<!DOCTYPE html><title>Sprache</title><p>x</p>");
    ASSERT_TRUE(Load("http://docs.test/sprache.html"));
    ASSERT_FALSE(Server->Requests().isEmpty());
    for (const TestHttpServer::Request& r : Server->Requests())
        EXPECT_EQ(r.AcceptLanguage, "de-DE,de;q=0.9") << r.Path.toStdString();

    // The engine's own pages for a missing file and for an address it will
    // not connect to (port 1 is on its list of unsafe ports).
    const struct {
        QByteArray Address;
        const char* Heading;
    } errors[] = {
        {QUrl::fromLocalFile(Root->filePath(QStringLiteral("fehlt.html"))).toEncoded(),
         "Zugriff auf die Datei nicht m\xC3\xB6glich"},
        {"http://127.0.0.1:1/", "Die Website ist nicht erreichbar"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.Address.toStdString());
        ASSERT_TRUE(Load(e.Address));
        QString text;
        WaitFor([&] {
            text = EvaluateString(QStringLiteral("document.body ? document.body.innerText : ''"));
            return !text.isEmpty();
        }, 10000);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(e.Heading))) << text.toStdString();
    }
}

// Writes the picture of the window for the documentation. Runs only when
// asked (LV_SCREENSHOT_FILE) under a real display, e.g. with
//   LV_SCREENSHOT_FILE=docs/screenshot.png QT_QPA_PLATFORM=xcb
//   xvfb-run -s "-screen 0 1280x860x24" program_MainWindowTest --gtest_filter=*Screenshot*
TEST_F(MainWindowTest, ScreenshotOfTheWindowWithTwoTabs)
{
    const QString target = qEnvironmentVariable("LV_SCREENSHOT_FILE");
    if (target.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "set LV_SCREENSHOT_FILE and run under a display";
    Form->SetWindowBounds({0, 0, 1200, 800});
    ASSERT_TRUE(Load("http://docs.test/special.html"));
    Form->NewTabMenuClick();
    // The start page's text from a neutral address: a file: address would
    // show a path of the machine the picture is taken on.
    QFile start(QStringLiteral(LV_DATA_LIBS_DIR "/StartPage-Template.html"));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    Server->SetPage("/", start.readAll());
    ASSERT_TRUE(Load("http://lanternview.test/"));
    ASSERT_TRUE(WaitFor([&] { return Frame()->NavigationState == 2 && !Frame()->DocumentTitle.isEmpty(); }));
    Frame()->FocusBrowserControl();
    Frame()->AddressEdit->deselect();
    WaitFor([] { return false; }, 1500);
    const QPixmap shot = Form->screen()->grabWindow(0, 0, 0, 1200, 800);
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(target, "PNG"));
}

} // namespace
} // namespace lv
