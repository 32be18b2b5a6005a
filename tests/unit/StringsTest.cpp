/*
 * Pins down helpers that cut, case-map, trim, compare, resize, escape and check strings, most of
 * them on raw UTF-8 bytes. Besides the resulting text, many tests check sharing: text that needs
 * no change keeps its buffer, and changing one string leaves another owner's copy alone. Buffers
 * are compared by address, so the original stays alive in a named variable while the result is
 * examined. Inputs containing zero bytes are built with an explicit length, because a plain
 * literal would end at the first one.
 */
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>

#include <limits>

using namespace lv;

namespace {

// Same shared buffer: the routine handed back its argument without a copy.
bool SameBuffer(const QByteArray& a, const QByteArray& b)
{
    return a.constData() == b.constData();
}

// In C++20 a u8 literal consists of char8_t, which the QByteArray constructor does not take; the
// cast keeps the bytes as they are. The length is found by the terminating zero, so texts with
// embedded zeros cannot go through here.
QByteArray U8(const char8_t* s)
{
    return QByteArray(reinterpret_cast<const char*>(s));
}

} // namespace

TEST(LeftOf, CutsOrSharesOrEmpties)
{
    const QByteArray abc("abc");
    EXPECT_TRUE(SameBuffer(LeftOf(abc, 5), abc));
    EXPECT_TRUE(SameBuffer(LeftOf(abc, 3), abc));
    EXPECT_EQ(LeftOf(abc, 2), "ab");
    EXPECT_TRUE(LeftOf(abc, 0).isEmpty());
    EXPECT_TRUE(LeftOf(abc, -1).isEmpty());
    // The extreme counts catch arithmetic that overflows, such as negating the count or adding to
    // it.
    EXPECT_TRUE(LeftOf(abc, std::numeric_limits<qint64>::min()).isEmpty());
    EXPECT_TRUE(SameBuffer(LeftOf(abc, std::numeric_limits<qint64>::max()), abc));
    // Bytes, not code points: a cut may split a UTF-8 sequence.
    EXPECT_EQ(LeftOf(U8(u8"ä"), 1), QByteArray("\xC3"));
}

TEST(LeftOfW, CountsUtf16Units)
{
    const QString s = QStringLiteral("a\U0001F600b"); // emoji = 2 units
    // Two units are the "a" and the first half of the emoji's surrogate pair. That is no valid
    // text, so the size is compared instead of a literal.
    EXPECT_EQ(LeftOfW(s, 2).size(), 2);
    EXPECT_EQ(LeftOfW(s, 3), QStringLiteral("a\U0001F600"));
    EXPECT_EQ(LeftOfW(s, 4).constData(), s.constData());
    EXPECT_TRUE(LeftOfW(s, 0).isEmpty());
    EXPECT_TRUE(LeftOfW(s, -7).isEmpty());
}

TEST(DropLeft, Table)
{
    const QByteArray abc("abc");
    EXPECT_TRUE(SameBuffer(DropLeft(abc, 0), abc));
    // A negative count drops nothing and shares the argument, whereas LeftOf returns an empty
    // string for one.
    EXPECT_TRUE(SameBuffer(DropLeft(abc, -2), abc));
    EXPECT_EQ(DropLeft(abc, 1), "bc");
    EXPECT_TRUE(DropLeft(abc, 3).isEmpty());
    EXPECT_TRUE(DropLeft(abc, 4).isEmpty());
    EXPECT_TRUE(DropLeft(abc, std::numeric_limits<qint64>::max()).isEmpty());
}

TEST(DropFirstChar, Table)
{
    EXPECT_TRUE(DropFirstChar("/").isEmpty());
    EXPECT_TRUE(DropFirstChar("").isEmpty());
    EXPECT_EQ(DropFirstChar("-url"), "url");
    // The explicit length of 2 lets the zero byte count as the first character; without it the
    // argument would be empty.
    EXPECT_EQ(DropFirstChar(QByteArray("\0x", 2)), "x");
}

// Both results are computed from the same input, so neither column has to map back to it: "straße
// ä" gives "STRASSE Ä", which could not be lowered to "ß" again.
struct CaseCase {
    const char8_t* in;
    const char8_t* upper;
    const char8_t* lower;
};

class CaseFast : public ::testing::TestWithParam<CaseCase> {};

TEST_P(CaseFast, MapsAsTheRuleSays)
{
    const CaseCase& c = GetParam();
    EXPECT_EQ(UpperCaseFast(U8(c.in)), U8(c.upper));
    EXPECT_EQ(LowerCaseFast(U8(c.in)), U8(c.lower));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaseFast,
    ::testing::Values(
        CaseCase{u8"", u8"", u8""},
        CaseCase{u8"Hello, World 09_@[`{", u8"HELLO, WORLD 09_@[`{", u8"hello, world 09_@[`{"},
        // One non-ASCII letter anywhere switches the whole text to Unicode rules.
        CaseCase{u8"straße ä", u8"STRASSE Ä", u8"straße ä"},
        CaseCase{u8"ÄÖÜ abc", u8"ÄÖÜ ABC", u8"äöü abc"},
        CaseCase{u8"İstanbul", u8"İSTANBUL", u8"i̇stanbul"}, // no Turkish rule
        CaseCase{u8"Ωmega \U0001F600", u8"ΩMEGA \U0001F600", u8"ωmega \U0001F600"}));

TEST(CaseFast, UnchangedTextComesBackShared)
{
    const QByteArray up("ABC-123 /X");
    const QByteArray low("abc-123 /x");
    EXPECT_TRUE(SameBuffer(UpperCaseFast(up), up));
    EXPECT_TRUE(SameBuffer(LowerCaseFast(low), low));
    // The counterpart to the checks above: as soon as a letter changes, the result needs a buffer
    // of its own.
    EXPECT_FALSE(SameBuffer(UpperCaseFast(low), low));
    EXPECT_EQ(low, "abc-123 /x"); // the argument is never changed
}

TEST(CaseFast, KeepsInvalidUtf8AndNulBytes)
{
    // Ill-formed bytes (lone continuation, truncated lead, overlong, surrogate)
    // survive the Unicode path untouched; the valid letters around them change.
    const QByteArray in("a\x80" "b\xC3" "c\xC0\xAF" "d\xED\xA0\x80" "\xC3\xA4\0e", 15);
    // The ä near the end (C3 A4 to C3 84) is what selects the Unicode path. The length of 15 takes
    // in the zero byte and the letter after it, so a conversion that stops at zero would fail
    // here.
    const QByteArray want("A\x80" "B\xC3" "C\xC0\xAF" "D\xED\xA0\x80" "\xC3\x84\0E", 15);
    EXPECT_EQ(UpperCaseFast(in), want);
    EXPECT_EQ(LowerCaseFast(want), in);
}

TEST(LowerCaseAsciiInPlace, Table)
{
    // The Ä must stay although B changes: this routine maps ASCII letters only, while
    // LowerCaseFast would give "äb".
    QByteArray s = U8(u8"ÄB");
    LowerCaseAsciiInPlace(s);
    EXPECT_EQ(s, U8(u8"Äb"));

    QByteArray host("WWW.Example.COM");
    LowerCaseAsciiInPlace(host);
    EXPECT_EQ(host, "www.example.com");
}

TEST(LowerCaseAsciiInPlace, DoesNotDetachWhenNothingChanges)
{
    const QByteArray original("already lower ä");
    // The copy shares its buffer with the original until one of them is written to, so an unneeded
    // write would show as a new address.
    QByteArray s = original;
    LowerCaseAsciiInPlace(s);
    EXPECT_TRUE(SameBuffer(s, original));

    QByteArray t = QByteArray("Mixed");
    const QByteArray keep = t;
    LowerCaseAsciiInPlace(t);
    EXPECT_EQ(t, "mixed");
    EXPECT_EQ(keep, "Mixed"); // the other owner's copy is not changed
}

struct TrimCase {
    QByteArray in;
    QByteArray out;
};

class TrimInPlaceTable : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimInPlaceTable, Trims)
{
    // The parameter is const and trimming works in place, so the test needs its own copy.
    QByteArray s = GetParam().in;
    TrimInPlace(s);
    EXPECT_EQ(s, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrimInPlaceTable,
    ::testing::Values(TrimCase{"", ""}, TrimCase{" \t \t ", ""}, TrimCase{"a b", "a b"},
                      TrimCase{"  a b\r\n", "a b"}, TrimCase{"\x01x\x1F", "x"},
                      TrimCase{QByteArray("\0\0x\0", 4), "x"},
                      TrimCase{QByteArray("\0", 1), ""},
                      // Bytes above 127 (UTF-8 of non-ASCII text) are no blanks.
                      TrimCase{"\xC2\xA0x\xA0", "\xC2\xA0x\xA0"}));

TEST(TrimInPlace, SharingRules)
{
    // Nothing to trim: the same shared buffer stays.
    const QByteArray clean("abc");
    QByteArray a = clean;
    TrimInPlace(a);
    EXPECT_TRUE(SameBuffer(a, clean));

    // Shared and trimmed: a new string; the other owner keeps its text.
    const QByteArray padded(" abc ");
    QByteArray b = padded;
    TrimInPlace(b);
    EXPECT_EQ(b, "abc");
    EXPECT_EQ(padded, " abc ");

    // Not shared: trimmed in its own buffer.
    QByteArray c(" abc ");
    // With a single owner the text must afterwards begin at this same address, so "abc" has moved
    // to the front over the leading blank.
    const char* before = c.constData();
    TrimInPlace(c);
    EXPECT_EQ(c, "abc");
    EXPECT_EQ(c.constData(), before);
}

TEST(HasPrefix, Table)
{
    // An empty prefix matches nothing, not even an empty text. QByteArray::startsWith would answer
    // true, so it cannot simply take the place of HasPrefix.
    EXPECT_FALSE(HasPrefix("", ""));
    EXPECT_FALSE(HasPrefix("", "anything"));
    EXPECT_TRUE(HasPrefix("127.0.0.1 ", "127.0.0.1 ads.example.com"));
    EXPECT_FALSE(HasPrefix("127.0.0.1 ", "127.0.0.1"));
    EXPECT_TRUE(HasPrefix("file:", "file:"));
    EXPECT_FALSE(HasPrefix("file:", "FILE:///x"));
    EXPECT_FALSE(HasPrefix("ab", "ba"));
}

TEST(TrySetLength, Table)
{
    QByteArray s("abc");
    EXPECT_FALSE(TrySetLength(s, -1));
    // A refused length must leave both size and content alone; the later failures are held to the
    // same rule.
    EXPECT_EQ(s, "abc");

    EXPECT_TRUE(TrySetLength(s, 2));
    EXPECT_EQ(s, "ab");
    EXPECT_TRUE(TrySetLength(s, 1000));
    EXPECT_EQ(s.size(), 1000);
    // Only the two old bytes are checked after growing from 2 to 1000. The content of the added
    // bytes is not promised here.
    EXPECT_TRUE(s.startsWith("ab"));
    EXPECT_TRUE(TrySetLength(s, 0));
    EXPECT_TRUE(s.isEmpty());
}

TEST(TrySetLength, ImpossibleSizeFailsAndKeepsTheString)
{
    QByteArray s("abc");
    EXPECT_FALSE(TrySetLength(s, std::numeric_limits<qint64>::max()));
    EXPECT_EQ(s, "abc");
#if !defined(__SANITIZE_ADDRESS__)
    // Passes the size check; the allocator refuses (AddressSanitizer would
    // abort on the request instead of failing it).
    EXPECT_FALSE(TrySetLength(s, qint64(1) << 61));
    EXPECT_EQ(s, "abc");
#endif
}

// Control bytes become \x and two lower-case hex digits, and a C1 control in UTF-8 is escaped byte
// by byte. Backslashes stay single, so the result is for display and cannot be turned back
// reliably: a literal \x1b in the text looks the same as an escaped one.
TEST(EscapeControlChars, Table)
{
    const QList<QPair<QByteArray, QByteArray>> cases = {
        {"", ""},
        {"http://a.test/x y", "http://a.test/x y"},
        {"a\x1b[31mb", "a\\x1b[31mb"},
        {"line\r\nnext\t", "line\\x0d\\x0anext\\x09"},
        {QByteArray("a\0b", 3), "a\\x00b"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b" "2J", "c1 \\xc2\\x9b2J"},                 // CSI as UTF-8
        {"Gr\xc3\xbc\xc3\x9f" "e \xc2\xa0", "Gr\xc3\xbc\xc3\x9f" "e \xc2\xa0"}, // text stays
        {"C:\\docs\\a", "C:\\docs\\a"},
        {"\xc2", "\xc2"},                                        // cut sequence stays
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(EscapeControlChars(text), shown) << text.toStdString();
    const QByteArray plain("nothing to escape");
    EXPECT_TRUE(EscapeControlChars(plain).isSharedWith(plain));
}

TEST(CaseFast, ALeadingByteOrderMarkIsACharacterAndStays)
{
    // These three bytes are U+FEFF in UTF-8. Qt's decoders drop it at the start of a text by
    // default, so a plain round trip through QString would lose it.
    const QByteArray bom("\xEF\xBB\xBF");
    EXPECT_EQ(UpperCaseFast(bom + "a\xC3\xA4"), bom + "A\xC3\x84");
    EXPECT_EQ(LowerCaseFast(bom + "A\xC3\x84"), bom + "a\xC3\xA4");
    // Also right after an ill-formed byte, where a new run of text starts.
    EXPECT_EQ(UpperCaseFast("\xFF" + bom + "\xC3\xA4"), "\xFF" + bom + "\xC3\x84");
}

TEST(DecodeUtf8, KeepsEveryCharacter)
{
    EXPECT_EQ(DecodeUtf8("\xEF\xBB\xBF" "a"), QString(QChar(0xFEFF)) + "a");
    EXPECT_EQ(DecodeUtf8("a\xEF\xBB\xBF"), "a" + QString(QChar(0xFEFF)));
    // The ill-formed byte becomes one replacement character, so this decoding, unlike the case
    // mapping, cannot restore the input.
    EXPECT_EQ(DecodeUtf8("\xC3\xA4\xFF"), QString(QChar(0xE4)) + QChar(0xFFFD));
    // QString compares null and empty as equal, so this does not tell which of the two comes back.
    EXPECT_EQ(DecodeUtf8(QByteArray()), QString());
}

TEST(IsValidUtf8, Table)
{
    for (const QByteArray& good : {QByteArray(), QByteArray("abc"), QByteArray("\xC3\xA4\xF0\x9F\x98\x80"),
                                  QByteArray("\xEF\xBB\xBF"), QByteArray("a\0b", 3)})
        EXPECT_TRUE(IsValidUtf8(good)) << good.toHex().toStdString();
    // In order: a byte UTF-8 never uses, a cut sequence, an overlong slash, a surrogate, a value
    // above U+10FFFF (F4 90 80 80 is U+110000) and a stray continuation byte.
    for (const QByteArray& bad : {QByteArray("\xFF"), QByteArray("\xC3"), QByteArray("\xC0\xAF"),
                                 QByteArray("\xED\xA0\x80"), QByteArray("\xF4\x90\x80\x80"), QByteArray("a\x80")})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad.toHex().toStdString();
}

TEST(Trimmed, EveryByteUpTo32AtBothEnds)
{
    EXPECT_EQ(Trimmed("\x01 savetopdf\x1f\t"), "savetopdf");
    EXPECT_EQ(Trimmed(QByteArray("\0a\0", 3)), "a");
    // Byte 127 is a control character to EscapeControlChars but lies above 32, so trimming keeps
    // it.
    EXPECT_EQ(Trimmed("a\x7f"), "a\x7f");
    EXPECT_EQ(Trimmed("\x05"), "");
}
