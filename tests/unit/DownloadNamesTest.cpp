/*
 * Checks the file name proposed for a download and the text that shows its progress.
 */
#include "core/DownloadNames.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(DownloadNamesTest, ProposalIsAValidNameInsideTheFolder)
{
    struct Case {
        const char* Suggested;
        const char* Proposed;
    };
    // In "../../etc/passwd" the two leading dots and each slash become "_", while the later dots
    // stay, which gives "___.._etc_passwd".
    for (const Case& c : {Case{"Bericht 1.txt", "Bericht 1.txt"}, Case{"  report.pdf ", "report.pdf"},
                          Case{"../../etc/passwd", "___.._etc_passwd"}, Case{"..", "__"},
                          Case{".bashrc", "_bashrc"}, Case{"a:b*c?.zip", "a_b_c_.zip"}, Case{"", "Download"},
                          Case{"Gr\xC3\xBC\xC3\x9F" "e.txt", "Gr\xC3\xBC\xC3\x9F" "e.txt"}}) {
        EXPECT_EQ(ProposedDownloadFileName(QString::fromUtf8(c.Suggested)), QString::fromUtf8(c.Proposed))
            << c.Suggested;
    }
    EXPECT_LE(ProposedDownloadFileName(QString(300, QLatin1Char('x'))).size(), 80);
}

TEST(DownloadNamesTest, ProgressIsAPercentageWhenTheSizeIsKnown)
{
    EXPECT_EQ(DownloadProgressText(450, 1000), QStringLiteral("45 %"));
    EXPECT_EQ(DownloadProgressText(1000, 1000), QStringLiteral("100 %"));
    // A total of -1 means unknown, and the received amount is shown in units of 1024: 1258291 /
    // 1048576 is about 1.2, written with a decimal comma.
    EXPECT_EQ(DownloadProgressText(2048, -1), QStringLiteral("2 kB"));
    EXPECT_EQ(DownloadProgressText(1258291, -1), QStringLiteral("1,2 MB"));
}

} // namespace
} // namespace lv
