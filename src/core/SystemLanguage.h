#pragma once

#include <QLocale>
#include <cstdint>

namespace lv {

// The Windows primary language identifier of a language (7 German, 9 English,
// 0x0C French ...). The C/POSIX locale counts as English; a language without a
// Windows identifier gives 0 (neutral).
std::uint8_t WindowsPrimaryLanguageId(QLocale::Language language);

// The primary language of the system locale as a Windows primary language
// identifier; read once at start-up to fill UserLanguageId.
std::uint8_t ReadUserLanguageId();

} // namespace lv
