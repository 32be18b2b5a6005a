/*
 * Cuts, trims, case-maps, validates and escapes byte strings that hold UTF-8. Case mapping starts
 * byte-wise in AsciiCaseFast and moves to UnicodeCaseMap once a byte above 127 turns up.
 * ValidUtf8SequenceLength is the common test for well-formed text behind that mapping and
 * IsValidUtf8. DecodeUtf8 is the way into UTF-16 for the case mapping and for ValidUtf8, which
 * PutJsonString runs first. The routines keep no state, and several scan before they write so that
 * an unchanged string stays shared.
 */
#include "core/Strings.h"

#include <QStringDecoder>

#include <cstring>
#include <limits>
#include <new>

namespace lv {

QByteArray LeftOf(const QByteArray& s, qint64 n)
{
    if (n <= 0)
        return QByteArray();
    if (s.size() <= n)
        return s;
    // The two checks leave 0 < n < s.size(), so narrowing to qsizetype cannot lose bits. The cut
    // counts bytes and may fall inside a multi-byte character.
    return s.left(static_cast<qsizetype>(n));
}

QString LeftOfW(const QString& s, qint64 n)
{
    if (n <= 0)
        return QString();
    if (s.size() <= n)
        return s;
    return s.left(static_cast<qsizetype>(n));
}

QByteArray DropLeft(const QByteArray& s, qint64 n)
{
    if (n <= 0)
        return s;
    if (s.size() <= n)
        return QByteArray();
    return s.mid(static_cast<qsizetype>(n));
}

QByteArray DropFirstChar(const QByteArray& s)
{
    if (s.size() <= 1)
        return QByteArray();
    return s.mid(1);
}

namespace {

// Length of the well-formed UTF-8 sequence at p[0..n), or 0 when it is not
// one (overlong forms, surrogates and values above U+10FFFF are ill-formed).
qsizetype ValidUtf8SequenceLength(const unsigned char* p, qsizetype n)
{
    // Reads p[0] before looking at n, so callers must pass at least one byte.
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return 1;
    qsizetype len;
    // lo and hi bound the second byte only, where the special cases are decided: E0 needs A0 or
    // more (no overlong forms), ED at most 9F (no surrogates), F0 at least 90 (no overlong forms)
    // and F4 at most 8F (nothing above U+10FFFF).
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence.
        return 0;
    }
    // Must come before the reads of p[1] and beyond, since the sequence may be cut off by the end
    // of the input.
    if (n < len)
        return 0;
    if (p[1] < lo || p[1] > hi)
        return 0;
    for (qsizetype i = 2; i < len; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return len;
}

// Full Unicode case mapping of the well-formed UTF-8 runs of s; ill-formed
// bytes are copied unchanged so that no byte of the input is lost.
QByteArray UnicodeCaseMap(const QByteArray& s, bool upper)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.constData());
    const qsizetype n = s.size();
    QByteArray out;
    out.reserve(n);
    qsizetype runStart = 0;
    qsizetype i = 0;
    // Maps the pending well-formed bytes from runStart up to end as one piece. The result may
    // differ in length from the input (upper-casing "ß" gives "SS"), so the reserved size is only
    // a starting guess.
    auto flushRun = [&](qsizetype end) {
        if (end > runStart) {
            const QString run = DecodeUtf8(QByteArrayView(s.constData() + runStart, end - runStart));
            out += (upper ? run.toUpper() : run.toLower()).toUtf8();
        }
    };
    while (i < n) {
        const qsizetype len = ValidUtf8SequenceLength(p + i, n - i);
        // An ill-formed byte closes the run before it, is copied raw, and a new run starts behind
        // it: upper-casing the bytes 61 FF 62 gives 41 FF 42.
        if (len == 0) {
            flushRun(i);
            out += static_cast<char>(p[i]);
            ++i;
            runStart = i;
        } else {
            i += len;
        }
    }
    // The last run has no ill-formed byte behind it to trigger its flush; without this call it
    // would be lost.
    flushRun(n);
    return out;
}

QByteArray AsciiCaseFast(const QByteArray& s, bool upper)
{
    const char from = upper ? 'a' : 'A';
    const char to = upper ? 'z' : 'Z';
    const qsizetype n = s.size();
    const char* p = s.constData();
    qsizetype first = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        // Nothing has been written so far, so the whole string can be handed over and no partial
        // result has to be merged.
        if (c > 127)
            return UnicodeCaseMap(s, upper);
        if (first < 0 && p[i] >= from && p[i] <= to)
            first = i;
    }
    if (first < 0)
        return s;
    // Builds a separate copy, so the writes below cannot reach s or strings that share its data.
    // Bytes before first need no change.
    QByteArray out(s.constData(), n);
    char* q = out.data();
    for (qsizetype i = first; i < n; ++i)
        if (q[i] >= from && q[i] <= to)
            q[i] = static_cast<char>(upper ? q[i] - 32 : q[i] + 32);
    return out;
}

} // namespace

QByteArray UpperCaseFast(const QByteArray& s)
{
    return AsciiCaseFast(s, true);
}

QByteArray LowerCaseFast(const QByteArray& s)
{
    return AsciiCaseFast(s, false);
}

void LowerCaseAsciiInPlace(QByteArray& s)
{
    const qsizetype n = s.size();
    // constData() keeps this scan from detaching a shared string.
    const char* p = s.constData();
    qsizetype first = 0;
    while (first < n && !(p[first] >= 'A' && p[first] <= 'Z'))
        ++first;
    if (first >= n)
        return;
    char* q = s.data(); // detaches a shared string only now
    for (qsizetype i = first; i < n; ++i)
        if (q[i] >= 'A' && q[i] <= 'Z')
            q[i] = static_cast<char>(q[i] + 32);
}

void TrimInPlace(QByteArray& s)
{
    // Read as unsigned: where char is signed, bytes above 127 would be negative, pass the <= 32
    // test and be trimmed off as blanks.
    const auto* p = reinterpret_cast<const unsigned char*>(s.constData());
    qsizetype end = s.size();
    while (end > 0 && p[end - 1] <= 32)
        --end;
    if (end == 0) {
        if (!s.isEmpty())
            s.clear();
        return;
    }
    qsizetype start = 0;
    // Needs no bounds check: end > 0 here, so the byte at end - 1 is above 32 and stops the loop.
    while (p[start] <= 32)
        ++start;
    if (start == 0 && end == s.size())
        return;
    if (s.isDetached()) {
        // Not shared: move the kept bytes to the front of the same buffer.
        if (start > 0) {
            char* q = s.data();
            // Source and target can overlap, hence memmove. For "  ab " start is 2 and end is 4:
            // two bytes move to the front, and only then is the length cut to 2.
            std::memmove(q, q + start, static_cast<size_t>(end - start));
        }
        s.truncate(end - start);
    } else {
        // For a shared string only the kept bytes are copied; writing through data() would first
        // duplicate the entire buffer.
        s = QByteArray(s.constData() + start, end - start);
    }
}

QByteArray Trimmed(QByteArray s)
{
    // s is the function's own parameter, so the caller's string is not changed; while the two
    // share data, TrimInPlace takes its copying branch.
    TrimInPlace(s);
    return s;
}

bool IsValidUtf8(const QByteArray& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.constData());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype len = ValidUtf8SequenceLength(p + i, n - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

QString DecodeUtf8(QByteArrayView s)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(s);
}

bool HasPrefix(const QByteArray& prefix, const QByteArray& text)
{
    // startsWith accepts an empty prefix, so that case has to be refused here first.
    if (prefix.isEmpty() || prefix.size() > text.size())
        return false;
    return text.startsWith(prefix);
}

bool TrySetLength(QByteArray& s, qint64 n)
{
    if (n < 0)
        return false;
    // QByteArray cannot hold more than this; asking for it would abort
    // instead of failing.
    constexpr qint64 maxLen = std::numeric_limits<qsizetype>::max() / 2 - 64;
    if (n > maxLen)
        return false;
    // A length within the bound may still exceed the memory available; the exception is turned
    // into a false result.
    try {
        s.resize(static_cast<qsizetype>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return s.size() == n;
}

QByteArray EscapeControlChars(const QByteArray& text)
{
    // Returns a byte count in spite of its name: 0 for no control, 1 for a plain control byte, 2
    // for an encoded C1 control.
    auto isControl = [&](qsizetype i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return 1;
        // C1 controls are encoded as C2 80 to C2 9F. C2 A0, the no-break space, is not one, and a
        // C2 at the end of the text stays as it is.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return 2;
        }
        return 0;
    };
    qsizetype first = 0;
    while (first < text.size() && isControl(first) == 0)
        ++first;
    if (first == text.size())
        return text;
    static const char hex[] = "0123456789abcdef";
    QByteArray result = text.left(first);
    for (qsizetype i = first; i < text.size();) {
        const int length = isControl(i);
        if (length == 0) {
            result += text[i++];
            continue;
        }
        // Escapes each byte of the control separately: a line feed becomes \x0a, and the pair C2
        // 85 becomes \xc2\x85.
        for (int k = 0; k < length; ++k, ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            result += "\\x";
            result += hex[c >> 4];
            result += hex[c & 15];
        }
    }
    return result;
}

QByteArray HtmlEscaped(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    // Input is read once and output goes to a separate string, so the '&' of an entity just
    // written is not escaped again.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

bool IsAscii(QByteArrayView text)
{
    // Combines all bytes with OR; the result exceeds 127 exactly when some byte has its top bit
    // set. Empty text counts as ASCII.
    unsigned char bits = 0;
    for (const char c : text)
        bits |= static_cast<unsigned char>(c);
    return bits <= 127;
}

} // namespace

QByteArray ValidUtf8(QByteArrayView text)
{
    if (IsAscii(text))
        return text.toByteArray();
    return DecodeUtf8(text).toUtf8();
}

void PutJsonString(QByteArray& out, QByteArrayView text)
{
    static const char hex[] = "0123456789abcdef";
    // Repairing first lets the loop copy bytes from 0x80 up without checking them again.
    const QByteArray valid = ValidUtf8(text);
    out += '"';
    for (qsizetype i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        const auto u = static_cast<unsigned char>(c);
        // The test for 0xEF comes first so that mid() builds its temporary only for bytes that can
        // start U+FEFF.
        if (u == 0xEF && valid.mid(i, 3) == "\xEF\xBB\xBF") {
            // U+FEFF written out: a reader that decodes strings piece by
            // piece would take it for a byte-order mark and drop it.
            out += "\\ufeff";
            // Together with the loop's own ++i this skips all three bytes.
            i += 2;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace lv
