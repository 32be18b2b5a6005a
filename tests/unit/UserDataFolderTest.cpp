#include "core/UserDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace lv;

namespace {

void WriteFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

bool Exists(const QString& path)
{
    // Also true for a dangling link.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// The id of a process that has ended (and was reaped).
qint64 DeadPid()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

class UserDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        Folder = Root.filePath(QStringLiteral("UserData"));
        Outside = Root.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(Folder));
        WriteFile(Outside + QStringLiteral("/precious.txt"), "keep me");
    }
    QString In(const QString& name) const { return Folder + QLatin1Char('/') + name; }

    QTemporaryDir Root;
    QString Folder;
    QString Outside;
};

} // namespace

TEST_F(UserDataFolderTest, WipeDeletesContentsButNeverFollowsLinksOut)
{
    WriteFile(In(QStringLiteral("Cache/data_0")));
    WriteFile(In(QStringLiteral("Local Storage/leveldb/000003.log")));
    WriteFile(In(QStringLiteral("Cookies")));
    ASSERT_TRUE(QFile::link(Outside, In(QStringLiteral("linkToOutside"))));
    ASSERT_TRUE(QFile::link(Outside + QStringLiteral("/precious.txt"), In(QStringLiteral("Cache/linkToFile"))));
    ASSERT_TRUE(QFile::link(In(QStringLiteral("nowhere")), In(QStringLiteral("dangling"))));

    EXPECT_EQ(WipeFolderContents(Folder), rOk);

    EXPECT_TRUE(QFileInfo(Folder).isDir()) << "the folder itself stays";
    EXPECT_TRUE(QDir(Folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_FALSE(Exists(In(QStringLiteral("linkToOutside"))));
    EXPECT_FALSE(Exists(In(QStringLiteral("dangling"))));
    QFile precious(Outside + QStringLiteral("/precious.txt"));
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("keep me"));
}

TEST_F(UserDataFolderTest, WipeRefusesAFolderThatIsALinkAndReportsMissingOnes)
{
    const QString link = Root.filePath(QStringLiteral("LinkedUserData"));
    ASSERT_TRUE(QFile::link(Outside, link));

    EXPECT_EQ(WipeFolderContents(link), rInvalidPath);
    EXPECT_EQ(WipeFolderContents(link + QLatin1Char('/')), rInvalidPath) << "a trailing slash must not follow it";
    EXPECT_TRUE(QFileInfo::exists(Outside + QStringLiteral("/precious.txt")));

    EXPECT_EQ(WipeFolderContents(Root.filePath(QStringLiteral("missing"))), rFolderNotFound);
    EXPECT_EQ(WipeFolderContents(Outside + QStringLiteral("/precious.txt")), rInvalidPath);
    EXPECT_EQ(WipeFolderContents(QString()), rInvalidPath);
    EXPECT_EQ(WipeFolderContents(QStringLiteral("/")), rInvalidPath);
}

TEST_F(UserDataFolderTest, WipeGoesOnPastEntriesItCannotDelete)
{
    // A tree deeper than the wipe descends (also fails for root, unlike a
    // permission): what lies beside it is still deleted.
    QString deep = In(QStringLiteral("deep"));
    for (int i = 0; i < 140; ++i)
        deep += QStringLiteral("/d");
    WriteFile(deep + QStringLiteral("/bottom.txt"));
    WriteFile(In(QStringLiteral("aaa-free.txt")));
    WriteFile(In(QStringLiteral("zzz-free/inner.txt")));

    EXPECT_EQ(WipeFolderContents(Folder), rCannotDeleteFile);
    EXPECT_FALSE(Exists(In(QStringLiteral("aaa-free.txt"))));
    EXPECT_FALSE(Exists(In(QStringLiteral("zzz-free"))));
    EXPECT_TRUE(Exists(In(QStringLiteral("deep"))));
}

TEST_F(UserDataFolderTest, EachProcessGetsItsOwnLockedSubFolder)
{
    TProcessProfileFolder first;
    TProcessProfileFolder second;
    ASSERT_TRUE(first.Acquire(Folder));
    ASSERT_TRUE(second.Acquire(Folder));

    EXPECT_NE(first.Path(), second.Path());
    EXPECT_EQ(QFileInfo(first.Path()).absolutePath(), QFileInfo(Folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(first.Path()).fileName().startsWith(QStringLiteral("p%1-").arg(::getpid())));
    EXPECT_TRUE(QFileInfo(first.Path()).isDir());
    EXPECT_TRUE(QFileInfo::exists(first.Path() + QStringLiteral(".lock")));
    EXPECT_FALSE(first.Acquire(Folder)) << "one folder per object";

    WriteFile(first.Path() + QStringLiteral("/Cookies"));
    EXPECT_EQ(first.Wipe(), rOk);
    EXPECT_TRUE(QFileInfo(first.Path()).isDir());
    EXPECT_FALSE(Exists(first.Path() + QStringLiteral("/Cookies")));

    const QString path = first.Path();
    WriteFile(path + QStringLiteral("/Cookies"));
    first.Release(true);
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo(second.Path()).isDir()) << "the other process's folder is untouched";
}

TEST_F(UserDataFolderTest, AcquireCreatesTheUserDataFolderAndFailsCleanly)
{
    TProcessProfileFolder folder;
    const QString nested = Root.filePath(QStringLiteral("a/b/UserData"));
    ASSERT_TRUE(folder.Acquire(nested));
    EXPECT_TRUE(QFileInfo(folder.Path()).isDir());

    TProcessProfileFolder blocked;
    EXPECT_FALSE(blocked.Acquire(Outside + QStringLiteral("/precious.txt/sub")));
    EXPECT_FALSE(blocked.IsAcquired());
    EXPECT_TRUE(blocked.Path().isEmpty());
    EXPECT_FALSE(blocked.Acquire(QString()));
}

TEST_F(UserDataFolderTest, StaleFoldersOfEndedProcessesAreRemovedLiveOnesKept)
{
    TProcessProfileFolder live;
    ASSERT_TRUE(live.Acquire(Folder));
    WriteFile(live.Path() + QStringLiteral("/Cookies"));

    // Left by a process that ended without cleaning up.
    const QString dead = In(QStringLiteral("p%1-abc123").arg(DeadPid()));
    WriteFile(dead + QStringLiteral("/Cache/data_1"));
    WriteFile(dead + QStringLiteral(".lock"), QByteArray::number(DeadPid()) + '\n');
    ASSERT_TRUE(QFile::link(Outside, dead + QStringLiteral("/linkToOutside")));
    // A folder of the pattern without a lock file, and a stale lock alone.
    WriteFile(In(QStringLiteral("p42-orphan/file")));
    WriteFile(In(QStringLiteral("p43-gone.lock")), "43\n");
    // A stale entry that is a link to somewhere else.
    ASSERT_TRUE(QFile::link(Outside, In(QStringLiteral("p44-link"))));
    // Not the program's: never looked at.
    WriteFile(In(QStringLiteral("Default/Preferences")));
    WriteFile(In(QStringLiteral("p45-notes.txt")));

    // Released without wiping: the folder waits for the next start.
    TProcessProfileFolder ended;
    ASSERT_TRUE(ended.Acquire(Folder));
    const QString endedPath = ended.Path();
    WriteFile(endedPath + QStringLiteral("/Cookies"));
    ended.Release(false);
    ASSERT_TRUE(QFileInfo(endedPath).isDir());

    EXPECT_EQ(RemoveStaleProfileFolders(Folder), 4);

    EXPECT_FALSE(Exists(dead));
    EXPECT_FALSE(Exists(dead + QStringLiteral(".lock")));
    EXPECT_FALSE(Exists(In(QStringLiteral("p42-orphan"))));
    EXPECT_FALSE(Exists(In(QStringLiteral("p43-gone.lock"))));
    EXPECT_FALSE(Exists(In(QStringLiteral("p44-link"))));
    EXPECT_FALSE(Exists(endedPath));
    EXPECT_FALSE(Exists(endedPath + QStringLiteral(".lock")));

    EXPECT_TRUE(QFileInfo::exists(live.Path() + QStringLiteral("/Cookies")));
    EXPECT_TRUE(QFileInfo::exists(live.Path() + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo::exists(In(QStringLiteral("Default/Preferences"))));
    EXPECT_TRUE(QFileInfo::exists(In(QStringLiteral("p45-notes.txt"))));
    EXPECT_TRUE(QFileInfo::exists(Outside + QStringLiteral("/precious.txt")));
}

TEST_F(UserDataFolderTest, AnotherProcessHoldingItsLockKeepsItsFolder)
{
    TProcessProfileFolder live;
    ASSERT_TRUE(live.Acquire(Folder));
    // A child process inherits nothing of the lock; a second open of the
    // lock file from a child shell must find it held.
    QProcess probe;
    probe.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("command -v flock >/dev/null || exit 2; "
                                                      "flock -n \"$0\" true && exit 1; exit 0"),
                 live.Path() + QStringLiteral(".lock")});
    ASSERT_TRUE(probe.waitForFinished());
    if (probe.exitCode() == 2)
        GTEST_SKIP() << "no flock tool";
    EXPECT_EQ(probe.exitCode(), 0) << "the lock is visible to other processes";
}
