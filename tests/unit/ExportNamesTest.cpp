/*
 * Checks how a page is turned into a saved file and which names are proposed for it. The page
 * script returns the document in tilde-hex form; SavedHtmlContent strips the quotes around that
 * result, decodes it and puts two header lines in front. EscapeToTildeHex repeats the script's
 * escaping, so tests can run the way there and back. The name functions make PDF, PNG and HTML
 * names from a title or an address and keep them within what a file system accepts.
 */
#include "core/ExportNames.h"
#include "core/Files.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

// What the page-saving script does in the engine, over UTF-16 code units, so
// the decoder is checked against the real escaping rather than hand-made input.
QByteArray EscapeToTildeHex(const QString& text)
{
    QByteArray out;
    // Goes by code unit, so a character beyond U+FFFF yields two escapes, for example
    // "~d83d~de00".
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // The same set as the character class in SaveHtmlScript; a change to one needs a change to
        // the other. Everything from 0x7F up is escaped, so the cast to char below loses nothing.
        const bool escape = u <= 0x1F || u >= 0x7F || u == u'"' || u == u'\'' || u == u'<'
            || u == u'>' || u == u'~' || u == u'\\';
        if (escape)
            out += '~' + QByteArray::number(int(u), 16).rightJustified(4, '0');
        else
            out += char(u);
    }
    return out;
}

TEST(SaveHtmlScriptTest, IsTheExactLiteral)
{
    EXPECT_EQ(SaveHtmlScript.size(), 251);
    EXPECT_TRUE(SaveHtmlScript.startsWith("(function() { function escapeToTildeHex(str)"));
    EXPECT_TRUE(SaveHtmlScript.contains(R"(/[\u0000-\u001F\u007F-\uFFFF"'<>~\\]/g)"));
    EXPECT_TRUE(SaveHtmlScript.endsWith("document.documentElement.outerHTML); })();"));
}

struct DecodeCase {
    QByteArray escaped;
    QByteArray expected;
};

class DecodeTildeHexTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTildeHexTest, Decodes)
{
    EXPECT_EQ(DecodeTildeHex(GetParam().escaped), GetParam().expected);
}

// Text that is not a full escape is copied and the scan goes on with the next byte: in "~~003e"
// the first "~" stays and the second starts the escape of ">". Surrogates only join when the two
// escapes are adjacent and in the order high, low. In "~d83d~d83d~de00" the first high half has no
// partner and becomes U+FFFD, the second pairs with "~de00".
INSTANTIATE_TEST_SUITE_P(Cases, DecodeTildeHexTest, ::testing::Values(
    DecodeCase{"", ""},
    DecodeCase{"plain text", "plain text"},
    DecodeCase{"~003c~002fp~003e", "</p>"},
    DecodeCase{"~007e", "~"},
    DecodeCase{"~00e4", "\xC3\xA4"},
    DecodeCase{"~00E4", "\xC3\xA4"},
    DecodeCase{"~20ac", "\xE2\x82\xAC"},
    // Not an escape: too short, or not four hex digits.
    DecodeCase{"a~12", "a~12"},
    DecodeCase{"~zzzz", "~zzzz"},
    DecodeCase{"~", "~"},
    DecodeCase{"~003", "~003"},
    DecodeCase{"~~003e", "~>"},
    DecodeCase{"~12g4x", "~12g4x"},
    // Code unit 0 is a zero byte.
    DecodeCase{QByteArray("a~0000b"), QByteArray("a\0b", 3)},
    // A surrogate pair is one 4-byte character, in either digit case.
    DecodeCase{"~d83d~de00", "\xF0\x9F\x98\x80"},
    DecodeCase{"~D83D~DE00!", "\xF0\x9F\x98\x80!"},
    // Surrogates without their partner become U+FFFD.
    DecodeCase{"a~d83db", "a\xEF\xBF\xBD" "b"},
    DecodeCase{"a~de00b", "a\xEF\xBF\xBD" "b"},
    DecodeCase{"~de00~d83d", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    DecodeCase{"~d83d~0041", "\xEF\xBF\xBD" "A"},
    DecodeCase{"~d83d~d83d~de00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    // A high surrogate followed by a non-escaped byte, then the low one.
    DecodeCase{"~d83dx~de00", "\xEF\xBF\xBDx\xEF\xBF\xBD"}));

TEST(DecodeTildeHexTest, RoundTripOfThePageEscaping)
{
    const QByteArray original =
        "<html><head><title>\"Gr\xC3\xBC\xC3\x9F" "e\" & 'Fu\xC3\x9F'</title></head>\n"
        "<body>\r\n<p class='x'>a < b > c ~ d \\ e\tf</p>\n"
        "<p>\xC3\xA4\xC3\xB6\xC3\xBC \xC3\x84\xC3\x96\xC3\x9C \xE2\x82\xAC "
        "\xF0\x9F\x98\x80 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD</p>\x7F</body></html>";
    const QByteArray escaped = EscapeToTildeHex(QString::fromUtf8(original));

    // Printable ASCII without double quote or backslash needs no JSON escaping, so the engine's
    // JSON string differs from this text by its outer quotes alone.
    for (const char c : escaped) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
        EXPECT_NE(c, '"');
        EXPECT_NE(c, '\\');
    }
    EXPECT_EQ(DecodeTildeHex(escaped), original);
}

TEST(SavedHtmlContentTest, HeaderLinesThenTheDecodedDocument)
{
    const QByteArray page = "<p>\"x\" ~ \xF0\x9F\x98\x80</p>";
    // The engine hands the script's string back as JSON, in quotes.
    const QString json = QLatin1Char('"') + QString::fromLatin1(EscapeToTildeHex(QString::fromUtf8(page)))
        + QLatin1Char('"');
    const QByteArray content = SavedHtmlContent(json, "https://example.test/a");
    EXPECT_EQ(content,
              QByteArray("<!DOCTYPE html>\r<!-- File saved from: https://example.test/a using Lanternview.exe -->\r")
                  + page);
    // The header lines end in a lone carriage return, with no line feed after it.
    EXPECT_TRUE(content.startsWith("<!DOCTYPE html>\r<"));
}

// A null result, an empty JSON string and a lone quote give no content at all, not even the
// header, so a caller can tell by isEmpty() that there is nothing to write.
TEST(SavedHtmlContentTest, NothingToSave)
{
    EXPECT_TRUE(SavedHtmlContent(QString(), "a").isEmpty());
    EXPECT_TRUE(SavedHtmlContent(QStringLiteral("\"\""), "a").isEmpty());
    EXPECT_TRUE(SavedHtmlContent(QStringLiteral("\""), "a").isEmpty());
}

TEST(SavedHtmlContentTest, UnquotedResultIsUsedUnchanged)
{
    EXPECT_EQ(SavedHtmlContent(QStringLiteral("null"), "about:blank"),
              QByteArray("<!DOCTYPE html>\r<!-- File saved from: about:blank using Lanternview.exe -->\rnull"));
}

struct TitleNameCase {
    QByteArray title;
    QByteArray pdf;
    QByteArray png;
};

class ProposedTitleNameTest : public ::testing::TestWithParam<TitleNameCase> {};

TEST_P(ProposedTitleNameTest, PdfAndPng)
{
    const auto& c = GetParam();
    EXPECT_EQ(ProposedPdfFileName(c.title), c.pdf);
    EXPECT_EQ(ProposedPngFileName(c.title), c.png);
}

// Invisible characters go before the dots are looked at: a zero-width mark followed by ".hidden"
// gives "_hidden", where the reverse order would leave a leading dot. A title of invisible
// characters alone counts as empty and gets the default name. In "../../.bashrc" the leading ".."
// becomes "__", each slash "_", and later dots stay: "___.._.bashrc". The byte limit works on
// whole characters: 62 of four bytes are 248, with ".pdf" 252, while 63 would make 256.
INSTANTIATE_TEST_SUITE_P(Cases, ProposedTitleNameTest, ::testing::Values(
    TitleNameCase{"Report: 2024/05", "Report_ 2024_05.pdf", "Report_ 2024_05.png"},
    TitleNameCase{"", "Document.pdf", "Screenshot.png"},
    TitleNameCase{" \t\r\n ", "Document.pdf", "Screenshot.png"},
    TitleNameCase{"  Hello  ", "Hello.pdf", "Hello.png"},
    // Appended, not replacing what looks like an extension.
    TitleNameCase{"manual.pdf", "manual.pdf.pdf", "manual.pdf.png"},
    TitleNameCase{"a\tb\nc", "a_b_c.pdf", "a_b_c.png"},
    TitleNameCase{"<?>", "___.pdf", "___.png"},
    TitleNameCase{"Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80.pdf",
                  "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80.png"},
    TitleNameCase{QByteArray(100, 'x'), QByteArray(80, 'x') + ".pdf", QByteArray(80, 'x') + ".png"},
    // Never a hidden file or a folder's name: leading dots become "_".
    TitleNameCase{".bashrc", "_bashrc.pdf", "_bashrc.png"},
    TitleNameCase{"..", "__.pdf", "__.png"},
    TitleNameCase{"../../.bashrc", "___.._.bashrc.pdf", "___.._.bashrc.png"},
    TitleNameCase{"  ...x", "___x.pdf", "___x.png"},
    // Bidirectional controls and zero-width characters are removed, so that
    // "\u202Efdp.exe" cannot show as "exe.pdf".
    TitleNameCase{"\xE2\x80\xAE" "fdp.exe", "fdp.exe.pdf", "fdp.exe.png"},
    TitleNameCase{"a\xE2\x80\xAA" "b\xE2\x80\xAD" "c\xE2\x81\xA6" "d\xE2\x81\xA9" "e", "abcde.pdf", "abcde.png"},
    TitleNameCase{"a\xE2\x80\x8B" "b\xE2\x80\x8F" "c\xE2\x81\xA0" "d\xEF\xBB\xBF" "e", "abcde.pdf", "abcde.png"},
    TitleNameCase{"\xEF\xBB\xBF.hidden", "_hidden.pdf", "_hidden.png"},
    TitleNameCase{"\xE2\x80\x8B\xE2\x80\xAE", "Document.pdf", "Screenshot.png"},
    // 80 characters of four bytes are too long for Linux (255 bytes).
    TitleNameCase{QByteArray("\xF0\x9F\x98\x80").repeated(80), QByteArray("\xF0\x9F\x98\x80").repeated(62) + ".pdf",
                  QByteArray("\xF0\x9F\x98\x80").repeated(62) + ".png"}));

TEST(ProposedNames, IllFormedTitlesGiveNamesLinuxTakes)
{
    // Found by fuzzing: 80 characters with one broken sequence kept their
    // bytes, and the dialog showed every broken byte as U+FFFD, three bytes
    // each: a name longer than 255 bytes.
    const QByteArray emoji("\xF0\x9F\x98\x80");
    // The broken character lacks its last byte and comes seventh, so it lies inside the part that
    // the shortened names keep.
    const QByteArray title = emoji.repeated(6) + "\xF0\x9F\x98" + emoji.repeated(70);
    for (const QByteArray& name : {ProposedPdfFileName(title), ProposedPngFileName(title),
                                   ProposedHtmlFileName("https://x.test/" + title, "")}) {
        EXPECT_TRUE(IsValidUtf8(name));
        EXPECT_LE(name.size(), 255);
        EXPECT_TRUE(IsValidFileName(DecodeUtf8(name), TPathStyle::Posix));
    }
}

struct HtmlNameCase {
    QByteArray address;
    QByteArray title;
    QByteArray expected;
};

class ProposedHtmlFileNameTest : public ::testing::TestWithParam<HtmlNameCase> {};

TEST_P(ProposedHtmlFileNameTest, FromAddressOrTitle)
{
    const auto& c = GetParam();
    EXPECT_EQ(ProposedHtmlFileName(c.address, c.title), c.expected);
}

// The name comes from the last part of the address; only if that is empty, as after a final slash,
// does the title count, and then "Page". What follows the last dot is replaced by ".html", so
// "a.b.c" gives "a.b.html", but a leading dot is no extension: ".profile" gives "_profile.html".
// "?q=1" has no dot and is kept, with "_" for the "?". 62 characters of four bytes plus ".html"
// make 253 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, ProposedHtmlFileNameTest, ::testing::Values(
    HtmlNameCase{"file:///C:/Tools/libs/StartPage-Template.html", "Info", "StartPage.html"},
    HtmlNameCase{"file:///opt/lanternview/libs/startpage-template.HTML", "", "startpage.html"},
    HtmlNameCase{"file:///opt/lanternview/libs/StartPage-Template.htm", "", "StartPage.html"},
    HtmlNameCase{"about:blank", "", "blank.html"},
    HtmlNameCase{"https://example.test/dir/", "  Title: A/B ", "Title_ A_B.html"},
    HtmlNameCase{"https://example.test/", "", "Page.html"},
    HtmlNameCase{"", "", "Page.html"},
    HtmlNameCase{"https://example.test/index.php?id=3", "x", "index.html"},
    HtmlNameCase{"https://example.test/report", "x", "report.html"},
    HtmlNameCase{"https://example.test/a.b.c", "x", "a.b.html"},
    HtmlNameCase{"C:\\Users\\me\\page.htm", "x", "page.html"},
    HtmlNameCase{"https://example.test/?q=1", "x", "_q=1.html"},
    HtmlNameCase{"https://example.test/.profile", "x", "_profile.html"},
    HtmlNameCase{"https://example.test/..", "x", "__.html"},
    HtmlNameCase{"https://example.test/", "\xE2\x80\xAE" "lmth.exe", "lmth.html"},
    HtmlNameCase{"https://example.test/" + QByteArray("\xF0\x9F\x98\x80").repeated(80), "x",
                 QByteArray("\xF0\x9F\x98\x80").repeated(62) + ".html"},
    HtmlNameCase{"https://example.test/" + QByteArray(90, 'y') + ".htm", "x", QByteArray(80, 'y') + ".html"}));

} // namespace
} // namespace lv
