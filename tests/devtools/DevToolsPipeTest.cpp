// The pipe to the headless browser, with a shell standing in for it: `cat`
// from descriptor 3 to 4 sends every command back as if it were the answer
// to itself (it carries the same id), which shows framing and routing; a
// shell that starts a child and ends shows how the pipe sees the end.
#include "engine/chromium/DevToolsPipe.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <csignal>

#include <sys/types.h>

namespace lv::chromium {
namespace {

QProcessEnvironment Environment()
{
    return QProcessEnvironment::systemEnvironment();
}

bool Alive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// Processes of group pgid that still run. A killed member stays a zombie
// until its new parent reaps it, which the test cannot hurry, so zombies
// do not count (signal 0 still reaches them).
int RunningMembersOf(qint64 pgid)
{
    int running = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid pgrp ...": comm may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 2 && rest[2].toLongLong() == pgid && rest[0] != "Z")
            ++running;
    }
    return running;
}

TEST(DevToolsPipeTest, RepliesReachTheirCallersAcrossLargeAndManyMessages)
{
    TDevToolsPipe pipe;
    QString error;
    // --remote-debugging-pipe is appended; "$0" swallows it.
    ASSERT_TRUE(pipe.Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec cat <&3 >&4")},
                           Environment(), error))
        << error.toStdString();
    // The echo carries "params", not "result": each reply sees an empty result
    // and no error, and must come to its own caller.
    QList<int> answered;
    const QString big(200000, QLatin1Char('x'));
    for (int i = 0; i < 50; ++i)
        pipe.Call(QStringLiteral("Test.echo"), {{QStringLiteral("n"), i}, {QStringLiteral("pad"), i == 25 ? big : QString()}},
                  {}, [&answered, i](const QJsonObject& result, const QString& failure) {
                      EXPECT_TRUE(result.isEmpty());
                      EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
                      answered << i;
                  });
    ASSERT_TRUE(test::WaitFor([&] { return answered.size() == 50; }, 10000)) << answered.size();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(answered[i], i);
}

TEST(DevToolsPipeTest, TheEndOfTheBrowserFailsWhatIsPendingAndEndsItsGroup)
{
    TDevToolsPipe pipe;
    QString error;
    // A browser that starts a helper of its own, reads nothing and answers
    // nothing, and ends after a moment: the helper must not outlive it.
    ASSERT_TRUE(pipe.Start(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo \"helper $!\" >&2; sleep 1; exit 3")},
                           Environment(), error))
        << error.toStdString();
    const qint64 browser = pipe.ProcessId();
    ASSERT_GT(browser, 0);
    QString failure;
    bool replied = false;
    pipe.Call(QStringLiteral("Browser.getVersion"), {}, {}, [&](const QJsonObject&, const QString& why) {
        failure = why;
        replied = true;
    });
    QString ended;
    QObject::connect(&pipe, &TDevToolsPipe::Ended, [&ended](const QString& why) { ended = why; });
    ASSERT_TRUE(test::WaitFor([&] { return !ended.isEmpty(); }, 10000));
    EXPECT_TRUE(replied);
    EXPECT_EQ(failure, QStringLiteral("the browser ended"));
    // How it ended, and its last line on standard error, say why.
    EXPECT_TRUE(ended.contains(QStringLiteral("exit code 3"))) << ended.toStdString();
    EXPECT_TRUE(ended.contains(QStringLiteral("helper "))) << ended.toStdString();
    EXPECT_FALSE(pipe.Running());
    const qint64 helper = ended.section(QStringLiteral("helper "), 1).toLongLong();
    ASSERT_GT(helper, 0) << ended.toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return !Alive(helper); }, 5000)) << "the helper outlived the browser";
    EXPECT_FALSE(Alive(browser));

    // Calls after the end fail from the event loop, never inside the call.
    bool late = false;
    pipe.Call(QStringLiteral("Target.createTarget"), {}, {}, [&late](const QJsonObject&, const QString& why) {
        late = why == QStringLiteral("the browser ended");
    });
    EXPECT_FALSE(late);
    EXPECT_TRUE(test::WaitFor([&] { return late; }, 2000));
}

TEST(DevToolsPipeTest, KillEndsTheBrowserAndItsHelpersAtOnce)
{
    TDevToolsPipe pipe;
    QString error;
    ASSERT_TRUE(pipe.Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60 & exec cat <&3 >&4")},
                           Environment(), error));
    const qint64 browser = pipe.ProcessId();
    bool ended = false;
    QObject::connect(&pipe, &TDevToolsPipe::Ended, [&ended] { ended = true; });
    ASSERT_TRUE(test::WaitFor([&] { return RunningMembersOf(browser) == 2; }, 2000)) << "the shell's child and cat";
    pipe.Kill();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(Alive(browser));
    // The whole group got the signal: the other members end as soon as the
    // system delivers it, without waiting for anything of theirs.
    EXPECT_TRUE(test::WaitFor([&] { return RunningMembersOf(browser) == 0; }, 2000)) << RunningMembersOf(browser);
}

TEST(DevToolsPipeTest, AProgramThatCannotStartSaysWhy)
{
    TDevToolsPipe pipe;
    QString error;
    EXPECT_FALSE(pipe.Start(QStringLiteral("/nonexistent/chromium-headless-shell"), {}, Environment(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("could not be started"))) << error.toStdString();
    EXPECT_FALSE(pipe.Running());
}

} // namespace
} // namespace lv::chromium
