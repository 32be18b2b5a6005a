#include "core/Addresses.h"

#include "core/Strings.h"

namespace lv {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsKnownScheme(const QByteArray& t)
{
    static const char* const known[] = {"http", "https", "file", "about", "chrome", "edge",
                                        "javascript", "ms-appx-web", "ms-appdata", "ms-settings"};
    for (const char* k : known)
        if (t == k)
            return true;
    return false;
}

bool IsRefusedScheme(const QByteArray& t)
{
    return t == "ftp" || t == "data" || t == "mailto" || t == "tel";
}

// A local path of the host in the POSIX style: one "/" in front, not the
// "//" of a network path.
bool IsPosixLocalPath(const QByteArray& s)
{
    return s.startsWith('/') && (s.size() == 1 || s[1] != '/');
}

// A path in the user's home folder: "~" alone or followed by "/".
bool IsHomePath(const QByteArray& s)
{
    return s == "~" || s.startsWith("~/");
}

bool StartsWithLower(const QByteArray& s, const char* prefix)
{
    return s.left(qsizetype(qstrlen(prefix))).toLower() == prefix;
}

QByteArray CutBefore(const QByteArray& t, char c)
{
    const qsizetype pos = t.indexOf(c);
    return pos < 0 ? t : t.left(pos);
}

} // namespace

void ClassifyAddress(TParsedURI& uri, TPathStyle style)
{
    uri.Address.clear();
    uri.Kind = 0;

    QByteArray s = uri.Input;
    TrimInPlace(s);
    if (s.isEmpty()) {
        uri.Kind = 2;
        return;
    }
    if (s.size() > MaxAddressLength) {
        uri.Kind = 3;
        return;
    }

    int blanks = 0;
    int controls = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == ' ') {
            ++blanks;
        } else if (c == 9 || c == 10 || c == 13) {
            s[i] = ' ';
            ++blanks;
        } else if (c < 32) {
            ++controls;
        }
    }
    if (controls > 0) {
        uri.Kind = 4;
        return;
    }
    // A local path is never searched for, whatever it holds: a file name
    // with blanks must not end up as a query on a search engine. In the
    // Windows style blanks are still tested before the drive letter, so
    // "C:\My Files\a.html" is searched for there.
    if (StartsWithLower(s, "file:")) {
        uri.Address = s;
        uri.Kind = 5;
        return;
    }
    if (style == TPathStyle::Posix && (IsPosixLocalPath(s) || IsHomePath(s))) {
        uri.Address = s;
        uri.Kind = 7;
        return;
    }
    // A web address with blanks in its path or query is still that address;
    // the blanks are sent percent-encoded, as browsers do.
    if (blanks > 0 && (StartsWithLower(s, "http://") || StartsWithLower(s, "https://"))) {
        uri.Address = s.replace(' ', "%20");
        uri.Kind = 5;
        return;
    }
    if (blanks > 0 || s.startsWith('?')) {
        uri.Address = s;
        uri.Kind = 9;
        return;
    }
    if (s.startsWith('[')) {
        uri.Address = "http://" + s;
        uri.Kind = 6;
        return;
    }
    if (s.startsWith("\\\\")) {
        uri.Address = s;
        uri.Kind = 8;
        return;
    }

    QByteArray t = CutBefore(CutBefore(CutBefore(s, '?'), '#'), ':');
    if (t.isEmpty()) {
        uri.Kind = 1;
        return;
    }
    LowerCaseAsciiInPlace(t);
    if (IsKnownScheme(t)) {
        uri.Address = s;  // keeps the case the user typed
        uri.Kind = 5;
        return;
    }
    if (IsRefusedScheme(t)) {
        uri.Kind = 1;
        return;
    }
    if ((style == TPathStyle::Posix && IsPosixLocalPath(s))
        || (t.size() == 1 && t[0] >= 'a' && t[0] <= 'z')) {
        uri.Address = s;
        uri.Kind = 7;
        return;
    }
    if (t == "localhost" || IsIPv4Address(t, true)) {
        uri.Address = "http://" + s;
        uri.Kind = 6;
        return;
    }
    if (t.indexOf('.', 1) >= 0) {
        uri.Address = "https://" + s;
        uri.Kind = 6;
        return;
    }
    uri.Kind = 1;
}

bool IsIPv4Address(const QByteArray& text, bool allowLeadingZeros)
{
    QByteArray s = text;
    TrimInPlace(s);
    if (s.isEmpty())
        return false;
    const qsizetype n = s.size();
    qsizetype i = 0;
    int fields = 0;
    while (i < n) {
        if (!IsDigit(s[i]))
            return false;
        if (!allowLeadingZeros && s[i] == '0' && i + 1 < n && IsDigit(s[i + 1]))
            return false;
        int value = 0;
        int digits = 0;
        while (i < n && IsDigit(s[i])) {
            if (++digits > 3)
                return false;
            value = value * 10 + (s[i] - '0');
            ++i;
        }
        if (value > 255)
            return false;
        if (++fields > 4)
            return false;
        if (i < n) {
            if (s[i] != '.')
                return false;
            ++i;
            if (i == n)
                return false;
        }
    }
    return fields == 4;
}

} // namespace lv
