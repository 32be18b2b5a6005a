#pragma once

#include <QByteArray>

// The toolkit's process-wide setup: the program's and the toolkit's own
// translations and where the toolkit's settings go.

namespace lv {

// Installs the toolkit's own translations for a language (a tag, "de"; the
// program's is ProgramLanguageTag): the buttons of message boxes and the file and
// print dialogs (qtbase) and the engine view's context menu (qtwebengine),
// read from the toolkit's translations folder. Returns how many were
// installed: none for English, the toolkit's own language, or when the
// files are missing (then the toolkit stays English).
int InstallToolkitTranslations(const QByteArray& language);

// Installs the program's own translation for a language (a tag, "en"),
// built into the program as :/i18n/lanternview_<tag>.qm. True when it was
// installed; false for German, the language the program's texts are written
// in, and for a language it has no translation for.
bool InstallProgramTranslation(const QByteArray& language);

// Points the toolkit's own settings (the file dialogs' history, last folder
// and view, which Qt writes to ~/.config/QtProject.conf when a dialog is
// freed) at a place that cannot be written, so they live in memory only and
// nothing of a session is written outside the user-data folder. Process-wide;
// called before any dialog exists.
void KeepToolkitSettingsInMemory();

} // namespace lv
