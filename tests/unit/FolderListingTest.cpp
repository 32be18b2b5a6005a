/*
 * Tests the size text, the address that carries a folder's path, and the HTML page for a folder on
 * disk. The page tests mostly build real folders in a QTemporaryDir and search the returned HTML
 * as text, with LinkTexts pulling out the row order. Sizes and dates are compared in a named
 * locale, so the expected strings don't follow the machine's settings.
 */
#include "core/FolderListing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

namespace lv {
namespace {

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

// A size moves to the next unit when rounding would otherwise show 1024. 1023 * 1024 + 1000 is
// 1048552 bytes, or 1023.98 kB, which rounds to 1024.0 and so has to appear as 1.0 MB. The last
// case is 5 + 300/1024 = 5.29 GB, shown as 5.3.
TEST(FolderListing, SizesInTheReadersNumberFormat)
{
    const struct {
        qint64 Bytes;
        const char* German;
        const char* English;
    } cases[] = {
        {0, "0 B", "0 B"},
        {1023, "1023 B", "1023 B"},
        {1024, "1,0 kB", "1.0 kB"},
        {1536, "1,5 kB", "1.5 kB"},
        {1023 * 1024 + 1000, "1,0 MB", "1.0 MB"}, // not "1024,0 kB"
        {5LL * 1024 * 1024 * 1024 + 300LL * 1024 * 1024, "5,3 GB", "5.3 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderListingSize(c.Bytes, German).toStdString(), c.German) << c.Bytes;
        EXPECT_EQ(FolderListingSize(c.Bytes, English).toStdString(), c.English) << c.Bytes;
    }
}

// Whatever a folder is called, its listing address names it exactly, also
// after the engine has spelled the address its own way.
TEST(FolderListing, AddressCarriesEveryFolderName)
{
    // The third name holds characters that mean something in a URL, plus a literal %20 and %25.
    // Those must come back as the three typed characters, not as a space and a percent sign, and
    // the + must stay a plus.
    for (const QString& folder : {QStringLiteral("/"), QStringLiteral("/home/u/"),
                                  QStringLiteral("/tmp/a&b=c#d?e%20f+g %25 \u00e4\u00df/"),
                                  QStringLiteral("/x/\"<tag>\"/")}) {
        const QUrl address = FolderListingAddress(folder);
        EXPECT_TRUE(address.toString(QUrl::FullyEncoded).startsWith(QLatin1String("lanternview:folder?path=")));
        EXPECT_EQ(FolderOfListingAddress(address), folder);
        const QUrl reparsed(address.toString(QUrl::FullyEncoded));
        EXPECT_EQ(FolderOfListingAddress(reparsed), folder);
        // The page source gets the query as the scheme handler reads it.
        EXPECT_EQ(FolderOfListingQuery(reparsed.query()), folder);
    }
    EXPECT_EQ(FolderOfListingAddress(FolderListingAddress(QStringLiteral("/no/slash"))), QStringLiteral("/no/slash/"));

    // An empty string is the answer for an address that is no listing: another page of the same
    // scheme, a path that is missing, relative or under another key, or another scheme.
    for (const char* other : {"lanternview:log?page=2", "lanternview:folder", "lanternview:folder?path=relative/",
                              "lanternview:folder?x=/tmp/", "file:///tmp/", "http://folder/?path=/tmp/"})
        EXPECT_TRUE(FolderOfListingAddress(QUrl(QString::fromLatin1(other))).isEmpty()) << other;
}

QString PageOf(const QString& folder)
{
    return QString::fromUtf8(BuildFolderListingPage(folder));
}

// The link texts of the rows, top to bottom.
QStringList LinkTexts(const QString& html)
{
    QStringList texts;
    // Names reach the page HTML-escaped, so a < in a name can't end the capture early. The
    // entities are not decoded here, so expected texts have to be written escaped.
    static const QRegularExpression link(QStringLiteral("<td><a href=\"[^\"]*\">([^<]*)</a>"));
    for (auto it = link.globalMatch(html); it.hasNext();)
        texts << it.next().captured(1);
    return texts;
}

TEST(FolderListing, PlainPageWithFoldersFirstAndEscapedNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("zeta")));
    ASSERT_TRUE(root.mkdir(QStringLiteral("Alpha")));
    QFile big(root.filePath(QStringLiteral("b.txt")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(1536, 'x'));
    big.close();
    for (const char* name : {"a <b> & \"c\".html", ".versteckt", "Z.txt"}) {
        QFile f(root.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    const QString folder = dir.path() + QLatin1Char('/');
    const QString html = PageOf(dir.path());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Index von %1</title>").arg(folder.toHtmlEscaped())));
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>Index von %1</h1>").arg(folder.toHtmlEscaped())));
    EXPECT_FALSE(html.contains(QLatin1String("<script"), Qt::CaseInsensitive));
    EXPECT_TRUE(html.contains(QLatin1String("font-family: sans-serif")));

    // Folders come before files, and each group is sorted without regard to case: by byte value
    // Z.txt would stand before b.txt. Hidden files are listed too.
    EXPECT_EQ(LinkTexts(html), (QStringList{"..", "Alpha/", "zeta/", ".versteckt", "a &lt;b&gt; &amp; &quot;c&quot;.html",
                                            "b.txt", "Z.txt"}));
    const QString parent = QUrl::fromLocalFile(QFileInfo(dir.path()).path() + QLatin1Char('/')).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"%1\">..</a>").arg(parent))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"file://%1Alpha/\">Alpha/</a>").arg(folder)));
    // Two encodings stack up in the href: percent-encoding for the URL turns < into %3C, and the &
    // that it leaves alone is then escaped for HTML.
    EXPECT_TRUE(html.contains(QLatin1String("/a%20%3Cb%3E%20&amp;%20%22c%22.html\">")));
    // Size and date of b.txt in German.
    const QString modified = German.toString(QFileInfo(big).lastModified(), QLocale::ShortFormat);
    EXPECT_TRUE(html.contains(QStringLiteral(">b.txt</a></td><td class=\"size\">1,5 kB</td><td>%1</td>").arg(modified)))
        << html.toStdString();
    // The expected date is itself made by QLocale, so its pattern is pinned separately: a form
    // like 02.03.25 09:05.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d$")).match(modified).hasMatch())
        << modified.toStdString();
}

TEST(FolderListing, RootHasNoParentAndAnEmptyFolderSaysSo)
{
    EXPECT_FALSE(LinkTexts(PageOf(QStringLiteral("/"))).contains(QStringLiteral("..")));
    QTemporaryDir dir;
    const QString html = PageOf(dir.path());
    EXPECT_EQ(LinkTexts(html), QStringList{QStringLiteral("..")});
    EXPECT_TRUE(html.contains(QLatin1String("Der Ordner ist leer.")));
}

TEST(FolderListing, AFolderThatCannotBeListedGetsAPageSayingWhy)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("weg"));
    QString html = PageOf(gone);
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Index von %1/</title>").arg(gone)));
    EXPECT_TRUE(html.contains(QLatin1String("Den Ordner gibt es nicht (mehr).")));
    EXPECT_FALSE(html.contains(QLatin1String("<table")));

    // Permission bits don't stop root from reading, so the rest can't be tested as root; the
    // checks for the missing folder have already run.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QString locked = dir.filePath(QStringLiteral("zu"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    html = PageOf(locked);
    // The rights are restored once the page is built, so QTemporaryDir can enter and delete the
    // folder when the test ends.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(html.contains(QLatin1String("Der Ordner kann nicht gelesen werden: keine Berechtigung.")));
    EXPECT_FALSE(html.contains(QLatin1String("<table")));
}

} // namespace
} // namespace lv
