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

// Folders this deep below the one being emptied are reopened from an
// ancestor instead of keeping a descriptor open each, so any depth is wiped
// within a few descriptors.
constexpr std::size_t MaxOpenLevels = 32;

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

// One folder on the way down: its name in the parent, its identity, the
// entries still to delete, and an open descriptor while it is shallow enough.
struct TWipeLevel {
    QByteArray Name;
    ino_t Inode = 0;
    int Fd = -1;
    std::vector<QByteArray> Pending;
};

void CloseLevels(std::vector<TWipeLevel>& levels)
{
    for (TWipeLevel& level : levels)
        if (level.Fd >= 0)
            ::close(level.Fd);
    levels.clear();
}

// Opens the sub-folder name of dirFd without following a link, on device;
// -1 when it is something else by now.
int OpenSubFolder(int dirFd, const QByteArray& name, dev_t device, ino_t* inode = nullptr)
{
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != device || (inode && *inode != 0 && st.st_ino != *inode)) {
        ::close(fd);
        errno = ESTALE; // another folder by now: leave it
        return -1;
    }
    if (inode)
        *inode = st.st_ino;
    return fd;
}

// The descriptor of levels[index], reopened level by level from the nearest
// open ancestor (checking that each folder is still the one listed) when it
// was closed; -1 when the way down changed meanwhile.
int LevelFd(int rootFd, std::vector<TWipeLevel>& levels, std::size_t index, dev_t device)
{
    if (levels[index].Fd >= 0)
        return levels[index].Fd;
    std::size_t open = index;
    while (open > 0 && levels[open - 1].Fd < 0)
        --open;
    // The last levels of the way down stay open for the folders that follow.
    const std::size_t keepFrom = index + 1 >= MaxOpenLevels ? index + 1 - MaxOpenLevels : 0;
    int fd = open == 0 ? rootFd : levels[open - 1].Fd;
    bool owned = false; // fd was opened here and is not kept in levels
    for (std::size_t i = open; i <= index; ++i) {
        const int next = OpenSubFolder(fd, levels[i].Name, device, &levels[i].Inode);
        if (owned)
            ::close(fd);
        if (next < 0)
            return -1;
        fd = next;
        owned = i < keepFrom;
        if (!owned)
            levels[i].Fd = fd;
    }
    return fd;
}

// Deletes everything inside the open folder rootFd, without recursion:
// a tree of any depth costs memory for its names, not stack or descriptors.
// Names are resolved relative to open folders and sub-folders are opened
// without following links, so a link (even one put in place of a folder
// meanwhile) is only ever unlinked. Entries on another file system (mount
// points) are not entered.
bool WipeAt(int rootFd, dev_t device)
{
    std::vector<TWipeLevel> levels;
    std::vector<QByteArray> top;
    if (!ListFolder(rootFd, top))
        return false;
    bool ok = true;
    // The folder whose entries are deleted now: the root, or levels.back().
    auto pending = [&]() -> std::vector<QByteArray>& { return levels.empty() ? top : levels.back().Pending; };
    for (;;) {
        std::vector<QByteArray>& names = pending();
        if (names.empty()) {
            if (levels.empty())
                break;
            // A folder emptied (or given up on): close it and remove it from its parent.
            TWipeLevel done = std::move(levels.back());
            levels.pop_back();
            if (done.Fd >= 0)
                ::close(done.Fd);
            const int parentFd = levels.empty() ? rootFd : LevelFd(rootFd, levels, levels.size() - 1, device);
            if (parentFd < 0) {
                ok = false;
                CloseLevels(levels);
                break;
            }
            if (::unlinkat(parentFd, done.Name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                ok = false;
            continue;
        }
        const QByteArray name = std::move(names.back());
        names.pop_back();
        const int dirFd = levels.empty() ? rootFd : LevelFd(rootFd, levels, levels.size() - 1, device);
        if (dirFd < 0) {
            ok = false;
            names.clear();
            continue;
        }
        struct stat st;
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = ok && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            ok = (::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT) && ok;
            continue;
        }
        if (st.st_dev != device) {
            ok = false;
            continue;
        }
        ino_t inode = st.st_ino;
        const int subFd = OpenSubFolder(dirFd, name, device, &inode);
        if (subFd < 0) {
            if (errno == ELOOP || errno == ENOTDIR) // swapped for a link or file meanwhile
                ok = (::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT) && ok;
            else
                ok = ok && errno == ENOENT;
            continue;
        }
        TWipeLevel level;
        level.Name = name;
        level.Inode = inode;
        level.Fd = subFd;
        if (!ListFolder(subFd, level.Pending)) {
            ::close(subFd);
            ok = false;
            continue;
        }
        // Deep down only the last few levels stay open.
        if (levels.size() >= MaxOpenLevels) {
            TWipeLevel& old = levels[levels.size() - MaxOpenLevels];
            if (old.Fd >= 0) {
                ::close(old.Fd);
                old.Fd = -1;
            }
        }
        levels.push_back(std::move(level));
    }
    return ok;
}

// Deletes one entry of an open folder; a folder with its contents.
bool RemoveEntryAt(int dirFd, const QByteArray& name, dev_t device)
{
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
    if (st.st_dev != device)
        return false;
    ino_t inode = st.st_ino;
    const int subFd = OpenSubFolder(dirFd, name, device, &inode);
    if (subFd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) // swapped for a link or file meanwhile
            return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
        return errno == ENOENT;
    }
    bool ok = WipeAt(subFd, device);
    ::close(subFd);
    if (ok)
        ok = ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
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
    bool ok = ::fstat(dirFd, &st) == 0 && WipeAt(dirFd, st.st_dev);
    ::close(dirFd);
    return ok ? rOk : rCannotDeleteFile;
}

int RemoveStaleProfileFolders(const QString& userDataFolder)
{
    if (userDataFolder.isEmpty())
        return 0;
    // A linked user-data folder is refused: what it points at is not ours.
    const int dirFd = ::open(NativePath(userDataFolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
        if (RemoveEntryAt(dirFd, name, folderStat.st_dev)) {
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

bool IsLinkedFolder(const QString& folder)
{
    struct stat st;
    return !folder.isEmpty() && ::lstat(NativePath(folder).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool TProcessProfileFolder::Acquire(const QString& userDataFolder)
{
    if (IsAcquired() || userDataFolder.isEmpty() || IsLinkedFolder(userDataFolder)
        || !QDir().mkpath(userDataFolder))
        return false;
    const QString parent = QFileInfo(userDataFolder).absoluteFilePath();
    // Everything below happens relative to the folder opened here, so a link
    // put in its place later is never followed.
    const int rootFd = ::open(NativePath(parent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (rootFd < 0)
        return false;
    const QByteArray name = QStringLiteral("p%1-%2")
                                .arg(::getpid())
                                .arg(QString::number(QRandomGenerator::system()->generate64(), 36))
                                .toLatin1();
    const QByteArray lock = LockFileName(name);
    const QByteArray pending = lock + ".new";

    // The lock is taken under a name no one looks at and then renamed into
    // place, so no other process ever sees the lock file unlocked.
    const int fd = ::openat(rootFd, pending.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        ::close(rootFd);
        return false;
    }
    const int lockResult = ::flock(fd, LOCK_EX | LOCK_NB);
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    const bool ok = (lockResult == 0 || errno != EWOULDBLOCK)
        && ::write(fd, pid.constData(), size_t(pid.size())) == pid.size()
        && ::renameat(rootFd, pending.constData(), rootFd, lock.constData()) == 0;
    if (!ok) {
        ::unlinkat(rootFd, pending.constData(), 0);
        ::close(fd);
        ::close(rootFd);
        return false;
    }
    if (::mkdirat(rootFd, name.constData(), 0700) != 0) {
        ::unlinkat(rootFd, lock.constData(), 0);
        ::close(fd);
        ::close(rootFd);
        return false;
    }
    FLockFd = fd;
    FRootFd = rootFd;
    FName = name;
    FPath = QFile::decodeName(NativePath(parent) + '/' + name);
    return true;
}

TStandardResult TProcessProfileFolder::Wipe()
{
    if (!IsAcquired())
        return rNotStarted;
    const int dirFd = ::openat(FRootFd, FName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return errno == ENOENT ? rFolderNotFound : rInvalidPath;
    struct stat st;
    const bool ok = ::fstat(dirFd, &st) == 0 && WipeAt(dirFd, st.st_dev);
    ::close(dirFd);
    return ok ? rOk : rCannotDeleteFile;
}

void TProcessProfileFolder::Release(bool wipe)
{
    if (!IsAcquired())
        return;
    if (wipe && Wipe() == rOk) {
        // The folder goes first and its lock last: a folder without a lock is
        // taken for abandoned by every other process.
        if (::unlinkat(FRootFd, FName.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            ::unlinkat(FRootFd, LockFileName(FName).constData(), 0);
    }
    ::close(FLockFd);
    ::close(FRootFd);
    FLockFd = -1;
    FRootFd = -1;
    FPath.clear();
    FName.clear();
}

} // namespace lv
