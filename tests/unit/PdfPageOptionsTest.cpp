/*
 * Checks how PDF page options are read from text. ReadPdfPageOption turns one name and value into
 * fields of TPdfPageOptions, and CheckPdfPageOptions then judges the fields together. A refused
 * value must leave the options as they were and give an error that begins with the option's name.
 * Header and footer values name files whose content is read during the call, so those tests work
 * in a temporary folder. Where rows are applied in turn to one options object, their order
 * matters.
 */
#include "core/PdfPageOptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace lv {
namespace {

TEST(PdfPageOptions, GoodValues)
{
    TPdfPageOptions o;
    QByteArray error;
    // Option names and paper names match in any case, and the stored name takes its standard
    // spelling: letter becomes Letter.
    ASSERT_TRUE(ReadPdfPageOption("PAGESIZE", "letter", o, error)) << error.toStdString();
    EXPECT_EQ(o.SizeName, QByteArray("Letter"));
    EXPECT_DOUBLE_EQ(o.WidthMm, 215.9);
    ASSERT_TRUE(ReadPdfPageOption("pageSize", "100x150.5mm", o, error)) << error.toStdString();
    // A size in millimetres clears the paper name left by the earlier call, so name and dimensions
    // cannot disagree.
    EXPECT_TRUE(o.SizeName.isEmpty());
    EXPECT_DOUBLE_EQ(o.WidthMm, 100);
    EXPECT_DOUBLE_EQ(o.HeightMm, 150.5);
    ASSERT_TRUE(ReadPdfPageOption("margins", "25", o, error));
    // A single number sets all four margins.
    EXPECT_EQ(QList<double>({o.TopMm, o.RightMm, o.BottomMm, o.LeftMm}), QList<double>({25, 25, 25, 25}));
    ASSERT_TRUE(ReadPdfPageOption("margins", "1, 2.5,0,4", o, error));
    // Four numbers go to top, right, bottom and left in that order, and a blank after a comma is
    // allowed.
    EXPECT_EQ(QList<double>({o.TopMm, o.RightMm, o.BottomMm, o.LeftMm}), QList<double>({1, 2.5, 0, 4}));
    ASSERT_TRUE(ReadPdfPageOption("pages", "1-3, 5,7-7", o, error));
    // Ranges include both ends, and a single page becomes a range of its own: 5 is stored as 5 to
    // 5. The extra parentheses keep the commas of the template and the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(o.Pages, (QList<std::pair<int, int>>{{1, 3}, {5, 5}, {7, 7}}));
    ASSERT_TRUE(ReadPdfPageOption("landscape", "1", o, error));
    EXPECT_TRUE(o.Landscape);
    ASSERT_TRUE(ReadPdfPageOption("background", "0", o, error));
    EXPECT_FALSE(o.Background);
    EXPECT_TRUE(CheckPdfPageOptions(o, error)) << error.toStdString();
}

TEST(PdfPageOptions, WrongValuesNameTheOptionAndChangeNothing)
{
    // Each row breaks one rule. For example, 100x150 lacks its unit, 1,2 is neither one margin nor
    // four, 3-1 runs backwards, 1,,2 has an empty item, and 1e3 shows that exponents are not
    // taken.
    const QList<std::pair<QByteArray, QByteArray>> cases = {
        {"pageSize", "A6"},      {"pageSize", "100x150"},  {"pageSize", "0x150mm"},
        {"pageSize", "9000x10mm"}, {"pageSize", "-10x20mm"}, {"pageSize", ""},
        {"landscape", "yes"},    {"landscape", "2"},       {"background", "off"},
        {"margins", "1,2"},      {"margins", "-1"},        {"margins", "1,2,3,4,5"},
        {"margins", "a"},        {"margins", ""},          {"margins", "1e3"},
        {"pages", "0"},          {"pages", "3-1"},         {"pages", "1-"},
        {"pages", "1,,2"},       {"pages", "x"},           {"pages", ""},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE((name + "=" + value).toStdString());
        // Fresh options for each row, so the checks below can compare with the defaults: A4
        // upright, 10 mm margins, background on and no page ranges.
        TPdfPageOptions o;
        QByteArray error;
        EXPECT_FALSE(ReadPdfPageOption(name, value, o, error));
        EXPECT_TRUE(error.startsWith(name)) << error.toStdString();
        EXPECT_EQ(o.SizeName, QByteArray("A4"));
        EXPECT_TRUE(o.Pages.isEmpty());
        EXPECT_EQ(o.TopMm, 10);
        EXPECT_TRUE(o.Background);
        EXPECT_FALSE(o.Landscape);
    }
}

TEST(PdfPageOptions, MarginsMustLeaveRoomInTheOrientationUsed)
{
    TPdfPageOptions o;
    QByteArray error;
    // Reading succeeds because each margin is valid by itself. Only the check of all fields
    // together can see that 110 mm on the right and 110 mm on the left exceed the page.
    ASSERT_TRUE(ReadPdfPageOption("margins", "0,110,0,110", o, error));
    EXPECT_FALSE(CheckPdfPageOptions(o, error)); // 220 mm across 210
    EXPECT_TRUE(error.startsWith("margins")) << error.toStdString();
    // Landscape swaps the sides of the A4 page, so 297 - 220 leaves 77 mm and the same margins
    // pass.
    o.Landscape = true;                          // 297 mm across
    EXPECT_TRUE(CheckPdfPageOptions(o, error)) << error.toStdString();
    EXPECT_TRUE(IsPdfPageOption("PageSize"));
    EXPECT_FALSE(IsPdfPageOption("page"));
}

// What the engine-only options hold, in one comparable row.
struct TEngineOnly {
    bool Outline, Tagged, PreferCssPageSize;
    double Scale;
    bool ScreenMedia;
    QByteArray Header, Footer;
    // The comparison is exact for Scale too, so a text such as 0.1 must be read as the very double
    // that the literal gives.
    bool operator==(const TEngineOnly&) const = default;
};

// The values are assigned by position, so their order must follow the members of TEngineOnly. Two
// swapped switches would still compile and only mix up the results.
TEngineOnly EngineOnly(const TPdfPageOptions& o)
{
    return {o.Outline, o.Tagged, o.PreferCssPageSize, o.Scale, o.ScreenMedia, o.HeaderHtml, o.FooterHtml};
}

// GoogleTest finds this operator through the type's namespace and uses it in failure messages,
// which would otherwise show raw bytes.
std::ostream& operator<<(std::ostream& out, const TEngineOnly& e)
{
    return out << "outline " << e.Outline << " tagged " << e.Tagged << " css " << e.PreferCssPageSize
               << " scale " << e.Scale << " screen " << e.ScreenMedia << " header \""
               << e.Header.toStdString() << "\" footer \"" << e.Footer.toStdString() << "\"";
}

TEST(PdfPageOptions, EngineOnlyOptionsChangeTheirOwnFieldOnly)
{
    // Applied one after the other to the same options, each row with the
    // state it leaves, so a value landing in a neighbour's field shows.
    struct TCase {
        QByteArray Name, Value;
        TEngineOnly After;
    };
    // Besides plain values, the rows cover names and words in any case, blanks around a value, a
    // number without its leading zero, and both ends of the scale range, 0.1 and 2, which are
    // themselves allowed.
    const QList<TCase> cases = {
        {"outline", "1", {true, false, false, 1, false, {}, {}}},
        {"Tagged", " 1 ", {true, true, false, 1, false, {}, {}}},
        {"PREFERCSSPAGESIZE", "1", {true, true, true, 1, false, {}, {}}},
        {"outline", "0", {false, true, true, 1, false, {}, {}}},
        {"scale", "0.5", {false, true, true, 0.5, false, {}, {}}},
        {"Scale", "1.25", {false, true, true, 1.25, false, {}, {}}},
        {"scale", "0.1", {false, true, true, 0.1, false, {}, {}}},
        {"scale", " 2 ", {false, true, true, 2, false, {}, {}}},
        {"scale", "2.000", {false, true, true, 2, false, {}, {}}},
        {"scale", ".75", {false, true, true, 0.75, false, {}, {}}},
        {"media", "screen", {false, true, true, 0.75, true, {}, {}}},
        {"MEDIA", "Print", {false, true, true, 0.75, false, {}, {}}},
        {"media", "SCREEN", {false, true, true, 0.75, true, {}, {}}},
        {"tagged", "0", {false, false, true, 0.75, true, {}, {}}},
        {"preferCssPageSize", "0", {false, false, false, 0.75, true, {}, {}}},
    };
    TPdfPageOptions o;
    EXPECT_EQ(EngineOnly(o), (TEngineOnly{false, false, false, 1, false, {}, {}}));
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.Name + "=" + c.Value).toStdString());
        QByteArray error;
        // Stops at the first refused row, because each later row expects the state built up by
        // those before it.
        ASSERT_TRUE(ReadPdfPageOption(c.Name, c.Value, o, error)) << error.toStdString();
        EXPECT_EQ(EngineOnly(o), c.After);
        EXPECT_TRUE(IsPdfPageOption(c.Name));
    }
    // The page itself is untouched by all of them.
    EXPECT_EQ(o.SizeName, QByteArray("A4"));
    EXPECT_FALSE(o.Landscape);
    EXPECT_TRUE(o.Background);
}

TEST(PdfPageOptions, EngineOnlyOptionsRefuseWrongValuesAndKeepTheOldOne)
{
    // For scale, 0.09 and 2.01 lie just outside the range. Forms that C number parsers often
    // accept, such as 1e0, nan, inf and 0x1, are refused, and so is a decimal comma.
    const QList<std::pair<QByteArray, QByteArray>> cases = {
        {"outline", "yes"},  {"tagged", "2"},        {"preferCssPageSize", "true"},
        {"scale", "0"},      {"scale", "0.09"},      {"scale", "2.01"},
        {"scale", "-1"},     {"scale", "abc"},       {"scale", ""},
        {"scale", "1,5"},    {"scale", "1e0"},       {"scale", "nan"},
        {"scale", "inf"},    {"scale", "0x1"},       {"scale", "1.2.3"},
        {"scale", "."},      {"scale", "50%"},       {"media", "paper"},
        {"media", ""},       {"media", "screen,print"}, {"Scale", "3\x1b[2J"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE((name + "=" + value).toStdString());
        TPdfPageOptions o;
        // None of these is the default, so a refusal that reset a field instead of leaving it
        // alone would show up in the comparison.
        o.Scale = 1.5;
        o.Outline = o.Tagged = o.PreferCssPageSize = o.ScreenMedia = true;
        const TEngineOnly before = EngineOnly(o);
        QByteArray error;
        EXPECT_FALSE(ReadPdfPageOption(name, value, o, error));
        EXPECT_EQ(EngineOnly(o), before);
        // The message repeats the name as the caller wrote it, so Scale keeps its capital here.
        EXPECT_TRUE(error.startsWith(name + " must be ")) << error.toStdString();
        // The value as given, for the printer to escape (as every refusal).
        EXPECT_TRUE(error.endsWith(", not \"" + value + "\"")) << error.toStdString();
    }
}

// Header and footer name files; the template is their text, read now.
class PdfPageTemplates : public ::testing::Test {
protected:
    // Returns the full path of the new file. The QFile closes on return, so its buffered bytes are
    // written out before a caller hands the path on. The checks are EXPECT because ASSERT works
    // only in functions that return void.
    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = Temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        EXPECT_EQ(file.write(content), content.size());
        return path;
    }

    // GoogleTest builds a new fixture for each test, so every test gets its own folder, which is
    // removed along with the fixture.
    QTemporaryDir Temp;
};

TEST_F(PdfPageTemplates, TheFileTextBecomesTheTemplateAsItIs)
{
    ASSERT_TRUE(Temp.isValid());
    const QByteArray footer = "<div style=\"font-size:9px\">Seite <span class=\"pageNumber\"></span> von "
                              "<span class=\"totalPages\"></span> \xc3\xa4\xe2\x82\xac</div>\r\n";
    // Starts with a UTF-8 byte order mark, which has to survive, as do the line endings of both
    // templates.
    const QByteArray header = "\xef\xbb\xbf<span class=\"title\"></span>\n";
    TPdfPageOptions o;
    QByteArray error;
    ASSERT_TRUE(ReadPdfPageOption("FOOTER", Write(QStringLiteral("foot.html"), footer).toUtf8(), o, error))
        << error.toStdString();
    // The blanks around the path are not part of the file name and must be trimmed before the file
    // is opened.
    ASSERT_TRUE(ReadPdfPageOption("header", " " + Write(QStringLiteral("head.html"), header).toUtf8() + " ",
                                  o, error))
        << error.toStdString();
    EXPECT_EQ(o.FooterHtml, footer);
    EXPECT_EQ(o.HeaderHtml, header);

    // Exactly the largest size is taken; the bytes of a name with blanks too.
    const QByteArray largest(MaxTemplateBytes, 'x');
    ASSERT_TRUE(ReadPdfPageOption("header", Write(QStringLiteral("a b.html"), largest).toUtf8(), o, error))
        << error.toStdString();
    EXPECT_EQ(o.HeaderHtml, largest);

    // A relative name is looked for in the working folder.
    ASSERT_TRUE(QDir(Temp.path()).mkdir(QStringLiteral("sub")));
    Write(QStringLiteral("sub/rel.html"), "<b>rel</b>");
    // The working folder belongs to the whole process. Both reads therefore store their results,
    // and the old folder is restored before any ASSERT about them can leave the test early.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Temp.path()));
    const bool read = ReadPdfPageOption("footer", "sub/rel.html", o, error);
    // Kept apart from error, so the message of the first read is still there for its own check
    // below.
    QByteArray missing;
    const bool readMissing = ReadPdfPageOption("footer", "sub/none.html", o, missing);
    QDir::setCurrent(before);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(o.FooterHtml, QByteArray("<b>rel</b>"));
    EXPECT_FALSE(readMissing);
    // For a relative name the message also gives the folder in which it was looked for.
    EXPECT_TRUE(missing.contains("\"sub/none.html\" (in " + QFile::encodeName(Temp.path()) + ")"))
        << missing.toStdString();
}

TEST_F(PdfPageTemplates, FileThatCannotServeIsRefusedWithTheReason)
{
    ASSERT_TRUE(Temp.isValid());
    ASSERT_TRUE(QDir(Temp.path()).mkdir(QStringLiteral("folder")));
    const QByteArray fifo = QFile::encodeName(Temp.filePath(QStringLiteral("pipe")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    struct TCase {
        QByteArray Value;
        const char* Says;
    };
    // A missing parent folder gives the same reason as a missing file. The large file is one byte
    // over the limit, the companion to the largest size accepted in the test above. The last file
    // ends in a lone 0xE4 byte, which starts a UTF-8 sequence that never continues.
    const QList<TCase> cases = {
        {Temp.filePath(QStringLiteral("none.html")).toUtf8(), "no such file"},
        {Temp.filePath(QStringLiteral("none/x.html")).toUtf8(), "no such file"},
        {Temp.filePath(QStringLiteral("folder")).toUtf8(), "it is a folder, not a file"},
        // A pipe nobody writes to: refused at once, never waited for.
        {fifo, "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {Write(QStringLiteral("large.html"), QByteArray(MaxTemplateBytes + 1, 'x')).toUtf8(),
         "it is larger than 1 MiB"},
        {Write(QStringLiteral("latin1.html"), "Seite \xe4").toUtf8(), "it is not UTF-8 text"},
    };
    for (const char* name : {"header", "Footer"}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(QByteArray(name + QByteArray("=") + c.Value).toStdString());
            TPdfPageOptions o;
            // Both fields start with old text, so the test also notices a refusal that clears a
            // template or touches the other one.
            o.HeaderHtml = o.FooterHtml = "<i>old</i>";
            QByteArray error;
            EXPECT_FALSE(ReadPdfPageOption(name, c.Value, o, error));
            // The whole message is compared: the name as typed, the path in quotes, then the
            // reason.
            EXPECT_EQ(error.toStdString(),
                      (name + QByteArray(": cannot read \"") + c.Value + "\": " + c.Says).toStdString());
            EXPECT_EQ(o.HeaderHtml, QByteArray("<i>old</i>"));
            EXPECT_EQ(o.FooterHtml, QByteArray("<i>old</i>"));
        }
        // A name of nothing but blanks counts as missing and gets its own message, with no path in
        // it.
        for (const QByteArray empty : {"", "  ", "\t"}) {
            TPdfPageOptions o;
            QByteArray error;
            EXPECT_FALSE(ReadPdfPageOption(name, empty, o, error));
            EXPECT_EQ(error.toStdString(), name + std::string(" needs a file name (an HTML template)"));
        }
    }

    // Root reads everything; for everyone else a file without read permission.
    if (::geteuid() != 0) {
        const QString locked = Write(QStringLiteral("locked.html"), "<b>x</b>");
        // Leaves the owner write permission only, so opening the file for reading fails. The check
        // below compares just the start of the message and leaves the reason open.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        TPdfPageOptions o;
        QByteArray error;
        EXPECT_FALSE(ReadPdfPageOption("header", locked.toUtf8(), o, error));
        EXPECT_TRUE(error.startsWith("header: cannot read \"" + locked.toUtf8() + "\": ")) << error.toStdString();
        EXPECT_TRUE(o.HeaderHtml.isEmpty());
    }
}

} // namespace
} // namespace lv
