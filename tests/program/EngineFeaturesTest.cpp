// What the conversion's engines can print: modern CSS, header and footer
// templates with page numbers, a document outline and a tagged PDF on the
// maintained Chromium; Qt WebEngine refuses the options it cannot do, and
// what it renders of modern CSS is recorded. These tests choose their engine
// themselves.
#include "ConversionFixture.h"

#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <utility>

namespace lv::test {
namespace {

// Each feature, when the engine has it, paints a box of its own colour or
// puts three words on one line.
const QByteArray ModernCssPage = R"(<!doctype html><html><head><meta charset="utf-8"><style>
body { margin: 0; font: 16px sans-serif; }
.box { width: 200px; height: 60px; margin: 8px; }
.nest { & .inner { background: rgb(0, 160, 0); } }
.has:has(.flag) { background: rgb(255, 220, 0); }
.cq { container-type: inline-size; width: 400px; }
@container (min-width: 300px) { .cqc { background: rgb(0, 0, 230); } }
.grid { display: grid; grid-template-columns: 150px 150px 150px; width: 450px; }
.sub { grid-column: 1 / 4; display: grid; grid-template-columns: subgrid; }
.mix { background: color-mix(in srgb, rgb(255, 0, 0) 50%, rgb(0, 0, 255)); }
</style></head><body>
<div class="nest"><div class="box inner"></div></div>
<div class="box has"><span class="flag"></span></div>
<div class="cq"><div class="box cqc"></div></div>
<div class="grid"><div class="sub"><span>Alpha</span><span>Beta</span><span>Gamma</span></div></div>
<div class="box mix"></div>
</body></html>)";

// Rasterises page one with pdftoppm at 40 dpi and loads the PNG it writes beside the PDF. At scale
// 1 a 200 by 60 CSS pixel box still covers about 83 by 25 image pixels, plenty for the colour
// search. A failure gives a null image, which HasColour reports as containing no colour.
QImage RenderFirstPage(const QString& pdf)
{
    QProcess render;
    // With -singlefile, pdftoppm appends just .png to the given prefix and no page number, which
    // is why the path loaded below is known in advance.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-singlefile"),
                  pdf, pdf + QStringLiteral(".page")});
    // False means a timeout or a program that did not start. A non-zero exit still passes here;
    // without a PNG to load, QImage then comes back null, so both cases look alike to the caller.
    if (!render.waitForFinished(60000))
        return {};
    return QImage(pdf + QStringLiteral(".page.png"));
}

// One matching pixel anywhere is enough. Each channel may be off by 12, so a wanted (128, 0, 128)
// accepts red and blue from 116 to 140 and green up to 12. Colours used for different features
// must therefore differ by clearly more than that in at least one channel, and nothing else on the
// page may use them. A null image has height 0 and gives false.
bool HasColour(const QImage& image, QColor wanted)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - wanted.red()) <= 12 && qAbs(c.green() - wanted.green()) <= 12
                && qAbs(c.blue() - wanted.blue()) <= 12)
                return true;
        }
    return false;
}

// The top of each word as pdftotext -bbox reads it.
QHash<QString, double> WordTops(const QString& pdf)
{
    QProcess words;
    words.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The result is not checked: if the tool fails or times out without output, the table stays
    // empty and the caller finds no words.
    words.waitForFinished(60000);
    QHash<QString, double> tops;
    // Group 1 is yMin and group 2 the word; xMax and yMax are skipped by the part before the
    // closing bracket. The text is taken as it stands in the markup, so a word with an escaped
    // character would be keyed in its escaped form.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\"[^>]*>([^<]+)</word>"));
    const QString text = QString::fromUtf8(words.readAllStandardOutput());
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // A repeated word overwrites its earlier entry, so this suits words that occur once on the
        // page, as Alpha, Beta and Gamma do.
        tops.insert(m.captured(2), m.captured(1).toDouble());
    }
    return tops;
}

// The five features of the page, each found in the PDF or not.
QStringList RenderedFeatures(const QString& pdf)
{
    // The page is rasterised once and searched for each colour. Features are appended in a fixed
    // order that FeaturesOfChromium and the literal lists in the tests must share, because
    // QStringList comparison depends on order.
    const QImage page = RenderFirstPage(pdf);
    QStringList found;
    // An engine that does not know a feature drops the rule, so the box keeps no background and
    // its colour is absent from the image.
    if (HasColour(page, QColor(0, 160, 0)))
        found << QStringLiteral("nesting");
    if (HasColour(page, QColor(255, 220, 0)))
        found << QStringLiteral(":has()");
    // The condition is measured against the 400px wide container, not the paper, so min-width
    // 300px holds whatever the page size is.
    if (HasColour(page, QColor(0, 0, 230)))
        found << QStringLiteral("container query");
    const QHash<QString, double> tops = WordTops(pdf);
    // An engine without subgrid discards that declaration; the inner grid then has one column and
    // the words stack, putting Gamma two rows below Alpha. With it they share a row and their tops
    // agree within a point. The contains checks matter because value() gives 0 for a missing word,
    // and two missing words would otherwise count as aligned.
    if (tops.contains(QStringLiteral("Alpha")) && tops.contains(QStringLiteral("Gamma"))
        && qAbs(tops.value(QStringLiteral("Alpha")) - tops.value(QStringLiteral("Gamma"))) < 1.0)
        found << QStringLiteral("subgrid");
    // Half of red 255 and half of blue 255 is 127.5 each, so the expected colour is (128, 0, 128);
    // the tolerance in HasColour absorbs the rounding.
    if (HasColour(page, QColor(128, 0, 128)))
        found << QStringLiteral("color-mix()");
    return found;
}

// The features of the page that a Chromium of this major version renders,
// by the release that first shipped each of them.
QStringList FeaturesOfChromium(int major)
{
    // Keep the entries in the order RenderedFeatures appends them, not sorted by version. Major
    // 112, for example, yields nesting, :has(), container query and color-mix(), but not subgrid,
    // which needs 117. Major 0 yields an empty list.
    static const std::pair<const char*, int> since[] = {
        {"nesting", 112}, {":has()", 105}, {"container query", 105}, {"subgrid", 117}, {"color-mix()", 111}};
    QStringList features;
    for (const auto& [name, version] : since)
        if (major >= version)
            features << QString::fromLatin1(name);
    return features;
}

// The Chromium major version an engine's version text names, 0 if none.
int ChromiumMajor(const QString& engineVersion)
{
    static const QRegularExpression chromium(QStringLiteral("Chromium (\\d+)\\."));
    // Without a match captured(1) is an empty string and toInt() turns it into 0, which the batch
    // test rejects before it relies on the number.
    return chromium.match(engineVersion).captured(1).toInt();
}

// Returns pdfinfo's whole report for the tests to search. If the tool yields nothing the text is
// empty, so a check that expects some entry in it fails.
QString PdfInfo(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    return QString::fromUtf8(info.readAllStandardOutput());
}

// The outline's entries as pdftohtml lists them.
QStringList OutlineItems(const QString& pdf)
{
    QProcess xml;
    xml.start(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-stdout"), QStringLiteral("-i"), pdf});
    xml.waitForFinished(60000);
    // Matches items at whatever depth they are nested, so the result is a flat list in document
    // order that says nothing about heading levels.
    static const QRegularExpression item(QStringLiteral("<item page=\"\\d+\">([^<]*)</item>"));
    QStringList items;
    for (auto it = item.globalMatch(QString::fromUtf8(xml.readAllStandardOutput())); it.hasNext();)
        items << it.next().captured(1);
    return items;
}

// Adds two served pages to the conversion fixture, one for the CSS features and one with three
// chapters, plus a shorthand for converting with a named engine.
class EngineFeaturesTest : public ConversionFixture {
protected:
    void SetUp() override
    {
        ConversionFixture::SetUp();
        // GTEST_SKIP returns from SetUp and keeps the test body from running. It applies to every
        // test here, including the one that runs just Qt WebEngine.
        if (HeadlessShellMissing())
            GTEST_SKIP() << "chromium-headless-shell is not installed";
        Server->SetPage("/modern.html", ModernCssPage);
        QByteArray chapters = "<!doctype html><html><head><meta charset='utf-8'><title>Kapitel</title></head><body>";
        // Each heading forces a page break before itself, so three chapters give the three pages
        // that the footer test counts, and the headings are what the outline is built from.
        for (const char* name : {"Einleitung", "Hauptteil", "Schluss"})
            chapters += "<h1 style='break-before: page'>" + QByteArray(name) + "</h1><p>Text zu " + name + "</p>";
        Server->SetPage("/chapters.html", chapters + "</body></html>");
    }
    static bool HeadlessShellMissing()
    {
        // isExecutable() is also false when the file does not exist. The path is fixed, so the
        // LANTERNVIEW_HEADLESS_SHELL override set in the fallback test has no influence on this
        // check.
        return !QFileInfo(QStringLiteral("/usr/lib/chromium/chromium-headless-shell")).isExecutable();
    }
    // Passes engine= explicitly, which is not the same as relying on the default: with the shell
    // missing, a default conversion falls back while a named chromium fails. Further options go
    // after the four fixed arguments.
    TProgramRun ConvertWith(const char* engine, const QString& url, const QString& pdf,
                            const QStringList& more = {})
    {
        return Convert(QStringList{QStringLiteral("cmd=savetopdf"), QStringLiteral("url=") + url,
                                   QStringLiteral("toFile=") + pdf, QStringLiteral("engine=") + QLatin1String(engine)}
                       + more);
    }
};

TEST_F(EngineFeaturesTest, ModernCssRendersOnTheMaintainedChromiumAndQtWebEngineMissesAreRecorded)
{
    const QString chromium = Target(QStringLiteral("chromium.pdf"));
    // Calls Convert directly, because ConvertWith would add engine= and the default choice would
    // no longer be tested.
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/modern.html"),
                                     QStringLiteral("toFile=") + chromium});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    EXPECT_EQ(RenderedFeatures(chromium),
              QStringList({QStringLiteral("nesting"), QStringLiteral(":has()"), QStringLiteral("container query"),
                           QStringLiteral("subgrid"), QStringLiteral("color-mix()")}))
        << "the default engine is the maintained Chromium";
    EXPECT_TRUE(PdfInfo(chromium).contains(QStringLiteral("Skia/PDF")));

    const QString qt = Target(QStringLiteral("qtwebengine.pdf"));
    // For Qt WebEngine this test demands just a successful conversion. What it misses is reported,
    // not asserted; the batch test compares its features with the Chromium version it names.
    const TProgramRun old = ConvertWith("qtwebengine", QStringLiteral("http://docs.test/modern.html"), qt);
    ASSERT_EQ(old.ExitCode, 0) << old.Stderr.toStdString();
    const QStringList rendered = RenderedFeatures(qt);
    QStringList missed;
    for (const QString& feature : {QStringLiteral("nesting"), QStringLiteral(":has()"), QStringLiteral("container query"),
                                   QStringLiteral("subgrid"), QStringLiteral("color-mix()")})
        if (!rendered.contains(feature))
            missed << feature;
    // The property goes into the test report when one is written, and the printf shows the same
    // list on the console.
    RecordProperty("qtwebengine_missed", missed.join(QStringLiteral(", ")).toStdString());
    std::printf("Qt WebEngine missed: %s\n", qPrintable(missed.join(QStringLiteral(", "))));
}

TEST_F(EngineFeaturesTest, FooterWithPageNumbersOutlineAndTaggedPdf)
{
    const QString footer = Target(QStringLiteral("footer.html"));
    // Chromium fills elements of class pageNumber and totalPages while printing. The page's own
    // styles do not reach such a template, so size and alignment are set inline.
    ASSERT_TRUE(WriteFile(footer, "<div style='font-size:10px;width:100%;text-align:center'>Seite "
                                  "<span class='pageNumber'></span> von <span class='totalPages'></span></div>"));
    const QString pdf = Target(QStringLiteral("kapitel.pdf"));
    const TProgramRun run = ConvertWith("chromium", QStringLiteral("http://docs.test/chapters.html"), pdf,
                                        {QStringLiteral("footer=") + footer, QStringLiteral("outline=1"),
                                         QStringLiteral("tagged=1"), QStringLiteral("margins=20")});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    const QString info = PdfInfo(pdf);
    // The word boundary keeps a count such as 30 from passing as 3.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Tagged:\\s+yes")))) << info.toStdString();
    QProcess second;
    // Reading page 2 alone shows that the number belongs to the page it stands on and that the
    // second chapter starts there; a search through the whole text could not tell.
    second.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                               QStringLiteral("2"), pdf, QStringLiteral("-")});
    second.waitForFinished(60000);
    const QString page2 = QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_TRUE(page2.contains(QStringLiteral("Seite 2 von 3"))) << page2.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("Hauptteil"))) << page2.toStdString();
    EXPECT_EQ(OutlineItems(pdf),
              QStringList({QStringLiteral("Einleitung"), QStringLiteral("Hauptteil"), QStringLiteral("Schluss")}));

    // Without the options: no outline, not tagged, no footer.
    const QString plain = Target(QStringLiteral("plain.pdf"));
    // Converts the same page again, so any difference from the first PDF comes from the options.
    ASSERT_EQ(ConvertWith("chromium", QStringLiteral("http://docs.test/chapters.html"), plain).ExitCode, 0);
    EXPECT_TRUE(OutlineItems(plain).isEmpty());
    EXPECT_TRUE(PdfInfo(plain).contains(QRegularExpression(QStringLiteral("Tagged:\\s+no"))));
    // The word Seite appears in the footer template but nowhere in the chapters, so finding it
    // would mean a footer was printed.
    EXPECT_FALSE(PdfText(plain).contains(QStringLiteral("Seite")));
}

// The height of a word's box as pdftotext -bbox reads it; 0 when not found.
double WordHeight(const QString& pdf, const QString& text)
{
    QProcess words;
    words.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    words.waitForFinished(60000);
    // Built on each call because it contains the wanted word, which is escaped so that punctuation
    // in it is matched literally. The first occurrence counts.
    const QRegularExpression word(QStringLiteral("<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" "
                                                 "yMax=\"([^\"]+)\">") + QRegularExpression::escape(text)
                                  + QStringLiteral("</word>"));
    const auto m = word.match(QString::fromUtf8(words.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(2).toDouble() - m.captured(1).toDouble() : 0;
}

TEST_F(EngineFeaturesTest, HeaderTitleScaleMediaAndTheCssPageSize)
{
    // Each option has something to act on here: a title for the header, an @page size that differs
    // from A4, one paragraph per medium, and a word visible in both media for measuring the scale.
    Server->SetPage("/media.html",
                    "<!doctype html><html><head><meta charset='utf-8'><title>Titel 7070</title><style>"
                    "@page { size: A5; } @media print { .screen { display: none } }"
                    "@media screen { .print { display: none } } p { font-size: 20px }</style></head><body>"
                    "<p class='print'>Nur im Druck</p><p class='screen'>Nur am Bildschirm</p><p>Messwort</p></body></html>");
    const QString header = Target(QStringLiteral("head.html"));
    ASSERT_TRUE(WriteFile(header, "<div style='font-size:10px;width:100%;text-align:center'>Kopf: "
                                  "<span class='title'></span></div>"));
    const QString url = QStringLiteral("http://docs.test/media.html");

    const QString plain = Target(QStringLiteral("plain.pdf"));
    // The baseline run shows the defaults, print media and A4, and supplies the full-size word
    // height used at the end.
    ASSERT_EQ(ConvertWith("chromium", url, plain).ExitCode, 0);
    EXPECT_TRUE(PdfText(plain).contains(QStringLiteral("Nur im Druck")));
    EXPECT_FALSE(PdfText(plain).contains(QStringLiteral("Nur am Bildschirm")));
    EXPECT_TRUE(PdfInfo(plain).contains(QStringLiteral("(A4)"))) << "pageSize wins over @page by default";

    const QString options = Target(QStringLiteral("options.pdf"));
    // All options are given in one run, so this also shows that they work together.
    const TProgramRun run = ConvertWith("chromium", url, options,
                                        {QStringLiteral("header=") + header, QStringLiteral("margins=20"),
                                         QStringLiteral("scale=0.5"), QStringLiteral("media=screen"),
                                         QStringLiteral("preferCssPageSize=1")});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    const QString text = PdfText(options);
    EXPECT_TRUE(text.contains(QStringLiteral("Kopf: Titel 7070"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nur am Bildschirm"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Nur im Druck"))) << text.toStdString();
    EXPECT_TRUE(PdfInfo(options).contains(QStringLiteral("(A5)"))) << PdfInfo(options).toStdString();
    const double full = WordHeight(plain, QStringLiteral("Messwort"));
    const double half = WordHeight(options, QStringLiteral("Messwort"));
    // Must come before the division: WordHeight gives 0 for a word it did not find.
    ASSERT_GT(full, 0);
    // The ratio is compared because the box height itself depends on the font. At scale 0.5 it
    // should lie between 0.4 and 0.6; a word missing from the second PDF gives 0 and fails.
    EXPECT_NEAR(half / full, 0.5, 0.1) << full << " " << half;
}

TEST_F(EngineFeaturesTest, OptionsQtWebEngineCannotDoEndWithExitTwoBeforeLoading)
{
    const QString header = Target(QStringLiteral("header.html"));
    // The header file really exists, so the refusal cannot be put down to an unreadable template.
    ASSERT_TRUE(WriteFile(header, "<span class='title'></span>"));
    const QString pdf = Target(QStringLiteral("refused.pdf"));
    // One run per option, so each refusal is caused by that option alone. All runs share one
    // target path, which lets a single check after the loop cover them all.
    for (const QString& option : {QStringLiteral("header=") + header, QStringLiteral("outline=1"),
                                  QStringLiteral("tagged=1"), QStringLiteral("scale=0.5"),
                                  QStringLiteral("media=screen"), QStringLiteral("preferCssPageSize=1")}) {
        const TProgramRun run = ConvertWith("qtwebengine", QStringLiteral("http://docs.test/modern.html"), pdf, {option});
        EXPECT_EQ(run.ExitCode, 2) << option.toStdString() << ": " << run.Stderr.toStdString();
        EXPECT_TRUE(run.Stderr.contains("not available with engine=qtwebengine")) << run.Stderr.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // The server saw no request from any of the runs, which is what shows that the refusal comes
    // before loading.
    EXPECT_TRUE(Server->Requests().isEmpty());
}

TEST_F(EngineFeaturesTest, ABatchRunsEachJobOnTheEngineItAsksForAndNamesItInItsLine)
{
    const QString header = Target(QStringLiteral("head.html"));
    ASSERT_TRUE(WriteFile(header, "<span class='title'></span>"));
    const QString chromium = Target(QStringLiteral("job-chromium.pdf"));
    const QString qt = Target(QStringLiteral("job-qt.pdf"));
    const QString refused = Target(QStringLiteral("job-refused.pdf"));
    TRunControl control;
    // Each job is a line with tab-separated URL, target and, optionally, options; several options
    // are separated by spaces, as in the third job. The lines go in through standard input, which
    // jobs=- selects.
    control.Input = "http://docs.test/modern.html\t" + chromium.toUtf8() + "\n"
                    "http://docs.test/modern.html\t" + qt.toUtf8() + "\tengine=qtwebengine\n"
                    "http://docs.test/modern.html\t" + refused.toUtf8() + "\tengine=qtwebengine header="
                    + header.toUtf8() + "\n";
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("jobs=-"),
                                     QStringLiteral("parallel=2")},
                                    control);
    // The run as a whole ends with 8 although two of the three jobs succeed; the refused job's own
    // code, 2, appears in its result line.
    EXPECT_EQ(run.ExitCode, 8) << run.Stderr.toStdString();
    QHash<int, QJsonObject> lines;
    for (const QByteArray& line : run.Stdout.split('\n'))
        if (!line.trimmed().isEmpty()) {
            const QJsonObject job = QJsonDocument::fromJson(line).object();
            // With two jobs in parallel the result lines need not arrive in input order, so they
            // are keyed by the input line they name, counted from 1. Output that is not a JSON
            // object would land under key 0 and upset the count checked next.
            lines.insert(job.value(QStringLiteral("line")).toInt(), job);
        }
    // Has to be an ASSERT: operator[] on this hash would quietly insert an empty object for a
    // missing line.
    ASSERT_EQ(lines.size(), 3) << run.Stdout.toStdString();
    EXPECT_EQ(lines[1].value(QStringLiteral("exit")).toInt(), 0);
    EXPECT_EQ(lines[1].value(QStringLiteral("engine")).toString(), QStringLiteral("chromium"));
    EXPECT_TRUE(lines[1].value(QStringLiteral("engineVersion")).toString().startsWith(QStringLiteral("Chromium ")));
    EXPECT_EQ(lines[2].value(QStringLiteral("exit")).toInt(), 0);
    EXPECT_EQ(lines[2].value(QStringLiteral("engine")).toString(), QStringLiteral("qtwebengine"));
    EXPECT_TRUE(lines[2].value(QStringLiteral("engineVersion")).toString().startsWith(QStringLiteral("Qt WebEngine ")));
    EXPECT_EQ(lines[3].value(QStringLiteral("exit")).toInt(), 2);
    EXPECT_TRUE(lines[3].value(QStringLiteral("reason")).toString().contains(
        QStringLiteral("not available with engine=qtwebengine")))
        << lines[3].value(QStringLiteral("reason")).toString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(refused));
    // Each PDF shows what the Chromium its line names can render: the
    // maintained one everything, Qt WebEngine's only what its release has.
    const int chromiumMajor = ChromiumMajor(lines[1].value(QStringLiteral("engineVersion")).toString());
    const int qtChromiumMajor = ChromiumMajor(lines[2].value(QStringLiteral("engineVersion")).toString());
    // A version text without a Chromium number gives 0, and the list expected below would then be
    // empty instead of meaningful.
    ASSERT_GT(qtChromiumMajor, 0) << lines[2].value(QStringLiteral("engineVersion")).toString().toStdString();
    // 117 is the highest release in the feature table, so from there on the expected list holds
    // all five features.
    EXPECT_GE(chromiumMajor, 117) << lines[1].value(QStringLiteral("engineVersion")).toString().toStdString();
    // The lists must be equal, so a feature that shows up without being expected fails just as a
    // missing one does.
    EXPECT_EQ(RenderedFeatures(chromium), FeaturesOfChromium(chromiumMajor));
    EXPECT_EQ(RenderedFeatures(qt), FeaturesOfChromium(qtChromiumMajor))
        << lines[2].value(QStringLiteral("engineVersion")).toString().toStdString();
    EXPECT_TRUE(LeftOverProcesses().isEmpty());
}

TEST_F(EngineFeaturesTest, WithoutTheHeadlessShellTheConversionFallsBackAndSaysSoOnce)
{
    // Points the program to a file that is not created, which imitates a missing shell while the
    // installed one stays available for the comparison further down.
    Env.insert(QStringLiteral("LANTERNVIEW_HEADLESS_SHELL"), Temp.filePath(QStringLiteral("not-installed")));
    const QString pdf = Target(QStringLiteral("fallback.pdf"));
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/modern.html"),
                                     QStringLiteral("toFile=") + pdf});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    const QList<QByteArray> lines = run.StderrLines();
    // Exactly one line on standard error: the notice must appear, must not be repeated, and
    // nothing else may be printed.
    ASSERT_EQ(lines.size(), 1) << run.Stderr.toStdString();
    EXPECT_TRUE(lines.first().contains("converting with engine=qtwebengine")) << lines.first().toStdString();
    // Each engine's PDF names its Chromium in the producer line.
    const QString chromium = Target(QStringLiteral("chromium.pdf"));
    // The override has to go for this one conversion, which needs the real shell; it is put back
    // afterwards for the last step.
    Env.remove(QStringLiteral("LANTERNVIEW_HEADLESS_SHELL"));
    ASSERT_EQ(ConvertWith("chromium", QStringLiteral("http://docs.test/modern.html"), chromium).ExitCode, 0);
    const auto producer = [](const QString& info) {
        // The dot does not match a line break, so the capture ends with the producer line.
        return QRegularExpression(QStringLiteral("Producer:\\s*(.*)")).match(info).captured(1);
    };
    EXPECT_NE(producer(PdfInfo(pdf)), producer(PdfInfo(chromium))) << PdfInfo(pdf).toStdString();
    Env.insert(QStringLiteral("LANTERNVIEW_HEADLESS_SHELL"), Temp.filePath(QStringLiteral("not-installed")));

    // Asked for by name, the missing engine is an error of its own.
    const TProgramRun asked = ConvertWith("chromium", QStringLiteral("http://docs.test/modern.html"), pdf);
    // The same missing shell gave exit 0 above, where no engine was named. Here the request is
    // explicit, so there is no fallback and the message must name the missing program.
    EXPECT_EQ(asked.ExitCode, 3) << asked.Stderr.toStdString();
    EXPECT_TRUE(asked.Stderr.contains("chromium-headless-shell")) << asked.Stderr.toStdString();
}

} // namespace
} // namespace lv::test
