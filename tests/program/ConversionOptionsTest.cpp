// Conversion options of the real program with the real engine, checked in
// the PDF it writes (page size and count with pdfinfo, text positions with
// pdftotext -bbox, colours with pdftoppm), waitFor, and a page whose script
// never returns.
#include "ConversionFixture.h"

#include <QFileInfo>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cctype>

namespace lv::test {
namespace {

// A PDF point is 1/72 inch and an inch is 25.4 mm, so one millimetre is about 2.835 points. A4's
// width of 210 mm becomes about 595.3 points, the unit in which pdfinfo and pdftotext -bbox
// report.
constexpr double PointsPerMm = 72.0 / 25.4;

// Runs a command-line tool to its end and hands back its standard output. A tool that is missing,
// takes over 30 seconds or exits non-zero gives the same empty result, so a caller sees a failure
// only as output it cannot parse.
QByteArray Tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() is also false when the process never started, and it has to come first
    // because exitCode() means something only after the process has ended.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

struct TPdfInfo {
    int Pages = 0;
    double Width = 0; // points
    double Height = 0;
};

TPdfInfo PdfInfo(const QString& file)
{
    TPdfInfo info;
    const QString text = QString::fromUtf8(Tool(QStringLiteral("pdfinfo"), {file}));
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    info.Pages = pages.captured(1).toInt();
    info.Width = size.captured(1).toDouble();
    info.Height = size.captured(2).toDouble();
    return info;
}

// Position (points from the top left) of the first word pdftotext finds.
QPointF FirstWordPosition(const QString& file)
{
    // The final "-" sends the result to standard output, the only place Tool() reads from.
    const QString html = QString::fromUtf8(Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file,
                                                                             QStringLiteral("-")}));
    const auto word = QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"")).match(html);
    // No margin can produce a negative position, so a PDF without any word fails the checks of the
    // margin test.
    if (!word.hasMatch())
        return {-1, -1};
    return {word.captured(1).toDouble(), word.captured(2).toDouble()};
}

// -1 means that no colour was read; real channels run from 0 to 255. Looking at Red alone is
// enough because MiddleColour() fills either all three channels or none.
struct TRgb {
    int Red = -1;
    int Green = -1;
    int Blue = -1;
    bool IsValid() const { return Red >= 0; }
};

// The colour in the middle of the first page, rendered at a low resolution.
TRgb MiddleColour(const QString& file, const QString& folder)
{
    const QString base = folder + QStringLiteral("/middle");
    // -singlefile keeps pdftoppm from adding a page number to the name, so the picture is exactly
    // base + ".ppm". At 20 dpi an A4 page is only about 166 x 234 pixels, plenty for one colour.
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-f"),
                                      QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                      QStringLiteral("-singlefile"), file, base});
    const QByteArray ppm = ReadFile(base + QStringLiteral(".ppm"));
    // P6 <width> <height> <max> then RGB bytes.
    const QList<QByteArray> head = ppm.left(64).simplified().split(' ');
    // The text header fits well inside the 64 bytes taken above; pixel bytes that come along only
    // add cells behind the first four. An empty read leaves fewer than four cells and ends here.
    if (head.size() < 4 || head[0] != "P6")
        return {};
    const int width = head[1].toInt();
    const int height = head[2].toInt();
    qsizetype offset = 0;
    // Finds where the pixels begin by walking the raw bytes, since simplified() changed the
    // lengths. For "P6\n166 234\n255\n" the loop stops at offset 14, the line break after 255.
    for (int fields = 0; fields < 4; ++fields) { // skip four header fields and their blanks
        // The cast matters: std::isspace is undefined for negative values, and a plain char may be
        // signed.
        while (offset < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[offset])))
            ++offset;
        while (offset < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[offset])))
            ++offset;
    }
    // Exactly one blank separates the header from the pixels. Skipping more would swallow pixel
    // bytes that happen to have the value of a blank.
    ++offset;
    // Row height/2, column width/2, three bytes per pixel. With 166 x 234 that is (117 * 166 + 83)
    // * 3 = 58515 bytes behind the header.
    const qsizetype pixel = offset + (qsizetype(height / 2) * width + width / 2) * 3;
    if (pixel + 2 >= ppm.size())
        return {};
    // Without quint8 a full channel, byte 0xFF, could become -1 where char is signed, and the
    // colour would count as not read.
    return {quint8(ppm[pixel]), quint8(ppm[pixel + 1]), quint8(ppm[pixel + 2])};
}

// The pages are registered once for the suite. Each test converts one or more of them with its own
// options through ConvertTo() and then judges the exit code, standard error and the PDF as read
// back by the poppler tools.
class ConversionOptionsTest : public ConversionFixture {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the fixture's own, so it has to call it, and first: that call
        // creates Server, which every line below uses. The inherited TearDownTestSuite() deletes
        // it again.
        ConversionFixture::SetUpTestSuite();
        // Body and paragraph have no margin of their own, so the position of the word in the PDF
        // comes from the page margins alone.
        Server->SetPage("/text.html",
                        "<!DOCTYPE html><html><body style=\"margin:0\"><p style=\"margin:0;font-size:20px\">"
                        "Randtest</p></body></html>");
        QByteArray pages = "<!DOCTYPE html><html><body>";
        for (int i = 1; i <= 5; ++i)
            pages += "<p style=\"page-break-after:always\">Seite " + QByteArray::number(i) + "</p>";
        Server->SetPage("/pages.html", pages + "</body></html>");
        Server->SetPage("/red.html", "<!DOCTYPE html><html><body style=\"background:#ff0000;height:100vh\">"
                                     "<p>Rot</p></body></html>");
        // The text changes one second after the load event, so a conversion that prints soon after
        // loading still finds "vorher".
        Server->SetPage("/late.html",
                        "<!DOCTYPE html><html><body><p id=t>vorher</p><script>addEventListener('load',"
                        "()=>setTimeout(()=>{document.getElementById('t').textContent='Spaet gebaut 4242'},"
                        "1000))</script></body></html>");
        // Script of the page and of a frame of another site (a frame of its
        // own process on Chromium), and a worker's fetch.
        Server->SetPage("/scripted.html",
                        "<!DOCTYPE html><html><body><p id=t>Ohne Skript</p><script>document.getElementById('t')"
                        ".textContent='Skript lief 5150';new Worker('/worker.js')</script>"
                        "<iframe src='http://frames.test/frame.html'></iframe></body></html>");
        Server->SetPage("/frame.html", "<!DOCTYPE html><html><body><p id=f>Rahmen still</p><script>"
                                       "document.getElementById('f').textContent='Rahmen lief 6160'</script></body></html>");
        Server->SetResponse("/worker.js", {200, "fetch('/from-worker')", "text/javascript", {}});
        // The endless loop starts from a timer set in the load handler. The page thus finishes
        // loading first, and it is the printing that gets stuck, not the load.
        Server->SetPage("/stuck.html",
                        "<!DOCTYPE html><html><body><p>Haengt</p><script>addEventListener('load',"
                        "()=>setTimeout(()=>{while(true){}},0))</script></body></html>");
    }

    // Every conversion of this suite goes through here. The path must begin with a slash, as it is
    // put directly behind the host name; the options follow the three fixed parameters.
    TProgramRun ConvertTo(const QString& pdf, const QByteArray& path, const QStringList& options)
    {
        return Convert(QStringList{QStringLiteral("cmd=savetopdf"),
                                   QStringLiteral("url=http://docs.test") + QString::fromLatin1(path),
                                   QStringLiteral("toFile=") + pdf}
                       + options);
    }

    // Waits a moment for the engine's helpers to be gone after the program.
    QList<qint64> LeftOverProcessesAfterAWhile()
    {
        QList<qint64> left = LeftOverProcesses();
        // Polls every 100 ms, at most 50 times, so about 5 seconds. It stops as soon as nothing is
        // left; otherwise the caller gets the processes that outlived the wait.
        for (int i = 0; i < 50 && !left.isEmpty(); ++i) {
            QThread::msleep(100);
            left = LeftOverProcesses();
        }
        return left;
    }
};

TEST_F(ConversionOptionsTest, PageSizeOrientationAndPagesShowInThePdf)
{
    struct TCase {
        QStringList Options;
        double WidthMm;
        double HeightMm;
        const char* Page;
        int Pages;
    };
    // Lower-case "a3" shows that names are matched without regard to case, and landscape swaps 297
    // x 420 into 420 x 297. The pages list "2-3,5" picks three of the five pages.
    const QList<TCase> cases = {
        {{}, 210, 297, "/text.html", 1},
        {{QStringLiteral("pageSize=A5")}, 148, 210, "/text.html", 1},
        {{QStringLiteral("pageSize=a3"), QStringLiteral("landscape=1")}, 420, 297, "/text.html", 1},
        {{QStringLiteral("pageSize=Letter")}, 215.9, 279.4, "/text.html", 1},
        {{QStringLiteral("pageSize=100x150mm")}, 100, 150, "/text.html", 1},
        {{}, 210, 297, "/pages.html", 5},
        {{QStringLiteral("pages=2-3,5")}, 210, 297, "/pages.html", 3},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.Page) + QLatin1Char(' ') + c.Options.join(QLatin1Char(' '))).toStdString());
        const QString pdf = Target(QStringLiteral("size%1.pdf").arg(++n));
        const TProgramRun run = ConvertTo(pdf, c.Page, c.Options);
        ASSERT_TRUE(run.Finished);
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
        const TPdfInfo info = PdfInfo(pdf);
        EXPECT_EQ(info.Pages, c.Pages);
        // 1.5 points are about half a millimetre, room for rounding to whole points or pixels.
        // A5's 148 mm, for example, is 419.5 points.
        EXPECT_NEAR(info.Width, c.WidthMm * PointsPerMm, 1.5);
        EXPECT_NEAR(info.Height, c.HeightMm * PointsPerMm, 1.5);
    }
    // size7.pdf belongs to the last case, the one with pages=2-3,5. A case added or moved in the
    // list changes this number. The page count alone would not tell which pages were kept.
    const QString text = PdfText(Target(QStringLiteral("size7.pdf")));
    for (const char* shown : {"Seite 2", "Seite 3", "Seite 5"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << text.toStdString();
    for (const char* left : {"Seite 1", "Seite 4"})
        EXPECT_FALSE(text.contains(QLatin1String(left))) << text.toStdString();
}

// The engine asks servers for pages in the program's language: lang= on the
// command line, else the desktop's (English for one the program does not
// speak), else German.
TEST_F(ConversionOptionsTest, PagesAreAskedForInTheChosenLanguage)
{
    Server->SetPage("/lang.html", "<!DOCTYPE html><title>Sprache</title><p>Text</p>");
    struct TCase {
        QStringList Options;
        const char* Lang; // LANG of the run
        QByteArray AcceptLanguage;
    };
    // The last case sets the desktop's language against the command line, to show that lang= wins.
    const TCase cases[] = {
        {{}, "C.UTF-8", "de-DE,de;q=0.9"},
        {{QStringLiteral("lang=en")}, "C.UTF-8", "en-US,en;q=0.9"},
        {{}, "fr_FR.UTF-8", "en-US,en;q=0.9"},
        {{QStringLiteral("lang=de")}, "en_US.UTF-8", "de-DE,de;q=0.9"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.Lang) + QLatin1Char(' ') + c.Options.join(QLatin1Char(' '))).toStdString());
        // Requests left from the case before carry another language and would fail the comparison
        // below.
        Server->ClearRequests();
        Env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.Lang));
        const TProgramRun run = ConvertTo(Target(QStringLiteral("lang%1.pdf").arg(++n)), "/lang.html", c.Options);
        ASSERT_TRUE(run.Finished);
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
        bool asked = false;
        for (const TestHttpServer::Request& r : Server->Requests()) {
            if (r.Path != "/lang.html")
                continue;
            asked = true;
            EXPECT_EQ(r.AcceptLanguage.toStdString(), c.AcceptLanguage.toStdString());
        }
        // Without this check a run that never requested the page would pass, because the loop
        // above would have compared nothing.
        EXPECT_TRUE(asked);
    }
}

TEST_F(ConversionOptionsTest, MarginsMoveTheText)
{
    struct TCase {
        QString Margins;
        double TopMm;
        double LeftMm;
    };
    // A single value holds for all sides; four values go top, right, bottom, left, so "5,10,15,40"
    // means 5 mm at the top and 40 mm at the left. The first case pins the default of 10 mm.
    const QList<TCase> cases = {
        {QString(), 10, 10},
        {QStringLiteral("margins=30"), 30, 30},
        {QStringLiteral("margins=5,10,15,40"), 5, 40},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Margins.toStdString());
        const QString pdf = Target(QStringLiteral("margins%1.pdf").arg(++n));
        const TProgramRun run = ConvertTo(pdf, "/text.html", c.Margins.isEmpty() ? QStringList() : QStringList{c.Margins});
        ASSERT_TRUE(run.Finished);
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
        const QPointF word = FirstWordPosition(pdf);
        // The word box starts at the margin, its top a little below it (line height).
        EXPECT_NEAR(word.x(), c.LeftMm * PointsPerMm, 2.0);
        // With margins=30 the top margin is 85.04 points, so the word box may begin anywhere from
        // 84.04 to 93.04.
        EXPECT_GE(word.y(), c.TopMm * PointsPerMm - 1.0);
        EXPECT_LE(word.y(), c.TopMm * PointsPerMm + 8.0);
    }
}

TEST_F(ConversionOptionsTest, BackgroundCanBeLeftOut)
{
    const QString with = Target(QStringLiteral("with.pdf"));
    const QString without = Target(QStringLiteral("without.pdf"));
    ASSERT_EQ(ConvertTo(with, "/red.html", {}).ExitCode, 0);
    ASSERT_EQ(ConvertTo(without, "/red.html", {QStringLiteral("background=0")}).ExitCode, 0);
    const TRgb red = MiddleColour(with, Temp.path());
    const TRgb white = MiddleColour(without, Temp.path());
    // Has to come before the colour checks: an unread colour has Green -1 and would pass the test
    // for less than 60.
    ASSERT_TRUE(red.IsValid() && white.IsValid());
    EXPECT_GT(red.Red, 200);
    EXPECT_LT(red.Green, 60);
    // Red is high in both red and white, so green and blue decide whether the background is there.
    EXPECT_GT(white.Green, 200) << "the background was printed";
    EXPECT_GT(white.Blue, 200);
}

TEST_F(ConversionOptionsTest, BadPageOptionsEndBeforeTheEngineStarts)
{
    const QString pdf = Target(QStringLiteral("bad.pdf"));
    // Some values are well formed and still impossible: margins=150 takes 300 mm from a page 210
    // mm wide, pages=3-1 runs backwards, and the footer names a folder instead of a file.
    const QList<QPair<QString, const char*>> cases = {
        {QStringLiteral("pageSize=A9"), "pageSize"},
        {QStringLiteral("landscape=yes"), "landscape"},
        {QStringLiteral("margins=1,2"), "margins"},
        {QStringLiteral("margins=150"), "margins leave no room"},
        {QStringLiteral("pages=3-1"), "pages"},
        {QStringLiteral("background=none"), "background"},
        {QStringLiteral("waitFor="), "waitFor"},
        {QStringLiteral("header=") + Target(QStringLiteral("none.html")), "header: cannot read"},
        {QStringLiteral("footer=") + Temp.path(), "footer: cannot read"},
        {QStringLiteral("scale=3"), "scale"},
        {QStringLiteral("media=paper"), "media"},
        {QStringLiteral("engine=gecko"), "engine"},
        {QStringLiteral("failOnStatus=no"), "failOnStatus"},
    };
    for (const auto& [option, says] : cases) {
        SCOPED_TRACE(option.toStdString());
        const TProgramRun run = ConvertTo(pdf, "/text.html", {option});
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Stderr.startsWith(QByteArray("lanternview: ") + says)) << run.Stderr.toStdString();
        EXPECT_EQ(run.StderrLines().size(), 1);
        EXPECT_LT(run.ElapsedMs, 1000);
    }
    // All cases share one target, so a single look at the end covers them. The same goes for the
    // requests, which SetUp() cleared before the first case.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(Server->Requests().isEmpty());
}

TEST_F(ConversionOptionsTest, WaitForHoldsThePrintUntilTheScriptBuiltThePage)
{
    const QString early = Target(QStringLiteral("early.pdf"));
    ASSERT_EQ(ConvertTo(early, "/late.html", {}).ExitCode, 0);
    // The control run: if the late text were printed without waitFor, the run below would prove
    // nothing about waiting.
    EXPECT_FALSE(PdfText(early).contains(QLatin1String("4242"))) << "the page was not late enough to show anything";

    const QString late = Target(QStringLiteral("late.pdf"));
    const TProgramRun run = ConvertTo(late, "/late.html",
                                      {QStringLiteral("waitFor=document.getElementById('t').textContent"
                                                      ".indexOf('4242') >= 0")});
    ASSERT_TRUE(run.Finished);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    EXPECT_TRUE(PdfText(late).contains(QLatin1String("Spaet gebaut 4242"))) << PdfText(late).toStdString();

    const QString never = Target(QStringLiteral("never.pdf"));
    // The condition can never become true, so loadTimeout has to end the wait. The message must
    // quote both the limit and the expression, and no file may appear.
    const TProgramRun timedOut = ConvertTo(never, "/late.html",
                                           {QStringLiteral("waitFor=window.neverSet === 1"),
                                            QStringLiteral("loadTimeout=2")});
    ASSERT_TRUE(timedOut.Finished);
    EXPECT_EQ(timedOut.ExitCode, 5);
    EXPECT_TRUE(timedOut.Stderr.contains("waitFor was not true within 2 s (loadTimeout): window.neverSet === 1"))
        << timedOut.Stderr.toStdString();
    EXPECT_FALSE(QFileInfo::exists(never));
}

TEST_F(ConversionOptionsTest, JavaScriptOffRunsNoScriptOfThePageItsFramesOrWorkers)
{
    const QString on = Target(QStringLiteral("script-on.pdf"));
    // First with scripts on, to show that the page, the frame and the worker really run theirs;
    // the settle time lets the worker's fetch reach the server.
    ASSERT_EQ(ConvertTo(on, "/scripted.html", {QStringLiteral("settle=500ms")}).ExitCode, 0);
    const QString withScript = PdfText(on);
    EXPECT_TRUE(withScript.contains(QLatin1String("Skript lief 5150"))) << withScript.toStdString();
    EXPECT_TRUE(withScript.contains(QLatin1String("Rahmen lief 6160"))) << withScript.toStdString();
    EXPECT_EQ(Server->CountFor("docs.test", "/from-worker"), 1);

    // The first run requested the worker's script and its fetch, so the zero counts below hold
    // only on a cleared list.
    Server->ClearRequests();
    const QString off = Target(QStringLiteral("script-off.pdf"));
    const TProgramRun run = ConvertTo(off, "/scripted.html", {QStringLiteral("javascript=0"), QStringLiteral("settle=500ms")});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    const QString without = PdfText(off);
    // Both texts stand in the HTML before any script runs, which shows that page and frame were
    // loaded and printed, just not changed.
    EXPECT_TRUE(without.contains(QLatin1String("Ohne Skript"))) << without.toStdString();
    EXPECT_TRUE(without.contains(QLatin1String("Rahmen still"))) << without.toStdString();
    EXPECT_FALSE(without.contains(QLatin1String("5150")));
    EXPECT_FALSE(without.contains(QLatin1String("6160")));
    EXPECT_EQ(Server->CountFor("docs.test", "/worker.js"), 0);
    EXPECT_EQ(Server->CountFor("docs.test", "/from-worker"), 0);
    // Nothing of the run is left in the home folder or the profile location.
    EXPECT_TRUE(QDir(Env.value(QStringLiteral("HOME"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << QDir(Env.value(QStringLiteral("HOME"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
               .join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(ProfileFiles().isEmpty()) << ProfileFiles().join(QLatin1Char(' ')).toStdString();
}

// Repeated because leftovers of a killed engine can depend on timing. Most checks in the loop are
// ASSERTs, so the first bad round ends the test instead of spending two more seconds on every
// round after it.
TEST_F(ConversionOptionsTest, StuckPageEndsWithTheTimeOutAndNothingLeftTwentyTimesInARow)
{
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        const QString pdf = Target(QStringLiteral("stuck%1.pdf").arg(i));
        const TProgramRun run = ConvertTo(pdf, "/stuck.html", {QStringLiteral("pdfTimeout=2")});
        ASSERT_TRUE(run.Finished);
        ASSERT_FALSE(run.Crashed) << run.Stderr.toStdString();
        ASSERT_EQ(run.ExitCode, 5) << run.Stderr.toStdString();
        ASSERT_EQ(run.StderrLines().size(), 1) << run.Stderr.toStdString();
        EXPECT_TRUE(run.Stderr.contains("pdfTimeout"));
        EXPECT_FALSE(QFileInfo::exists(pdf));
        ASSERT_TRUE(LeftOverProcessesAfterAWhile().isEmpty());
        ASSERT_TRUE(ProfileFiles().isEmpty()) << ProfileFiles().join(QLatin1Char(' ')).toStdString();
    }
    // Work is the current folder of each run, while the PDFs go to the folder above it. Anything
    // found here was dropped by the program or its engine.
    EXPECT_TRUE(QDir(Work).isEmpty()) << "a core file or something else was left in the working folder";
}

} // namespace
} // namespace lv::test
