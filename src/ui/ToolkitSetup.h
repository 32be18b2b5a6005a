#pragma once

#include <QByteArray>

// The toolkit's process-wide setup: its own translations and where its
// settings go.

namespace lv {

// Installs the toolkit's own translations for a language (a tag, "de"; the
// program's is ProgramLanguageTag): the buttons of message boxes and the file and
// print dialogs (qtbase) and the engine view's context menu (qtwebengine),
// read from the toolkit's translations folder. Returns how many were
// installed: none for English, the toolkit's own language, or when the
// files are missing (then the toolkit stays English).
int InstallToolkitTranslations(const QByteArray& language);

// Points the toolkit's own settings (the file dialogs' history, last folder
// and view, which Qt writes to ~/.config/QtProject.conf when a dialog is
// freed) at a place that cannot be written, so they live in memory only and
// nothing of a session is written outside the user-data folder. Process-wide;
// called before any dialog exists.
void KeepToolkitSettingsInMemory();

} // namespace lv
