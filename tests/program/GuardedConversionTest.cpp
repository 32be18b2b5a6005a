// The PDF conversion behind the network guard: what a page asks for while it
// is printed, through redirects or from a worker never reaches a listed host.
// Listed hosts are mapped to a server of their own; any TCP connection it
// accepts is a leak.
#include "ProgramRunner.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace lv::test {
namespace {

// Each test runs the program's savetopdf command on a page from one loopback server while a second
// server stands in for the forbidden hosts. Host resolver rules passed through the environment
// split the names between the two, so a forbidden name that does get resolved ends in a countable
// connection instead of a lookup failure. The page tries several channels at once: media fetched
// directly, a redirect and a shared worker. After the run the tests check the exit code and the
// PDF, then the connection count of the second server and the Host values the first one recorded.
TEST(GuardedConversionTest, PrintTimeRedirectAndWorkerRequestsNeverReachAListedHost)
{
    TestHttpServer good;
    TestHttpServer listed;
    ASSERT_TRUE(good.IsListening() && listed.IsListening());
    TestHttpServer::Response redirect;
    redirect.Status = 302;
    redirect.ContentType = "text/plain";
    redirect.Headers = "Location: http://ads.blocked.test/redirected.png\r\n";
    // The first hop stays on the permitted server, so only the redirect's target can be refused;
    // checking just the address in the page would miss it.
    good.SetResponse("/r/img", redirect);
    // The catch swallows the rejected fetch, so a refusal raises no unhandled error in the worker.
    good.SetResponse("/worker.js", {200, "fetch('http://blocked.test/from-worker').catch(() => {});",
                                    "text/javascript", {}});
    // The source with media='print' is chosen only under print layout; on screen the picture falls
    // back to /none.png. Its request can therefore first arise while the PDF is being made.
    good.SetPage("/print.html",
                 "<!DOCTYPE html><html><head><title>Druck</title></head><body><h1>Geschuetzt 2024</h1>"
                 "<video width=200 height=100 poster='http://print.blocked.test/poster.png'></video>"
                 "<picture><source media='print' srcset='http://print.blocked.test/print.png'>"
                 "<img src='/none.png' width=20 height=20></picture>"
                 "<img src='/r/img'><script>new SharedWorker('/worker.js')</script></body></html>");

    // The entry names only blocked.test, yet the page also uses ads.blocked.test and
    // print.blocked.test, so the test needs subdomains to be covered too.
    TProgramFolder program("127.0.0.1 blocked.test\n");
    ASSERT_TRUE(program.IsValid());
    QTemporaryDir temp;
    // The first matching rule wins, so the narrow pattern must stand before "MAP *"; reversed,
    // leaks would land on the good server and the connection count would stay 0.
    const QByteArray rules = "--host-resolver-rules=\"MAP *blocked.test* 127.0.0.1:"
        + QByteArray::number(listed.Port()) + ", MAP * 127.0.0.1:" + QByteArray::number(good.Port()) + "\"";
    const QProcessEnvironment env = ProgramEnvironment(temp.path(), rules);
    const QString work = temp.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString pdf = temp.filePath(QStringLiteral("druck.pdf"));
    const TProgramRun run = RunProgram(program.Program(),
                                       {QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://www.good.test/print.html"),
                                        QStringLiteral("toFile=") + pdf, QStringLiteral("settle=1")},
                                       env, work, 90000);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF-"));
    // Shows that the page really was fetched; without it, a run that loaded nothing would also
    // leave the other server untouched.
    EXPECT_EQ(good.CountFor("www.good.test", "/print.html"), 1);
    // Counts connections, not requests, so even a socket opened in advance without sending
    // anything fails the test.
    EXPECT_EQ(listed.AcceptedConnections(), 0);
    // Covers the opposite case: a forbidden name sent over a connection to the good server, which
    // the count above cannot see.
    for (const auto& request : good.Requests())
        EXPECT_FALSE(request.Host.contains("blocked.test")) << request.Host.constData();
}

// Under an administrator's allow-list the conversion reaches its one host and
// nothing else, on every channel the page above uses, and its log says why.
TEST(GuardedConversionTest, UnderAnAllowListOnlyTheListedHostIsReached)
{
    TestHttpServer good;
    TestHttpServer other;
    ASSERT_TRUE(good.IsListening() && other.IsListening());
    TestHttpServer::Response redirect;
    redirect.Status = 302;
    redirect.ContentType = "text/plain";
    redirect.Headers = "Location: http://cdn.other.test/redirected.png\r\n";
    good.SetResponse("/r/img", redirect);
    good.SetResponse("/worker.js", {200, "fetch('http://other.test/from-worker').catch(() => {});",
                                    "text/javascript", {}});
    good.SetPage("/print.html",
                 "<!DOCTYPE html><html><head><title>Druck</title></head><body><h1>Freigegeben</h1>"
                 "<img src='http://images.other.test/a.png'>"
                 "<video width=200 height=100 poster='http://print.other.test/poster.png'></video>"
                 "<img src='/r/img'><script>new SharedWorker('/worker.js')</script></body></html>");

    TProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    QTemporaryDir temp;
    const QString policies = temp.filePath(QStringLiteral("policies"));
    ASSERT_TRUE(QDir().mkpath(policies));
    ASSERT_TRUE(WriteFile(policies + QStringLiteral("/10-archive.json"), R"({"allowList": ["good.test"]})"));
    const QByteArray rules = "--host-resolver-rules=\"MAP *other.test* 127.0.0.1:"
        + QByteArray::number(other.Port()) + ", MAP * 127.0.0.1:" + QByteArray::number(good.Port()) + "\"";
    QProcessEnvironment env = ProgramEnvironment(temp.path(), rules);
    // The second run below reuses env and so stands under the same policy.
    env.insert(QStringLiteral("LANTERNVIEW_POLICY_DIR"), policies);
    const QString work = temp.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString pdf = temp.filePath(QStringLiteral("druck.pdf"));
    const QString log = temp.filePath(QStringLiteral("log.csv"));
    const TProgramRun run = RunProgram(program.Program(),
                                       {QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://www.good.test/print.html"),
                                        QStringLiteral("toFile=") + pdf, QStringLiteral("settle=1"),
                                        QStringLiteral("logTo=") + log},
                                       env, work, 90000);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF-"));
    EXPECT_EQ(good.CountFor("www.good.test", "/print.html"), 1);
    EXPECT_EQ(other.AcceptedConnections(), 0);
    for (const auto& request : good.Requests())
        EXPECT_TRUE(request.Host.endsWith("good.test")) << request.Host.constData();
    // Every entry for another host is refused by the allow-list.
    int refused = 0;
    for (const QByteArray& line : ReadFile(log).split('\n')) {
        if (!line.contains("other.test"))
            continue;
        // The reason may appear as a bare cell between commas or in quotes; either form is
        // accepted.
        EXPECT_TRUE(line.contains(",allowlist,") || line.contains("\"allowlist\"")) << line.constData();
        ++refused;
    }
    // An empty or missing log would pass the loop without a single check.
    EXPECT_GT(refused, 0);

    // The page itself on another host is refused, and nothing connects.
    const TProgramRun refusedRun = RunProgram(program.Program(),
                                              {QStringLiteral("cmd=savetopdf"), QStringLiteral("url=http://other.test/print.html"),
                                               QStringLiteral("toFile=") + pdf},
                                              env, work, 90000);
    ASSERT_TRUE(refusedRun.Finished);
    // The PDF of the first run still lies at the same path, so its presence proves nothing here;
    // the exit code tells the refusal from a success.
    EXPECT_EQ(refusedRun.ExitCode, 4) << refusedRun.Stderr.toStdString();
    // The count runs on from the server's start and thus covers both runs.
    EXPECT_EQ(other.AcceptedConnections(), 0);
}

} // namespace
} // namespace lv::test
