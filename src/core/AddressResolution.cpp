/*
 * Turns typed text into a decision record that the caller carries out; nothing is opened here.
 * ResolveGoToAddress picks out two special inputs and passes the rest on to ResolveAddress. That
 * turns script addresses away first, then lets ClassifyAddress set a kind number, and the kind
 * selects navigation, a folder, a search or a refusal. Search targets are built by BuildSearchURL,
 * and paths of kind 7 pass through ExpandHomeFolder.
 */
#include "core/AddressResolution.h"

#include "core/Strings.h"
#include "core/UserFolders.h"

#include <QDir>

namespace lv {

const QByteArray DefaultSearchEndpoint = QByteArrayLiteral("https://www.startpage.com");
// UTF-8 bytes spelled as escapes; the second escape ends where it should because "l" is no hex
// digit.
const QByteArray InvalidAddressMessage = QByteArrayLiteral("Die Adresse ist nicht g\xC3\xBCltig.");
// Must stay lower case: ResolveGoToAddress lower-cases the typed text before comparing, so a
// capital here would never match.
const QByteArray LogAddress = QByteArrayLiteral("lanternview:log");

namespace {

// Bytes from 0x80 up fall through to false, so UTF-8 text is encoded byte by byte: "ü" becomes
// "%C3%BC".
bool IsUnreservedSearchByte(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!': case '$': case '\'': case '(': case ')': case '*':
    case '-': case '.': case '@': case '_':
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray BuildSearchURL(const QByteArray& text, const QByteArray& searchEndpoint)
{
    QByteArray q = text;
    TrimInPlace(q);
    if (q.startsWith('?')) {
        q = DropFirstChar(q);
        TrimInPlace(q);
    }

    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(q.size() * 3);
    for (const char ch : q) {
        // Where char is signed, a byte above 0x7F would otherwise give a negative index into hex.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreservedSearchByte(c)) {
            encoded += ch;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            // A typed "+" (0x2B) comes out as "%2B", which keeps it distinct from the "+" that
            // stands for a space.
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0F];
        }
    }

    QByteArray endpoint = searchEndpoint;
    if (endpoint.endsWith('/'))
        endpoint.chop(1);
    return endpoint + "/do/dsearch?q=" + encoded + "&cat=web";
}

bool IsDesktopKeyword(const QByteArray& lowerTrimmed)
{
    return lowerTrimmed == "desktop" || lowerTrimmed == "desk";
}

bool IsDocumentsKeyword(const QByteArray& lowerTrimmed)
{
    return lowerTrimmed == "documents" || lowerTrimmed == "doc" || lowerTrimmed == "docs";
}

bool IsScriptAddress(const QByteArray& text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return false;
    // Tabs and line breaks vanish anywhere in an address; blanks and control
    // characters only around the scheme ("java script:" is a search).
    QByteArray scheme;
    for (qsizetype i = 0; i < colon; ++i)
        if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
            scheme += text[i];
    // Without the cast, UTF-8 bytes would be negative where char is signed and count as blanks.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32 || c == 127; };
    while (!scheme.isEmpty() && isBlank(scheme.front()))
        scheme.remove(0, 1);
    while (!scheme.isEmpty() && isBlank(scheme.back()))
        scheme.chop(1);
    LowerCaseAsciiInPlace(scheme);
    return scheme == "javascript" || scheme == "vbscript";
}

QByteArray ExpandHomeFolder(const QByteArray& path, const QByteArray& homeFolder)
{
    if (path != "~" && !path.startsWith("~/"))
        return path;
    QByteArray home = homeFolder.isEmpty() ? UserHomeFolder().toUtf8() : homeFolder;
    // The size check keeps a home of "/" from being chopped to nothing.
    while (home.size() > 1 && home.endsWith('/'))
        home.chop(1);
    if (path == "~")
        return home;
    // path.mid(1) brings its own slash: "~/a" gives "/home/u/a" for home "/home/u", and "/a"
    // instead of "//a" for home "/".
    return (home == "/" ? QByteArray() : home) + path.mid(1);
}

TAddressDecision ResolveAddress(const QByteArray& text, TPathStyle style, const QByteArray& searchEndpoint,
                                const QByteArray& homeFolder)
{
    if (IsScriptAddress(text)) {
        // Opened from the address field it would run in the current page,
        // whatever that is; the engine opens no such address either.
        TAddressDecision d;
        d.Action = TAddressAction::aaRefuse;
        d.Message = InvalidAddressMessage;
        d.Beep = true;
        return d;
    }
    TParsedURI uri;
    uri.Input = text;
    ClassifyAddress(uri, style);

    TAddressDecision d;
    d.Kind = uri.Kind;
    switch (uri.Kind) {
    // The action stays aaNone: no message and no beep.
    case 2:
        break;
    case 1: {
        // Keywords are matched on a copy, so a search still gets the text with its capitals.
        QByteArray k = text;
        TrimInPlace(k);
        LowerCaseAsciiInPlace(k);
        if (IsDesktopKeyword(k)) {
            d.Action = TAddressAction::aaDesktopFolder;
        } else if (IsDocumentsKeyword(k)) {
            d.Action = TAddressAction::aaDocumentsFolder;
        } else {
            d.Action = TAddressAction::aaSearch;
            d.Target = BuildSearchURL(text, searchEndpoint);
        }
        break;
    }
    case 5:
    case 6:
    case 7:
    case 8:
        // With an empty address the action stays aaNone, though Kind is already set.
        if (!uri.Address.isEmpty()) {
            d.Action = TAddressAction::aaNavigate;
            d.Target = uri.Kind == 7 ? ExpandHomeFolder(uri.Address, homeFolder) : uri.Address;
        }
        break;
    case 9:
        d.Action = TAddressAction::aaSearch;
        // Searches for the address ClassifyAddress left in uri, where kind 1 uses the typed text.
        d.Target = BuildSearchURL(uri.Address, searchEndpoint);
        break;
    default: // 0, 3, 4 and anything unforeseen
        d.Action = TAddressAction::aaRefuse;
        d.Message = InvalidAddressMessage;
        d.Beep = true;
        break;
    }
    return d;
}

TAddressDecision ResolveGoToAddress(const QByteArray& text, TPathStyle style,
                                    const QByteArray& searchEndpoint, const QByteArray& homeFolder)
{
    QByteArray t = text;
    TrimInPlace(t);
    TAddressDecision d;
    // Matches a lone mark only; "?x" goes on to ResolveAddress.
    if (t == "?") {
        d.Action = TAddressAction::aaShowStartPageTemplate;
        return d;
    }
    LowerCaseAsciiInPlace(t);
    if (t == LogAddress) {
        d.Action = TAddressAction::aaShowLog;
        return d;
    }
    return ResolveAddress(text, style, searchEndpoint, homeFolder);
}

} // namespace lv
