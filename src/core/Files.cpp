/*
 * Reads and writes whole files over POSIX calls and checks or builds the paths and names used for
 * them. A QString path is first turned into native bytes by ToNativePath, and one that cannot be
 * encoded faithfully is refused before any system call. Reads go through OpenFileRetrying, which
 * hands over a regular file positioned at its start. WriteBytesToFile fills a temporary file and
 * then renames it over the target, leaving the system's reason for a failure in a per-thread
 * variable. The swappable table CurrentCalls is shared by these routines for opening, writing and
 * waiting.
 */
#include "core/Files.h"

#include <cstring>

#include "core/Strings.h"
#include "core/UserFolders.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace lv {

const QString FileNameForbiddenChars = QStringLiteral("/*?\"<>|\\:");
const QString PathForbiddenChars = QStringLiteral("/*?\"<>|");

namespace {

// The first size that is refused: 2147483648 bytes, so a file of 2147483647 bytes is still read.
constexpr qint64 MaxReadableSize = qint64(1) << 31;

// The wrapper exists because ::open is variadic: its address does not fit the three-parameter
// pointer in TFileSystemCalls.
int DefaultOpen(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

ssize_t DefaultWrite(int fd, const void* data, size_t count)
{
    return ::write(fd, data, count);
}

void DefaultSleep(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

constexpr TFileSystemCalls DefaultCalls{DefaultOpen, DefaultWrite, DefaultSleep};
// Starts as a copy of DefaultCalls and is read at each call, so a swap takes effect at once. It
// has no lock: swap it only while no other thread is inside a file routine.
TFileSystemCalls CurrentCalls = DefaultCalls;

// A high surrogate followed directly by a low one is skipped as a pair; whatever surrogate is left
// stands alone. D83D DE00 passes, while D83D at the end of the text, or DE00 without a high one
// before it, gives true.
bool HasLoneSurrogate(const QString& s)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            return true;
    }
    return false;
}

// The bytes the system call gets for a path. A NUL would cut the path short
// and an unpaired surrogate has no encoding, so either would name some other
// file: such a path names no file at all.
bool ToNativePath(const QString& path, QByteArray& native)
{
    if (path.contains(QChar(0)) || HasLoneSurrogate(path))
        return false;
    // Written only on success; after false the caller's bytes are as they were before.
    native = QFile::encodeName(path);
    return true;
}

// Works on the text alone. "/d/a" gives "/d", "/a" gives "/" rather than an empty string, and "a"
// gives "." so that the result can be opened as a folder.
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// Follows symbolic links at the last component, as editors do, so that the
// file a link names gets the new content and the link stays a link. Empty on
// a loop.
QByteArray ResolveLinks(QByteArray path)
{
    // Each round replaces the path by the link's target. The bound ends a cycle such as a -> b ->
    // a, which would otherwise go round forever.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        // A failing lstat also ends the walk with the current path. That lets a new file, or the
        // missing target of a dangling link, be created under that name.
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        // readlink adds no terminator and cuts silently, so a result that fills the whole buffer
        // may be incomplete and is refused rather than followed.
        if (n <= 0 || n >= target.size())
            return QByteArray();
        target.truncate(n);
        // A relative target counts from the folder of the link, not from the working directory:
        // "/d/l" naming "x/f" becomes "/d/x/f". Any ".." stays in the path for the kernel to
        // resolve, because folding it in the text would go wrong behind a linked folder.
        path = target.startsWith('/') ? target : FolderOf(path) + '/' + target;
    }
    return QByteArray();
}

// A write may take fewer bytes than offered, so the loop goes on from what was accepted: 10 bytes
// with 4 taken leaves a second call for 6 at offset 4. Length 0 makes no call and succeeds, which
// is also why null data is harmless then.
bool WriteAll(int fd, const char* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        // At most 1 GiB per call, since Linux transfers a little under 2 GiB in one write anyway.
        const size_t chunk = size_t(std::min<qint64>(length - done, qint64(1) << 30));
        const ssize_t n = CurrentCalls.Write(fd, data + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // a full disk shows as a short write, then ENOSPC
        done += n;
    }
    return true;
}

// A fresh file beside the target that nobody else has opened.
TFileHandle CreateTempFileIn(const QByteArray& folder, mode_t mode, QByteArray& tempPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint64 r = QRandomGenerator::global()->generate64();
        tempPath = folder + "/.lv-" + QByteArray::number(r, 36) + ".tmp";
        // O_EXCL makes the open fail when the name exists, even as a symbolic link, so an existing
        // file is neither reused nor truncated.
        const int fd = CurrentCalls.Open(tempPath.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0)
            return TFileHandle(fd);
        // Only a name collision is worth another random name; a missing permission or a full disk
        // would fail the same way each time.
        if (errno != EEXIST)
            break;
    }
    tempPath.clear();
    return TFileHandle();
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// One body for UTF-8 bytes and UTF-16 text; the lambda widens either to char16_t. Bytes go through
// unsigned char because a signed char above 0x7F would turn into a wrong large value.
template <class Text>
bool IsAbsoluteImpl(const Text& path, TPathStyle style)
{
    const qsizetype n = path.size();
    auto at = [&](qsizetype i) -> char16_t {
        if constexpr (std::is_same_v<Text, QByteArray>)
            return static_cast<unsigned char>(path[i]);
        else
            return path[i].unicode();
    };
    // "/" and "/a" pass, "//a" does not.
    if (style == TPathStyle::Posix)
        return n >= 1 && at(0) == u'/' && (n == 1 || at(1) != u'/');
    // Three characters are the least both Windows forms need, and the check keeps the index 2
    // below in range. "C:\" passes, while "C:" and "C:a" do not.
    if (n < 3)
        return false;
    // Only the first character is narrowed to a single byte; outside ASCII it
    // matches nothing.
    const char16_t c0 = at(0) < 0x80 ? at(0) : 0;
    // Both leading delimiters must be the same one, and a server name must begin right after them:
    // "\\s" passes, "\/s" and "\\\" do not.
    if ((c0 == u'\\' || c0 == u'/') && at(1) == c0 && !FileNameForbiddenChars.contains(QChar(at(2))))
        return true;
    return at(1) == u':' && at(2) == u'\\' && IsAsciiLetter(c0);
}

// Characters that change how the text around them is shown without showing
// themselves: the bidirectional embeddings, overrides and isolates, which can
// make "fdp.exe" read as "exe.pdf", and the zero-width characters.
bool IsInvisibleFormatChar(char32_t cp)
{
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)
        || (cp >= 0x200B && cp <= 0x200F) || cp == 0x2060 || cp == 0xFEFF;
}

} // namespace

// --- TFileHandle -------------------------------------------------------------

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor and leave the handle invalid.
    if (this != &other) {
        Close();
        FFd = other.Release();
    }
    return *this;
}

// Gives the descriptor away: the caller must close it from now on, and the destructor finds
// nothing left to do.
int TFileHandle::Release()
{
    const int fd = FFd;
    FFd = -1;
    return fd;
}

bool TFileHandle::Close()
{
    if (FFd < 0)
        return true;
    // The handle forgets the number before closing it. The system may give the same number to the
    // next file opened, and a second Close or the destructor must not close that one.
    const int fd = Release();
    return ::close(fd) == 0;
}

// --- File content -------------------------------------------------------------

TStandardResult OpenFileRetrying(const QString& path, bool exclusive, qint32 attempts,
                                 TFileHandle& handle, qint64& size)
{
    // Closes whatever the caller's handle held, so on every failure it is invalid and size is 0.
    handle = TFileHandle();
    size = 0;
    if (path.isEmpty())
        return rNoFilename;
    QByteArray native;
    if (!ToNativePath(path, native))
        return rFileNotFound;
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    const int flags = (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    qint32 failed = 0;
    for (;;) {
        // Goes through the swappable table, so a replacement can make each attempt fail. The waits
        // use the table too.
        const int fd = CurrentCalls.Open(native.constData(), flags, 0);
        if (fd >= 0) {
            // Owns the descriptor from here on, so that each early return below closes it. These
            // returns are final: once an open has succeeded there is no further attempt.
            TFileHandle file(fd);
            struct stat st;
            if (::fstat(fd, &st) != 0)
                return rCannotOpenFile;
            // A folder can be opened for reading, so it is caught here. Opening one for writing
            // fails, and the stat further down catches that case.
            if (S_ISDIR(st.st_mode))
                return rFileNotFound;
            if (!S_ISREG(st.st_mode))
                return rCannotOpenFile; // a device or pipe has no whole content
            const off_t end = ::lseek(fd, 0, SEEK_END);
            // The seek to the end measured the size; the position must go back, or the caller's
            // first read would find the end of the file.
            if (end < 0 || ::lseek(fd, 0, SEEK_SET) != 0)
                return rCannotOpenFile;
            size = end;
            handle = std::move(file);
            return rOk;
        }
        // Retry only while the file is there: a missing one is final.
        struct stat st;
        if (::stat(native.constData(), &st) != 0) {
            // EACCES means that a folder on the way may not be searched, so it is unknown whether
            // the file exists. That counts as a failed attempt, not as a missing file.
            if (errno != EACCES)
                return rFileNotFound;
        } else if (S_ISDIR(st.st_mode)) {
            return rFileNotFound;
        }
        // Counted before the wait, so the last failure returns without a delay: 3 attempts wait
        // twice, 400 ms in all. A value of 1 or less still tries once.
        if (++failed >= attempts)
            return rCannotOpenFile;
        CurrentCalls.Sleep(200);
    }
}

TStandardResult ReadFileLimited(const QString& path, qint32 maxBytes, QByteArray& content)
{
    content.clear();
    if (path.isEmpty())
        return rNoFilename;
    TFileHandle file;
    qint64 size = 0;
    const TStandardResult opened = OpenFileRetrying(path, false, 3, file, size);
    if (opened != rOk)
        return opened;
    if (size == 0)
        return rOk;
    // Judged by the size of the file, not by maxBytes: a file of 3 GiB is refused even when only
    // its first 1024 bytes are wanted.
    if (size >= MaxReadableSize)
        return rInvalidLength;
    // Bytes to read: a size of 5000 with maxBytes 1024 gives 1024, with 0 or 9000 it gives 5000.
    // Data appended after the size was taken is left out.
    qint64 count = size;
    if (maxBytes > 0 && maxBytes < count)
        count = maxBytes;
    if (!TrySetLength(content, count)) {
        content.clear();
        return rOutOfMemoryErr;
    }
    char* p = content.data();
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::read(file.Fd(), p + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the end came early because the file shrank after it was measured. The short
        // count then becomes rFileReadErr below instead of a truncated content.
        if (n <= 0)
            break;
        done += n;
    }
    if (done < count) {
        content.clear();
        return rFileReadErr;
    }
    return rOk;
}

TStandardResult ReadFileToString(const QString& path, QByteArray& content)
{
    return ReadFileLimited(path, 0, content);
}

TStandardResult ClearReadOnly(const QString& path)
{
    QByteArray native;
    struct stat st;
    if (!ToNativePath(path, native) || ::stat(native.constData(), &st) != 0)
        return rFileNotFound;
    // Looks at the owner's bit, not at whether this process may write: another user's file with
    // mode 0644 gives rOk_NotChanged.
    if (st.st_mode & S_IWUSR)
        return rOk_NotChanged;
    // The mask strips the file type bits from st_mode and keeps the permissions: 0444 becomes
    // 0644.
    return ::chmod(native.constData(), (st.st_mode & 07777) | S_IWUSR) == 0 ? rOk : rErr;
}

// Empties the file in place, unlike WriteBytesToFile, so the old content is lost as soon as the
// open succeeds.
TFileHandle CreateFileForWriting(const QString& path)
{
    QByteArray native;
    if (!IsValidFilePath(path) || !ToNativePath(path, native))
        return TFileHandle();
    const int flags = O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY;
    int fd = CurrentCalls.Open(native.constData(), flags, 0666);
    // Only rOk, meaning the write bit was missing and is now set, leads to the second open;
    // rOk_NotChanged shows that the failure had another cause. If that open fails too, fd is
    // negative and the handle is invalid.
    if (fd < 0 && ClearReadOnly(path) == rOk) {
        CurrentCalls.Sleep(50);
        fd = CurrentCalls.Open(native.constData(), flags, 0666);
    }
    return TFileHandle(fd);
}

namespace {

// One value per thread, so a failing write elsewhere cannot change the reason before the caller
// asks for it.
thread_local int LastWriteErrno = 0;

// A failure of WriteBytesToFile with the system's reason kept for the caller.
TStandardResult WriteFailed(TStandardResult result, int error)
{
    LastWriteErrno = error;
    return result;
}

} // namespace

int LastWriteError()
{
    return LastWriteErrno;
}

QByteArray LastWriteErrorText()
{
    return LastWriteErrno ? QByteArray(::strerror(LastWriteErrno)) : QByteArray();
}

TStandardResult WriteBytesToFile(const QString& path, const void* data, qint64 length)
{
    // Cleared first, so the refusals below that return a plain code report no system reason
    // instead of one left from an earlier call.
    LastWriteErrno = 0;
    if (path.isEmpty())
        return rNoFilename;
    if (length < 0 || (!data && length > 0))
        return rParametersErr;
    QByteArray native;
    if (!IsValidFilePath(path) || !ToNativePath(path, native))
        return rCannotCreateFile;
    const QByteArray target = ResolveLinks(native);
    if (target.isEmpty())
        return rCannotCreateFile;

    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return WriteFailed(rCannotCreateFile, S_ISDIR(old.st_mode) ? EISDIR : EINVAL); // never replace a folder, device or pipe
    // Only ENOENT means there is nothing to replace. After any other error the state of the target
    // is unknown, so nothing is created.
    if (!exists && errno != ENOENT)
        return WriteFailed(rCannotCreateFile, errno);

    // The new content is complete on disk before it takes the target's name;
    // until then the old file is untouched.
    const QByteArray folder = FolderOf(target);
    QByteArray tempPath;
    // While it stands in for an existing file the copy is private (0600), because that file may be
    // unreadable to others and its mode is set only below. A new file gets the usual 0666 less the
    // umask.
    TFileHandle temp = CreateTempFileIn(folder, exists ? 0600 : 0666, tempPath);
    if (!temp.IsValid())
        return WriteFailed(rCannotCreateFile, errno);
    // The owner comes before the mode because changing the owner can clear the set-user-ID and
    // set-group-ID bits. Both are best effort: an ordinary user may not give files away, and the
    // file then keeps the writer as owner.
    if (exists) {
        // Keep owner and permissions of the file being replaced; it becomes
        // writable, as clearing a read-only flag would make it.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(temp.Fd(), old.st_uid, old.st_gid);
        (void)::fchmod(temp.Fd(), (old.st_mode & 07777) | S_IWUSR);
    }

    TStandardResult result = rOk;
    // errno is copied at each failing step, since the close and the unlink that follow may
    // overwrite it.
    int error = 0;
    if (!WriteAll(temp.Fd(), static_cast<const char*>(data), length) || ::fsync(temp.Fd()) != 0) {
        result = rFileWriteErr;
        error = errno;
    }
    // Close stands first in the condition so that it runs after a failed write too; the second
    // half keeps the earlier error from being replaced.
    if (!temp.Close() && result == rOk) {
        result = rFileWriteErr;
        error = errno;
    }
    // The rename swaps the file in one step, so another process sees either the old content or the
    // new. This works only within one file system, hence the temporary file in the target's own
    // folder.
    if (result == rOk && ::rename(tempPath.constData(), target.constData()) != 0) {
        result = rCannotCreateFile;
        error = errno;
    }
    if (result != rOk) {
        ::unlink(tempPath.constData());
        return WriteFailed(result, error);
    }
    // Make the new name durable as well; a failure here loses nothing.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return rOk;
}

TStandardResult WriteStringToFile(const QString& path, const QByteArray& content)
{
    return WriteBytesToFile(path, content.constData(), content.size());
}

// --- Paths and names ----------------------------------------------------------

bool IsAbsolutePath(const QByteArray& path, TPathStyle style)
{
    return IsAbsoluteImpl(path, style);
}

bool IsAbsolutePath(const QString& path, TPathStyle style)
{
    return IsAbsoluteImpl(path, style);
}

bool ContainsAnyChar(const QString& text, const QString& set)
{
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return set.contains(c); });
}

// False for an empty text, which is how the Windows checks below refuse empty names and folders
// without a test of their own.
bool HasCharOutside(const QString& text, const QString& set)
{
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return !set.contains(c); });
}

bool IsValidFileName(const QString& name, TPathStyle style)
{
    if (style == TPathStyle::Windows)
        return name.size() < 256 && HasCharOutside(name, FileNameForbiddenChars)
            && !ContainsAnyChar(name, FileNameForbiddenChars);
    // What Linux accepts: any bytes but "/" and NUL, at most 255 of them.
    // "." and ".." name folders, never a file. An unpaired surrogate has no
    // encoding, so it would name some other file.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'/') && !name.contains(QChar(0)) && !HasLoneSurrogate(name)
        && QFile::encodeName(name).size() <= 255;
}

bool IsValidPathChars(const QString& path, TPathStyle style)
{
    if (style == TPathStyle::Windows)
        return HasCharOutside(path, FileNameForbiddenChars)
            && !ContainsAnyChar(path, PathForbiddenChars);
    // The root "/" is a folder path of delimiters only.
    return !path.isEmpty() && !path.contains(QChar(0)) && !HasLoneSurrogate(path);
}

bool IsValidFilePath(const QString& path, TPathStyle style)
{
    if (!IsAbsolutePath(path, style))
        return false;
    // An absolute path holds at least one delimiter, so a cut is found. "/a/b" splits into "/a/"
    // and "b"; "/a/" leaves an empty name and is refused, so a folder path with its final
    // delimiter is no file path.
    qsizetype cut = path.lastIndexOf(u'/');
    if (style == TPathStyle::Windows)
        cut = std::max({cut, path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
    const QString name = path.mid(cut + 1);
    const QString folder = path.left(cut + 1);
    return IsValidFileName(name, style) && IsValidPathChars(folder, style);
}

// Runs in a fixed order: invisible and forbidden characters, then leading dots, then the length.
// The result can be empty, as "..." with replacement 0 becomes "" and returns true, so callers
// need a name to fall back on.
bool SanitizeFileName(QString& name, char16_t replacement, qint32 maxLength)
{
    if (name.isEmpty())
        return false;
    // Code points, with surrogate pairs joined; an unpaired surrogate stays a
    // unit of its own.
    std::vector<char32_t> points;
    points.reserve(size_t(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size()
            && QChar::isLowSurrogate(name[i + 1].unicode())) {
            points.push_back(QChar::surrogateToUcs4(c, name[i + 1].unicode()));
            ++i;
        } else {
            points.push_back(c);
        }
    }
    bool changed = false;
    // Runs backwards, so erasing an entry does not shift those still to be visited.
    for (size_t i = points.size(); i-- > 0;) {
        const char32_t cp = points[i];
        // None of the characters looked for lies above U+FFFF, and the narrowing below would
        // misread such a code point: U+1002F would become "/".
        if (cp > 0xFFFF)
            continue;
        if (IsInvisibleFormatChar(cp)) {
            points.erase(points.begin() + std::ptrdiff_t(i));
            changed = true;
        } else if (cp < 0x20 || FileNameForbiddenChars.contains(QChar(char16_t(cp)))) {
            if (replacement != 0)
                points[i] = replacement;
            else
                points.erase(points.begin() + std::ptrdiff_t(i));
            changed = true;
        }
    }
    // A leading dot would hide the file (".bashrc") or name a folder ("..").
    size_t dots = 0;
    // Counted after the first pass, since that can bring a dot to the front: U+200B followed by
    // ".a" is ".a" by now. With replacement "_", "..a" becomes "__a".
    while (dots < points.size() && points[dots] == U'.')
        ++dots;
    if (dots > 0) {
        // A dot as replacement would put the leading dots back, so they are removed then.
        if (replacement != 0 && replacement != u'.')
            std::fill(points.begin(), points.begin() + std::ptrdiff_t(dots), char32_t(replacement));
        else
            points.erase(points.begin(), points.begin() + std::ptrdiff_t(dots));
        changed = true;
    }
    // Counts code points, so no surrogate pair is split. It is no byte limit: 100 code points
    // outside the basic plane take 200 UTF-16 units and 400 bytes in UTF-8.
    if (maxLength > 0 && points.size() > size_t(maxLength)) {
        points.resize(size_t(maxLength));
        changed = true;
    }
    if (changed) {
        QString out;
        out.reserve(qsizetype(points.size()));
        for (char32_t cp : points) {
            if (cp > 0xFFFF) {
                out.append(QChar(QChar::highSurrogate(cp)));
                out.append(QChar(QChar::lowSurrogate(cp)));
            } else {
                out.append(QChar(char16_t(cp)));
            }
        }
        name = out;
    }
    return changed;
}

QByteArray MakeValidFileName(const QByteArray& name, char16_t replacement, qint32 maxLength)
{
    QString s = DecodeUtf8(name);
    if (SanitizeFileName(s, replacement, maxLength))
        return s.toUtf8();
    // Returns the caller's own bytes, not a decoded and re-encoded copy.
    return name;
}

// --- Folders ------------------------------------------------------------------

QString SpecialFolderPath(int csidl)
{
    QStandardPaths::StandardLocation location;
    switch (csidl) {
    case 0x00: // CSIDL_DESKTOP
    case CSIDL_DESKTOPDIRECTORY: location = QStandardPaths::DesktopLocation; break;
    case CSIDL_PERSONAL: location = QStandardPaths::DocumentsLocation; break;
    case 0x0D: location = QStandardPaths::MusicLocation; break;    // CSIDL_MYMUSIC
    case 0x0E: location = QStandardPaths::MoviesLocation; break;   // CSIDL_MYVIDEO
    case 0x27: location = QStandardPaths::PicturesLocation; break; // CSIDL_MYPICTURES
    case 0x28: location = QStandardPaths::HomeLocation; break;     // CSIDL_PROFILE
    // Also reached by CSIDL_COMMON_DESKTOPDIRECTORY (25), which has no case above.
    default: return QString();
    }
    return UserFolder(location);
}

namespace {

// An empty folder becomes "/", so the result is never empty and cannot be tested for emptiness.
QString WithTrailingDelimiter(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString DesktopFolder(bool allUsers)
{
    return WithTrailingDelimiter(
        SpecialFolderPath(allUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY));
}

QString DocumentsFolder()
{
    // Set up once, even when several threads call first together; a folder moved later is not
    // noticed until the program restarts.
    static const QString cached = WithTrailingDelimiter(SpecialFolderPath(CSIDL_PERSONAL));
    return cached;
}

// --- Seams --------------------------------------------------------------------

TFileSystemCalls& FileSystemCalls()
{
    // A reference to the live table: assigning to it or to one of its members redirects the
    // routines above, and assigning DefaultFileSystemCalls() restores them.
    return CurrentCalls;
}

const TFileSystemCalls& DefaultFileSystemCalls()
{
    return DefaultCalls;
}

} // namespace lv
