#pragma once

#include "core/Files.h"

#include <QByteArray>

// Which local files the browser is given: a short list of types it shows
// well, and folders (the engine lists them).

namespace lv {

// Kinds returned by GetFileKind. Only fkViewable and fkFolder are openable.
inline constexpr int fkNotOpenable = 0;
inline constexpr int fkViewable = 1;
inline constexpr int fkFolder = 2;
inline constexpr int fkWordDocument = 3;

// The extension of a name, from its last "." to the end, ASCII-lower-cased;
// empty when that dot lies before the last delimiter or starts the file name.
// Delimiters: "\", "/" and ":" in the Windows style, "/" in the POSIX style.
QByteArray FileExtensionLower(const QByteArray& name, TPathStyle style);

// 0 for an empty name or an extension outside the list, 1 for a viewable
// type, 2 for an existing folder (tested first, on disk), 3 for a ".doc" or
// ".docx" document. Files are not looked up: a missing viewable file is 1.
int GetFileKind(const QByteArray& name, TPathStyle style);

} // namespace lv
