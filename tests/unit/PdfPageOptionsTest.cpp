#include "core/PdfPageOptions.h"

#include <gtest/gtest.h>

#include <QList>

namespace lv {
namespace {

TEST(PdfPageOptions, GoodValues)
{
    TPdfPageOptions o;
    QByteArray error;
    ASSERT_TRUE(ReadPdfPageOption("PAGESIZE", "letter", o, error)) << error.toStdString();
    EXPECT_EQ(o.SizeName, QByteArray("Letter"));
    EXPECT_DOUBLE_EQ(o.WidthMm, 215.9);
    ASSERT_TRUE(ReadPdfPageOption("pageSize", "100x150.5mm", o, error)) << error.toStdString();
    EXPECT_TRUE(o.SizeName.isEmpty());
    EXPECT_DOUBLE_EQ(o.WidthMm, 100);
    EXPECT_DOUBLE_EQ(o.HeightMm, 150.5);
    ASSERT_TRUE(ReadPdfPageOption("margins", "25", o, error));
    EXPECT_EQ(QList<double>({o.TopMm, o.RightMm, o.BottomMm, o.LeftMm}), QList<double>({25, 25, 25, 25}));
    ASSERT_TRUE(ReadPdfPageOption("margins", "1, 2.5,0,4", o, error));
    EXPECT_EQ(QList<double>({o.TopMm, o.RightMm, o.BottomMm, o.LeftMm}), QList<double>({1, 2.5, 0, 4}));
    ASSERT_TRUE(ReadPdfPageOption("pages", "1-3, 5,7-7", o, error));
    EXPECT_EQ(o.Pages, (QList<std::pair<int, int>>{{1, 3}, {5, 5}, {7, 7}}));
    ASSERT_TRUE(ReadPdfPageOption("landscape", "1", o, error));
    EXPECT_TRUE(o.Landscape);
    ASSERT_TRUE(ReadPdfPageOption("background", "0", o, error));
    EXPECT_FALSE(o.Background);
    EXPECT_TRUE(CheckPdfPageOptions(o, error)) << error.toStdString();
}

TEST(PdfPageOptions, WrongValuesNameTheOptionAndChangeNothing)
{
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
    ASSERT_TRUE(ReadPdfPageOption("margins", "0,110,0,110", o, error));
    EXPECT_FALSE(CheckPdfPageOptions(o, error)); // 220 mm across 210
    EXPECT_TRUE(error.startsWith("margins")) << error.toStdString();
    o.Landscape = true;                          // 297 mm across
    EXPECT_TRUE(CheckPdfPageOptions(o, error)) << error.toStdString();
    EXPECT_TRUE(IsPdfPageOption("PageSize"));
    EXPECT_FALSE(IsPdfPageOption("page"));
}

} // namespace
} // namespace lv
