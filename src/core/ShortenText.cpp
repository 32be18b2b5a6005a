#include "core/ShortenText.h"

namespace lv {

QByteArray ShortenText(const QByteArray& text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    if (maxChars <= 0)
        return text.isEmpty() ? text : QByteArrayLiteral("...");
    // Walk maxChars code points: a UTF-8 lead byte starts each one,
    // continuation bytes (10xxxxxx) belong to the one before.
    qsizetype pos = 0;
    int points = 0;
    const qsizetype n = text.size();
    while (pos < n && points < maxChars) {
        ++pos;
        while (pos < n && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
        ++points;
    }
    if (pos >= n)
        return text;
    return text.left(pos) + "...";
}

} // namespace lv
