#pragma once

#include "core/ResultCodes.h"

#include <QString>

// The engine's user-data folder on disk: emptying it without ever leaving it,
// and the sub-folder each process of the program keeps its own profile in.
//
// Several processes of the program run at once, and two engines on one live
// profile corrupt each other, as does one process emptying the folder under
// another. So each process works in "<user-data folder>/p<pid>-<random>/",
// announced by the lock file "p<pid>-<random>.lock" beside it. The process
// holds an advisory lock (flock) on that file for as long as it lives; the
// system drops the lock when the process ends in any way, so a lock file that
// can be locked by someone else belongs to a process that no longer runs.

namespace lv {

// Deletes everything inside folder and keeps folder itself. A symbolic link
// found inside is deleted as a link, never followed, so nothing outside folder
// is touched; the same holds for folders swapped for links while this runs.
// Entries that cannot be deleted are left and the rest is still deleted.
// rOk: folder is empty now (or was); rFolderNotFound: no such folder;
// rInvalidPath: folder is a symbolic link, not a folder, or empty path
// (nothing is deleted); rCannotDeleteFile: some entries are left.
TStandardResult WipeFolderContents(const QString& folder);

// True when folder itself is a symbolic link. A user-data folder that is one
// is refused: the program would otherwise delete inside whatever it names.
bool IsLinkedFolder(const QString& folder);

// Removes the profile sub-folders (with their contents) and lock files that
// processes which no longer run left in userDataFolder, and folders of that
// naming pattern without a lock file. Nothing else in userDataFolder is
// looked at, and nothing at all when userDataFolder is a symbolic link.
// Returns the number of sub-folders removed.
int RemoveStaleProfileFolders(const QString& userDataFolder);

// This process's profile sub-folder. Holds its lock from Acquire until
// Release or destruction.
class TProcessProfileFolder {
public:
    TProcessProfileFolder() = default;
    ~TProcessProfileFolder();
    TProcessProfileFolder(const TProcessProfileFolder&) = delete;
    TProcessProfileFolder& operator=(const TProcessProfileFolder&) = delete;

    // Creates userDataFolder when missing, then a new locked sub-folder in it.
    // False when either cannot be created or locked, or userDataFolder is a
    // symbolic link (nothing is left behind). Later steps work relative to
    // the folder opened here and never follow a link put in its place.
    bool Acquire(const QString& userDataFolder);
    bool IsAcquired() const { return FLockFd >= 0; }
    // Absolute path of the sub-folder, without a trailing "/"; empty before
    // Acquire.
    const QString& Path() const { return FPath; }
    // Empties the sub-folder (WipeFolderContents), keeping it and the lock.
    TStandardResult Wipe();
    // Gives up the sub-folder: with wipe, deletes its contents and then the
    // folder itself and its lock file; without, leaves the folder for the next
    // start to remove. The lock is dropped in both cases.
    void Release(bool wipe);

private:
    QString FPath;
    QByteArray FName;  // the sub-folder's name in the user-data folder
    int FRootFd = -1;  // the user-data folder, open
    int FLockFd = -1;
};

} // namespace lv
