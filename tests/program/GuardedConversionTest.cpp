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

TEST(GuardedConversionTest, PrintTimeRedirectAndWorkerRequestsNeverReachAListedHost)
{
    TestHttpServer good;
    TestHttpServer listed;
    ASSERT_TRUE(good.IsListening() && listed.IsListening());
    TestHttpServer::Response redirect;
    redirect.Status = 302;
    redirect.ContentType = "text/plain";
    redirect.Headers = "Location: http://ads.blocked.test/redirected.png\r\n";
    good.SetResponse("/r/img", redirect);
    good.SetResponse("/worker.js", {200, "fetch('http://blocked.test/from-worker').catch(() => {});",
                                    "text/javascript", {}});
    good.SetPage("/print.html",
                 "<!DOCTYPE html><html><head><title>Druck</title></head><body><h1>Geschuetzt 2024</h1>"
                 "<video width=200 height=100 poster='http://print.blocked.test/poster.png'></video>"
                 "<picture><source media='print' srcset='http://print.blocked.test/print.png'>"
                 "<img src='/none.png' width=20 height=20></picture>"
                 "<img src='/r/img'><script>new SharedWorker('/worker.js')</script></body></html>");

    TProgramFolder program("127.0.0.1 blocked.test\n");
    ASSERT_TRUE(program.IsValid());
    QTemporaryDir temp;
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
    EXPECT_EQ(good.CountFor("www.good.test", "/print.html"), 1);
    EXPECT_EQ(listed.AcceptedConnections(), 0);
    for (const auto& request : good.Requests())
        EXPECT_FALSE(request.Host.contains("blocked.test")) << request.Host.constData();
}

} // namespace
} // namespace lv::test
