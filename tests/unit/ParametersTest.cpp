/*
 * Checks how program arguments are looked up, classified and edited through TPgmParams, and how
 * one command line is split into arguments. Most tests build a list with the Params helper, query
 * it by key and, in two cases, edit it in place. Positions from findParam count from 1 with 0 for
 * a miss, while operator[] counts from 0. The last test compares against QCoreApplication's own
 * arguments, so it needs an application object to exist.
 */
#include "core/Parameters.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace lv;

namespace {

// Each argument is copied up to its terminating zero, so callers may pass a pointer into a
// temporary, but an argument with a zero byte inside cannot be built here.
TPgmParams Params(std::initializer_list<const char*> args)
{
    QList<QByteArray> list;
    for (const char* a : args)
        list.append(QByteArray(a));
    return TPgmParams(list);
}

} // namespace

TEST(TPgmParams, PrefixesSeparatorsAndCase)
{
    const TPgmParams p = Params({"/URL=a.html", "-cmd:SaveToPdf", "\\toFile:C:\\out.pdf",
                                 "--verbose", "C:\\doc.html"});
    EXPECT_EQ(p.getParamValue("url"), "a.html");
    EXPECT_EQ(p.getParamValue("cmd"), "SaveToPdf"); // values keep their case
    EXPECT_EQ(p.getParamValue("TOFILE"), "C:\\out.pdf");
    EXPECT_EQ(p.getParamValue("-url"), "a.html"); // keys may carry a prefix too
    // The entry is stored under the name -verbose. The key -verbose loses its own dash and looks
    // for verbose, which misses; --verbose is cut to -verbose and hits.
    EXPECT_EQ(p.findParam("verbose"), 0);         // only one prefix char is dropped
    EXPECT_EQ(p.findParam("-verbose"), 0);
    EXPECT_EQ(p.findParam("--verbose"), 4);
    QByteArray value;
    // A drive letter before a colon reads as a name, so C:\doc.html splits into c and \doc.html.
    EXPECT_EQ(p.findParam("c", &value), 5);
    EXPECT_EQ(value, "\\doc.html");
}

TEST(TPgmParams, FirstSeparatorSplits)
{
    const TPgmParams p = Params({"url=C:\\docs\\a.html", "x:C:\\x.pdf", "y:a=b", "z="});
    EXPECT_EQ(p.getParamValue("url"), "C:\\docs\\a.html");
    EXPECT_EQ(p.getParamValue("x"), "C:\\x.pdf");
    EXPECT_EQ(p.getParamValue("y"), "a=b");
    // The value is empty for z= and for an absent name alike, so only the position tells them
    // apart.
    EXPECT_EQ(p.findParam("z"), 4);
    EXPECT_EQ(p.getParamValue("z"), "");
}

TEST(TPgmParams, FirstMatchWinsAndMissesAreEmpty)
{
    const TPgmParams p = Params({"url=a", "url=b", "", "url"});
    EXPECT_EQ(p.getParamValue("url"), "a");
    // Filled beforehand to show that a miss clears the output instead of leaving it alone.
    QByteArray value = "stale";
    EXPECT_EQ(p.findParam("nothere", &value), 0);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(p.findParam("", &value), 0); // even with empty entries around
    EXPECT_EQ(p.getParamValue("nothere"), "");
}

TEST(TPgmParams, BareNameHasEmptyValue)
{
    const TPgmParams p = Params({"first", "url"});
    QByteArray value = "x";
    EXPECT_EQ(p.findParam("url", &value), 2);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(p.ParamStatus("url"), 1);
    EXPECT_TRUE(p.ParamExistsSimpleOrIs1("url"));
    EXPECT_EQ(p.getParamValue("url"), "");
}

TEST(TPgmParams, NonAsciiNamesUseUnicodeUpperCase)
{
    const TPgmParams p = Params({"größe=1"});
    // Unicode upper-casing turns ß into SS, so größe becomes GRÖSSE, which the key already spells.
    EXPECT_EQ(p.findParam("GRÖSSE"), 1);
    // After its dash is dropped, this key becomes GRößE, which differs from the stored GRÖSSE.
    EXPECT_EQ(p.findParam("-Größe"), 0); // the key is upper-cased for a-z only
}

// The status is 1 or 0 for a value that converts to that number and -2 for any other value; -1,
// for an absent name, is tested separately.
struct StatusCase {
    const char* value;
    int status;
};

class ParamStatusTable : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ParamStatusTable, ClassifiesTheValue)
{
    const TPgmParams p = Params({(QByteArray("k=") + GetParam().value).constData()});
    EXPECT_EQ(p.ParamStatus("k"), GetParam().status) << GetParam().value;
    EXPECT_EQ(p.ParamExistsSimpleOrIs1("k"), GetParam().status == 1);
}

// Blanks and one sign may lead, but a trailing blank spoils the number. $ and 0x introduce
// hexadecimal, % binary and & octal digits, so %2 and &8 fail, as does a prefix without digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ParamStatusTable,
    ::testing::Values(StatusCase{"", 1}, StatusCase{"1", 1}, StatusCase{" +1", 1},
                      StatusCase{"\t1", 1}, StatusCase{"$1", 1}, StatusCase{"0x1", 1},
                      StatusCase{"%1", 1}, StatusCase{"&1", 1}, StatusCase{"0", 0},
                      StatusCase{"$0", 0}, StatusCase{"-0", 0}, StatusCase{"yes", -2},
                      StatusCase{"2", -2}, StatusCase{"1 ", -2}, StatusCase{"+", -2},
                      StatusCase{"$", -2}, StatusCase{"0x", -2}, StatusCase{"%2", -2},
                      StatusCase{"&8", -2}, StatusCase{"--1", -2},
                      StatusCase{"99999999999", -2}));

TEST(ParamStatus, AbsentAndOverLong)
{
    EXPECT_EQ(Params({}).ParamStatus("k"), -1);
    // 256 characters never convert, even when they spell a 1.
    const QByteArray longOne = "k=" + QByteArray(255, '0') + "1";
    EXPECT_EQ(TPgmParams({longOne}).ParamStatus("k"), -2);
    const QByteArray shortOne = "k=" + QByteArray(254, '0') + "1";
    // 254 zeros and the 1 make 255 characters, just under the length that is refused.
    EXPECT_EQ(TPgmParams({shortOne}).ParamStatus("k"), 1);
}

TEST(TryStrToInt32, RangeAndBases)
{
    std::int32_t v = 0;
    EXPECT_TRUE(TryStrToInt32("-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_TRUE(TryStrToInt32("2147483647", v));
    EXPECT_EQ(v, INT32_MAX);
    // The range depends on the sign: 2147483648 fits only as a negative number.
    EXPECT_FALSE(TryStrToInt32("2147483648", v));
    // The sign stands before the base prefix, and hexadecimal digits may mix their case.
    EXPECT_TRUE(TryStrToInt32("-$7fffFFFF", v));
    EXPECT_EQ(v, -INT32_MAX);
    EXPECT_TRUE(TryStrToInt32("&17", v));
    EXPECT_EQ(v, 15);
    EXPECT_TRUE(TryStrToInt32("%101", v));
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(TryStrToInt32("", v));
    EXPECT_FALSE(TryStrToInt32(" ", v));
}

TEST(TPgmParams, EditingKeepsTheListLength)
{
    TPgmParams p = Params({"cmd=a", "url=x", "CMD=b"});
    // Deleting blanks the first match but keeps its slot, so url stays second and CMD=b, still
    // third, becomes the match for cmd.
    p.deleteParam("cmd");
    EXPECT_EQ(p.Count(), 3);
    EXPECT_EQ(p[0], "");
    EXPECT_EQ(p.findParam("cmd"), 3);
    EXPECT_EQ(p.getParamValue("cmd"), "b");
    p.deleteParam("absent");
    EXPECT_EQ(p.Count(), 3);

    p.RenameParam("-url", "address"); // prefix and separator are not kept
    EXPECT_EQ(p[1], "address=x");
    p.RenameParam("cmd", "mode");
    EXPECT_EQ(p[2], "mode=b");
    p.RenameParam("absent", "other");
    EXPECT_EQ(p.Count(), 3);
}

TEST(TPgmParams, ReplaceAndCopy)
{
    TPgmParams p = Params({"/url:x", "flag"});
    // The entry is rewritten with the key as the caller spelled it, prefix included, and with = in
    // place of the colon.
    p.ParamReplaceValue("-URL", "y", false);
    EXPECT_EQ(p[0], "-URL=y");
    // An unknown name is appended, and an empty value without the delete flag leaves the bare name
    // with no separator.
    p.ParamReplaceValue("new", "", false);
    EXPECT_EQ(p.Count(), 3);
    EXPECT_EQ(p[2], "new");
    p.ParamReplaceValue("flag", "", true); // deletes
    EXPECT_EQ(p[1], "");
    EXPECT_EQ(p.findParam("flag"), 0);

    p.ParamCopyAs("url", "toFile", true);
    EXPECT_EQ(p.Entries().last(), "toFile=y");
    p.ParamCopyAs("absent", "url", true); // empty value with the flag: delete
    EXPECT_EQ(p.findParam("url"), 0);
    EXPECT_EQ(p.Count(), 4);
}

struct SplitCase {
    QByteArray line;
    QList<QByteArray> args;
};

class SplitCommandLineTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTable, Splits)
{
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args);
}

// Quotes group and vanish, while a doubled quote yields one literal quote inside or outside a
// group. Control bytes separate like blanks, a zero byte ends the line, and bytes that are not
// UTF-8 pass through. The explicit length 7 keeps the zero byte within the test line.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitCommandLineTable,
    ::testing::Values(
        SplitCase{"", {}}, SplitCase{" \t\r\n", {}},
        SplitCase{"prog.exe url=a.html", {"prog.exe", "url=a.html"}},
        SplitCase{"prog  \t-url=\"C:\\My Docs\\a b.html\"  x",
                  {"prog", "-url=C:\\My Docs\\a b.html", "x"}},
        SplitCase{"\"C:\\Program Files\\lv.exe\" \"a b\"", {"C:\\Program Files\\lv.exe", "a b"}},
        SplitCase{"p say\"\"hi\"\" \"in \"\"q\"\" x\"", {"p", "say\"hi\"", "in \"q\" x"}},
        SplitCase{"p \"open ended", {"p", "open ended"}},
        SplitCase{"p \x01x\x1Fy", {"p", "x", "y"}},
        SplitCase{QByteArray("p a\0b c", 7), {"p", "a"}},
        SplitCase{"p \xC3\xA4\xFF", {"p", "\xC3\xA4\xFF"}}));

TEST(PgmParams, OneInstanceFromTheProcessArguments)
{
    TPgmParams& a = PgmParams();
    EXPECT_EQ(&a, &PgmParams());
    EXPECT_EQ(a.Count(), QCoreApplication::arguments().size() - 1);

    const TPgmParams p = TPgmParams::FromProcessArguments(
        {"/usr/bin/lanternview", "url=https://example.org/ä", "cmd=savetopdf"});
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(p.getParamValue("url"), "https://example.org/\xC3\xA4");
}
