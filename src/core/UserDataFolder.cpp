#include "core/UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {

namespace {

// Deeper trees are left alone rather than risking running out of descriptors.
constexpr int MaxWipeDepth = 128;

const QRegularExpression& ProfileFolderName()
{
    static const QRegularExpression name(QStringLiteral("^p[0-9]+-[0-9a-z]+$"));
    return name;
}

QByteArray LockFileName(const QByteArray& folderName)
{
    return folderName + ".lock";
}

// Names in an open folder, without "." and "..". Read completely before
// anything is deleted, so deleting cannot make the listing skip entries.
bool ListFolder(int dirFd, std::vector<QByteArray>& names)
{
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

bool WipeAt(int dirFd, dev_t device, int depth);

// Deletes one entry of an open folder; a folder with its contents. Works on
// names relative to the open parent and opens sub-folders without following
// links, so a link (even one put in place of a folder meanwhile) is only ever
// unlinked. Entries on another file system (mount points) are not entered.
bool RemoveEntryAt(int dirFd, const QByteArray& name, dev_t device, int depth)
{
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
    if (st.st_dev != device || depth >= MaxWipeDepth)
        return false;
    const int subFd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (subFd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) // swapped for a link or file meanwhile
            return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
        return errno == ENOENT;
    }
    struct stat opened;
    bool ok = ::fstat(subFd, &opened) == 0 && opened.st_dev == device && WipeAt(subFd, device, depth + 1);
    ::close(subFd);
    if (ok)
        ok = ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
    return ok;
}

bool WipeAt(int dirFd, dev_t device, int depth)
{
    std::vector<QByteArray> names;
    if (!ListFolder(dirFd, names))
        return false;
    bool ok = true;
    for (const QByteArray& name : names)
        ok = RemoveEntryAt(dirFd, name, device, depth) && ok;
    return ok;
}

// True when no running process holds the lock file any more. Takes the lock
// when it is free, so two starting processes do not both clean up; the
// caller closes fd afterwards.
bool LockIsStale(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno == EWOULDBLOCK)
        return false;
    // No advisory locks on this file system: go by the recorded process id.
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    bool isNumber = false;
    const qint64 pid = n > 0 ? QByteArray(buffer, int(n)).trimmed().toLongLong(&isNumber) : 0;
    if (!isNumber || pid <= 0)
        return false; // cannot tell: keep it
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

QByteArray NativePath(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    return QFile::encodeName(clean);
}

} // namespace

TStandardResult WipeFolderContents(const QString& folder)
{
    if (folder.isEmpty())
        return rInvalidPath;
    const QByteArray native = NativePath(folder);
    if (native == "/")
        return rInvalidPath;
    // Without a trailing "/", O_NOFOLLOW refuses a link as the folder itself.
    const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return errno == ENOENT ? rFolderNotFound : rInvalidPath;
    struct stat st;
    bool ok = ::fstat(dirFd, &st) == 0 && WipeAt(dirFd, st.st_dev, 0);
    ::close(dirFd);
    return ok ? rOk : rCannotDeleteFile;
}

int RemoveStaleProfileFolders(const QString& userDataFolder)
{
    if (userDataFolder.isEmpty())
        return 0;
    const int dirFd = ::open(NativePath(userDataFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    struct stat folderStat;
    std::vector<QByteArray> names;
    if (::fstat(dirFd, &folderStat) != 0 || !ListFolder(dirFd, names)) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    for (const QByteArray& name : names) {
        if (!ProfileFolderName().match(QString::fromLatin1(name)).hasMatch())
            continue;
        const QByteArray lockName = LockFileName(name);
        int lockFd = ::openat(dirFd, lockName.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (lockFd < 0 && errno != ENOENT)
            continue; // a lock we cannot inspect: its owner may still run
        // A folder without a lock file is never a live one: a process creates
        // its lock before its folder and removes it after.
        if (lockFd >= 0 && !LockIsStale(lockFd)) {
            ::close(lockFd);
            continue;
        }
        if (RemoveEntryAt(dirFd, name, folderStat.st_dev, 0)) {
            ++removed;
            if (lockFd >= 0)
                ::unlinkat(dirFd, lockName.constData(), 0);
        }
        if (lockFd >= 0)
            ::close(lockFd);
    }
    // Lock files whose folder is already gone.
    static const QRegularExpression lockPattern(QStringLiteral("^(p[0-9]+-[0-9a-z]+)\\.lock$"));
    for (const QByteArray& name : names) {
        const auto match = lockPattern.match(QString::fromLatin1(name));
        if (!match.hasMatch())
            continue;
        struct stat st;
        if (::fstatat(dirFd, match.captured(1).toLatin1().constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const int lockFd = ::openat(dirFd, name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (lockFd < 0)
            continue;
        if (LockIsStale(lockFd))
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(lockFd);
    }
    ::close(dirFd);
    return removed;
}

TProcessProfileFolder::~TProcessProfileFolder()
{
    Release(false);
}

bool TProcessProfileFolder::Acquire(const QString& userDataFolder)
{
    if (IsAcquired() || userDataFolder.isEmpty() || !QDir().mkpath(userDataFolder))
        return false;
    const QString parent = QFileInfo(userDataFolder).absoluteFilePath();
    const QString name = QStringLiteral("p%1-%2")
                             .arg(::getpid())
                             .arg(QString::number(QRandomGenerator::system()->generate64(), 36));
    const QByteArray folder = NativePath(parent + QLatin1Char('/') + name);
    const QByteArray lock = LockFileName(folder);
    const QByteArray pending = lock + ".new";

    // The lock is taken under a name no one looks at and then renamed into
    // place, so no other process ever sees the lock file unlocked.
    const int fd = ::open(pending.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const int lockResult = ::flock(fd, LOCK_EX | LOCK_NB);
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    const bool ok = (lockResult == 0 || errno != EWOULDBLOCK)
        && ::write(fd, pid.constData(), size_t(pid.size())) == pid.size()
        && ::rename(pending.constData(), lock.constData()) == 0;
    if (!ok) {
        ::unlink(pending.constData());
        ::close(fd);
        return false;
    }
    if (::mkdir(folder.constData(), 0700) != 0) {
        ::unlink(lock.constData());
        ::close(fd);
        return false;
    }
    FLockFd = fd;
    FPath = QFile::decodeName(folder);
    FLockPath = QFile::decodeName(lock);
    return true;
}

TStandardResult TProcessProfileFolder::Wipe()
{
    if (!IsAcquired())
        return rNotStarted;
    return WipeFolderContents(FPath);
}

void TProcessProfileFolder::Release(bool wipe)
{
    if (!IsAcquired())
        return;
    if (wipe && Wipe() == rOk) {
        const QByteArray folder = QFile::encodeName(FPath);
        // The folder goes first and its lock last: a folder without a lock is
        // taken for abandoned by every other process.
        if (::rmdir(folder.constData()) == 0 || errno == ENOENT)
            ::unlink(QFile::encodeName(FLockPath).constData());
    }
    ::close(FLockFd);
    FLockFd = -1;
    FPath.clear();
    FLockPath.clear();
}

} // namespace lv
