// Batches of the real program on the real engine: many jobs on one engine,
// one JSON line each, failures that stay with their job, jobs that share
// nothing, and a clean end on SIGTERM.
#include "ConversionFixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <csignal>

namespace lv::test {
namespace {

// The page text, the expected summary on standard error and the special job numbers 7, 15 and 23
// are written out separately, so a new count must be carried over to them.
constexpr int JobCount = 30;

// The heading is what PdfText is searched for later. The words after the number keep the pages
// apart: "Seite 1 von 30" does not occur in "Seite 11 von 30".
QByteArray JobPage(int n)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><h1>Seite "
        + QByteArray::number(n) + " von 30</h1></body></html>";
}

class BatchConversionTest : public ConversionFixture {
protected:
    // The pages are registered once for the whole suite. The base set-up has to come first because
    // the next lines already use Server.
    static void SetUpTestSuite()
    {
        ConversionFixture::SetUpTestSuite();
        for (int n = 1; n <= JobCount; ++n)
            Server->SetPage("/job" + QByteArray::number(n) + ".html", JobPage(n));
        // The page sets a cookie and then loads an image from the same host, so the image request
        // shows whether the cookie is sent back within the job. Max-Age makes it a persistent
        // cookie, which could outlast the page if jobs shared a store.
        TestHttpServer::Response setsCookie;
        setsCookie.Body = "<!DOCTYPE html><html><body><p>Keks</p><img src=\"/pixel.png\"></body></html>";
        setsCookie.Headers = "Set-Cookie: job=eins; Path=/; Max-Age=3600\r\n";
        Server->SetResponse("/setcookie.html", setsCookie);
        // The explicit length keeps the body at four bytes. That is no complete image, but the
        // tests look at the request for it, not at the picture.
        Server->SetResponse("/pixel.png", {200, QByteArray("\x89PNG", 4), "image/png", {}});
        Server->SetPage("/check.html", "<!DOCTYPE html><html><body><p>Pruefung</p></body></html>");
        // Jobs on this page stay in loading, which gives the SIGTERM test something to interrupt.
        Server->NeverAnswer("/slow.html");
        Server->SetPage("/refuses.html", "<!DOCTYPE html><html><body><p>Werbung</p>"
                                         "<img src=\"http://blocked.test/ad.png\"></body></html>");
    }

    // The JSON lines of standard output, by the job's line number.
    static QMap<int, QJsonObject> JobLines(const QByteArray& out)
    {
        // Keyed by line number because parallel jobs may finish in a different order from the
        // input. A second result for the same line would replace the first, so callers compare the
        // size of the map with the number of jobs.
        QMap<int, QJsonObject> lines;
        for (const QByteArray& line : out.split('\n')) {
            if (line.isEmpty())
                continue;
            // Text that is not a JSON object parses to an empty object, so the next check catches
            // stray output as well.
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            EXPECT_FALSE(object.isEmpty()) << line.toStdString();
            lines.insert(object.value(QLatin1String("line")).toInt(), object);
        }
        return lines;
    }

    // Child processes may need a moment to go away after the program has ended. This polls up to
    // 50 times at 100 ms, about five seconds in all, and returns early once none are left; a
    // non-empty result names those that stayed.
    QList<qint64> LeftOverProcessesAfterAWhile()
    {
        QList<qint64> left = LeftOverProcesses();
        for (int i = 0; i < 50 && !left.isEmpty(); ++i) {
            QThread::msleep(100);
            left = LeftOverProcesses();
        }
        return left;
    }
};

TEST_F(BatchConversionTest, ThirtyJobsOnOneEngineWithThreeFailuresOfDifferentKinds)
{
    ASSERT_TRUE(PdfToTextAvailable());
    const QString out = Target(QStringLiteral("out"));
    // Created here so that job 23 alone has a missing target folder.
    QDir().mkpath(out);
    // Job 7: the server has no such page. Job 15: a wrong option. Job 23: a
    // target folder that does not exist. The first two targets exist already.
    QByteArray jobs = "# thirty pages\n";
    // Job n stands on line n + 1 of the jobs file, after the comment line. Job 15 must be tested
    // before the multiples of five, or it would get the valid A5 options; those go to jobs 5, 10,
    // 20, 25 and 30.
    for (int n = 1; n <= JobCount; ++n) {
        const QByteArray page = n == 7 ? QByteArray("/missing.html") : "/job" + QByteArray::number(n) + ".html";
        const QByteArray folder = n == 23 ? QByteArray("/no-such-folder") : QByteArray();
        jobs += "http://docs.test" + page + '\t' + out.toUtf8() + folder + "/seite" + QByteArray::number(n) + ".pdf";
        if (n == 15)
            jobs += "\tpageSize=A9";
        else if (n % 5 == 0)
            jobs += "\tpageSize=A5 margins=5";
        jobs += '\n';
    }
    const QString jobsFile = Target(QStringLiteral("jobs.txt"));
    ASSERT_TRUE(WriteFile(jobsFile, jobs));
    // Old content in the targets of two failing jobs shows later that a failure leaves an existing
    // file untouched.
    ASSERT_TRUE(WriteFile(out + QStringLiteral("/seite7.pdf"), "alt 7"));
    ASSERT_TRUE(WriteFile(out + QStringLiteral("/seite15.pdf"), "alt 15"));

    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("jobs=") + jobsFile,
                                     QStringLiteral("parallel=4"), QStringLiteral("loadTimeout=30")});
    ASSERT_TRUE(run.Finished);
    EXPECT_FALSE(run.Crashed);
    // 8 is the exit code of a batch in which jobs failed; the code of each job is in its own JSON
    // line.
    EXPECT_EQ(run.ExitCode, 8) << run.Stderr.toStdString();
    EXPECT_EQ(run.StderrLines(), QList<QByteArray>{"lanternview: 3 of 30 jobs failed"});

    const QMap<int, QJsonObject> lines = JobLines(run.Stdout);
    ASSERT_EQ(lines.size(), JobCount) << run.Stdout.toStdString();
    for (int n = 1; n <= JobCount; ++n) {
        SCOPED_TRACE(n);
        const QJsonObject line = lines.value(n + 1); // the comment is line 1
        // A missing page gives 4, a wrong option 2, a target that cannot be written 6.
        const int expected = n == 7 ? 4 : n == 15 ? 2 : n == 23 ? 6 : 0;
        // The default of -1 makes a missing field fail, where a plain toInt() would read it as
        // success.
        EXPECT_EQ(line.value(QLatin1String("exit")).toInt(-1), expected);
        EXPECT_TRUE(line.value(QLatin1String("url")).toString().startsWith(QLatin1String("http://docs.test/")));
        EXPECT_TRUE(line.value(QLatin1String("toFile")).toString().endsWith(QStringLiteral("/seite%1.pdf").arg(n)));
        EXPECT_GE(line.value(QLatin1String("ms")).toInt(-1), 0);
        // A successful job must carry an explicit null: a missing key gives an undefined value,
        // for which isNull() is false.
        EXPECT_EQ(line.value(QLatin1String("reason")).isNull(), expected == 0);
        if (expected == 0) {
            const QString text = PdfText(out + QStringLiteral("/seite%1.pdf").arg(n));
            EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von 30").arg(n))) << text.toStdString();
        }
    }
    EXPECT_TRUE(lines.value(8).value(QLatin1String("reason")).toString().contains(QLatin1String("404")));
    EXPECT_TRUE(lines.value(16).value(QLatin1String("reason")).toString().contains(QLatin1String("pageSize")));
    EXPECT_EQ(ReadFile(out + QStringLiteral("/seite7.pdf")), QByteArray("alt 7"));
    EXPECT_EQ(ReadFile(out + QStringLiteral("/seite15.pdf")), QByteArray("alt 15"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/no-such-folder")));
    // 27 new files plus the two old ones of jobs 7 and 15 make 29; job 23 leaves nothing behind.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), JobCount - 1) << "a stray or temporary file";
    // The wrong option is refused before the page is requested.
    EXPECT_EQ(Server->CountFor("docs.test", "/job15.html"), 0);
    EXPECT_TRUE(LeftOverProcessesAfterAWhile().isEmpty());
    EXPECT_TRUE(ProfileFiles().isEmpty()) << ProfileFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(BatchConversionTest, JobsFromStandardInputShareNoCookies)
{
    const QString first = Target(QStringLiteral("first.pdf"));
    const QString second = Target(QStringLiteral("second.pdf"));
    TRunControl control;
    control.Input = "http://docs.test/setcookie.html\t" + first.toUtf8() + "\n"
                    "http://docs.test/check.html\t" + second.toUtf8() + "\n";
    // With parallel=1 the second job starts after the first has ended, so the cookie has been set
    // by the time check.html is requested.
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("jobs=-"),
                                     QStringLiteral("parallel=1")},
                                    control);
    ASSERT_TRUE(run.Finished);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString() << run.Stdout.toStdString();
    EXPECT_EQ(JobLines(run.Stdout).size(), 2);
    // The marker tells a request that was never made from one that came without a cookie.
    QByteArray pixelCookie = "(no request)";
    QByteArray checkCookie = "(no request)";
    for (const TestHttpServer::Request& request : Server->Requests()) {
        if (request.Path == "/pixel.png")
            pixelCookie = request.Cookie;
        if (request.Path == "/check.html")
            checkCookie = request.Cookie;
    }
    // The first job's own requests carry its cookie; the next job starts without it.
    EXPECT_EQ(pixelCookie, QByteArray("job=eins"));
    EXPECT_EQ(checkCookie, QByteArray());
}

TEST_F(BatchConversionTest, LogToWritesOneLogOfEveryJobUnderItsTab)
{
    const QString csv = Target(QStringLiteral("batch.csv"));
    TRunControl control;
    control.Input = "http://docs.test/setcookie.html\t" + Target(QStringLiteral("a.pdf")).toUtf8() + "\n"
                    "http://docs.test/refuses.html\t" + Target(QStringLiteral("b.pdf")).toUtf8() + "\n"
                    "http://docs.test/missing.html\t" + Target(QStringLiteral("c.pdf")).toUtf8() + "\n";
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("jobs=-"),
                                     QStringLiteral("parallel=2"), QStringLiteral("logTo=") + csv},
                                    control);
    ASSERT_TRUE(run.Finished);
    // The failed job fails the batch; its requests are in the log all the same.
    EXPECT_EQ(run.ExitCode, 8) << run.Stderr.toStdString();
    const QMap<int, QJsonObject> lines = JobLines(run.Stdout);
    ASSERT_EQ(lines.size(), 3) << run.Stdout.toStdString();
    // A set drops duplicates, so three entries prove three different tabs. A missing field would
    // read as 0, which is ruled out below.
    QSet<int> tabs;
    for (const QJsonObject& line : lines)
        tabs << line.value(QLatin1String("tab")).toInt();
    EXPECT_EQ(tabs.size(), 3) << "each job has a tab of its own";
    EXPECT_FALSE(tabs.contains(0));

    // address -> "status reason type tab"
    QMap<QString, QString> logged;
    // Rows end in CR LF. Splitting at the line feed leaves the carriage return, which is why the
    // header is compared with it and the other rows are trimmed.
    const QList<QByteArray> rows = ReadFile(csv).split('\n');
    EXPECT_EQ(rows.value(0), "time,method,status,reason,type,tab,url\r");
    for (int i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> cells = rows[i].trimmed().split(',');
        // The empty piece after the last line break does not have seven cells and drops out here.
        // Requests for a favicon are left out of the comparison.
        if (cells.size() == 7 && !cells[6].contains("favicon"))
            logged.insert(QString::fromUtf8(cells[6]),
                          QString::fromUtf8(cells[2] + ' ' + cells[3] + ' ' + cells[4] + ' ' + cells[5]));
    }
    // Tab numbers are not fixed in advance, so the expected ones are taken from the JSON lines;
    // this ties the log to the job results.
    const auto tab = [&](int line) { return QString::number(lines.value(line).value(QLatin1String("tab")).toInt()); };
    // Two blanks after "passed" stand around an empty reason. The missing page counts as passed
    // too, since its request was let through even though the job failed.
    const QMap<QString, QString> expected = {
        {"http://docs.test/setcookie.html", "passed  document " + tab(1)},
        {"http://docs.test/pixel.png", "passed  image " + tab(1)},
        {"http://docs.test/refuses.html", "passed  document " + tab(2)},
        {"http://blocked.test/ad.png", "blocked blocklist image " + tab(2)},
        {"http://docs.test/missing.html", "passed  document " + tab(3)},
    };
    EXPECT_EQ(logged, expected) << ReadFile(csv).toStdString();
    // The blocked image must not have reached the server, whatever the log says.
    EXPECT_EQ(Server->CountFor("blocked.test"), 0);
}

TEST_F(BatchConversionTest, SigtermEndsTheBatchWithoutPartialFilesOrChildren)
{
    const QString out = Target(QStringLiteral("out"));
    QDir().mkpath(out);
    QByteArray jobs;
    // The two fast jobs come first and can finish; the four slow ones then hold both parallel
    // places. The query makes each slow address different.
    for (int n = 1; n <= 2; ++n)
        jobs += "http://docs.test/job" + QByteArray::number(n) + ".html\t" + out.toUtf8() + "/fast"
            + QByteArray::number(n) + ".pdf\n";
    for (int n = 1; n <= 4; ++n)
        jobs += "http://docs.test/slow.html?" + QByteArray::number(n) + "\t" + out.toUtf8() + "/slow"
            + QByteArray::number(n) + ".pdf\n";
    const QString jobsFile = Target(QStringLiteral("jobs.txt"));
    ASSERT_TRUE(WriteFile(jobsFile, jobs));

    TRunControl control;
    control.Signal = SIGTERM;
    // Each finished job prints one line, so the signal is sent once two results are out.
    control.SignalWhen = [](const QByteArray& out) { return out.count('\n') >= 2; };
    const TProgramRun run = Convert({QStringLiteral("cmd=savetopdf"), QStringLiteral("jobs=") + jobsFile,
                                     QStringLiteral("parallel=2")},
                                    control);
    // Checked first, because the results below mean nothing if the run ended without the signal.
    ASSERT_TRUE(control.Signalled) << run.Stdout.toStdString() << run.Stderr.toStdString();
    ASSERT_TRUE(run.Finished);
    EXPECT_FALSE(run.Crashed);
    // The shell convention for an end by signal: SIGTERM is 15, which gives 143.
    EXPECT_EQ(run.ExitCode, 128 + SIGTERM) << run.Stderr.toStdString();
    EXPECT_TRUE(run.Stderr.contains("ended by SIGTERM after 2 of 6 jobs")) << run.Stderr.toStdString();
    const QMap<int, QJsonObject> lines = JobLines(run.Stdout);
    EXPECT_EQ(lines.value(1).value(QLatin1String("exit")).toInt(-1), 0);
    EXPECT_EQ(lines.value(2).value(QLatin1String("exit")).toInt(-1), 0);
    // Unfinished jobs may have a line or not, but a line that is there must carry the signal's
    // code.
    for (int line = 3; line <= 6; ++line) {
        if (lines.contains(line)) {
            EXPECT_EQ(lines.value(line).value(QLatin1String("exit")).toInt(), 128 + SIGTERM);
        }
    }
    // Hidden files are listed too, so a temporary file with a leading dot would also show up.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("fast1.pdf"), QStringLiteral("fast2.pdf")}));
    EXPECT_TRUE(LeftOverProcessesAfterAWhile().isEmpty());
    EXPECT_TRUE(ProfileFiles().isEmpty()) << ProfileFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(BatchConversionTest, BatchParametersAreCheckedBeforeTheEngineStarts)
{
    const QString jobsFile = Target(QStringLiteral("jobs.txt"));
    // The jobs file itself is valid, so a refusal in the cases that use it comes from the
    // parameter beside it.
    ASSERT_TRUE(WriteFile(jobsFile, "http://docs.test/job1.html\t" + Target(QStringLiteral("a.pdf")).toUtf8() + "\n"));
    const QString jobs = QStringLiteral("jobs=") + jobsFile;
    // 0 and 17 lie just outside the allowed range of 1 to 16. The last case has no jobs at all,
    // which makes parallel itself the mistake.
    const QList<QPair<QStringList, const char*>> cases = {
        {{jobs, QStringLiteral("parallel=0")}, "parallel must be a number from 1 to 16"},
        {{jobs, QStringLiteral("parallel=17")}, "parallel must be"},
        {{jobs, QStringLiteral("url=http://docs.test/")}, "url does not go with jobs"},
        {{jobs, QStringLiteral("toFile=/tmp/x.pdf")}, "toFile does not go with jobs"},
        {{jobs, QStringLiteral("logTo=relative.csv")}, "logTo must be an absolute path"},
        {{QStringLiteral("jobs=") + Target(QStringLiteral("none.txt"))}, "jobs: cannot read"},
        {{QStringLiteral("url=http://docs.test/"), QStringLiteral("toFile=/tmp/x.pdf"), QStringLiteral("parallel=2")},
         "parallel goes with jobs"},
    };
    for (const auto& [arguments, says] : cases) {
        SCOPED_TRACE(says);
        const TProgramRun run = Convert(QStringList{QStringLiteral("cmd=savetopdf")} + arguments);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Stderr.contains(says)) << run.Stderr.toStdString();
        // One line means that the message is the only output on standard error.
        EXPECT_EQ(run.StderrLines().size(), 1);
    }
    // No request and no target file: the refused runs did not begin any job.
    EXPECT_TRUE(Server->Requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Target(QStringLiteral("a.pdf"))));
}

} // namespace
} // namespace lv::test
