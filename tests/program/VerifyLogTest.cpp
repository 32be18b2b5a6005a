// lanternview --verify-log FILE on audit logs written by the program's own
// writer: intact, a changed byte, a deleted line, a file that is not there.
#include "ProgramRunner.h"

#include "core/AuditLog.h"
#include "core/RequestLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace lv::test {
namespace {

// The log is written once in this process, then damaged in memory and written back before each run
// of the program, so no case builds on the damage of another. Exit code 0 stands for intact, 1 for
// a broken line, 2 for a file that cannot be read.
TEST(VerifyLogTest, SaysIntactOrNamesTheFirstBrokenLine)
{
    TProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("audit.csv"));
    QByteArray error;
    ASSERT_TRUE(StartAuditLog(path, "test", "10-a.json=00ff", error)) << error.toStdString();
    TLogObj entry;
    entry.Method = "GET";
    for (int i = 0; i < 10; ++i) {
        entry.Time = 46000 + i / 1000.0;
        entry.URI = "http://site" + QByteArray::number(i) + ".test/";
        AuditLogEntry(entry);
    }
    StopAuditLog();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    QList<QByteArray> lines = good.split('\n');
    ASSERT_EQ(lines.size(), 13); // start, header, ten entries, and after the last line end

    const auto verify = [&](const QByteArray& text) {
        // Truncate matters because the cases share one path: the text with a deleted line is
        // shorter, and a tail of the previous case would otherwise stay behind it.
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        out.close();
        return RunProgram(program.Program(), {QStringLiteral("--verify-log"), path},
                          ProgramEnvironment(temp.path(), {}), temp.path(), 30000);
    };
    QByteArray changed = good;
    changed[good.indexOf("site5") + 4] = 'X';
    QList<QByteArray> shorter = lines;
    shorter.removeAt(6);
    struct TCase {
        const char* Name;
        QByteArray Text;
        int ExitCode;
        QByteArray Says;
    } cases[] = {
        {"intact", good, 0, "intact\n"},
        {"one byte of line 8 changed", changed, 1, "broken at line 8: "},
        {"line 7 deleted", shorter.join('\n'), 1, "broken at line 7: "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TProgramRun run = verify(c.Text);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stderr.toStdString();
        EXPECT_TRUE(run.Stdout.startsWith(c.Says)) << run.Stdout.toStdString();
    }
    const TProgramRun missing = RunProgram(program.Program(),
                                           {QStringLiteral("--verify-log"), temp.filePath(QStringLiteral("fehlt.csv"))},
                                           ProgramEnvironment(temp.path(), {}), temp.path(), 30000);
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_TRUE(missing.Stderr.startsWith("lanternview: cannot read ")) << missing.Stderr.toStdString();
}

} // namespace
} // namespace lv::test
