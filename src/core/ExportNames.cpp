#include "core/ExportNames.h"

#include "core/Strings.h"
#include "core/Files.h"

namespace lv {

const QByteArray SaveHtmlScript = QByteArrayLiteral(
    R"JS((function() { function escapeToTildeHex(str) { return str.replace(/[\u0000-\u001F\u007F-\uFFFF"'<>~\\]/g, function(ch) { return "~"+ch.charCodeAt(0).toString(16).padStart(4,"0"); }); } return escapeToTildeHex(document.documentElement.outerHTML); })();)JS");

namespace {

// The code unit escaped at pos, or -1 when no complete escape starts there.
int EscapeAt(const QByteArray& text, qsizetype pos)
{
    if (pos + 4 >= text.size() || text[pos] != '~')
        return -1;
    int value = 0;
    for (qsizetype i = pos + 1; i <= pos + 4; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void AppendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// File names proposed from titles: "_" for what a file name may not hold,
// and short enough to leave room for a folder.
constexpr char16_t NameReplacement = u'_';
constexpr qint32 MaxProposedNameLength = 80;

// Linux takes names of up to 255 bytes; 80 characters of four bytes each
// would be more.
constexpr qsizetype MaxNameBytes = 255;

// Cuts name to at most maxBytes bytes without splitting a UTF-8 sequence.
void CutToBytes(QByteArray& name, qsizetype maxBytes)
{
    if (name.size() <= maxBytes)
        return;
    qsizetype cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.truncate(cut);
}

// A proposed name reaches the save dialog as text, where each ill-formed
// byte becomes U+FFFD (three bytes): its length is counted in that form.
QByteArray ShownAsText(const QByteArray& name)
{
    return IsValidUtf8(name) ? name : DecodeUtf8(name).toUtf8();
}

QByteArray NameFromTitle(const QByteArray& documentTitle, const QByteArray& fallback,
                         const char* extension)
{
    QByteArray title = documentTitle;
    TrimInPlace(title);
    QByteArray name = ShownAsText(MakeValidFileName(title, NameReplacement, MaxProposedNameLength));
    CutToBytes(name, MaxNameBytes - qsizetype(qstrlen(extension)));
    return name.isEmpty() ? fallback : name + extension;
}

bool IsHighSurrogate(int u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(int u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

QByteArray DecodeTildeHex(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const int unit = EscapeAt(text, i);
        if (unit < 0) {
            out += text[i];
            ++i;
            continue;
        }
        i += 5;
        if (IsHighSurrogate(unit)) {
            const int low = EscapeAt(text, i);
            if (IsLowSurrogate(low)) {
                i += 5;
                AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                continue;
            }
        }
        // A surrogate on its own has no UTF-8 form; writing its three bytes
        // anyway would make the file invalid UTF-8.
        if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
            AppendUtf8(out, 0xFFFD);
        else
            AppendUtf8(out, char32_t(unit));
    }
    return out;
}

QByteArray ProposedPdfFileName(const QByteArray& documentTitle)
{
    return NameFromTitle(documentTitle, QByteArrayLiteral("Document.pdf"), ".pdf");
}

QByteArray ProposedPngFileName(const QByteArray& documentTitle)
{
    return NameFromTitle(documentTitle, QByteArrayLiteral("Screenshot.png"), ".png");
}

QByteArray ProposedHtmlFileName(const QByteArray& address, const QByteArray& documentTitle)
{
    qsizetype start = 0;
    for (qsizetype i = address.size() - 1; i >= 0; --i) {
        const char c = address[i];
        if (c == '\\' || c == '/' || c == ':') {
            start = i + 1;
            break;
        }
    }
    QByteArray part = address.mid(start);
    if (part.isEmpty()) {
        part = documentTitle;
        TrimInPlace(part);
    }
    QByteArray name = ShownAsText(MakeValidFileName(part, NameReplacement, MaxProposedNameLength));
    if (name.isEmpty())
        return QByteArrayLiteral("Page.html");

    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0)
        name.truncate(dot);
    CutToBytes(name, MaxNameBytes - 5);
    name += ".html";

    QByteArray lower = name;
    LowerCaseAsciiInPlace(lower);
    if (lower == "startpage-template.html")
        name.remove(9, 9); // "-Template"
    return name;
}

QByteArray SavedHtmlContent(const QString& resultJson, const QByteArray& address)
{
    QByteArray text = resultJson.toUtf8();
    if (text.isEmpty())
        return {};
    if (text.startsWith('"'))
        text = text.mid(1, text.size() - 2);
    if (text.isEmpty())
        return {};
    QByteArray content = QByteArrayLiteral("<!DOCTYPE html>\r<!-- File saved from: ");
    content += address;
    content += " using Lanternview.exe -->\r";
    content += DecodeTildeHex(text);
    return content;
}

} // namespace lv
