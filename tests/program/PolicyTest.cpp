// The administrator's policy as the program meets it at start: a policy that
// cannot be read whole stops it with exit 2 and one line, and a locked switch
// cannot be changed by a start parameter or a batch's job line.
#include "ProgramRunner.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace lv::test {
namespace {

// Gives each test its own program copy, an empty policy folder and a working directory. A test
// writes its policies first and then calls Run, since each run is a new process that reads the
// folder at its start. GoogleTest builds a new fixture for each test, so changes to Env or to the
// policies do not carry over.
class PolicyStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // the folders again.
        ASSERT_TRUE(Program.IsValid());
        Policies = Temp.filePath(QStringLiteral("policies"));
        Work = Temp.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(Policies) && QDir().mkpath(Work));
        // No Chromium flags are given here. A test that needs its server's host rules inserts them
        // into Env itself, once the server is listening.
        Env = ProgramEnvironment(Temp.path(), {});
        Env.insert(QStringLiteral("LANTERNVIEW_POLICY_DIR"), Policies);
    }
    bool Policy(const char* name, const QByteArray& text) const
    {
        // Writing the same name again replaces the earlier policy, which the audit log test uses
        // for its last step.
        return WriteFile(Policies + QLatin1Char('/') + QLatin1String(name), text);
    }
    TProgramRun Run(const QStringList& arguments) const
    {
        return RunProgram(Program.Program(), arguments, Env, Work, 30000);
    }

    TProgramFolder Program;
    QTemporaryDir Temp;
    QString Policies;
    QString Work;
    QProcessEnvironment Env;
};

TEST_F(PolicyStartTest, APolicyThatCannotBeReadWholeStopsTheStartWithOneLine)
{
    ASSERT_TRUE(Policy("10-school.json", R"({"online": {"value": false, "locked": true}})"));
    // The first file is valid and only this one has a wrong type: exports is a string where a list
    // is expected. One bad file is enough to stop the start, and the message must name that file
    // and key.
    ASSERT_TRUE(Policy("20-room.json", R"({"kiosk": true, "exports": "pdf"})"));
    // Once as a window start and once as a conversion, because both must stop in the same way
    // before doing any work.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("url=http://a.test/")},
          QStringList{QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://a.test/"),
                      QStringLiteral("toFile=") + Work + QStringLiteral("/a.pdf")}}) {
        const TProgramRun run = Run(arguments);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 2);
        ASSERT_EQ(run.StderrLines().size(), 1) << run.Stderr.toStdString();
        EXPECT_EQ(run.StderrLines().first(),
                  "lanternview: policy " + Policies.toUtf8()
                      + "/20-room.json: key \"exports\": must be a list of strings, not a string");
    }
    // --help still answers: it needs no policy.
    const TProgramRun help = Run({QStringLiteral("--help")});
    // The broken policy is still in place here, so exit 0 shows that the help does not depend on
    // it.
    EXPECT_EQ(help.ExitCode, 0);
}

TEST_F(PolicyStartTest, ALockedSwitchIsRefusedAsStartParameterAndInAJobLine)
{
    // Two kinds of setting: online is locked, while javascript has a value but no lock. The last
    // run of this test relies on that difference.
    ASSERT_TRUE(Policy("10-exam.json", R"({"online": {"value": false, "locked": true},
                                          "javascript": {"value": false}})"));
    const QString pdf = QStringLiteral("toFile=") + Work + QStringLiteral("/a.pdf");
    struct TCase {
        QStringList Arguments;
        QByteArray Line;
    };
    // The second case writes Online=1 with a capital letter and still expects online=1 in the
    // message, so the lock cannot be passed by changing the case of the name.
    const TCase cases[] = {
        {{QStringLiteral("online=1")},
         "lanternview: online=1 is refused: online is locked to 0 by the administrator's policy (10-exam.json)"},
        {{QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://a.test/"), pdf, QStringLiteral("Online=1")},
         "lanternview: online=1 is refused: online is locked to 0 by the administrator's policy (10-exam.json)"},
    };
    for (const TCase& c : cases) {
        const TProgramRun run = Run(c.Arguments);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.StderrLines(), QList<QByteArray>{c.Line}) << run.Stderr.toStdString();
    }
    const QString jobs = Work + QStringLiteral("/jobs.txt");
    ASSERT_TRUE(WriteFile(jobs, "http://a.test/\t" + Work.toUtf8() + "/a.pdf\nhttp://b.test/\t" + Work.toUtf8()
                                    + "/b.pdf\tsettle=0 online=1\n"));
    const TProgramRun batch = Run({QStringLiteral("cmd=savetopdf"), QStringLiteral("jobs=") + jobs});
    ASSERT_TRUE(batch.Finished);
    EXPECT_EQ(batch.ExitCode, 2);
    EXPECT_EQ(batch.StderrLines(),
              QList<QByteArray>{"lanternview: jobs line 2: online=1 is refused: online is locked to 0 by the "
                                "administrator's policy (10-exam.json)"}) << batch.Stderr.toStdString();
    // Nothing on standard output, although the first job would have been acceptable by itself.
    EXPECT_TRUE(batch.Stdout.isEmpty());

    // The value the policy fixed, and a switch it only presets, pass: the
    // window then stops for want of a display, not for the policy.
    const TProgramRun same = Run({QStringLiteral("online=0"), QStringLiteral("javascript=1")});
    ASSERT_TRUE(same.Finished);
    // Exit 2 would mean that the policy refused the parameters; 1 shows that the start got past
    // that check.
    EXPECT_EQ(same.ExitCode, 1) << same.Stderr.toStdString();
}

// An audit log under the policy holds every entry of the session, as the
// log export writes it, chained; a second session appends to it; a file the
// program cannot append to stops the start.
TEST_F(PolicyStartTest, TheAuditLogHoldsEveryEntryOfEachSession)
{
    TestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetResponse("/page.html", {200, "<html><head><title>Seite</title><link rel=stylesheet href=/s.css>"
                                           "</head><body><img src=/p.png><img src=http://blocked.test/x.png></body></html>",
                                      "text/html", {}});
    server.SetResponse("/s.css", {200, "p{}", "text/css", {}});
    server.SetResponse("/p.png", {200, QByteArray("\x89PNG", 4), "image/png", {}});
    // Replaces the empty flags from SetUp, so that docs.test leads to the server created in this
    // test.
    Env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QString::fromLatin1(server.HostResolverRules()));
    const QString hosts = Temp.filePath(QStringLiteral("hosts"));
    // A block list in hosts file format. It makes the page's image from blocked.test appear in the
    // log as blocked, which is checked further down.
    ASSERT_TRUE(WriteFile(hosts, "0.0.0.0 blocked.test\n"));
    const QString audit = Temp.filePath(QStringLiteral("audit.csv"));
    ASSERT_TRUE(Policy("10-audit.json", "{\"auditLog\": \"" + audit.toUtf8() + "\", \"blockLists\": [\"" + hosts.toUtf8()
                                            + "\"]}"));

    // Collects the exported rows of both sessions in the order they ran, to be compared with the
    // one audit file.
    QList<QByteArray> exported;
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        // Each session exports to its own file, log0.csv and log1.csv, while both share the audit
        // file named by the policy.
        const QString csv = Work + QStringLiteral("/log%1.csv").arg(session);
        const TProgramRun run = Run({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/page.html"),
                                     QStringLiteral("toFile=") + Work + QStringLiteral("/p.pdf"),
                                     QStringLiteral("logTo=") + csv});
        ASSERT_TRUE(run.Finished);
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Splitting at the line feed alone leaves the carriage return at the end of each row. The
        // audit lines are brought to the same form below.
        QList<QByteArray> rows = file.readAll().split('\n');
        rows.removeFirst(); // header
        rows.removeLast();  // after the last line end
        // A lower bound, so that the later comparison cannot succeed with two empty lists.
        ASSERT_GE(rows.size(), 3);
        exported += rows;
    }
    QFile file(audit);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast();
    QList<QByteArray> entries;
    // Leaves out the session lines and column headers, then cuts the last column, the chain value
    // that the export does not have. The cut also takes the line's end with it, so the carriage
    // return is put back: "a,b,chain\r" becomes "a,b\r", as in the exported rows.
    for (const QByteArray& line : lines)
        if (!line.startsWith("# Lanternview ") && !line.startsWith("time,"))
            entries << line.first(line.lastIndexOf(',')) + "\r";
    // Compares order as well as content: all rows of session 0, then those of session 1.
    EXPECT_EQ(entries, exported);
    // One such line per session. Two of them show that the second run appended instead of starting
    // the file anew.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("# Lanternview "); }), 2);
    EXPECT_TRUE(lines.first().contains("policies: 10-audit.json=")) << lines.first().toStdString();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const QByteArray& e) { return e.contains(",blocked,blocklist,"); }));
    // Runs after both sessions, so the chain has to hold across the place where the second one
    // continued.
    const TProgramRun verify = Run({QStringLiteral("--verify-log"), audit});
    EXPECT_EQ(verify.ExitCode, 0);
    EXPECT_EQ(verify.Stdout, "intact\n");

    // Nothing creates the folder "kein", so the log cannot be opened there. The new policy
    // replaces the earlier one under the same name.
    ASSERT_TRUE(Policy("10-audit.json", "{\"auditLog\": \"" + Temp.filePath(QStringLiteral("kein/audit.csv")).toUtf8() + "\"}"));
    const TProgramRun refused = Run({QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://docs.test/page.html"),
                                     QStringLiteral("toFile=") + Work + QStringLiteral("/q.pdf")});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_TRUE(refused.Stderr.startsWith("lanternview: auditLog: the audit log ")) << refused.Stderr.toStdString();
}

} // namespace
} // namespace lv::test
