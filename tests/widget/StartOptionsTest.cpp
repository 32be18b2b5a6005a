// The conversion's engine choice, failOnStatus and the options only the
// maintained Chromium engine does: read from the command line and from job
// lines, the engine check, and the usage that lists them.
#include "app/CommandLineHelp.h"
#include "app/StartOptions.h"
#include "core/BatchJobs.h"
#include "core/Parameters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace lv {
namespace {

using enum TConversionEngineChoice;

const QByteArray ToFile = "toFile=/out/doc.pdf";

// The smallest command line the tests use for a conversion, with the options under test appended.
// Conversion({"scale=3"}) gives cmd, url, toFile and then scale=3.
QList<QByteArray> Conversion(const QList<QByteArray>& more)
{
    return QList<QByteArray>{"cmd=savetopdf", "url=a.test", ToFile} + more;
}

class StartOptionsFiles : public ::testing::Test {
protected:
    // Creates a file below Temp and returns its path in the byte form a command line carries. A
    // folder within name must exist already. The file is closed when the function returns, so its
    // content is complete before an option names it.
    QByteArray Write(const QString& name, const QByteArray& content)
    {
        const QString path = Temp.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in void functions.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
        return QFile::encodeName(path);
    }

    QTemporaryDir Temp;
};

TEST_F(StartOptionsFiles, CommandLineSetsEveryNewOption)
{
    ASSERT_TRUE(Temp.isValid());
    const QByteArray head = Write(QStringLiteral("head.html"), "<span class=\"title\"></span>");
    const QByteArray foot = Write(QStringLiteral("foot.html"), "<span class=\"pageNumber\"></span>");
    TStartOptions options;
    QByteArray error;
    // The arguments mix the accepted spellings: any case, a leading "-" or "/" or none, and ":" or
    // "=" before the value. header and footer name files, and it is the files' content that
    // arrives in the page options.
    ASSERT_TRUE(ReadStartOptions(TPgmParams(Conversion({"ENGINE=Chromium", "-failonstatus:0", "Header=" + head,
                                                        "/footer=" + foot, "outline=1", "TAGGED=1",
                                                        "prefercsspagesize=1", "scale=0.5", "Media=screen"})),
                                 false, options, error))
        << error.toStdString();
    EXPECT_EQ(options.Engine, ecChromium);
    EXPECT_FALSE(options.FailOnStatus);
    EXPECT_EQ(options.Page.HeaderHtml, QByteArray("<span class=\"title\"></span>"));
    EXPECT_EQ(options.Page.FooterHtml, QByteArray("<span class=\"pageNumber\"></span>"));
    EXPECT_TRUE(options.Page.Outline);
    EXPECT_TRUE(options.Page.Tagged);
    EXPECT_TRUE(options.Page.PreferCssPageSize);
    // 0.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(options.Page.Scale, 0.5);
    EXPECT_TRUE(options.Page.ScreenMedia);

    // Not given: the engine is left to the machine, an error status fails.
    ASSERT_TRUE(ReadStartOptions(TPgmParams(Conversion({})), false, options, error)) << error.toStdString();
    // options still held the values of the first call, so these checks also show that
    // ReadStartOptions goes back to the defaults instead of adding to what it finds.
    EXPECT_EQ(options.Engine, ecDefault);
    EXPECT_TRUE(options.FailOnStatus);
    EXPECT_TRUE(options.Page.HeaderHtml.isEmpty());
    EXPECT_EQ(options.Page.Scale, 1.0);
}

TEST(StartOptions, EngineAndFailOnStatusValues)
{
    // For a refused value, Engine and FailOnStatus hold the defaults that must remain. Case and
    // surrounding blanks of a value do not matter, but the rest must match in full: "00" is
    // refused although it is zero as a number.
    struct TCase {
        QByteArray Name, Value;
        bool Ok;
        TConversionEngineChoice Engine;
        bool FailOnStatus;
    };
    const QList<TCase> cases = {
        {"engine", "chromium", true, ecChromium, true},
        {"Engine", " QtWebEngine ", true, ecQtWebEngine, true},
        {"ENGINE", "CHROMIUM", true, ecChromium, true},
        {"failOnStatus", "0", true, ecDefault, false},
        {"FAILONSTATUS", " 1 ", true, ecDefault, true},
        {"engine", "", false, ecDefault, true},
        {"engine", "default", false, ecDefault, true},
        {"engine", "chrome", false, ecDefault, true},
        {"engine", "webkit", false, ecDefault, true},
        {"engine", "chromium qtwebengine", false, ecDefault, true},
        {"failOnStatus", "no", false, ecDefault, true},
        {"failOnStatus", "2", false, ecDefault, true},
        {"failOnStatus", "00", false, ecDefault, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.Name + "=" + c.Value).toStdString());
        TStartOptions options;
        QByteArray error;
        // Fatal, since the checks below depend on whether the value was accepted.
        ASSERT_EQ(ReadJobOption(c.Name, c.Value, options, error), c.Ok) << error.toStdString();
        EXPECT_EQ(options.Engine, c.Engine);
        EXPECT_EQ(options.FailOnStatus, c.FailOnStatus);
        if (!c.Ok) {
            // A job option's error repeats the name as the caller wrote it and the value
            // unchanged: engine=chrome must begin with "engine must be " and end with , not
            // "chrome".
            EXPECT_TRUE(error.startsWith(c.Name + " must be ")) << error.toStdString();
            EXPECT_TRUE(error.endsWith(", not \"" + c.Value + "\"")) << error.toStdString();
        }
    }
    // Every choice reads back from its own name; the default has none.
    for (const TConversionEngineChoice choice : {ecChromium, ecQtWebEngine}) {
        TStartOptions options;
        QByteArray error;
        // Ties the two directions together: a choice whose name EngineChoiceName spells
        // differently from what ReadJobOption accepts fails here.
        ASSERT_TRUE(ReadJobOption("engine", EngineChoiceName(choice), options, error)) << error.toStdString();
        EXPECT_EQ(options.Engine, choice);
    }
    EXPECT_TRUE(EngineChoiceName(ecDefault).isEmpty());
}

TEST_F(StartOptionsFiles, WrongNewOptionEndsTheStartNamingIt)
{
    ASSERT_TRUE(Temp.isValid());
    ASSERT_TRUE(QDir(Temp.path()).mkdir(QStringLiteral("folder")));
    const QByteArray missing = QFile::encodeName(Temp.filePath(QStringLiteral("none.html")));
    const QByteArray folder = QFile::encodeName(Temp.filePath(QStringLiteral("folder")));
    // One byte over the limit, the smallest size that must be refused.
    const QByteArray large = Write(QStringLiteral("large.html"), QByteArray(MaxTemplateBytes + 1, 'x'));
    // Says is the whole message, compared exactly, so a change of wording in the program has to be
    // made here too.
    struct TCase {
        QList<QByteArray> More;
        QByteArray Says;
    };
    const QList<TCase> cases = {
        {{"header=" + missing}, "header: cannot read \"" + missing + "\": no such file"},
        // The command line's errors spell the name as the usage does.
        {{"FOOTER=" + folder}, "footer: cannot read \"" + folder + "\": it is a folder, not a file"},
        {{"footer=" + large}, "footer: cannot read \"" + large + "\": it is larger than 1 MiB"},
        {{"header="}, "header needs a file name (an HTML template)"},
        {{"header"}, "header needs a file name (an HTML template)"},
        {{"scale=3"}, "scale must be a number from 0.1 to 2, not \"3\""},
        {{"media=paper"}, "media must be print or screen, not \"paper\""},
        {{"outline=yes"}, "outline must be 0 or 1, not \"yes\""},
        {{"engine=gecko"}, "engine must be chromium or qtwebengine, not \"gecko\""},
        {{"failOnStatus=\x1b[2J"}, "failOnStatus must be 0 or 1, not \"\x1b[2J\""},
        {{"engine=chromium", "Engine=chromium"}, "parameter Engine is given twice"},
        {{"scale=1", "scale=1"}, "parameter scale is given twice"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.More.join(' ').toStdString());
        TStartOptions options;
        QByteArray error;
        // Repeated parameters are found regardless of case and even when their values agree:
        // engine=chromium followed by Engine=chromium is refused, and the message has the second
        // spelling.
        EXPECT_FALSE(ReadStartOptions(TPgmParams(Conversion(c.More)), false, options, error));
        EXPECT_EQ(error.toStdString(), c.Says.toStdString());
    }
    // A batch takes them from the command line as the defaults of its jobs.
    TStartOptions options;
    QByteArray error;
    // The wrong default is reported while the command line is read, before a job could make use of
    // it.
    EXPECT_FALSE(ReadStartOptions(TPgmParams({"cmd=savetopdf", "jobs=-", "tagged=2"}), false, options, error));
    EXPECT_EQ(error.toStdString(), "tagged must be 0 or 1, not \"2\"");
}

TEST_F(StartOptionsFiles, JobLinesOverrideTheCommandLine)
{
    ASSERT_TRUE(Temp.isValid());
    // Each name must be in both lists, as these options are accepted on the command line as well
    // as in a job line. The list holds C strings, so each turn builds a QByteArray of its own.
    for (const QByteArray name : {"header", "footer", "outline", "tagged", "preferCssPageSize", "scale",
                                   "media", "engine", "failOnStatus"}) {
        EXPECT_TRUE(JobOptionNames().contains(name)) << name.toStdString();
        EXPECT_TRUE(ConversionParameterNames().contains(name)) << name.toStdString();
    }
    const QByteArray base = Write(QStringLiteral("base.html"), "<b>base</b>");
    ASSERT_TRUE(QDir(Temp.path()).mkdir(QStringLiteral("with blank")));
    // The blank in the folder's name makes the quotes around the path necessary in the job lines
    // below, where blanks separate the options.
    const QByteArray own = Write(QStringLiteral("with blank/own.html"), "<i>own</i>");
    TStartOptions common;
    QByteArray error;
    ASSERT_TRUE(ReadStartOptions(TPgmParams({"cmd=savetopdf", "jobs=-", "engine=chromium", "header=" + base,
                                             "scale=0.5", "failOnStatus=0"}),
                                 false, common, error))
        << error.toStdString();
    // Fatal, because the second job is later expected to inherit exactly this header.
    ASSERT_EQ(common.Page.HeaderHtml, QByteArray("<b>base</b>"));

    // Tabs separate address, target file and options, and a line break ends a job. The first job
    // overrides some of the common options, the second has none of its own, and the last two each
    // carry an option that must be refused.
    const QList<TBatchJob> jobs = ParseBatchJobs(
        "http://a.test/\t/out/a.pdf\tEngine=qtwebengine header=\"" + own + "\" failonstatus=1 media=screen\n"
        "http://b.test/\t/out/b.pdf\n"
        "http://c.test/\t/out/c.pdf\tfooter=\"" + own + ".missing\"\n"
        "http://d.test/\t/out/d.pdf\tscale=5 outline=1\n");
    ASSERT_EQ(jobs.size(), 4);
    // As the batch starts a job: the common options, then the job's own.
    const auto run = [&](const TBatchJob& job, TStartOptions& options, QByteArray& why) {
        // Holds for the last two jobs as well: parsing does not judge the options' values, so a
        // missing footer file or scale=5 comes to light only in ReadJobOption.
        EXPECT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
        // A fresh copy for each job, so that nothing one job sets can reach the next. The loop
        // then stops at the first refused option, leaving its message in why.
        options = common;
        for (const auto& [name, value] : job.Options)
            if (!ReadJobOption(name, value, options, why))
                return false;
        return true;
    };
    TStartOptions options;
    ASSERT_TRUE(run(jobs[0], options, error)) << error.toStdString();
    EXPECT_EQ(options.Engine, ecQtWebEngine);
    EXPECT_EQ(options.Page.HeaderHtml, QByteArray("<i>own</i>"));
    EXPECT_TRUE(options.FailOnStatus);
    EXPECT_TRUE(options.Page.ScreenMedia);
    // The job line does not mention scale, so the command line's 0.5 stays in force.
    EXPECT_EQ(options.Page.Scale, 0.5);

    ASSERT_TRUE(run(jobs[1], options, error)) << error.toStdString();
    // The same options object went through the first job, which chose Qt WebEngine; chromium here
    // shows that its choice did not carry over.
    EXPECT_EQ(options.Engine, ecChromium);
    EXPECT_EQ(options.Page.HeaderHtml, QByteArray("<b>base</b>"));
    EXPECT_FALSE(options.FailOnStatus);

    EXPECT_FALSE(run(jobs[2], options, error));
    EXPECT_EQ(error.toStdString(), "footer: cannot read \"" + own.toStdString() + ".missing\": no such file");
    EXPECT_FALSE(run(jobs[3], options, error));
    EXPECT_EQ(error.toStdString(), "scale must be a number from 0.1 to 2, not \"5\"");
}

TEST(StartOptions, QtWebEngineRefusesWhatOnlyChromiumDoes)
{
    // Set changes a page that starts with the defaults, and Says is the option's name as the error
    // must give it. For the media option that name includes the value, as in media=screen.
    struct TCase {
        std::function<void(TPdfPageOptions&)> Set;
        const char* Says; // empty: Qt WebEngine can do it
    };
    const QList<TCase> cases = {
        {[](TPdfPageOptions&) {}, ""},
        {[](TPdfPageOptions& p) { p.HeaderHtml = "<b>x</b>"; }, "header"},
        {[](TPdfPageOptions& p) { p.FooterHtml = "<b>x</b>"; }, "footer"},
        {[](TPdfPageOptions& p) { p.Outline = true; }, "outline"},
        {[](TPdfPageOptions& p) { p.Tagged = true; }, "tagged"},
        {[](TPdfPageOptions& p) { p.PreferCssPageSize = true; }, "preferCssPageSize"},
        {[](TPdfPageOptions& p) { p.Scale = 0.5; }, "scale"},
        {[](TPdfPageOptions& p) { p.Scale = 2; }, "scale"},
        {[](TPdfPageOptions& p) { p.ScreenMedia = true; }, "media=screen"},
        // What the window's engine does itself passes.
        {[](TPdfPageOptions& p) {
             p.Landscape = true;
             p.Background = false;
             p.Pages = {{1, 2}};
         },
         ""},
        // The first option it cannot do is the one named.
        {[](TPdfPageOptions& p) {
             // The footer is set after the media here and still is the one named: what counts is
             // the order in which CheckEngineOptions looks at the options.
             p.ScreenMedia = true;
             p.FooterHtml = "x";
         },
         "footer"},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        // The index identifies a failing case, as the lambdas have no text to show.
        SCOPED_TRACE(i);
        TStartOptions options;
        c.Set(options.Page);
        QByteArray error;
        // With true for the second argument each case must pass, which makes the refusal below a
        // matter of the engine and not of the value.
        EXPECT_TRUE(CheckEngineOptions(options, true, error)) << error.toStdString();
        // An empty string begins with its terminating zero, so this is true just for the cases
        // without a name in Says.
        const bool can = *c.Says == 0;
        EXPECT_EQ(CheckEngineOptions(options, false, error), can);
        if (!can) {
            // One operand has to be a std::string, since two C strings cannot be added.
            EXPECT_EQ(error.toStdString(), c.Says + std::string(" is not available with engine=qtwebengine"));
        }
    }
}

// lang= picks the language of the window and of a conversion's pages; any
// other value ends the start, as every wrong parameter does.
TEST(StartOptions, LanguageFromTheCommandLine)
{
    struct TCase {
        QList<QByteArray> Arguments;
        bool Ok;
        QByteArray Language; // or the error
    };
    // Without lang= the start succeeds and Language stays empty. An accepted value is trimmed and
    // put in lower case, so " EN " arrives as "en", while an error quotes the value as written. A
    // region as in de-DE is refused.
    const TCase cases[] = {
        {{}, true, ""},
        {{"lang=en"}, true, "en"},
        {{"-LANG:de"}, true, "de"},
        {{"lang= EN "}, true, "en"},
        {{"url=a.test", "lang=de"}, true, "de"},
        {Conversion({"lang=en"}), true, "en"},
        {{"lang=xx"}, false, "lang must be de or en, not \"xx\""},
        {{"lang=de-DE"}, false, "lang must be de or en, not \"de-DE\""},
        {{"lang="}, false, "lang must be de or en, not \"\""},
        {Conversion({"lang=fr"}), false, "lang must be de or en, not \"fr\""},
        {Conversion({"lang=en", "lang=de"}), false, "parameter lang is given twice"},
    };
    for (const TCase& c : cases) {
        TStartOptions options;
        QByteArray error;
        const bool ok = ReadStartOptions(TPgmParams(c.Arguments), true, options, error);
        const std::string shown = c.Arguments.join(' ').toStdString();
        // Fatal, because c.Language means a language or a message depending on c.Ok.
        ASSERT_EQ(ok, c.Ok) << shown << ": " << error.toStdString();
        if (ok)
            EXPECT_EQ(options.Language, c.Language) << shown;
        else
            EXPECT_EQ(error.toStdString(), c.Language.toStdString()) << shown;
    }
}

TEST(StartOptions, UsageListsEveryConversionParameter)
{
    const QByteArray usage = UsageText();
    // The two blanks before and the "=" after tie the match to a parameter's own entry: scale must
    // appear as "  scale=", and a mere mention of the word in a description is not enough.
    for (const QByteArray& name : ConversionParameterNames())
        EXPECT_TRUE(usage.contains("  " + name + "=")) << name.toStdString();
}

TEST(StartOptions, WindowPlace)
{
    // The value is x, y, width and height. Blanks around the numbers and a negative position are
    // accepted, whereas a width of 0, a missing or fifth number, letters and an empty value are
    // refused.
    const struct {
        QByteArray Value;
        QRect Place;  // invalid: refused
    } cases[] = {
        {"10,20,800,600", QRect(10, 20, 800, 600)},
        {" -5 , 0 , 640 , 480 ", QRect(-5, 0, 640, 480)},
        {"10,20,0,600", QRect()},
        {"10,20,800", QRect()},
        {"10,20,800,600,1", QRect()},
        {"a,b,c,d", QRect()},
        {"", QRect()},
    };
    for (const auto& c : cases) {
        TStartOptions options;
        QByteArray error;
        const bool ok = ReadStartOptions(TPgmParams({"window=" + c.Value}), true, options, error);
        // A default QRect is invalid, so the expected rectangle also says whether the start must
        // succeed, and the table needs no separate flag.
        EXPECT_EQ(ok, c.Place.isValid()) << c.Value.toStdString() << ": " << error.toStdString();
        if (ok)
            EXPECT_EQ(options.WindowPlace, c.Place) << c.Value.toStdString();
        else
            EXPECT_TRUE(error.startsWith("window must be")) << error.toStdString();
    }
    TStartOptions none;
    QByteArray error;
    // Leaving window= out is no error, unlike the empty value in the table; the place then stays
    // invalid, which is how an absent one can be told from a given one.
    ASSERT_TRUE(ReadStartOptions(TPgmParams(QList<QByteArray>{}), true, none, error));
    EXPECT_FALSE(none.WindowPlace.isValid());
}

// The usage lists the same exit codes as the README's table, each on a line
// of its own (a script's author reads one or the other).
TEST(StartOptions, UsageListsEveryExitCodeOfTheReadme)
{
    // LV_SOURCE_DIR must be defined as a string literal by the build, because it is joined to the
    // file name at compile time.
    QFile readme(QStringLiteral(LV_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Matches table rows whose first cell holds only digits, commas and blanks, which passes over
    // headings and other tables' text. A row starting "| 1, 2 |" is captured as "1, 2" and then
    // split into the codes 1 and 2. The multiline option lets ^ match at every line and not just
    // at the start of the text.
    const QRegularExpression row(QStringLiteral("^\\| ([0-9][0-9, ]*) \\|"), QRegularExpression::MultilineOption);
    QStringList codes;
    for (auto it = row.globalMatch(text); it.hasNext();)
        for (const QString& code : it.next().captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            codes << code.trimmed();
    // Guards against an empty pass: if the table changed its form and no row matched, the loop at
    // the end would have nothing to check and would succeed.
    ASSERT_TRUE(codes.contains(QStringLiteral("129"))) << codes.join(QLatin1Char(' ')).toStdString();

    const QString usage = QString::fromUtf8(UsageText());
    // Starts at the heading so that numbers in the parameters' descriptions above it do not count
    // as exit codes.
    const QString exitPart = usage.mid(usage.indexOf(QLatin1String("Exit codes:")));
    // A line of the list has two blanks, the codes, and two more blanks before the description.
    // The capture must end on a digit, so "  1, 2  text" yields "1, 2"; the optional group lets a
    // single digit match too.
    const QRegularExpression line(QStringLiteral("^  ([0-9](?:[0-9, ]*[0-9])?)  "), QRegularExpression::MultilineOption);
    QStringList listed;
    for (auto it = line.globalMatch(exitPart); it.hasNext();)
        for (const QString& code : it.next().captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            listed << code.trimmed();
    // Compared from the README's side: a code that only the usage lists does not fail here.
    for (const QString& code : codes)
        EXPECT_TRUE(listed.contains(code)) << "exit code " << code.toStdString() << " missing from --help";
}

} // namespace
} // namespace lv
