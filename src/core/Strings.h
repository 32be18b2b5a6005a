#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// String helpers with exact edge-case rules. Byte strings carry UTF-8 text;
// positions and lengths count bytes (UTF-16 units for LeftOfW). Where a routine
// needs no change it hands back the same implicitly shared string, so callers
// that run it over many lines (the block-list loader) pay no copy.

namespace lv {

// The first n bytes of s; empty for n <= 0; s itself when it is not longer.
QByteArray LeftOf(const QByteArray& s, qint64 n);

// The first n UTF-16 units of s, by the same rule as LeftOf.
QString LeftOfW(const QString& s, qint64 n);

// s without its first n bytes; s itself for n <= 0; empty when s is not longer.
QByteArray DropLeft(const QByteArray& s, qint64 n);

// s without its first byte; empty for a string of one byte or none.
QByteArray DropFirstChar(const QByteArray& s);

// Upper-cases s. ASCII-only text is changed byte-wise (and returned shared when
// it has no lower-case letter); text with any byte above 127 gets Unicode's full
// case mapping, without language-specific rules. Bytes that are not valid UTF-8
// are kept as they are.
QByteArray UpperCaseFast(const QByteArray& s);

// Lower-case counterpart of UpperCaseFast.
QByteArray LowerCaseFast(const QByteArray& s);

// Turns A-Z into a-z in place; bytes above 127 stay. A string without an
// upper-case ASCII letter is not touched (a shared one is not detached).
void LowerCaseAsciiInPlace(QByteArray& s);

// Removes bytes <= 32 (blanks, control bytes, NUL) from both ends in place.
// A string without such bytes at its ends is not touched.
void TrimInPlace(QByteArray& s);

// s without bytes <= 32 at either end (TrimInPlace on a copy).
QByteArray Trimmed(QByteArray s);

// True when s is well-formed UTF-8 (no overlong forms, surrogates or values
// above U+10FFFF).
bool IsValidUtf8(const QByteArray& s);

// UTF-8 text as UTF-16, every character kept: unlike QString::fromUtf8, a
// U+FEFF at the start stays part of the text (it is a character there, not a
// byte-order mark to skip). Ill-formed bytes become U+FFFD.
QString DecodeUtf8(QByteArrayView s);

// True when prefix is non-empty, not longer than text, and text starts with it
// (byte for byte, case-sensitive).
bool HasPrefix(const QByteArray& prefix, const QByteArray& text);

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other byte.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Sets the length of s to n bytes (new bytes undefined). False, with s
// unchanged, for n < 0 or when the memory cannot be had.
bool TrySetLength(QByteArray& s, qint64 n);

// text made safe for one line on a terminal: control bytes (below 32 and
// 127) and UTF-8-encoded C1 controls (U+0080..U+009F) become \xHH escapes,
// one per byte; everything else, backslashes included, stays as it is.
// Returns text itself when there is nothing to escape.
QByteArray EscapeControlChars(const QByteArray& text);

// Text made safe for HTML element content and attribute values in quotes:
// & < > " ' become entities, every other byte stays.
QByteArray HtmlEscaped(const QByteArray& text);

// Text as valid UTF-8: bytes that are no UTF-8 become U+FFFD. ASCII text
// is taken as it is.
QByteArray ValidUtf8(QByteArrayView text);

// Appends text to out as a JSON string, quotes included. Control characters
// are escaped, bytes that are no UTF-8 become U+FFFD, and U+FEFF is written
// as \ufeff: a reader that decodes each string on its own (Qt's does) would
// take a raw one at a string's start for a byte-order mark and drop it.
void PutJsonString(QByteArray& out, QByteArrayView text);

} // namespace lv
