#include "core/AuditLog.h"

#include "core/BrowserConfig.h"
#include "core/LogExport.h"
#include "core/RequestFilter.h"
#include "core/RequestLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace lv {
namespace {

class AuditLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        Path = Temp.filePath(QStringLiteral("audit.csv"));
    }
    void TearDown() override { StopAuditLog(); }

    // Logs requests the way the window does: through the request filter.
    void Request(const char* url)
    {
        LogAndDecideRequest(Config, QUrl(QString::fromLatin1(url)), "GET", TRequestContext{});
    }
    QByteArray Text() const
    {
        QFile file(Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QList<QByteArray> Lines() const
    {
        QList<QByteArray> lines = Text().split('\n');
        lines.removeLast(); // after the last line end
        for (QByteArray& line : lines)
            line.chop(1); // CR
        return lines;
    }
    static QByteArray Joined(const QList<QByteArray>& lines) { return lines.join("\r\n") + "\r\n"; }

    QTemporaryDir Temp;
    QString Path;
    TWebViewConfigRec Config;
};

// Each entry is in the file the moment it is decided, as the export writes
// it, with its chain value; the file verifies as intact.
TEST_F(AuditLogTest, EveryEntryIsAppendedAtOnceAsTheExportWritesIt)
{
    QByteArray error;
    ASSERT_TRUE(StartAuditLog(Path, "1.2.3", "10-schule.json=ab12", error)) << error.toStdString();
    EXPECT_EQ(Lines().size(), 2);
    Request("http://a.test/");
    Request("http://b.test/x?y=1,2");
    EXPECT_EQ(Lines().size(), 4);
    Request("http://c.test/");

    const QList<QByteArray> lines = Lines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("# Lanternview 1.2.3 audit log, started ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(", policies: 10-schule.json=ab12,"));
    EXPECT_EQ(lines[1], "time,method,status,reason,type,tab,url,chain");
    EXPECT_EQ(lines[1], LogCsvHeader + ",chain");
    ASSERT_NE(Config.RequestLog, nullptr);
    ASSERT_EQ(Config.RequestLog->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[2 + i].first(lines[2 + i].lastIndexOf(',')), LogCsvRow((*Config.RequestLog)[i]));
    QByteArray why;
    EXPECT_EQ(VerifyAuditLogText(Text(), why), 0) << why.toStdString();
}

// A byte changed, a line deleted, inserted or moved: the verification names
// the first line whose chain no longer holds.
TEST_F(AuditLogTest, EveryEditIsFoundAtItsLine)
{
    QByteArray error;
    ASSERT_TRUE(StartAuditLog(Path, "1.2.3", {}, error)) << error.toStdString();
    for (int i = 0; i < 6; ++i)
        Request(QByteArray("http://site" + QByteArray::number(i) + ".test/").constData());
    const QList<QByteArray> good = Lines(); // lines 1..8: start, header, six entries
    ASSERT_EQ(good.size(), 8);
    QByteArray why;
    ASSERT_EQ(VerifyAuditLogText(Joined(good), why), 0);

    struct TCase {
        const char* Name;
        std::function<QByteArray()> Edit;
        qsizetype Line;
    };
    const TCase cases[] = {
        {"one byte of a middle line", [&] { auto l = good; l[4][30] = l[4][30] == 'x' ? 'y' : 'x'; return Joined(l); }, 5},
        {"one byte of a chain value", [&] { auto l = good; l[5][l[5].size() - 1] = l[5].endsWith('0') ? '1' : '0'; return Joined(l); }, 6},
        {"a middle line deleted", [&] { auto l = good; l.removeAt(4); return Joined(l); }, 5},
        {"a line inserted", [&] { auto l = good; l.insert(3, l[3]); return Joined(l); }, 5},
        {"two lines swapped", [&] { auto l = good; std::swap(l[3], l[4]); return Joined(l); }, 4},
        {"the start line changed", [&] { auto l = good; l[0].replace("1.2.3", "1.2.4"); return Joined(l); }, 1},
        {"the header row changed", [&] { auto l = good; l[1] = "time,url,chain"; return Joined(l); }, 2},
        {"the last line cut short", [&] { return Joined(good).chopped(5); }, 8},
        {"nothing", [&] { return QByteArray(); }, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(VerifyAuditLogText(c.Edit(), why), c.Line);
        EXPECT_FALSE(why.isEmpty());
    }
}

// A later session, or another process between two of ours, appends to the
// same file; the chain runs on through all of them.
TEST_F(AuditLogTest, ALaterSessionAndAnotherWriterContinueTheChain)
{
    QByteArray error;
    ASSERT_TRUE(StartAuditLog(Path, "1.2.3", {}, error));
    Request("http://a.test/");
    StopAuditLog();
    ASSERT_TRUE(StartAuditLog(Path, "1.2.3", {}, error));
    Request("http://b.test/");
    // Another process's line, chained to the last one in the file.
    const QByteArray last = Lines().last();
    const QByteArray foreign = "2026-12-18T10:00:00.000+01:00,GET,passed,,document,1,http://other.test/";
    {
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(foreign + ',' + AuditChainValue(last, foreign) + "\r\n");
    }
    Request("http://c.test/");

    const QList<QByteArray> lines = Lines();
    ASSERT_EQ(lines.size(), 7) << Text().toStdString();
    EXPECT_TRUE(lines[3].startsWith("# Lanternview 1.2.3 audit log")); // no second header row
    QByteArray why;
    EXPECT_EQ(VerifyAuditLogText(Text(), why), 0) << why.toStdString() << Text().toStdString();
}

TEST_F(AuditLogTest, AFileThatCannotBeOpenedIsAFailureWithItsReason)
{
    QByteArray error;
    EXPECT_FALSE(StartAuditLog(Temp.filePath(QStringLiteral("kein Ordner/audit.csv")), "1", {}, error));
    EXPECT_TRUE(error.contains("cannot be opened for appending")) << error.toStdString();
    EXPECT_FALSE(StartAuditLog(Temp.path(), "1", {}, error)); // a folder
    // Without an audit log, entries go nowhere and nothing fails.
    Request("http://a.test/");
    EXPECT_FALSE(QFile::exists(Path));
}

} // namespace
} // namespace lv
