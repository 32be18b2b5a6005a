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

// With German pages the line still names the error in English, the same
// way on either engine (the runner starts each test once per engine).
TEST(PageProblemsConversionTest, RefusedCertificateEndsWithExit4AndTheReasonAndNoFile)
{
    // The HTTPS server and its certificate belong to the test, so the program meets an issuer that
    // its engine does not trust.
    TestHttpsServer https;
    ASSERT_TRUE(https.IsListening());
    TProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString work = temp.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QProcessEnvironment env = ProgramEnvironment(temp.path(), "--host-resolver-rules=\"MAP * 127.0.0.1\"");
    const QString pdf = temp.filePath(QStringLiteral("Sicher.pdf"));
    // The port goes into the address because the rule maps only the host. The expected message
    // below repeats this address whole, port included.
    const QString address = QStringLiteral("https://secure.test:%1/geheim.html").arg(https.Port());
    const TProgramRun run = RunProgram(program.Program(),
                                       {QStringLiteral("cmd=savetopdf"), QStringLiteral("url=") + address,
                                        QStringLiteral("toFile=") + pdf, QStringLiteral("lang=de")},
                                       env, work, 90000);
    ASSERT_TRUE(run.Finished) << "still running after " << run.ElapsedMs << " ms";
    EXPECT_FALSE(run.Crashed);
    EXPECT_EQ(run.ExitCode, 4) << run.Stderr.toStdString();
    const QList<QByteArray> lines = run.StderrLines();
    // Fatal on purpose: lines.first() below needs an element, and a second line would already
    // break the promise of a single reason.
    ASSERT_EQ(lines.size(), 1) << run.Stderr.toStdString();
    EXPECT_EQ(QString::fromUtf8(lines.first()),
              QStringLiteral("lanternview: the certificate of secure.test was refused: "
                             "net::ERR_CERT_AUTHORITY_INVALID (-202): ")
                  + address);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // Together with the connection count below this shows where the load stopped: the program did
    // connect, but gave up during the handshake, so no HTTP request with the path ever arrived.
    EXPECT_EQ(https.Requests(), 0);
    EXPECT_GE(https.Connections(), 1);
}

TEST(PageProblemsConversionTest, AddressThatIsADownloadEndsWithExit4AndWritesNothing)
{
    TestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    // The server answers with status 200 and a body, so the load itself succeeds. Only the content
    // type application/zip makes the address a download rather than a page.
    server.SetResponse("/archiv.zip", {200, QByteArray(4096, 'z'), "application/zip", {}});
    TProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString work = temp.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString pdf = temp.filePath(QStringLiteral("Archiv.pdf"));
    // No lang= is needed here, because ProgramEnvironment already pins the language through LANG.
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
    // The PDF's target lies outside work, so this is a separate check: the archive must not have
    // been saved into the program's working directory either, not even as a hidden partial file.
    EXPECT_TRUE(QDir(work).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace lv::test
