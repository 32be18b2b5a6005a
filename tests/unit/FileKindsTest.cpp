/*
 * Checks how a file name is sorted into a kind by its extension, and how that extension is cut
 * out, under Windows and POSIX path rules. Two parameterised suites pass each table row to a
 * single call, so a new rule usually needs just a new row. A separate test builds a real temporary
 * tree, because an existing folder is reported as a folder whatever its name ends in.
 */
#include "core/FileKinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lv {
namespace {

constexpr TPathStyle kPosix = TPathStyle::Posix;
constexpr TPathStyle kWindows = TPathStyle::Windows;

// The name is held as bytes, not as a QString, so that rows can carry invalid UTF-8 and an
// embedded zero byte unchanged.
struct KindCase {
    TPathStyle style;
    QByteArray name;
    int kind;
};

class GetFileKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(GetFileKindTest, ByExtension)
{
    const auto& c = GetParam();
    EXPECT_EQ(GetFileKind(c.name, c.style), c.kind) << c.name.toStdString();
}

// The row with a zero byte passes its length, 7, explicitly; built from the bare literal, the name
// would end after "a" and lose its extension.
INSTANTIATE_TEST_SUITE_P(Cases, GetFileKindTest, ::testing::Values(
    KindCase{kWindows, "", fkNotOpenable},
    KindCase{kPosix, "", fkNotOpenable},
    KindCase{kWindows, "C:\\Docs\\Report.PDF", fkViewable},
    KindCase{kPosix, "/no/such/dir/Report.PDF", fkViewable},
    KindCase{kWindows, "report.docx", fkWordDocument},
    KindCase{kPosix, "/home/me/Brief.DOC", fkWordDocument},
    KindCase{kWindows, "archive.zip", fkNotOpenable},
    KindCase{kPosix, "/tmp/archive.tar.gz", fkNotOpenable},
    KindCase{kPosix, "a.HTML", fkViewable},
    KindCase{kPosix, "x.jpeg", fkViewable},
    KindCase{kPosix, "x.webp", fkViewable},
    KindCase{kPosix, "x.js", fkViewable},
    KindCase{kPosix, "x.json", fkNotOpenable},
    KindCase{kPosix, "x.", fkNotOpenable},
    KindCase{kPosix, "noextension", fkNotOpenable},
    // A leading dot starts the file name and is no extension.
    KindCase{kWindows, ".htaccess", fkNotOpenable},
    KindCase{kPosix, ".txt", fkNotOpenable},
    KindCase{kWindows, "C:\\dir\\.txt", fkNotOpenable},
    KindCase{kPosix, "/no/such/dir/.txt", fkNotOpenable},
    KindCase{kWindows, "C:.txt", fkNotOpenable},
    KindCase{kPosix, "/no/such/dir/..txt", fkViewable},
    // The last dot before the last delimiter gives no extension.
    KindCase{kWindows, "C:\\my.folder\\readme", fkNotOpenable},
    KindCase{kPosix, "/no/such/my.folder/readme", fkNotOpenable},
    KindCase{kWindows, "dir.html/readme", fkNotOpenable},
    // Only "/" delimits in the POSIX style; "\" and ":" are name characters.
    KindCase{kWindows, "x\\.txt", fkNotOpenable},
    KindCase{kPosix, "x\\.txt", fkViewable},
    KindCase{kWindows, "a.b:c", fkNotOpenable},
    KindCase{kPosix, "notes:v2.txt", fkViewable},
    // Bytes that are not valid UTF-8, and a zero byte, do not disturb the rule.
    KindCase{kPosix, "\xFF\xFE.pdf", fkViewable},
    KindCase{kPosix, QByteArray("a\0b.txt", 7), fkViewable}));

TEST(GetFileKindTest, ExistingFolderComesFirst)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir root(tmp.path());
    // By its extension this folder would be viewable, so it shows that the folder check wins.
    ASSERT_TRUE(root.mkdir(QStringLiteral("pages.html")));
    ASSERT_TRUE(root.mkdir(QStringLiteral("Gr\u00FC\u00DFe")));
    QFile file(root.filePath(QStringLiteral("real.docx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const QByteArray base = tmp.path().toUtf8();
    for (const TPathStyle style : {kPosix, kWindows}) {
        EXPECT_EQ(GetFileKind(base, style), fkFolder);
        EXPECT_EQ(GetFileKind(base + "/", style), fkFolder);
        EXPECT_EQ(GetFileKind(base + "/pages.html", style), fkFolder);
        // The literal is split before "e" because "e" is a hex digit and would otherwise be read
        // as part of the \x9F escape.
        EXPECT_EQ(GetFileKind(base + "/Gr\xC3\xBC\xC3\x9F" "e", style), fkFolder);
        // An existing file is judged by its name only.
        EXPECT_EQ(GetFileKind(base + "/real.docx", style), fkWordDocument);
        EXPECT_EQ(GetFileKind(base + "/missing", style), fkNotOpenable);
    }
}

struct ExtensionCase {
    TPathStyle style;
    QByteArray name;
    QByteArray ext;
};

class FileExtensionLowerTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FileExtensionLowerTest, Extension)
{
    const auto& c = GetParam();
    EXPECT_EQ(FileExtensionLower(c.name, c.style), c.ext);
}

// The expected extension includes its dot. Lower-casing touches ASCII letters alone: ".GZ" becomes
// ".gz", while the two bytes of a capital A umlaut come back as they were.
INSTANTIATE_TEST_SUITE_P(Cases, FileExtensionLowerTest, ::testing::Values(
    ExtensionCase{kWindows, "C:\\A\\B.TxT", ".txt"},
    ExtensionCase{kPosix, "/a/b.tar.GZ", ".gz"},
    ExtensionCase{kPosix, "/a/b", ""},
    ExtensionCase{kPosix, "b.\xC3\x84", ".\xC3\x84"},
    ExtensionCase{kWindows, "a.b\\c", ""}));

} // namespace
} // namespace lv
