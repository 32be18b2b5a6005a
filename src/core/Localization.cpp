#include "core/Localization.h"

namespace lv {

QByteArray ProgramLanguageTag()
{
    return QByteArrayLiteral("de");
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
