/*
 * Exercises the file helpers on real files in temporary folders: reading, replacing and creating
 * files, checking paths and turning titles into file names. Failures that are hard to provoke come
 * from replaceable open, write and sleep calls, which a Recording object swaps in for its lifetime
 * and which keep their log and settings in one shared Recorder. Where the kernel must refuse by
 * itself, a forked child gives up its rights or lowers its limits and reports a result code as its
 * exit status. The path and name rules are tables of rows, most giving the expected answer for
 * both path styles.
 */
#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lv {
// Readable names in failure messages instead of bare ordinals.
void PrintTo(TStandardResult r, std::ostream* os)
{
    *os << StandardResultName(r) << " (" << int(r) << ")";
}
} // namespace lv

using namespace lv;
using namespace Qt::StringLiterals;

namespace {

// A case label as a test name: gtest allows letters, digits and '_' only.
std::string TestNameOf(const std::string& label)
{
    // "over-long for the disk" becomes "over_long_for_the_disk". Labels within one table must
    // still differ after this, since gtest refuses duplicate test names.
    std::string s = label;
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// --- Seam recording ---------------------------------------------------------

struct Recorder {
    // Grows in step with openFlags, so the same index in both describes one attempt.
    std::vector<QByteArray> opens;
    std::vector<int> openFlags;
    std::vector<int> sleeps;
    QByteArray failOpenOf;  // open of this path fails with failErrno
    int failOpenTimes = 0;  // how often (-1: always)
    int failErrno = EACCES;
    qint64 writeBudget = -1; // bytes the "disk" still takes; -1 unlimited
    size_t maxChunk = 0;     // >0: each write takes at most this many bytes
};
// The replacement calls are plain functions without a context argument, so they reach the current
// Recorder through this pointer. It is null outside the lifetime of a Recording, and two of them
// must not overlap.
Recorder* rec = nullptr;

int RecordingOpen(const char* path, int flags, mode_t mode)
{
    // Logged before the failure check, so refused attempts count in opens as well.
    rec->opens.emplace_back(path);
    rec->openFlags.push_back(flags);
    if (rec->failOpenOf == path && rec->failOpenTimes != 0) {
        // A positive count runs down to 0, after which opens go through; -1 is left alone and so
        // fails for good.
        if (rec->failOpenTimes > 0)
            --rec->failOpenTimes;
        errno = rec->failErrno;
        return -1;
    }
    return DefaultFileSystemCalls().Open(path, flags, mode);
}

ssize_t RecordingWrite(int fd, const void* data, size_t count)
{
    // The chunk limit is applied before the disk budget, so the smaller of the two decides how
    // much is written.
    if (rec->maxChunk > 0)
        count = std::min(count, rec->maxChunk);
    if (rec->writeBudget >= 0) {
        if (rec->writeBudget == 0) {
            errno = ENOSPC;
            return -1;
        }
        // With 1500 bytes left and 4000 asked for, this call writes 1500; the next one finds a
        // budget of 0 and fails with ENOSPC.
        count = std::min<size_t>(count, size_t(rec->writeBudget));
    }
    const ssize_t n = DefaultFileSystemCalls().Write(fd, data, count);
    // Charges what the real call accepted, which may be less than was asked for. A failed write
    // returns -1 and must not raise the budget.
    if (n > 0 && rec->writeBudget >= 0)
        rec->writeBudget -= n;
    return n;
}

void RecordingSleep(int ms)
{
    // Returns at once, so tests can check the retry waits without spending the time.
    rec->sleeps.push_back(ms);
}

// Installs the recording seams for one test and restores the real calls.
class Recording {
public:
    Recording()
    {
        // Set before the calls are swapped, because the recording functions dereference rec
        // without a check. The destructor goes in the opposite order for the same reason.
        rec = &data;
        FileSystemCalls() = {RecordingOpen, RecordingWrite, RecordingSleep};
    }
    ~Recording()
    {
        FileSystemCalls() = DefaultFileSystemCalls();
        rec = nullptr;
    }
    // Tests may assign a fresh Recorder here midway; rec points at this member, so the installed
    // calls see the reset at once.
    Recorder data;
};

// --- File helpers -----------------------------------------------------------

QByteArray Slurp(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
    // array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The ASSERT macros need a void function and leave just this helper on failure; the calling test
// carries on.
void Put(const QString& path, const QByteArray& bytes, int mode = 0644)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    // Setting the mode explicitly makes it independent of the umask and also covers a file that
    // existed before.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

int ModeOf(const QString& path)
{
    struct stat st;
    // The mask drops the file type bits, leaving permissions plus setuid, setgid and sticky. -1
    // cannot be mistaken for a mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList Listing(const QString& folder)
{
    // Hidden and System bring in dot files, dangling links and FIFOs, so a leftover temporary file
    // shows up when a listing is compared.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Runs body in a child process as an ordinary user (root's permission checks
// would let every open through) and returns its exit code; 97/98 mean the
// child could not become that user or reach the folder.
int RunUnprivileged(const QString& folder, const std::function<int()>& body)
{
    // The child leaves through _exit, so no destructors run there; otherwise its copy of the
    // fixture's QTemporaryDir could delete the folder the parent still uses.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            // The order matters: after setuid the process may no longer change its groups, so
            // these are dropped first.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(98);
        }
        // Checked after the change of user, because a parent of the temporary folder may be closed
        // to the new user.
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0)
            ::_exit(97);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit status carries 8 bits, so the body must return values from 0 to 255 and stay clear
    // of 97 and 98. A child killed by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test its own temporary folder, removed along with the fixture. P turns a bare name
// into a path inside it.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Reachable by the unprivileged child of RunUnprivileged.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    }
    QString P(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

TEST(StandardResult, Names)
{
    EXPECT_STREQ(StandardResultName(rOk), "rOk");
    EXPECT_STREQ(StandardResultName(rNoErr), "rNoErr");
    EXPECT_STREQ(StandardResultName(TStandardResult::rInvalidStyle), "rInvalidStyle");
    EXPECT_STREQ(StandardResultName(rCannotCreateFile), "rCannotCreateFile");
    // A value outside the enumeration gets a printable placeholder, not a null pointer.
    EXPECT_STREQ(StandardResultName(TStandardResult(200)), "?");
}

// --- Reading ------------------------------------------------------------------

TEST_F(Files, ReadsBytesUnchanged)
{
    // The lengths are given where a literal contains zero bytes, since the constructor would
    // otherwise stop at the first one. The 36 also takes in the literal's own closing zero.
    const QByteArray contents[] = {
        QByteArray("\xEF\xBB\xBFutf-8 with mark\r\n"),
        QByteArray("\xFF\xFEu\0t\0f\0", 8),
        QByteArray("invalid \xC3 utf-8 \xFF\x80 and NUL \0 inside", 36),
    };
    for (const QByteArray& bytes : contents) {
        Put(P("f.bin"), bytes);
        // Starting with old content shows that the call replaces the output and does not append to
        // it.
        QByteArray got = "stale";
        EXPECT_EQ(ReadFileToString(P("f.bin"), got), rOk);
        EXPECT_EQ(got, bytes);
    }
}

TEST_F(Files, ReadsEmptyAndLimited)
{
    Put(P("empty"), "");
    QByteArray got = "stale";
    EXPECT_EQ(ReadFileToString(P("empty"), got), rOk);
    EXPECT_TRUE(got.isEmpty());

    QByteArray hundred;
    for (int i = 0; i < 100; ++i)
        hundred += char('a' + i % 26);
    Put(P("100"), hundred);
    // The limit is an upper bound: 10 gives the first ten bytes and 1000 gives all hundred. A
    // negative limit such as -5 means no limit.
    EXPECT_EQ(ReadFileLimited(P("100"), 10, got), rOk);
    EXPECT_EQ(got, hundred.left(10));
    EXPECT_EQ(ReadFileLimited(P("100"), 1000, got), rOk);
    EXPECT_EQ(got, hundred);
    EXPECT_EQ(ReadFileLimited(P("100"), -5, got), rOk);
    EXPECT_EQ(got, hundred);
}

struct BadReadCase {
    const char* label;
    // A function, because the temporary folder's path is not known until the test runs, long after
    // the table is built.
    std::function<QString(const QString& dir)> path;
    TStandardResult code;
};

class FilesBadRead : public ::testing::TestWithParam<BadReadCase> {};

TEST_P(FilesBadRead, FailsAtOnceWithEmptyContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Put(dir.filePath("plain"), "x");
    ASSERT_EQ(::mkdir(QFile::encodeName(dir.filePath("folder")).constData(), 0755), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. The
    // read must therefore refuse it without waiting, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0644), 0);

    // Installed after the set-up and without any forced failure: the errors are real ones, and
    // just the waits are watched.
    Recording r;
    QByteArray got = "stale";
    EXPECT_EQ(ReadFileToString(GetParam().path(dir.path()), got), GetParam().code);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_TRUE(r.data.sleeps.empty()) << "no retry for a file that is not there";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilesBadRead,
    ::testing::Values(
        BadReadCase{"empty", [](const QString&) { return QString(); }, rNoFilename},
        BadReadCase{"missing", [](const QString& d) { return d + "/nope.txt"; }, rFileNotFound},
        BadReadCase{"folder", [](const QString& d) { return d + "/folder"; }, rFileNotFound},
        BadReadCase{"under a file", [](const QString& d) { return d + "/plain/x"; }, rFileNotFound},
        BadReadCase{"over-long", [](const QString& d) { return d + "/" + QString(300, 'a'); },
                    rFileNotFound},
        BadReadCase{"NUL in path",
                    [](const QString& d) { return d + "/plain" + QChar(0) + "x"; },
                    rFileNotFound},
        BadReadCase{"unpaired surrogate",
                    [](const QString& d) { return d + "/a" + QChar(0xD800); }, rFileNotFound},
        BadReadCase{"fifo", [](const QString& d) { return d + "/fifo"; }, rCannotOpenFile}),
    [](const auto& info) { return TestNameOf(info.param.label); });

TEST_F(Files, UnopenableFileIsTriedThreeTimesWithTwoWaits)
{
    Put(P("locked"), "data");
    Recording r;
    r.data.failOpenOf = QFile::encodeName(P("locked"));
    // Makes each attempt fail, which shows the upper bound: three opens with a 200 ms wait between
    // them and none after the last.
    r.data.failOpenTimes = -1;

    QByteArray got = "stale";
    EXPECT_EQ(ReadFileToString(P("locked"), got), rCannotOpenFile);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(r.data.opens.size(), 3u);
    EXPECT_EQ(r.data.sleeps, (std::vector<int>{200, 200}));
    // The mask isolates the access mode, so extra open flags do not disturb the comparison.
    EXPECT_EQ(r.data.openFlags[0] & O_ACCMODE, O_RDONLY);

    // A transient failure: the second attempt gets the content.
    r.data = Recorder();
    r.data.failOpenOf = QFile::encodeName(P("locked"));
    // The first open uses up the single failure and the second succeeds, hence exactly one wait.
    r.data.failOpenTimes = 1;
    EXPECT_EQ(ReadFileToString(P("locked"), got), rOk);
    EXPECT_EQ(got, "data");
    EXPECT_EQ(r.data.sleeps, (std::vector<int>{200}));

    // Exclusive opening asks for read and write access.
    r.data = Recorder();
    TFileHandle h;
    qint64 size = -1;
    EXPECT_EQ(OpenFileRetrying(P("locked"), true, 3, h, size), rOk);
    EXPECT_TRUE(h.IsValid());
    // The size is that of the four bytes "data". Finding it must leave the file position at 0, as
    // checked below, so that the caller can read from the start.
    EXPECT_EQ(size, 4);
    EXPECT_EQ(r.data.openFlags[0] & O_ACCMODE, O_RDWR);
    EXPECT_EQ(::lseek(h.Fd(), 0, SEEK_CUR), 0);
}

TEST_F(Files, UnreadableFileGivesCannotOpen)
{
    Put(P("secret"), "data", 0000);
    const QString path = P("secret");
    const int code = RunUnprivileged(dir.path(), [path] {
        // The change stays in the child, whose memory is separate after the fork, so nothing has
        // to be restored.
        FileSystemCalls().Sleep = [](int) {}; // the waits are checked elsewhere
        QByteArray got;
        const TStandardResult r = ReadFileToString(path, got);
        // 99 reports that content came back although the read should have failed, a case the
        // result code alone would hide.
        return got.isEmpty() ? int(r) : 99;
    });
    // Both codes mean that the set-up failed, so they say nothing about reading and must not count
    // as a failure.
    if (code == 97 || code == 98)
        GTEST_SKIP() << "no unprivileged user to test permissions with";
    EXPECT_EQ(code, int(rCannotOpenFile));
}

// --- Writing ------------------------------------------------------------------

TEST_F(Files, WritesNewAndReplacesExisting)
{
    EXPECT_EQ(WriteStringToFile(P("new.html"), "<p>neu \xC3\xA4</p>"), rOk);
    EXPECT_EQ(Slurp(P("new.html")), "<p>neu \xC3\xA4</p>");

    Put(P("old.pdf"), "old content", 0640);
    // The length 10 covers the embedded zero byte and the trailing 0xFF, so the write must go by
    // length and not stop at a terminator.
    const QByteArray bytes("new\0bytes\xFF", 10);
    EXPECT_EQ(WriteBytesToFile(P("old.pdf"), bytes.constData(), bytes.size()), rOk);
    EXPECT_EQ(Slurp(P("old.pdf")), bytes);
    EXPECT_EQ(ModeOf(P("old.pdf")), 0640) << "the replaced file keeps its permissions";

    EXPECT_EQ(WriteStringToFile(P("old.pdf"), QByteArray()), rOk);
    EXPECT_EQ(Slurp(P("old.pdf")), QByteArray());
    // A null pointer is accepted as long as the length is 0, and creates an empty file. With a
    // length of 5 it is a parameter error, as the bad-write table shows.
    EXPECT_EQ(WriteBytesToFile(P("zero"), nullptr, 0), rOk);
    EXPECT_EQ(Slurp(P("zero")), QByteArray());

    // An exact listing also proves that no temporary file was left beside the targets.
    EXPECT_EQ(Listing(dir.path()), (QStringList{"new.html", "old.pdf", "zero"}));
}

TEST_F(Files, ReadOnlyTargetBecomesWritableWithNewContent)
{
    Put(P("ro.txt"), "old", 0444);
    EXPECT_EQ(WriteStringToFile(P("ro.txt"), "new"), rOk);
    EXPECT_EQ(Slurp(P("ro.txt")), "new");
    // The owner's write bit is added to the old mode: 0444 plus 0200 gives 0644.
    EXPECT_EQ(ModeOf(P("ro.txt")), 0644);
}

TEST_F(Files, SymbolicLinksAreWrittenThrough)
{
    Put(P("real.txt"), "old");
    // A relative target counts from the link's own folder, not from the working folder, so the
    // writer has to resolve it that way.
    ASSERT_EQ(::symlink("real.txt", QFile::encodeName(P("rel-link")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(P("rel-link")).constData(),
                        QFile::encodeName(P("abs-link")).constData()), 0);
    // The target does not exist yet; writing through this link has to create later.txt.
    ASSERT_EQ(::symlink("later.txt", QFile::encodeName(P("dangling")).constData()), 0);
    ASSERT_EQ(::symlink("loop", QFile::encodeName(P("loop")).constData()), 0);

    EXPECT_EQ(WriteStringToFile(P("abs-link"), "through two links"), rOk);
    EXPECT_EQ(Slurp(P("real.txt")), "through two links");
    // Both links must survive the write. Renaming a new file over the name that was passed in
    // would turn the link into a plain file and leave real.txt old.
    EXPECT_TRUE(QFileInfo(P("abs-link")).isSymLink());
    EXPECT_TRUE(QFileInfo(P("rel-link")).isSymLink());

    EXPECT_EQ(WriteStringToFile(P("dangling"), "created"), rOk);
    EXPECT_EQ(Slurp(P("later.txt")), "created");
    EXPECT_TRUE(QFileInfo(P("dangling")).isSymLink());

    // A link to itself never resolves, so the write must give up with an error, and the listing
    // shows the link still in place.
    EXPECT_EQ(WriteStringToFile(P("loop"), "x"), rCannotCreateFile);
    EXPECT_EQ(Listing(dir.path()),
              (QStringList{"abs-link", "dangling", "later.txt", "loop", "real.txt", "rel-link"}));
}

struct BadWriteCase {
    const char* label;
    std::function<QString(const QString& dir)> path;
    // Other values are passed on as they are, so -1 tests a negative length with a valid pointer,
    // while -2 is turned into a null pointer with length 5.
    qint64 length; // -2: no data with length 5
    TStandardResult code;
};

class FilesBadWrite : public ::testing::TestWithParam<BadWriteCase> {};

TEST_P(FilesBadWrite, RefusesAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    Put(d + "/existing.pdf", "keep me");
    ASSERT_EQ(::mkdir(QFile::encodeName(d + "/folder.pdf").constData(), 0755), 0);
    Put(d + "/folder.pdf/inside", "keep me too");
    const QStringList before = Listing(d);
    // Rows such as "out/a.pdf" and "C:\out\a.pdf" are relative on Linux, where a backslash is an
    // ordinary character. A writer that accepted them would put files here.
    const QString cwdBefore = QDir::currentPath();
    const QStringList cwdListing = Listing(cwdBefore);

    const BadWriteCase& c = GetParam();
    const QByteArray data("new content");
    const void* ptr = c.length == -2 ? nullptr : data.constData();
    const qint64 len = c.length == -2 ? 5 : c.length;
    // Most rows pass length 3, well inside the 11 bytes of data, so the path alone is the reason
    // for the refusal.
    EXPECT_EQ(WriteBytesToFile(c.path(d), ptr, len), c.code);

    EXPECT_EQ(Listing(d), before);
    EXPECT_EQ(Slurp(d + "/existing.pdf"), "keep me");
    EXPECT_EQ(Slurp(d + "/folder.pdf/inside"), "keep me too");
    EXPECT_EQ(Listing(cwdBefore), cwdListing) << "nothing lands in the working folder";
}

// Linux file systems commonly limit a name to 255 bytes, not characters. 200 umlauts take 400
// bytes in UTF-8, and 128 take 256, one too many, though both counts of characters look harmless.
INSTANTIATE_TEST_SUITE_P(
    Table, FilesBadWrite,
    ::testing::Values(
        BadWriteCase{"empty path", [](const QString&) { return QString(); }, 3, rNoFilename},
        BadWriteCase{"negative length", [](const QString& d) { return d + "/existing.pdf"; }, -1,
                     rParametersErr},
        BadWriteCase{"no data", [](const QString& d) { return d + "/existing.pdf"; }, -2,
                     rParametersErr},
        BadWriteCase{"relative", [](const QString&) { return QString("out/a.pdf"); }, 3,
                     rCannotCreateFile},
        BadWriteCase{"drive path", [](const QString&) { return QString("C:\\out\\a.pdf"); }, 3,
                     rCannotCreateFile},
        BadWriteCase{"folder path", [](const QString& d) { return d + "/"; }, 3,
                     rCannotCreateFile},
        BadWriteCase{"dot dot", [](const QString& d) { return d + "/.."; }, 3,
                     rCannotCreateFile},
        BadWriteCase{"name of 256", [](const QString& d) { return d + "/" + QString(256, 'n'); },
                     3, rCannotCreateFile},
        BadWriteCase{"over-long for the disk",
                     [](const QString& d) { return d + "/" + QString(200, QChar(0xE4)); }, 3,
                     rCannotCreateFile},
        BadWriteCase{"name of 256 bytes", [](const QString& d) { return d + "/" + QString(128, QChar(0xE4)); }, 3,
                     rCannotCreateFile},
        BadWriteCase{"NUL", [](const QString& d) { return d + "/existing.pdf" + QChar(0) + "x"; },
                     3, rCannotCreateFile},
        BadWriteCase{"unpaired surrogate",
                     [](const QString& d) { return d + "/a" + QChar(0xDC00) + ".pdf"; }, 3,
                     rCannotCreateFile},
        BadWriteCase{"missing folder", [](const QString& d) { return d + "/nope/a.pdf"; }, 3,
                     rCannotCreateFile},
        BadWriteCase{"folder as target", [](const QString& d) { return d + "/folder.pdf"; }, 3,
                     rCannotCreateFile},
        BadWriteCase{"under a file",
                     [](const QString& d) { return d + "/existing.pdf/a.pdf"; }, 3,
                     rCannotCreateFile}),
    [](const auto& info) { return TestNameOf(info.param.label); });

TEST_F(Files, FullDiskKeepsTheOldFile)
{
    Put(P("doc.pdf"), "old content");
    const QByteArray big(4000, 'x');
    {
        // The inner scope ends the recording before the checks, which then work with the real
        // calls again.
        Recording r;
        r.data.writeBudget = 1500; // one short write, then ENOSPC
        // The first 1500 bytes do reach the disk, so the old file survives only if the new content
        // goes somewhere else until it is complete.
        EXPECT_EQ(WriteStringToFile(P("doc.pdf"), big), rFileWriteErr);
    }
    EXPECT_EQ(Slurp(P("doc.pdf")), "old content");
    EXPECT_EQ(Listing(dir.path()), QStringList{"doc.pdf"});

    // The system's reason is kept for the message the user reads.
    EXPECT_EQ(LastWriteErrorText(), QByteArray(strerror(ENOSPC)));
    {
        // Writes that take a few bytes at a time are continued, not failed.
        Recording r;
        // 4000 bytes in steps of at most 7 need at least 572 writes, each of which must resume
        // where the last one stopped.
        r.data.maxChunk = 7;
        EXPECT_EQ(WriteStringToFile(P("doc.pdf"), big), rOk);
    }
    // A successful write clears the reason, so an old error cannot be shown for a later operation.
    EXPECT_EQ(LastWriteErrorText(), QByteArray());
    EXPECT_NE(WriteStringToFile(P("no folder/doc.pdf"), big), rOk);
    EXPECT_EQ(LastWriteErrorText(), QByteArray(strerror(ENOENT)));
    // The target is the folder itself, which must report its own reason and not the ENOENT left by
    // the previous call.
    EXPECT_NE(WriteStringToFile(dir.path(), big), rOk);
    EXPECT_EQ(LastWriteErrorText(), QByteArray(strerror(EISDIR)));
    EXPECT_EQ(Slurp(P("doc.pdf")), big);
    EXPECT_EQ(Listing(dir.path()), QStringList{"doc.pdf"});
}

TEST_F(Files, FileSizeLimitFailsTheWrite)
{
    // The kernel itself cuts the write short at the limit (RLIMIT_FSIZE), as
    // a full disk would.
    Put(P("doc.pdf"), "old content");
    const QString path = P("doc.pdf");
    // The limit applies to a whole process and a lowered hard limit cannot be raised again without
    // privilege, so it is set in a child.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 1000 bytes, less than the 4000 to be written. With SIGXFSZ
        // ignored, passing the limit makes write fail with an error; by default the signal would
        // end the child.
        struct rlimit limit {1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(98);
        ::_exit(int(WriteStringToFile(path, QByteArray(4000, 'x'))));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // 98 means the limit could not be set, so the write was not tried.
    ASSERT_NE(WEXITSTATUS(status), 98);
    EXPECT_EQ(WEXITSTATUS(status), int(rFileWriteErr));
    EXPECT_EQ(Slurp(P("doc.pdf")), "old content");
    EXPECT_EQ(Listing(dir.path()), QStringList{"doc.pdf"});
}

TEST_F(Files, UnwritableFolderKeepsTheOldFile)
{
    // Mode 0666 opens the file itself to all users, so for a user who owns neither, the obstacle
    // is the folder's 0755, which allows no new entries.
    Put(P("doc.pdf"), "old content", 0666);
    const QString path = P("doc.pdf");
    const QString fresh = P("fresh.pdf");
    const int code = RunUnprivileged(dir.path(), [path, fresh] {
        const int replace = int(WriteStringToFile(path, "new"));
        const int create = int(WriteStringToFile(fresh, "new"));
        // Replacing and creating must fail with the same code; 99 flags a difference, which one
        // exit status could not express otherwise.
        return replace == create ? replace : 99;
    });
    if (code == 97 || code == 98)
        GTEST_SKIP() << "no unprivileged user to test permissions with";
    EXPECT_EQ(code, int(rCannotCreateFile));
    EXPECT_EQ(Slurp(P("doc.pdf")), "old content");
    EXPECT_EQ(Listing(dir.path()), QStringList{"doc.pdf"});
}

TEST_F(Files, SystemFolderIsNotWritableEvenForRoot)
{
    // procfs takes no new files from anyone: the write fails before it starts.
    const QByteArray before = Slurp("/proc/version");
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(WriteStringToFile("/proc/version", "x"), rCannotCreateFile);
    EXPECT_EQ(Slurp("/proc/version"), before);
    // A name that does not exist yet gets the same answer as the existing entry above.
    EXPECT_EQ(WriteStringToFile("/proc/lanternview-test.pdf", "x"), rCannotCreateFile);
}

// --- Creating and attributes ----------------------------------------------------

TEST_F(Files, CreateFileForWriting)
{
    TFileHandle h = CreateFileForWriting(P("a.pdf"));
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(::write(h.Fd(), "abc", 3), 3);
    // Closed before the content is read back, and the result is checked because a close can report
    // a late write error.
    EXPECT_TRUE(h.Close());
    EXPECT_EQ(Slurp(P("a.pdf")), "abc");
    h = CreateFileForWriting(P("a.pdf")); // truncates
    ASSERT_TRUE(h.IsValid());
    h.Close();
    EXPECT_EQ(Slurp(P("a.pdf")), "");

    // The drive-letter and backslash paths do not start with "/" and so are relative here; the
    // others fail on the name, its length or a missing folder.
    for (const QString& bad : {QString("C:/out/a.pdf"), QString("out\\a.pdf"), QString("C:\\out\\"),
                               P(".."), P(QString(256, 'x')), P(""), P("nope/a.pdf")})
        EXPECT_FALSE(CreateFileForWriting(bad).IsValid()) << bad.toStdString();
}

TEST_F(Files, WritesEveryNameLinuxAccepts)
{
    // Mounted network shares have ":" in their folder names; the user picks
    // such names too, and Linux allows everything but "/" and NUL.
    const QString share = P("smb-share:server=nas,share=docs");
    // The whole string is one folder name, as it contains no "/".
    ASSERT_TRUE(QDir().mkpath(share));
    for (const QString& name : {QString("a:b.pdf"), QString("wer?wie*was<>|\\\".pdf"), QString("tab\there.pdf"),
                                QString(".versteckt.pdf")}) {
        const QString path = share + "/" + name;
        EXPECT_EQ(WriteStringToFile(path, "inhalt"), rOk) << path.toStdString();
        EXPECT_EQ(Slurp(path), "inhalt") << path.toStdString();
        // Creating goes through a different entry point than writing, so each name has to pass
        // both.
        TFileHandle h = CreateFileForWriting(path);
        EXPECT_TRUE(h.IsValid()) << path.toStdString();
    }
}

TEST_F(Files, CreateRetriesOnceAfterClearingReadOnly)
{
    Put(P("ro.pdf"), "old", 0444);
    Recording r;
    r.data.failOpenOf = QFile::encodeName(P("ro.pdf"));
    r.data.failOpenTimes = 1; // what a read-only file does to a non-root writer
    TFileHandle h = CreateFileForWriting(P("ro.pdf"));
    EXPECT_TRUE(h.IsValid());
    // One wait of 50 ms belongs to the single retry, unlike the 200 ms between attempts at
    // reading.
    EXPECT_EQ(r.data.sleeps, std::vector<int>{50});
    EXPECT_EQ(ModeOf(P("ro.pdf")), 0644);

    // Not read-only: no second attempt.
    h.Close();
    r.data = Recorder();
    r.data.failOpenOf = QFile::encodeName(P("ro.pdf"));
    // The file is already 0644 from the first half, so there is no read-only state to clear and a
    // second attempt would have no better chance.
    r.data.failOpenTimes = -1;
    EXPECT_FALSE(CreateFileForWriting(P("ro.pdf")).IsValid());
    EXPECT_EQ(r.data.opens.size(), 1u);
    EXPECT_TRUE(r.data.sleeps.empty());
}

TEST_F(Files, ClearReadOnly)
{
    EXPECT_EQ(ClearReadOnly(P("missing")), rFileNotFound);
    EXPECT_EQ(ClearReadOnly(QString()), rFileNotFound);
    Put(P("rw"), "x", 0640);
    // A file its owner can already write is left alone, and the separate code tells the caller
    // that nothing was done.
    EXPECT_EQ(ClearReadOnly(P("rw")), rOk_NotChanged);
    Put(P("ro"), "x", 0440);
    EXPECT_EQ(ClearReadOnly(P("ro")), rOk);
    // Just the owner's bit is added: 0440 becomes 0640, and the group still cannot write.
    EXPECT_EQ(ModeOf(P("ro")), 0640);
}

// --- Path checks, both styles ------------------------------------------------------

struct PathCase {
    QString path;
    bool windows;
    bool posix;
};

// gtest uses this operator to print the row when a check fails.
std::ostream& operator<<(std::ostream& os, const PathCase& c)
{
    return os << '"' << c.path.toStdString() << '"';
}

class IsAbsolutePathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(IsAbsolutePathTable, BothVariantsAgree)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(IsAbsolutePath(c.path, TPathStyle::Windows), c.windows);
    EXPECT_EQ(IsAbsolutePath(c.path, TPathStyle::Posix), c.posix);
    // The byte overload must agree with the QString one on the same path.
    EXPECT_EQ(IsAbsolutePath(c.path.toUtf8(), TPathStyle::Windows), c.windows);
    EXPECT_EQ(IsAbsolutePath(c.path.toUtf8(), TPathStyle::Posix), c.posix);
    EXPECT_EQ(IsAbsolutePath(c.path), c.posix) << "POSIX is the default here";
}

// The Windows style wants an ASCII letter, a colon and a backslash, or two equal slashes in front
// of a server name. "C:/x", the mixed "\/x" and the "\\?\" prefix are refused. The POSIX style
// wants a leading "/", yet "//server/share" does not count.
INSTANTIATE_TEST_SUITE_P(
    Table, IsAbsolutePathTable,
    ::testing::Values(PathCase{"", false, false}, PathCase{"C:", false, false},
                      PathCase{"C:\\", true, false}, PathCase{"c:\\x\\a.pdf", true, false},
                      PathCase{"C:/x", false, false}, PathCase{"C:x", false, false},
                      PathCase{"1:\\x", false, false}, PathCase{u"Ä:\\x"_s, false, false},
                      PathCase{"\\\\server\\share", true, false},
                      PathCase{"//server/share", true, false},
                      PathCase{"\\\\?\\C:\\x", false, false}, PathCase{"\\/x", false, false},
                      PathCase{"/", false, true}, PathCase{"/x", false, true},
                      PathCase{"/tmp/a.pdf", false, true}, PathCase{"x/y", false, false},
                      PathCase{"~/a.pdf", false, false}));

TEST(IsAbsolutePath, ByteVariantOnInvalidUtf8)
{
    // The bytes after the prefix do not matter, so a path that is not valid UTF-8 is still
    // recognised as absolute.
    EXPECT_TRUE(IsAbsolutePath(QByteArray("/\xFF\xFE/a.pdf")));
    EXPECT_FALSE(IsAbsolutePath(QByteArray("\xFF:\\a.pdf"), TPathStyle::Windows));
    EXPECT_TRUE(IsAbsolutePath(QByteArray("\\\\\xFF"), TPathStyle::Windows));
}

class IsValidFilePathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(IsValidFilePathTable, Checks)
{
    EXPECT_EQ(IsValidFilePath(GetParam().path, TPathStyle::Windows), GetParam().windows);
    EXPECT_EQ(IsValidFilePath(GetParam().path, TPathStyle::Posix), GetParam().posix);
}

// A valid path is absolute and ends in a usable name. The limit of 255 counts characters in the
// Windows style but UTF-8 bytes in the POSIX style: 127 umlauts plus "a" make 2 * 127 + 1 = 255
// and pass, 128 umlauts make 256 and fail.
INSTANTIATE_TEST_SUITE_P(
    Table, IsValidFilePathTable,
    ::testing::Values(
        PathCase{"C:\\a.pdf", true, false}, PathCase{"\\\\server\\share\\a.pdf", true, false},
        PathCase{"C:/out/a.pdf", false, false}, PathCase{"out\\a.pdf", false, false},
        PathCase{"C:\\out\\", false, false}, PathCase{"C:\\out\\a?.pdf", false, false},
        PathCase{"C:\\" + QString(255, 'a'), true, false},
        PathCase{"C:\\" + QString(256, 'a'), false, false},
        PathCase{"C:\\a\tb.pdf", true, false}, // Windows rules leave control chars to the OS
        PathCase{"/tmp/a.pdf", false, true}, PathCase{"/a.pdf", false, true},
        PathCase{"/tmp/", false, false}, PathCase{"/", false, false},
        // POSIX: what Linux accepts, so ":" (network shares) and the other
        // characters Windows refuses are fine; only "/" separates.
        PathCase{"/tmp/a?.pdf", false, true}, PathCase{"/tmp/a:b.pdf", false, true},
        PathCase{"/tmp/a\\b.pdf", false, true}, PathCase{"/tmp/x:y/a.pdf", false, true},
        PathCase{"/run/user/0/gvfs/smb-share:server=nas,share=docs/a*<>|\".pdf", false, true},
        PathCase{"/tmp/" + QString(255, 'a'), false, true},
        PathCase{"/tmp/" + QString(256, 'a'), false, false},
        PathCase{u"/tmp/"_s + QString(127, u'\u00e4') + "a", false, true}, // 255 bytes
        PathCase{u"/tmp/"_s + QString(128, u'\u00e4'), false, false},     // 256 bytes
        PathCase{"/tmp/a\tb.pdf", false, true}, PathCase{"/tmp/a\x01.pdf", false, true},
        PathCase{"/tmp/a" + QString(QChar(0)) + ".pdf", false, false},
        PathCase{"/tmp/..", false, false}, PathCase{"/tmp/.", false, false},
        PathCase{"/tmp/...", false, true}, PathCase{"/tmp/.hidden.pdf", false, true},
        PathCase{"/tmp/a" + QString(QChar(0xD800)) + ".pdf", false, false},
        PathCase{u"/tmp/Bericht ä \U0001F600.pdf"_s, false, true},
        PathCase{u"/tmp/\uFFFD.pdf"_s, false, true}));

class IsValidPathCharsTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(IsValidPathCharsTable, Checks)
{
    EXPECT_EQ(IsValidPathChars(GetParam().path, TPathStyle::Windows), GetParam().windows);
    EXPECT_EQ(IsValidPathChars(GetParam().path, TPathStyle::Posix), GetParam().posix);
}

// Looks at characters alone, so the relative "rel\x" passes in both styles. In the Windows style a
// colon is fine in "C:\Users" but not in "\:\", and "/" is refused. The POSIX style refuses an
// empty path, a zero character and an unpaired surrogate, which has no valid UTF-8 form.
INSTANTIATE_TEST_SUITE_P(
    Table, IsValidPathCharsTable,
    ::testing::Values(PathCase{"C:\\Users\\x\\file.pdf", true, true},
                      PathCase{"C:\\a*b", false, true}, PathCase{"C:/x", false, true},
                      PathCase{"\\:\\", false, true}, PathCase{"", false, false},
                      PathCase{"/home/x/file.pdf", false, true}, PathCase{"/", false, true},
                      PathCase{"/a*b", false, true}, PathCase{"/a\nb", false, true},
                      PathCase{"/a:b/", false, true},
                      PathCase{"/a" + QString(QChar(0)), false, false},
                      PathCase{"/a" + QString(QChar(0xDC00)), false, false},
                      PathCase{"rel\\x", true, true}));

TEST(IsValidFileName, Table)
{
    for (const auto style : {TPathStyle::Windows, TPathStyle::Posix}) {
        EXPECT_FALSE(IsValidFileName("", style));
        EXPECT_TRUE(IsValidFileName("a", style));
        EXPECT_TRUE(IsValidFileName(QString(255, 'a'), style));
        EXPECT_FALSE(IsValidFileName(QString(256, 'a'), style));
    }
    // Each forbidden character is tried inside a name and as the whole name.
    for (const QChar c : FileNameForbiddenChars) {
        EXPECT_FALSE(IsValidFileName(QString("a") + c + "b", TPathStyle::Windows)) << c.toLatin1();
        EXPECT_FALSE(IsValidFileName(QString(c), TPathStyle::Windows));
        // Linux refuses only the separator.
        EXPECT_EQ(IsValidFileName(QString("a") + c + "b", TPathStyle::Posix), c != u'/') << c.toLatin1();
        EXPECT_EQ(IsValidFileName(QString(c), TPathStyle::Posix), c != u'/') << c.toLatin1();
    }
    EXPECT_TRUE(IsValidFileName("a\tb", TPathStyle::Windows));
    EXPECT_TRUE(IsValidFileName("a\tb", TPathStyle::Posix));
    EXPECT_FALSE(IsValidFileName(QString("a") + QChar(0), TPathStyle::Posix));
    EXPECT_FALSE(IsValidFileName("..", TPathStyle::Posix));
    EXPECT_EQ(FileNameForbiddenChars, QString("/*?\"<>|\\:"));
    // Lacks the backslash and the colon of the set above, because a Windows path needs both, as in
    // "C:\a".
    EXPECT_EQ(PathForbiddenChars, QString("/*?\"<>|"));
}

TEST(CharSets, ContainsAnyAndOutside)
{
    EXPECT_TRUE(ContainsAnyChar("a?b", "*?"));
    EXPECT_FALSE(ContainsAnyChar("ab", "*?"));
    EXPECT_FALSE(ContainsAnyChar("", "*?"));
    // Empty text has no characters, so both helpers answer false for it, whatever the set.
    EXPECT_FALSE(HasCharOutside("", "ab"));
    EXPECT_FALSE(HasCharOutside("abba", "ab"));
    EXPECT_TRUE(HasCharOutside("abc", "ab"));
}

// --- File names from titles -------------------------------------------------------

struct NameCase {
    QByteArray title;
    // 0 stands for no replacement: the offending character is dropped.
    char16_t replacement;
    // Counts whole characters, not bytes or UTF-16 units; 0 means no limit.
    qint32 max;
    QByteArray expected;
};

class MakeValidFileNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(MakeValidFileNameTable, Makes)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(MakeValidFileName(c.title, c.replacement, c.max), c.expected);
}

// 79 letters and two emoji cut at 80 keep the first emoji whole, all four bytes of it. Leading
// dots are replaced or dropped, so that a title gives no hidden file. The byte order mark and the
// text direction marks vanish even when a replacement is given.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeValidFileNameTable,
    ::testing::Values(
        NameCase{"Report: 2024/05", u'_', 80, "Report_ 2024_05"},
        NameCase{QByteArray(100, 'x'), u'_', 80, QByteArray(80, 'x')},
        NameCase{"tab\there\nline\r", u'_', 80, "tab_here_line_"},
        NameCase{QByteArray("nul\0byte", 8), u'_', 80, "nul_byte"},
        NameCase{"a?b*c<d>e|f\"g\\h:i/j", 0, 80, "abcdefghij"},
        NameCase{"\xC3\xA4" + QByteArray(79, 'a') + "\xF0\x9F\x98\x80!", u'_', 80,
                 "\xC3\xA4" + QByteArray(79, 'a')},
        NameCase{QByteArray(79, 'a') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", u'_', 80,
                 QByteArray(79, 'a') + "\xF0\x9F\x98\x80"},
        NameCase{"no limit: x", u'-', 0, "no limit- x"},
        NameCase{".bashrc", u'_', 80, "_bashrc"},
        NameCase{"...x.y", 0, 80, "x.y"},
        NameCase{"\xEF\xBB\xBF" "abc", u'_', 80, "abc"},
        NameCase{"a\xE2\x80\xAE" "b\xE2\x81\xA9" "c", u'_', 80, "abc"},
        NameCase{"", u'_', 80, ""}));

TEST(MakeValidFileName, UnchangedTitleIsTheSameBytes)
{
    const QByteArray title("Startseite \xC3\xA4 \xF0\x9F\x98\x80");
    // Compares the two addresses, not the text: an unchanged title must come back sharing its
    // buffer, without a copy.
    EXPECT_EQ(MakeValidFileName(title, u'_', 80).constData(), title.constData());
    // Invalid UTF-8 with nothing to change comes back byte for byte.
    const QByteArray broken("Seite \xFF\xC3");
    // A round trip through QString would turn the invalid bytes into replacement characters, so
    // the original has to be returned when nothing changes.
    EXPECT_EQ(MakeValidFileName(broken, u'_', 80), broken);
}

TEST(SanitizeFileName, InPlace)
{
    QString empty;
    // The result tells whether the string was changed, so an empty one gives false.
    EXPECT_FALSE(SanitizeFileName(empty, u'_', 80));
    QString s = "a:b";
    EXPECT_TRUE(SanitizeFileName(s, 0, 0));
    EXPECT_EQ(s, "ab");
    QString lone = QString(QChar(0xD800)) + "?";
    EXPECT_TRUE(SanitizeFileName(lone, u'_', 80));
    // The unpaired surrogate is kept and just the "?" is replaced; this function does not repair
    // the encoding.
    EXPECT_EQ(lone, QString(QChar(0xD800)) + "_");
    QString clean = "clean";
    // Five characters with a limit of 5 are exactly at the bound, so nothing is cut.
    EXPECT_FALSE(SanitizeFileName(clean, u'_', 5));
    EXPECT_EQ(clean, "clean");
}

// --- Folders ---------------------------------------------------------------------

TEST(Folders, FromTheUserDirectoriesWithTrailingSlash)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The slash is added just when missing, so a location that already ends in one, such as "/",
    // does not get a second.
    EXPECT_EQ(DesktopFolder(false), desktop.endsWith('/') ? desktop : desktop + '/');
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(DocumentsFolder(), docs.endsWith('/') ? docs : docs + '/');
    EXPECT_EQ(DocumentsFolder(), DocumentsFolder());
    // Gives the location as Qt reports it, without the added slash, so callers must join names to
    // it themselves.
    EXPECT_EQ(SpecialFolderPath(CSIDL_PERSONAL), docs);
    EXPECT_EQ(SpecialFolderPath(CSIDL_DESKTOPDIRECTORY), desktop);
    // An unknown folder number gives an empty string, which callers must check before they build a
    // path from it.
    EXPECT_TRUE(SpecialFolderPath(999).isEmpty());
    EXPECT_EQ(DesktopFolder(true), "/"); // no common desktop on this platform
}
