#pragma once

#include <QByteArray>
#include <QLocale>
#include <QStringList>

// The language the program speaks. Its texts are written in German, the
// language it ships with; an English translation can be chosen instead. The
// engine's own texts (error pages, folder listings, form controls, context
// menu), the toolkit's dialogs and the Accept-Language header its pages send
// follow the program's language.

namespace lv {

// The program's language as a tag for the translation files and the engine:
// "de" until SetProgramLanguageTag chose another.
QByteArray ProgramLanguageTag();

// Numbers, sizes and dates as the program's language writes them
// ("1,5 kB", "18.12.26 10:40" in German), whatever the system's locale.
QLocale ProgramLocale();

// Sets the program's language, once, early in main(), before the toolkit's
// translations are installed and before any engine starts.
void SetProgramLanguageTag(const QByteArray& tag);

// The languages the program speaks: "de" (its own texts) and "en" (a
// translation built into the program).
bool IsProgramLanguage(const QByteArray& tag);

// The language of a run. asked is lang= of the command line ("de", "en",
// or empty when not given) and wins. Without it the desktop's languages
// decide (QLocale::system().uiLanguages(): "de-DE", "fr", ... in the user's
// order): the first one the program speaks; English when they name only
// languages the program does not speak, since its English reaches more
// readers than its German; German, the program's own, when the desktop
// names none ("C" or "POSIX").
QByteArray ChooseProgramLanguage(const QByteArray& asked, const QStringList& desktopLanguages);

// The Accept-Language header for a tag: "de-DE,de;q=0.9" for "de",
// "en-US,en;q=0.9" for "en", the tag alone for others; empty for none.
QByteArray AcceptLanguageFor(const QByteArray& tag);

} // namespace lv
