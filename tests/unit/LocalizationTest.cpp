// The program's language: lang= on the command line, else the desktop's.
#include "core/Localization.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(Localization, LanguageFromCommandLineAndDesktop)
{
    struct TCase {
        QByteArray Asked;        // lang= as StartOptions hands it on, empty = not given
        QStringList Desktop;     // QLocale::system().uiLanguages()
        QByteArray Expected;
    };
    const QStringList german = {QStringLiteral("de-DE"), QStringLiteral("de-Latn-DE"), QStringLiteral("de")};
    const QStringList english = {QStringLiteral("en-US"), QStringLiteral("en-Latn-US"), QStringLiteral("en")};
    const QStringList french = {QStringLiteral("fr-FR"), QStringLiteral("fr-Latn-FR"), QStringLiteral("fr")};
    const TCase cases[] = {
        // lang= wins over every desktop.
        {"en", german, "en"},
        {"de", english, "de"},
        {"de", french, "de"},
        {"en", {}, "en"},
        // Without it: the desktop's language when the program speaks it ...
        {"", german, "de"},
        {"", {QStringLiteral("de-AT")}, "de"},
        {"", {QStringLiteral("de_CH.UTF-8")}, "de"},
        {"", english, "en"},
        {"", {QStringLiteral("en-GB"), QStringLiteral("en-Latn-GB")}, "en"},
        // ... English for a language it does not speak ...
        {"", french, "en"},
        {"", {QStringLiteral("ja-JP")}, "en"},
        // ... unless the user's list names German after it (LANGUAGE=fr:de).
        {"", {QStringLiteral("fr"), QStringLiteral("fr-FR"), QStringLiteral("de"), QStringLiteral("de-DE")}, "de"},
        {"", {QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("de")}, "en"},
        // German, the program's own, when the desktop names no language.
        {"", {QStringLiteral("C")}, "de"},
        {"", {QStringLiteral("POSIX")}, "de"},
        {"", {}, "de"},
        {"", {QString()}, "de"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ChooseProgramLanguage(c.Asked, c.Desktop), c.Expected)
            << c.Asked.toStdString() << " / " << c.Desktop.join(QLatin1Char(',')).toStdString();
}

TEST(Localization, OnlyGermanAndEnglishAreSpoken)
{
    EXPECT_TRUE(IsProgramLanguage("de"));
    EXPECT_TRUE(IsProgramLanguage("en"));
    for (const QByteArray tag : {"", "fr", "DE", "de-DE", "english"})
        EXPECT_FALSE(IsProgramLanguage(tag)) << tag.toStdString();
    // A tag the program does not speak is never chosen, not even when asked.
    EXPECT_EQ(ChooseProgramLanguage("fr", {QStringLiteral("de-DE")}), QByteArray("de"));
}

TEST(Localization, ChosenLanguageIsTheProgramsUntilChangedAgain)
{
    EXPECT_EQ(ProgramLanguageTag(), QByteArray("de"));
    SetProgramLanguageTag("en");
    EXPECT_EQ(ProgramLanguageTag(), QByteArray("en"));
    EXPECT_EQ(AcceptLanguageFor(ProgramLanguageTag()), QByteArray("en-US,en;q=0.9"));
    SetProgramLanguageTag({});
    EXPECT_EQ(ProgramLanguageTag(), QByteArray("de"));
}

} // namespace
} // namespace lv
