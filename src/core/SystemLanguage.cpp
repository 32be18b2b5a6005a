/*
 * Translates Qt's language of a locale into the one-byte primary language number that Windows
 * uses, by a fixed switch. ReadUserLanguageId feeds the system locale through that mapping.
 * Neither function keeps anything, so a second call asks for the system locale again.
 */
#include "core/SystemLanguage.h"

namespace lv {

std::uint8_t WindowsPrimaryLanguageId(QLocale::Language language)
{
    // LANG_* values of the Windows SDK (winnt.h) for the common languages.
    switch (language) {
    // QLocale::C is a language value of its own in Qt; without this label it would end in the
    // default branch.
    case QLocale::C:
    case QLocale::English: return 0x09;
    case QLocale::Arabic: return 0x01;
    case QLocale::Bulgarian: return 0x02;
    case QLocale::Catalan: return 0x03;
    // Only the language is looked at, so simplified and traditional Chinese both give 0x04.
    case QLocale::Chinese: return 0x04;
    case QLocale::Czech: return 0x05;
    case QLocale::Danish: return 0x06;
    case QLocale::German: return 0x07;
    case QLocale::Greek: return 0x08;
    case QLocale::Spanish: return 0x0A;
    case QLocale::Finnish: return 0x0B;
    case QLocale::French: return 0x0C;
    case QLocale::Hebrew: return 0x0D;
    case QLocale::Hungarian: return 0x0E;
    case QLocale::Icelandic: return 0x0F;
    case QLocale::Italian: return 0x10;
    case QLocale::Japanese: return 0x11;
    case QLocale::Korean: return 0x12;
    case QLocale::Dutch: return 0x13;
    // Both written forms of Norwegian share one primary number; Windows tells them apart by the
    // sublanguage, which is not part of this result.
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk: return 0x14;
    case QLocale::Polish: return 0x15;
    case QLocale::Portuguese: return 0x16;
    case QLocale::Romansh: return 0x17;
    case QLocale::Romanian: return 0x18;
    case QLocale::Russian: return 0x19;
    // Three languages share 0x1A, so the number cannot be turned back into a single
    // QLocale::Language.
    case QLocale::Croatian:
    case QLocale::Serbian:
    case QLocale::Bosnian: return 0x1A;
    case QLocale::Slovak: return 0x1B;
    case QLocale::Albanian: return 0x1C;
    case QLocale::Swedish: return 0x1D;
    case QLocale::Thai: return 0x1E;
    case QLocale::Turkish: return 0x1F;
    case QLocale::Urdu: return 0x20;
    case QLocale::Indonesian: return 0x21;
    case QLocale::Ukrainian: return 0x22;
    case QLocale::Belarusian: return 0x23;
    case QLocale::Slovenian: return 0x24;
    case QLocale::Estonian: return 0x25;
    case QLocale::Latvian: return 0x26;
    case QLocale::Lithuanian: return 0x27;
    // The numbers have gaps (0x27 is followed by 0x29) and do not follow Qt's numbering, so each
    // language needs its own label.
    case QLocale::Persian: return 0x29;
    case QLocale::Vietnamese: return 0x2A;
    case QLocale::Armenian: return 0x2B;
    case QLocale::Azerbaijani: return 0x2C;
    case QLocale::Basque: return 0x2D;
    case QLocale::Macedonian: return 0x2F;
    case QLocale::Afrikaans: return 0x36;
    case QLocale::Georgian: return 0x37;
    case QLocale::Faroese: return 0x38;
    case QLocale::Hindi: return 0x39;
    case QLocale::Maltese: return 0x3A;
    case QLocale::Irish: return 0x3C;
    case QLocale::Malay: return 0x3E;
    case QLocale::Kazakh: return 0x3F;
    case QLocale::Swahili: return 0x41;
    case QLocale::Uzbek: return 0x43;
    case QLocale::Bangla: return 0x45;
    case QLocale::Tamil: return 0x49;
    case QLocale::Welsh: return 0x52;
    case QLocale::Galician: return 0x56;
    case QLocale::Luxembourgish: return 0x6E;
    // No language above maps to 0, so a caller can tell this result from a match.
    default: return 0x00;
    }
}

std::uint8_t ReadUserLanguageId()
{
    // The territory is dropped here: German for Austria and for Germany both give 0x07.
    return WindowsPrimaryLanguageId(QLocale::system().language());
}

} // namespace lv
