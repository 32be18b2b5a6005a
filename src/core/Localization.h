#pragma once

#include <QByteArray>

// The language the program speaks. Its texts are written in German; the
// engine's own texts (error pages, folder listings, form controls, context
// menu), the toolkit's dialogs and the Accept-Language header its pages send
// follow them.

namespace lv {

// The program's language as a tag for the toolkit's translation files and
// the engine: "de".
QByteArray ProgramLanguageTag();

// The Accept-Language header for a tag: "de-DE,de;q=0.9" for "de",
// "en-US,en;q=0.9" for "en", the tag alone for others; empty for none.
QByteArray AcceptLanguageFor(const QByteArray& tag);

} // namespace lv
