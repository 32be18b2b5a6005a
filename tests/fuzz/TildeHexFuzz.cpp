// The page script's escaping and its decoding: whatever text a page holds,
// escaping it as the script does and decoding the result gives the text
// back as UTF-8, and the escaped form is printable ASCII without quote or
// backslash. Decoding never fails on any other bytes either.
#include "FuzzCheck.h"

#include "core/ExportNames.h"
#include "core/Strings.h"

#include <QString>

using namespace lv;

namespace {

// What the page script does to document.documentElement.outerHTML: every
// UTF-16 unit in U+0000-U+001F and U+007F-U+FFFF, and each of " ' < > ~ \,
// becomes "~" and four lower-case hex digits.
QByteArray EscapeAsThePageScript(const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u >= 0x7F || u == '"' || u == '\'' || u == '<' || u == '>' || u == '~' || u == '\\') {
            out += '~';
            out += hex[(u >> 12) & 0xF];
            out += hex[(u >> 8) & 0xF];
            out += hex[(u >> 4) & 0xF];
            out += hex[u & 0xF];
        } else {
            out += char(u);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    // Any text: the input read as UTF-8 (ill-formed bytes become U+FFFD, as
    // in a page), so every surrogate is paired.
    const QString text = DecodeUtf8(input);
    const QByteArray escaped = EscapeAsThePageScript(text);
    for (const char c : escaped)
        LV_FUZZ_CHECK(c >= 0x20 && c < 0x7F && c != '"' && c != '\\');
    LV_FUZZ_CHECK(DecodeTildeHex(escaped) == text.toUtf8());

    // Raw bytes: well-formed UTF-8 in, well-formed UTF-8 out.
    const QByteArray decoded = DecodeTildeHex(input);
    if (IsValidUtf8(input))
        LV_FUZZ_CHECK(IsValidUtf8(decoded));
    LV_FUZZ_CHECK(DecodeTildeHex(text.toUtf8().replace('~', "~007e")) == text.toUtf8());
    return 0;
}
