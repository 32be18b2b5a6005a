#pragma once

#include "core/ResultCodes.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

// The small file layer: whole-file reads and writes that report a
// TStandardResult and never raise, path and file-name checks, file names made
// from page titles, and the user's desktop and documents folders. File
// contents are raw bytes, read and written unchanged.

namespace lv {

// Which rules the path checks apply. Windows: drive paths (C:\x) and network
// paths (\\server\share) are absolute, \ / and : delimit, and file names may
// not contain any of FileNameForbiddenChars. POSIX: a path that starts with a
// single / is absolute, / is the only delimiter, and a path the user gives is
// valid when Linux accepts it (names of up to 255 bytes without / or NUL,
// ":" and control characters included). Names the program proposes from page
// titles stay portable either way (SanitizeFileName).
enum class TPathStyle { Posix, Windows };

inline constexpr TPathStyle DefaultPathStyle = TPathStyle::Posix;

// Characters no Windows file name and no proposed file name may contain.
extern const QString FileNameForbiddenChars; // / * ? " < > | \ :
// Characters a Windows path may not contain (\ and : delimit there).
extern const QString PathForbiddenChars; // / * ? " < > |

// An open file descriptor that closes itself; invalid when Fd() < 0.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(int fd) : FFd(fd) {}
    TFileHandle(TFileHandle&& other) noexcept : FFd(other.Release()) {}
    TFileHandle& operator=(TFileHandle&& other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle() { Close(); }

    bool IsValid() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    int Release();
    // False when closing reported an error (data may not have reached the disk).
    bool Close();

private:
    int FFd = -1;
};

// --- File content -----------------------------------------------------------

// The whole file. On any failure the content is empty.
TStandardResult ReadFileToString(const QString& path, QByteArray& content);
// At most maxBytes bytes when maxBytes > 0, else the whole file.
TStandardResult ReadFileLimited(const QString& path, qint32 maxBytes, QByteArray& content);

// Opens an existing regular file for reading (exclusive: for reading and
// writing). A missing file or a folder gives rFileNotFound at once; any other
// failure is retried after 200 ms until `attempts` have failed
// (rCannotOpenFile). On rOk the position is at the start and size is set.
TStandardResult OpenFileRetrying(const QString& path, bool exclusive, qint32 attempts,
                                 TFileHandle& handle, qint64& size);

// Makes the bytes the whole content of the file. The data go to a temporary
// file in the same folder that replaces the target only once every byte is on
// disk, so a failed write leaves the old file as it was and no stray file. A
// symbolic link is written through to the file it names and stays a link
// (as editors do), also when the link points outside the chosen folder.
TStandardResult WriteBytesToFile(const QString& path, const void* data, qint64 length);
TStandardResult WriteStringToFile(const QString& path, const QByteArray& content);
// The system's text for why the last WriteBytesToFile of this thread failed
// ("Permission denied", in the user's language where the system has it);
// empty after a success or a failure the system did not explain.
QByteArray LastWriteErrorText();
// The system's error number behind LastWriteErrorText; 0 when there is none.
int LastWriteError();

// Creates or truncates the file for reading and writing; invalid handle when
// the path is no valid file path of this host or creation fails (once more
// after 50 ms when the file was read-only and that could be cleared).
TFileHandle CreateFileForWriting(const QString& path);

// Gives the owner write permission: rOk when it was missing and is now set,
// rOk_NotChanged when it was there, rFileNotFound, or rErr.
TStandardResult ClearReadOnly(const QString& path);

// --- Paths and names --------------------------------------------------------

bool IsAbsolutePath(const QByteArray& path, TPathStyle style = DefaultPathStyle);
bool IsAbsolutePath(const QString& path, TPathStyle style = DefaultPathStyle);
// A bare name. Windows: under 256 UTF-16 units, not only forbidden
// characters, none of FileNameForbiddenChars. POSIX: not empty, "." or "..",
// no "/" or NUL, at most 255 bytes encoded, no unpaired surrogate (which has
// no encoding and would name some other file).
bool IsValidFileName(const QString& name, TPathStyle style = DefaultPathStyle);
// The characters of a folder path or a whole path.
bool IsValidPathChars(const QString& path, TPathStyle style = DefaultPathStyle);
// An absolute path whose name and folder part are both valid.
bool IsValidFilePath(const QString& path, TPathStyle style = DefaultPathStyle);

bool ContainsAnyChar(const QString& text, const QString& set);
// True when text has a character not in set; false for an empty text.
bool HasCharOutside(const QString& text, const QString& set);

// Makes a portable name: removes the invisible bidirectional controls
// (U+202A-U+202E, U+2066-U+2069) and zero-width characters (U+200B-U+200F,
// U+2060, U+FEFF), replaces control characters, FileNameForbiddenChars and
// leading dots by `replacement` (removes them when it is 0), and cuts the
// name to maxLength code points when maxLength > 0. Returns whether the name
// changed.
bool SanitizeFileName(QString& name, char16_t replacement, qint32 maxLength);
// SanitizeFileName over UTF-8 text; the input itself when nothing changed.
QByteArray MakeValidFileName(const QByteArray& name, char16_t replacement, qint32 maxLength);

// --- Folders ----------------------------------------------------------------

// Windows shell folder numbers the system asks for.
inline constexpr int CSIDL_PERSONAL = 5;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 16;
inline constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 25;

// The folder for a shell folder number, from the XDG user directories; empty
// for a folder this system has no counterpart for.
QString SpecialFolderPath(int csidl);
// The desktop folder with a trailing /; all users have no common desktop here,
// which gives "/" as an unresolvable folder does.
QString DesktopFolder(bool allUsers);
// The documents folder with a trailing /, fixed on the first call.
QString DocumentsFolder();

// --- Seams for tests --------------------------------------------------------

// The system calls behind the file routines. Tests swap them to produce
// failures that cannot be had on demand (a short write, a file that stays
// unopenable, the waits between attempts); the product never changes them.
struct TFileSystemCalls {
    int (*Open)(const char* path, int flags, mode_t mode);
    ssize_t (*Write)(int fd, const void* data, size_t count);
    void (*Sleep)(int milliseconds);
};
TFileSystemCalls& FileSystemCalls();
const TFileSystemCalls& DefaultFileSystemCalls();

} // namespace lv
