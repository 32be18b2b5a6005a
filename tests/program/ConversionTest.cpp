// The command-line conversion of the real program with the real engine,
// against the tests' own HTTP server: what it writes, what reaches the
// network, and the exit code and the one line it leaves on every failure.
#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

namespace lv::test {
namespace {

// One host on the list, a subdomain of it that is covered only through its parent, and one host
// that is allowed. The literal is split after \x9F because the following "e" is a hex digit and
// would be read as part of the escape.
const QByteArray DocumentPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Umwandlung</title>"
    "<script src=\"http://blocked.test/track.js\"></script></head><body>"
    "<h1>Lanternview 4711</h1><p>Gr\xC3\xBC\xC3\x9F" "e aus der Umwandlung</p>"
    "<img src=\"http://ads.blocked.test/pixel.png\"><img src=\"http://cdn.allowed.test/pic.png\">"
    "</body></html>";

// The timer starts while the page loads and fires 600 ms later, so the new text gets into the PDF
// only when the conversion waits beyond the load.
const QByteArray LatePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Spaet</title></head><body>"
    "<p id=t>vorher</p><script>setTimeout(function(){document.getElementById('t').textContent="
    "'Nachgeladener Inhalt 815';}, 600);</script></body></html>";

// Five requests that pass and three to listed hosts; the empty icon keeps
// the engine from asking for /favicon.ico.
const QByteArray AuditPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Audit</title>"
    "<link rel=\"icon\" href=\"data:,\">"
    "<link rel=\"stylesheet\" href=\"http://audit.test/s.css\">"
    "<script src=\"http://audit.test/a.js\"></script>"
    "<script src=\"http://ads.blocked.test/ad.js\"></script></head>"
    "<body><p>Seite</p><img src=\"http://audit.test/p.png\"><img src=\"http://blocked.test/pixel.png\">"
    "<script>fetch('http://audit.test/data.json').catch(function(){});"
    "fetch('http://blocked.test/track').catch(function(){});</script></body></html>";

// Adds the pages of this suite to the fixture. Tests that need others register them themselves,
// and an address nobody registered serves as the missing page.
class ConversionTest : public ConversionFixture {
protected:
    static void SetUpTestSuite()
    {
        // Must run first: it creates the Server that the lines below fill, and as this function
        // hides the fixture's, nothing else would call it.
        ConversionFixture::SetUpTestSuite();
        Server->SetPage("/doc.html", DocumentPage);
        Server->SetPage("/late.html", LatePage);
        // Only the first four bytes of a PNG, so no picture can be decoded. That is enough here,
        // since the tests ask whether the request arrived and not what was drawn.
        Server->SetResponse("/pic.png", {200, QByteArray("\x89PNG", 4), "image/png", {}});
        Server->NeverAnswer("/slow.html");
        Server->SetPage("/audit.html", AuditPage);
        Server->SetResponse("/s.css", {200, "p{color:#333}", "text/css", {}});
        Server->SetResponse("/a.js", {200, "var a=1;", "text/javascript", {}});
        Server->SetResponse("/p.png", {200, QByteArray("\x89PNG", 4), "image/png", {}});
        Server->SetResponse("/data.json", {200, "{}", "application/json", {}});
    }
};

// Every failure: its own code, one line that says why, no file.
void ExpectFailure(const TProgramRun& run, int code, const char* says)
{
    // An ASSERT in a helper leaves only the helper; the calling test carries on with its own
    // checks. Whether a file was left behind is for the caller to look at, as only the run is
    // passed in.
    ASSERT_TRUE(run.Finished) << "still running after " << run.ElapsedMs << " ms";
    EXPECT_FALSE(run.Crashed);
    EXPECT_EQ(run.ExitCode, code) << run.Stderr.toStdString();
    const QList<QByteArray> lines = run.StderrLines();
    // ASSERT rather than EXPECT, because first() below must not be called on an empty list.
    ASSERT_EQ(lines.size(), 1) << run.Stderr.toStdString();
    EXPECT_TRUE(lines.first().startsWith("lanternview: ")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(says)) << lines.first().toStdString();
}

TEST_F(ConversionTest, WritesThePageAsPdfWithoutAWindowAndKeepsListedHostsOffTheNetwork)
{
    // Asked first so that a machine without the tool gets this message instead of puzzling
    // failures about missing text.
    ASSERT_TRUE(PdfToTextAvailable()) << "pdftotext (poppler-utils) is needed";
    // A display that does not exist: a program that tried to open any window
    // would fail on it, so a zero exit shows that none was opened.
    Env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":987"));
    const QString pdf = Target(QStringLiteral("Umwandlung.pdf"));
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"),
                                     QStringLiteral("url=http://docs.test/doc.html"),
                                     QStringLiteral("toFile=") + pdf});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    EXPECT_TRUE(run.StderrLines().isEmpty()) << run.Stderr.toStdString();
    EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF-"));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Lanternview 4711"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e aus der Umwandlung"))) << text.toStdString();

    // Exactly one request: the page is neither loaded a second time for printing nor fetched by
    // other means.
    EXPECT_EQ(Server->CountFor("docs.test", "/doc.html"), 1);
    EXPECT_EQ(Server->CountFor("cdn.allowed.test", "/pic.png"), 1);
    // The test list names only blocked.test, so the zero for ads.blocked.test shows that an entry
    // covers its subdomains too.
    EXPECT_EQ(Server->CountFor("blocked.test"), 0);
    EXPECT_EQ(Server->CountFor("ads.blocked.test"), 0);
}

TEST_F(ConversionTest, LogToWritesWhatThePageLoadedAndWhatWasRefused)
{
    const QString pdf = Target(QStringLiteral("audit.pdf"));
    const QString csv = Target(QStringLiteral("audit.csv"));
    // settle gives the page's fetch() calls time to be asked for.
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://audit.test/audit.html"),
                                     QStringLiteral("toFile=") + pdf, QStringLiteral("logTo=") + csv,
                                     QStringLiteral("settle=1")});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    // Keyed by address, so the order of the rows does not matter and repeated rows for one address
    // fall together.
    QMap<QString, QString> logged; // address -> "status reason type"
    const QList<QByteArray> lines = ReadFile(csv).split('\n');
    // Rows end in CR LF; splitting at the line feed leaves the "\r" on the header. value(0) gives
    // an empty cell instead of failing when the log is missing.
    EXPECT_EQ(lines.value(0), "time,method,status,reason,type,tab,url\r");
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].trimmed().split(',');
        // The line break at the end of the file yields a last empty line with a single cell, which
        // is passed over here. Splitting at commas works because none of the logged values of this
        // page contains one.
        if (cells.size() == 7)
            logged.insert(QString::fromUtf8(cells[6]), QString::fromUtf8(cells[2] + ' ' + cells[3] + ' ' + cells[4]));
    }
    // A passed request has an empty reason, hence the two blanks in "passed  document". fetch()
    // calls are logged with the type xhr.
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
    // The whole map is compared, so a request too many fails the test just like one that is
    // missing from the log.
    EXPECT_EQ(logged, expected) << ReadFile(csv).toStdString();
    EXPECT_EQ(Server->CountFor("blocked.test"), 0);
    EXPECT_EQ(Server->CountFor("ads.blocked.test"), 0);

    // The same run as HAR.
    const QString har = Target(QStringLiteral("audit.har"));
    const TProgramRun again = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://audit.test/audit.html"),
                                       QStringLiteral("toFile=") + pdf, QStringLiteral("logTo=") + har,
                                       QStringLiteral("settle=1")});
    EXPECT_EQ(again.ExitCode, 0) << again.Stderr.toStdString();
    // Missing keys or invalid JSON lead to empty values all the way down, so a broken file ends as
    // 0 entries in the check below.
    const QJsonArray entries = QJsonDocument::fromJson(ReadFile(har))
                                   .object().value("log").toObject().value("entries").toArray();
    // Five passed and three refused requests: the HAR lists the refused ones as well.
    EXPECT_EQ(entries.size(), 8);
}

TEST_F(ConversionTest, BadLogToEndsWithExitTwoBeforeTheEngineStarts)
{
    const QString pdf = Target(QStringLiteral("x.pdf"));
    // Three ways to be wrong: a path that is not absolute, an ending that names no log format, and
    // a folder that does not exist. Each has its own wording, so the user learns which one it was.
    const struct {
        QString LogTo;
        const char* Says;
    } cases[] = {
        {QStringLiteral("relative.csv"), "absolute"},
        {Target(QStringLiteral("log.txt")), ".csv or .har"},
        {Target(QStringLiteral("no-such-folder/log.csv")), "does not exist"},
    };
    for (const auto& c : cases) {
        const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/doc.html"),
                                         QStringLiteral("toFile=") + pdf, QStringLiteral("logTo=") + c.LogTo});
        ExpectFailure(run, 2, c.Says);
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    EXPECT_EQ(Server->Requests().size(), 0) << "the engine never started";
}

// SaveAsPdf is accepted as another name for savetopdf, here in mixed case. The run mixes the
// parameter styles so that they are shown to work side by side.
TEST_F(ConversionTest, ParameterStylesAndSettleDelay)
{
    ASSERT_TRUE(PdfToTextAvailable());
    // ':' in folder and file names, as mounted network shares are named.
    const QString folder = Target(QStringLiteral("smb-share:server=files"));
    // The folder name contains both separators, ':' and '='. A parameter therefore has to be split
    // at its first separator only, or the path after "-toFile:" would be cut apart.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = folder + QStringLiteral("/spaet:1.pdf");
    // Prefixes, ':' as separator, letter case and a control byte at the end
    // (trimmed away) as the command line allows.
    const TProgramRun run = Convert({QStringLiteral("-CMD:SaveAsPdf\x01"), QStringLiteral("/url=http://docs.test/late.html"),
                                     QStringLiteral("-toFile:") + pdf, QStringLiteral("settle=2")});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    // The text appears 600 ms after its script ran, so finding it shows that the settle time was
    // waited out before printing.
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Nachgeladener Inhalt 815"))) << PdfText(pdf).toStdString();
}

TEST_F(ConversionTest, NotFoundMainDocumentFailsAndLeavesTheOldFileAsItWas)
{
    const QString pdf = Target(QStringLiteral("old.pdf"));
    // A target that already exists shows that a failed conversion neither empties nor removes what
    // the user had there.
    ASSERT_TRUE(WriteFile(pdf, "the previous file"));
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/missing.html"),
                                     QStringLiteral("toFile=") + pdf});
    ExpectFailure(run, 4, "404");
    EXPECT_EQ(ReadFile(pdf), QByteArray("the previous file"));

    // failOnStatus=0 prints what the server sent instead.
    Server->SetPage("/gone.html", "<!DOCTYPE html><html><body><p>Seite fehlt 4040</p></body></html>", 404);
    // Same target as before: this time the conversion succeeds and the old content is replaced by
    // the PDF of the error page.
    const TProgramRun printed = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/gone.html"),
                                         QStringLiteral("toFile=") + pdf, QStringLiteral("failOnStatus=0")});
    EXPECT_EQ(printed.ExitCode, 0) << printed.Stderr.toStdString();
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Seite fehlt 4040"))) << PdfText(pdf).toStdString();
}

// A script or form that navigates while the page is still loading replaces
// the document before its load event; the conversion goes on with the page
// it lands on, or fails as for a server's redirect when that is refused.
TEST_F(ConversionTest, APageThatSendsItselfElsewhereWhileLoadingIsConvertedWhereItLands)
{
    ASSERT_TRUE(PdfToTextAvailable());
    Server->SetPage("/landed.html", "<!DOCTYPE html><html><body><p>Angekommen 2718</p></body></html>");
    // Two departures that end on a page of the same server, by script and by form, and one towards
    // a listed host, which has to fail and name the refused address.
    const struct {
        const char* Name;
        QByteArray Body;
        int ExitCode;
        const char* Says; // in the PDF, or on standard error
    } cases[] = {
        {"script", "<p>Abfahrt</p><script>location.href = '/landed.html'</script><p>mehr</p>", 0, "Angekommen 2718"},
        {"form POST", "<form method=post action='/landed.html'><input name=a value=b></form>"
                      "<script>document.forms[0].submit()</script>", 0, "Angekommen 2718"},
        {"script to a listed host", "<script>location.href = 'http://blocked.test/away'</script>", 4,
         "could not be loaded: http://blocked.test/away"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A path of its own for each case, /leaves1.html to /leaves3.html, so that no case can be
        // served the page of another.
        const QByteArray path = "/leaves" + QByteArray::number(++n) + ".html";
        Server->SetPage(path, "<!DOCTYPE html><html><body>" + c.Body + "</body></html>");
        const QString pdf = Target(QStringLiteral("leaves%1.pdf").arg(n));
        // A conversion that waits for the first document's load ends with
        // the load time-out (exit 5) instead.
        const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"),
                                         QStringLiteral("url=http://docs.test") + QString::fromLatin1(path),
                                         QStringLiteral("toFile=") + pdf, QStringLiteral("loadTimeout=20")});
        // A case that is meant to fail leaves no PDF, so there is no text to read and the loop
        // goes on to the next case.
        if (c.ExitCode != 0) {
            ExpectFailure(run, c.ExitCode, c.Says);
            EXPECT_FALSE(QFileInfo::exists(pdf));
            continue;
        }
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QLatin1String(c.Says))) << text.toStdString();
    }
    // The refused navigation was stopped before a request went out, not merely after the answer
    // came back.
    EXPECT_EQ(Server->CountFor("blocked.test"), 0);
}

TEST_F(ConversionTest, RefusedConnectionFails)
{
    // A port on which nothing listens, so connecting is refused at once instead of timing out. 0
    // would mean that none was found.
    const quint16 closed = ClosedPort();
    ASSERT_NE(closed, 0);
    // Replaces the variable's value for this test only, as Env is made anew in every SetUp(). The
    // rule sends all host names to the closed port, and it is quoted because it contains blanks.
    Env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
               QStringLiteral("--host-resolver-rules=\"MAP * 127.0.0.1:%1\"").arg(closed));
    const QString pdf = Target(QStringLiteral("refused.pdf"));
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://nobody.test/"),
                                     QStringLiteral("toFile=") + pdf});
    ExpectFailure(run, 4, "could not be loaded");
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(ConversionTest, ServerThatNeverAnswersEndsWithTheLoadTimeOut)
{
    const QString pdf = Target(QStringLiteral("slow.pdf"));
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/slow.html"),
                                     QStringLiteral("toFile=") + pdf, QStringLiteral("loadTimeout=2")});
    ExpectFailure(run, 5, "loadTimeout");
    // Not before the two seconds asked for, and at most 30 seconds later, which leaves room for
    // starting and ending the engine on a busy machine.
    EXPECT_GE(run.ElapsedMs, 2000);
    EXPECT_LT(run.ElapsedMs, 2000 + 30000) << "the time-out was not kept";
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // The request did reach the server, so the time-out struck while waiting for the answer and
    // not while the engine was still starting.
    EXPECT_EQ(Server->CountFor("docs.test", "/slow.html"), 1);
}

TEST_F(ConversionTest, UnwritableTargetFailsBeforeLoading)
{
    // A file in a folder that does not exist, and a path that is itself a folder. Both can be
    // found out without loading anything.
    const QStringList targets = {Target(QStringLiteral("no-such-folder/out.pdf")), Temp.path()};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"),
                                         QStringLiteral("url=http://docs.test/doc.html"),
                                         QStringLiteral("toFile=") + target});
        ExpectFailure(run, 6, "cannot write");
        EXPECT_LT(run.ElapsedMs, 5000);
    }
    // The program must not create the missing folder on its own, not even as a side effect of
    // trying to write.
    EXPECT_FALSE(QFileInfo::exists(Target(QStringLiteral("no-such-folder"))));
    EXPECT_TRUE(Server->Requests().isEmpty());
}

TEST_F(ConversionTest, BadParametersEndWithinASecondBeforeTheEngineStarts)
{
    struct TCase {
        QStringList Arguments;
        const char* Says;
    };
    // The valid parts, shared by the cases below so that each one differs from a working command
    // line in a single point.
    const QString Url = QStringLiteral("url=http://docs.test/doc.html");
    const QString ToX = QStringLiteral("toFile=") + Target(QStringLiteral("x.pdf"));
    // One leading dash is a permitted prefix, so "--url" loses only the first and is reported as
    // "-url". The last case has no toFile and still names the unknown command, so the command is
    // checked before anything else is missed.
    const QList<TCase> cases = {
        // Without a display no save dialog can be answered.
        {{QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/doc.html"),
          QStringLiteral("toFile=relative.pdf")},
         "toFile must be an absolute path"},
        {{QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/doc.html")}, "needs toFile"},
        {{QStringLiteral("cmd=savetopdf"), Url, ToX, QStringLiteral("pdfTimeout=0")}, "pdfTimeout"},
        {{QStringLiteral("cmd=savetopdf"), Url, ToX, QStringLiteral("loadTimeout=soon")}, "loadTimeout"},
        {{QStringLiteral("cmd=savetopdf"), Url, ToX, QStringLiteral("searchEndpoint=ftp://x")},
         "searchEndpoint"},
        // A typo never turns into a PDF of another page.
        {{QStringLiteral("cmd=savetopdf"), QStringLiteral("--url=http://docs.test/doc.html"), ToX},
         "unknown parameter \"-url\""},
        {{QStringLiteral("cmd=savetopdf"), QStringLiteral("ulr=http://docs.test/doc.html"), ToX},
         "unknown parameter \"ulr\""},
        {{QStringLiteral("cmd=savetopdf"), ToX}, "url is missing"},
        {{QStringLiteral("cmd=savetopdf"), QStringLiteral("url="), ToX}, "url is empty"},
        {{QStringLiteral("cmd=savetopdf"), Url, QStringLiteral("url=http://docs.test/late.html"), ToX},
         "url is given twice"},
        {{QStringLiteral("cmd=savetopdfx"), Url, ToX}, "unknown command cmd=savetopdfx"},
        // The window mode too knows its commands, and needs no display to say so.
        {{QStringLiteral("cmd=savetopdfx"), Url}, "unknown command cmd=savetopdfx"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        const TProgramRun run = Convert(c.Arguments);
        ExpectFailure(run, 2, c.Says);
        EXPECT_LT(run.ElapsedMs, 1000);
    }
    // A relative toFile would have been written here, as this is the folder the program runs in.
    EXPECT_TRUE(QDir(Work).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Target(QStringLiteral("x.pdf"))));
    EXPECT_TRUE(Server->Requests().isEmpty());
}

TEST_F(ConversionTest, ControlCharactersOfTheCallerAreShownEscaped)
{
    const QString pdf = Target(QStringLiteral("esc.pdf"));
    struct TCase {
        QStringList Arguments;
        int Code;
        const char* Says;
    };
    // The doubled backslashes stand for one in the message: the escape byte has to come out as the
    // four visible characters \x1b, and the carriage return as \x0d. The cases cover an address, a
    // file name and a parameter name.
    const QList<TCase> cases = {
        {{QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/a\x1b[2Jb\rc"),
          QStringLiteral("toFile=") + pdf},
         4, "a\\x1b[2Jb\\x0dc"},
        {{QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/doc.html"),
          QStringLiteral("toFile=") + Target(QStringLiteral("no\x1b]0;owned\x07/x.pdf"))},
         6, "no\\x1b]0;owned\\x07/x.pdf"}, // a name Linux takes, in a folder that does not exist
        {{QStringLiteral("cmd=savetopdf"), QStringLiteral("u\x1brl=x"), QStringLiteral("toFile=") + pdf},
         2, "u\\x1brl"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Says);
        const TProgramRun run = Convert(c.Arguments);
        ExpectFailure(run, c.Code, c.Says);
        // The last byte is left out because the closing line break is the one control character
        // allowed. The cast to unsigned char keeps bytes of UTF-8 text above 0x7F from counting as
        // negative.
        for (char byte : run.Stderr.chopped(1))
            EXPECT_GE(static_cast<unsigned char>(byte), 0x20) << run.Stderr.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(ConversionTest, HelpAndVersionNeedNoDisplayAndStartNoEngine)
{
    // Each spelling is given together with cmd=savetopdf but without url and toFile, so the
    // request for help has to win over the complaints about missing parameters.
    for (const char* ask : {"--help", "-h", "-?", "/?"}) {
        SCOPED_TRACE(ask);
        const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QString::fromLatin1(ask)});
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_TRUE(run.Stderr.isEmpty()) << run.Stderr.toStdString();
        for (const char* part : {"Usage:", "cmd=savetopdf", "toFile=", "loadTimeout=", "Exit codes:",
                                 "  5  load or PDF time-out"})
            EXPECT_TRUE(run.Stdout.contains(part)) << part << "\n" << run.Stdout.toStdString();
        EXPECT_LT(run.ElapsedMs, 1000);
    }
    // Four lines are expected: the program, Qt, Qt WebEngine with its Chromium, and the engine
    // used for conversions.
    const TProgramRun run = Convert({QStringLiteral("--version")});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.Stderr.isEmpty()) << run.Stderr.toStdString();
    const QList<QByteArray> lines = run.Stdout.trimmed().split('\n');
    // ASSERT, because the checks below index the lines up to number 3.
    ASSERT_EQ(lines.size(), 4) << run.Stdout.toStdString();
    // Version numbers are matched by their form only, so an update of the program or of its
    // libraries does not break the test.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lanternview \\d+\\.\\d+\\.\\d+$"))
                    .match(QString::fromUtf8(lines[0])).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Qt 6.")) << lines[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Qt WebEngine 6\\.\\d+\\.\\d+, Chromium \\d+\\.0\\.\\d+\\.\\d+"))
                    .match(QString::fromUtf8(lines[2])).hasMatch()) << lines[2].toStdString();
    // The engine a conversion runs on by default, with its version.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Conversion engine: (chromium, Chromium \\d+\\.\\d+\\.\\d+\\.\\d+ "
                                                  "\\(/.*chromium-headless-shell\\)|qtwebengine \\(.*not installed\\))$"))
                    .match(QString::fromUtf8(lines[3])).hasMatch()) << lines[3].toStdString();
    // appdata is the profile location that ProfileFiles() searches as well. The check also holds
    // when the folder was never created.
    EXPECT_TRUE(QDir(Temp.filePath(QStringLiteral("appdata"))).isEmpty()) << "a profile was made";
    EXPECT_TRUE(Server->Requests().isEmpty());
}

TEST_F(ConversionTest, RefusedAddressFails)
{
    // The control byte sits inside the address, where it is not trimmed away as one at the end
    // would be. The literal is split because "\x01b" would be read as the single escape 0x1b.
    const QString pdf = Target(QStringLiteral("refused-address.pdf"));
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=a\x01" "b"),
                                     QStringLiteral("toFile=") + pdf});
    ExpectFailure(run, 4, "refused");
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(ConversionTest, EngineThatCannotStartAsRootWithItsSandbox)
{
    // Chromium refuses to run with its sandbox only for root, so for any other user the failure
    // expected here cannot be brought about.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root is refused the sandbox";
    // Takes away the setting that would let the engine start as root. Env belongs to this one
    // test, so the others keep it.
    Env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    const QString pdf = Target(QStringLiteral("root.pdf"));
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/doc.html"),
                                     QStringLiteral("toFile=") + pdf});
    // Exit code 3 stands for an engine that cannot start, and the line has to name the very
    // setting that helps.
    ExpectFailure(run, 3, "QTWEBENGINE_DISABLE_SANDBOX=1");
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(Server->Requests().isEmpty());
}

TEST_F(ConversionTest, WindowWithoutDisplaySaysSoInOneLine)
{
    // Without cmd= the program goes into its window mode. No test display is set here, so it has
    // to give up with exit code 1.
    const TProgramRun run = Convert({QStringLiteral("url=http://docs.test/doc.html")});
    ExpectFailure(run, 1, "no display");
    EXPECT_LT(run.ElapsedMs, 1000);
    EXPECT_TRUE(Server->Requests().isEmpty());
}

TEST_F(ConversionTest, WindowWithAStaleDisplaySaysSoInOneLineInsteadOfAborting)
{
    // A DISPLAY left over from a session that is gone: no server answers there.
    int number = 4711;
    // A local X server has its socket in this folder under its display number. If X4711 and X4712
    // exist, the loop ends at 4713, a display nobody serves.
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    const QString display = QStringLiteral(":%1").arg(number);
    Env.insert(QStringLiteral("DISPLAY"), display);
    const TProgramRun run = Convert({QStringLiteral("url=http://docs.test/doc.html")});
    // The number is known only at run time, so the fixed part of the message is checked here and
    // the full display name in the line after it.
    ExpectFailure(run, 1, "no display available: DISPLAY=:");
    EXPECT_TRUE(run.Stderr.contains(display.toUtf8())) << run.Stderr.toStdString();
    EXPECT_TRUE(Server->Requests().isEmpty());
}

} // namespace
} // namespace lv::test
