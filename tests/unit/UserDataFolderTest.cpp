/*
 * Exercises, on real folders below a temporary root, how a user-data folder is emptied, how a
 * process takes and releases a profile folder inside it, and how profiles left by ended processes
 * are swept away. The fixture sets the folder that may be emptied beside an outside one that must
 * survive, so a link followed out of the first shows as damage in the second. The tests lay out
 * files, links and lock files, call the wipe, the sweep or Acquire, then compare both the result
 * and what is left on disk.
 */
#include "core/UserDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lv;

namespace {

// Creates missing parent folders first, so a test can name a nested path in one call. A failed
// ASSERT returns from this helper alone: the test is marked failed, but its next lines still run.
void WriteFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// QFileInfo::exists() follows links, so without the second check a leftover link whose target is
// gone would pass for deleted.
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
    // The result is positive either way: 999999 takes the place of an id that Qt reports as 0, so
    // folder names and lock files built from it carry a usable number.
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
        // Writing the file also creates the outside folder, which nothing else in the fixture
        // does.
        WriteFile(Outside + QStringLiteral("/precious.txt"), "keep me");
    }
    QString In(const QString& name) const { return Folder + QLatin1Char('/') + name; }

    // Owns the whole tree and deletes it with the fixture, so a test must leave folders in a state
    // that still allows deletion.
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
    // Three kinds of link are laid: one to a folder, one to a file from inside a subfolder, and
    // one to a name that does not exist. The wipe has to remove the link itself in each case.
    ASSERT_TRUE(QFile::link(Outside, In(QStringLiteral("linkToOutside"))));
    ASSERT_TRUE(QFile::link(Outside + QStringLiteral("/precious.txt"), In(QStringLiteral("Cache/linkToFile"))));
    ASSERT_TRUE(QFile::link(In(QStringLiteral("nowhere")), In(QStringLiteral("dangling"))));

    EXPECT_EQ(WipeFolderContents(Folder), rOk);

    EXPECT_TRUE(QFileInfo(Folder).isDir()) << "the folder itself stays";
    // Hidden and System are named because QDir otherwise leaves out dot files and, on Unix, broken
    // links; a leftover of either kind would then count as empty.
    EXPECT_TRUE(QDir(Folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_FALSE(Exists(In(QStringLiteral("linkToOutside"))));
    EXPECT_FALSE(Exists(In(QStringLiteral("dangling"))));
    QFile precious(Outside + QStringLiteral("/precious.txt"));
    // Comparing the content, not just the presence, also catches a file that was truncated through
    // linkToFile.
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("keep me"));
}

TEST_F(UserDataFolderTest, WipeRefusesAFolderThatIsALinkAndReportsMissingOnes)
{
    const QString link = Root.filePath(QStringLiteral("LinkedUserData"));
    ASSERT_TRUE(QFile::link(Outside, link));

    EXPECT_EQ(WipeFolderContents(link), rInvalidPath);
    // With a trailing slash the system resolves the link and reports the target folder, so a plain
    // check of the path as given would not see a link here.
    EXPECT_EQ(WipeFolderContents(link + QLatin1Char('/')), rInvalidPath) << "a trailing slash must not follow it";
    EXPECT_TRUE(QFileInfo::exists(Outside + QStringLiteral("/precious.txt")));

    // Only the missing folder gets a code of its own; a plain file, an empty path and the root all
    // count as invalid.
    EXPECT_EQ(WipeFolderContents(Root.filePath(QStringLiteral("missing"))), rFolderNotFound);
    EXPECT_EQ(WipeFolderContents(Outside + QStringLiteral("/precious.txt")), rInvalidPath);
    EXPECT_EQ(WipeFolderContents(QString()), rInvalidPath);
    // The refusal has to come before the first deletion: a wipe that accepted this path would
    // start on the file system of the machine running the test.
    EXPECT_EQ(WipeFolderContents(QStringLiteral("/")), rInvalidPath);
}

TEST_F(UserDataFolderTest, WipeGoesOnPastEntriesItCannotDelete)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may delete inside a read-only folder";
    const QString locked = In(QStringLiteral("locked"));
    WriteFile(locked + QStringLiteral("/inner.txt"));
    // The names sort before and after "locked", so a wipe that went through them in name order and
    // stopped at the failure would leave one of them behind.
    WriteFile(In(QStringLiteral("aaa-free.txt")));
    WriteFile(In(QStringLiteral("zzz-free/inner.txt")));
    // Read and execute without write: the folder can be listed, but removing an entry needs write
    // permission on the folder holding it. So inner.txt stays, and "locked", not being empty,
    // stays too.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // One entry that cannot go decides the result, even though the others are deleted.
    EXPECT_EQ(WipeFolderContents(Folder), rCannotDeleteFile);
    // Gives write permission back so that the temporary root can be removed with the fixture.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(Exists(In(QStringLiteral("aaa-free.txt"))));
    EXPECT_FALSE(Exists(In(QStringLiteral("zzz-free"))));
    EXPECT_TRUE(Exists(locked + QStringLiteral("/inner.txt")));
}

namespace {

// A chain of `depth` folders "d" below parent, with a file at the bottom and
// one beside every 100th folder. Built relative to open folders: the whole
// path is far longer than a path may be.
void MakeDeepTree(const QString& parent, int depth)
{
    int fd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // Opens the child before closing its parent and then moves on to it, so the number of open
    // descriptors stays the same at any depth.
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0) << i;
        // True for i = 0, 100, 200 and so on: a depth of 150 gives 2 such files, 3000 gives 30.
        // They make the wipe meet files next to a subfolder on its way, not just at the bottom.
        if (i % 100 == 0)
            ::close(::openat(fd, "side.txt", O_WRONLY | O_CREAT, 0600));
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        // Checked after the parent is closed, so a failure here leaves no descriptor open.
        ASSERT_GE(next, 0);
        fd = next;
    }
    ::close(::openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0600));
    ::close(fd);
}

} // namespace

TEST_F(UserDataFolderTest, WipeEmptiesTreesOfAnyDepth)
{
    // Deeper than a recursion over open folders could go with the usual
    // limit of 1024 descriptors.
    for (const int depth : {150, 3000}) {
        SCOPED_TRACE(depth);
        // Each level adds the two characters "/d", so 3000 levels add 6000, beyond the 4096 Linux
        // allows in one path; 150 levels still fit. The second round builds in the folder the
        // first one emptied: a leftover "d" would make mkdirat fail.
        MakeDeepTree(Folder, depth);
        WriteFile(In(QStringLiteral("beside.txt")));
        EXPECT_EQ(WipeFolderContents(Folder), rOk);
        EXPECT_TRUE(QDir(Folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
}

TEST_F(UserDataFolderTest, DeepStaleFoldersAreRemovedWithTheirLocks)
{
    const QString dead = In(QStringLiteral("p%1-deep1").arg(DeadPid()));
    ASSERT_TRUE(QDir().mkpath(dead));
    MakeDeepTree(dead, 400);
    // The lock file lies beside the folder, not in it, under the folder's name plus ".lock", and
    // holds the process id and a newline.
    WriteFile(dead + QStringLiteral(".lock"), QByteArray::number(DeadPid()) + '\n');

    // A folder and its lock count as one.
    EXPECT_EQ(RemoveStaleProfileFolders(Folder), 1);
    EXPECT_FALSE(Exists(dead));
    EXPECT_FALSE(Exists(dead + QStringLiteral(".lock")));
}

TEST_F(UserDataFolderTest, ALinkedUserDataFolderIsNeverCleanedThroughOrUsed)
{
    // The link's target looks like a user-data folder with a dead process's
    // profile in it: none of it is the program's to delete.
    const QString dead = Outside + QStringLiteral("/p%1-abc123").arg(DeadPid());
    WriteFile(dead + QStringLiteral("/Cookies"));
    WriteFile(dead + QStringLiteral(".lock"), QByteArray::number(DeadPid()) + '\n');
    WriteFile(Outside + QStringLiteral("/p42-orphan/file"));
    const QString link = Root.filePath(QStringLiteral("LinkedUserData"));
    ASSERT_TRUE(QFile::link(Outside, link));

    EXPECT_TRUE(IsLinkedFolder(link));
    EXPECT_FALSE(IsLinkedFolder(Folder));
    EXPECT_EQ(RemoveStaleProfileFolders(link), 0);
    EXPECT_EQ(RemoveStaleProfileFolders(link + QLatin1Char('/')), 0);
    TProcessProfileFolder folder;
    // Refusing the link keeps a new profile from being created inside the link's target.
    EXPECT_FALSE(folder.Acquire(link));
    EXPECT_FALSE(folder.IsAcquired());

    EXPECT_TRUE(QFileInfo::exists(dead + QStringLiteral("/Cookies")));
    EXPECT_TRUE(QFileInfo::exists(dead + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo::exists(Outside + QStringLiteral("/p42-orphan/file")));
    // The four are precious.txt, the dead process's folder, its lock file and p42-orphan.
    EXPECT_EQ(QDir(Outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4)
        << "nothing was created there either";
}

TEST_F(UserDataFolderTest, AcquireCreatesTheUserDataFolderAndFailsCleanly)
{
    TProcessProfileFolder folder;
    // None of the three levels exists yet, so Acquire has to create the parents as well.
    const QString nested = Root.filePath(QStringLiteral("a/b/UserData"));
    ASSERT_TRUE(folder.Acquire(nested));
    EXPECT_TRUE(QFileInfo(folder.Path()).isDir());

    TProcessProfileFolder blocked;
    // precious.txt is a file, so no folder can be made below it. The failed call must leave the
    // object as if it had never been used: not acquired and with an empty path.
    EXPECT_FALSE(blocked.Acquire(Outside + QStringLiteral("/precious.txt/sub")));
    EXPECT_FALSE(blocked.IsAcquired());
    EXPECT_TRUE(blocked.Path().isEmpty());
    EXPECT_FALSE(blocked.Acquire(QString()));
}

TEST_F(UserDataFolderTest, StaleFoldersOfEndedProcessesAreRemovedLiveOnesKept)
{
    // Stays acquired until the test ends, so the sweep runs in the very process that holds this
    // folder and must still spare it.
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
    // Begins like a profile name but is a plain file without the .lock ending, so the sweep must
    // leave it.
    WriteFile(In(QStringLiteral("p45-notes.txt")));

    // Released without wiping: the folder waits for the next start.
    TProcessProfileFolder ended;
    // A second Acquire on the same parent in the same process gets a folder of its own, beside the
    // one "live" holds.
    ASSERT_TRUE(ended.Acquire(Folder));
    const QString endedPath = ended.Path();
    WriteFile(endedPath + QStringLiteral("/Cookies"));
    // The owning process is still running when the sweep comes, so a released folder must be
    // recognised as free without waiting for that process to end.
    ended.Release(false);
    ASSERT_TRUE(QFileInfo(endedPath).isDir());

    // Five leftovers are gone afterwards but the count is 4, which fits the dead folder,
    // p42-orphan, p44-link and the released folder, with the lone lock file removed uncounted.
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
    // The argument after the script becomes $0, here the lock file. The script exits with 2 if
    // there is no flock tool, with 1 if flock got the lock, meaning nobody held it, and with 0 if
    // flock was turned away. The -n makes flock give up at once instead of waiting for a lock this
    // test keeps.
    probe.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("command -v flock >/dev/null || exit 2; "
                                                      "flock -n \"$0\" true && exit 1; exit 0"),
                 live.Path() + QStringLiteral(".lock")});
    ASSERT_TRUE(probe.waitForFinished());
    if (probe.exitCode() == 2)
        GTEST_SKIP() << "no flock tool";
    EXPECT_EQ(probe.exitCode(), 0) << "the lock is visible to other processes";
}
