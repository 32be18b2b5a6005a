#pragma once

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

// The user's home and standard folders (documents, downloads, ...) as they
// are when the program starts. Once the engine runs, the process's HOME names
// a folder inside the engine's profile (MoveHomeIntoProfile), and
// QDir::homePath() and QStandardPaths answer with that one: every place that
// means the user's own folders asks here.

namespace lv {

// Takes the folders from the environment and writes the XDG base folders
// (config, data, cache, state) into it where they are unset, so that what
// reads them (fonts, the toolkit) keeps finding the user's own after HOME
// moves. main() calls it while the process has a single thread.
void TakeUserFolders();

// The user's home folder, without a trailing /.
QString UserHomeFolder();

// A standard folder of the user's (QStandardPaths::writableLocation at
// start); empty where there is none.
QString UserFolder(QStandardPaths::StandardLocation location);

// Points HOME at folder for the rest of the process. The engine keeps files
// under HOME that it never asks anyone about (its certificate store in
// ~/.pki/nssdb, created at the first secure connection); with HOME inside the
// profile they go where the profile goes. Takes the user's folders first
// (without the environment TakeUserFolders writes).
void MoveHomeIntoProfile(const QString& folder);

// This process's environment with the user's own HOME, for the programs it
// starts on the user's behalf.
QProcessEnvironment UserEnvironment();

} // namespace lv
