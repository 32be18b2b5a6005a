// The administrator's policy as the program meets it at start: a policy that
// cannot be read whole stops it with exit 2 and one line, and a locked switch
// cannot be changed by a start parameter or a batch's job line.
#include "ProgramRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace lv::test {
namespace {

class PolicyStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Program.IsValid());
        Policies = Temp.filePath(QStringLiteral("policies"));
        Work = Temp.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(Policies) && QDir().mkpath(Work));
        Env = ProgramEnvironment(Temp.path(), {});
        Env.insert(QStringLiteral("LANTERNVIEW_POLICY_DIR"), Policies);
    }
    bool Policy(const char* name, const QByteArray& text) const
    {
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
    ASSERT_TRUE(Policy("20-room.json", R"({"kiosk": true, "exports": "pdf"})"));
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
    EXPECT_EQ(help.ExitCode, 0);
}

TEST_F(PolicyStartTest, ALockedSwitchIsRefusedAsStartParameterAndInAJobLine)
{
    ASSERT_TRUE(Policy("10-exam.json", R"({"online": {"value": false, "locked": true},
                                          "javascript": {"value": false}})"));
    const QString pdf = QStringLiteral("toFile=") + Work + QStringLiteral("/a.pdf");
    struct TCase {
        QStringList Arguments;
        QByteArray Line;
    };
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
    EXPECT_TRUE(batch.Stdout.isEmpty());

    // The value the policy fixed, and a switch it only presets, pass: the
    // window then stops for want of a display, not for the policy.
    const TProgramRun same = Run({QStringLiteral("online=0"), QStringLiteral("javascript=1")});
    ASSERT_TRUE(same.Finished);
    EXPECT_EQ(same.ExitCode, 1) << same.Stderr.toStdString();
}

} // namespace
} // namespace lv::test
