/*
 * Keeps one language tag for the whole process and derives the locale from it. No lock guards the
 * tag, so it must be set before other threads read it. The choice of a language and the
 * Accept-Language text depend on their arguments alone, so a caller hands the chosen tag to the
 * setter itself.
 */
#include "core/Localization.h"

namespace lv {

namespace {

QByteArray& LanguageTag()
{
    static QByteArray tag = QByteArrayLiteral("de");
    return tag;
}

// "de-DE", "de_AT.UTF-8", "DE" -> "de".
QByteArray PrimaryLanguage(const QString& name)
{
    QByteArray primary;
    for (const QChar c : name.trimmed()) {
        if (c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('@'))
            break;
        primary += char(c.toLower().toLatin1());
    }
    return primary;
}

} // namespace

QByteArray ProgramLanguageTag()
{
    return LanguageTag();
}

QLocale ProgramLocale()
{
    return LanguageTag() == "en" ? QLocale(QLocale::English, QLocale::UnitedStates)
                                 : QLocale(QLocale::German, QLocale::Germany);
}

void SetProgramLanguageTag(const QByteArray& tag)
{
    // The tag is stored unchecked; one that is neither "de" nor "en" still gets the German locale.
    LanguageTag() = tag.isEmpty() ? QByteArrayLiteral("de") : tag;
}

bool IsProgramLanguage(const QByteArray& tag)
{
    return tag == "de" || tag == "en";
}

QByteArray ChooseProgramLanguage(const QByteArray& asked, const QStringList& desktopLanguages)
{
    if (IsProgramLanguage(asked))
        return asked;
    bool named = false;
    for (const QString& language : desktopLanguages) {
        const QByteArray primary = PrimaryLanguage(language);
        if (primary.isEmpty() || primary == "c" || primary == "posix")
            continue;
        if (IsProgramLanguage(primary))
            return primary;
        // A foreign name is only noted and the search goes on: "fr", "de-DE" gives "de", while
        // "fr" alone gives "en".
        named = true;
    }
    return named ? QByteArrayLiteral("en") : QByteArrayLiteral("de");
}

QByteArray AcceptLanguageFor(const QByteArray& tag)
{
    if (tag == "de")
        return QByteArrayLiteral("de-DE,de;q=0.9");
    if (tag == "en")
        return QByteArrayLiteral("en-US,en;q=0.9");
    return tag;
}

} // namespace lv
