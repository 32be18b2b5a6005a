// The command-line conversion of an address that cannot become a PDF: a
// certificate the engine refuses, a download. It ends with the load-failure
// code and the reason, and writes nothing.
#include "ProgramRunner.h"
#include "support/TestHttpServer.h"
#include "support/TestHttpsServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace lv::test {
namespace {

TEST(PageProblemsConversionTest, RefusedCertificateEndsWithExit4AndTheReasonAndNoFile)
{
    TestHttpsServer https;
    ASSERT_TRUE(https.IsListening());
    TProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString work = temp.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QProcessEnvironment env =
        ProgramEnvironment(temp.path(), "--host-resolver-rules=\"MAP * 127.0.0.1\"");
    const QString pdf = temp.filePath(QStringLiteral("Sicher.pdf"));
    const TProgramRun run = RunProgram(
        program.Program(),
        {QStringLiteral("cmd=savetopdf"),
         QStringLiteral("url=https://secure.test:%1/geheim.html").arg(https.Port()),
         QStringLiteral("toFile=") + pdf},
        env, work, 90000);
    ASSERT_TRUE(run.Finished) << "still running after " << run.ElapsedMs << " ms";
    EXPECT_FALSE(run.Crashed);
    EXPECT_EQ(run.ExitCode, 4) << run.Stderr.toStdString();
    const QList<QByteArray> lines = run.StderrLines();
    ASSERT_EQ(lines.size(), 1) << run.Stderr.toStdString();
    EXPECT_TRUE(lines.first().startsWith("lanternview: the certificate of secure.test was refused: "))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains("(-202)")) << lines.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(https.Requests(), 0);
    EXPECT_GE(https.Connections(), 1);
}

TEST(PageProblemsConversionTest, AddressThatIsADownloadEndsWithExit4AndWritesNothing)
{
    TestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetResponse("/archiv.zip", {200, QByteArray(4096, 'z'), "application/zip", {}});
    TProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString work = temp.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString pdf = temp.filePath(QStringLiteral("Archiv.pdf"));
    const TProgramRun run = RunProgram(program.Program(),
                                       {QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://files.test/archiv.zip"),
                                        QStringLiteral("toFile=") + pdf},
                                       ProgramEnvironment(temp.path(), server.HostResolverRules()), work, 90000);
    ASSERT_TRUE(run.Finished) << "still running after " << run.ElapsedMs << " ms";
    EXPECT_FALSE(run.Crashed);
    EXPECT_EQ(run.ExitCode, 4) << run.Stderr.toStdString();
    const QList<QByteArray> lines = run.StderrLines();
    ASSERT_EQ(lines.size(), 1) << run.Stderr.toStdString();
    EXPECT_EQ(lines.first().toStdString(), "lanternview: the address is a download, not a page: http://files.test/archiv.zip");
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(QDir(work).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace lv::test
