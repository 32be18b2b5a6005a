/*
 * Checks the German HTML shown in place of a site when its certificate is refused or when the
 * renderer of a page has ended. Each test builds a page or a sentence from plain values and
 * searches the result for fragments, so no browser has to run. The page tests also ask the text
 * functions for their sentence and expect to find it verbatim in the page.
 */
#include "core/ProblemPages.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(PageProblemsTest, CertificatePageNamesHostAndErrorAndEscapesThem)
{
    const QString page = CertificateErrorPage(QStringLiteral("evil.test\"><script>x</script>"),
                                              QStringLiteral("https://evil.test/?a='b'"), -202);
    EXPECT_TRUE(page.contains(QStringLiteral("Die Verbindung ist nicht sicher.")));
    // The quote and the angle brackets in the host must arrive as entities; left raw, the script
    // element would become part of the page.
    EXPECT_TRUE(page.contains(QStringLiteral("evil.test&quot;&gt;&lt;script&gt;x&lt;/script&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("https://evil.test/?a=&#39;b&#39;")));
    EXPECT_TRUE(page.contains(CertificateErrorText(-202)));
    // Nothing on it leads on to the site.
    EXPECT_FALSE(page.contains(QStringLiteral("<a ")));
}

TEST(PageProblemsTest, CertificateTextsByCode)
{
    EXPECT_EQ(CertificateErrorText(-201), QStringLiteral("Das Zertifikat ist abgelaufen oder noch nicht gültig."));
    EXPECT_EQ(CertificateErrorText(-200), QStringLiteral("Das Zertifikat gilt nicht für diesen Namen."));
    EXPECT_EQ(CertificateErrorText(-299), QStringLiteral("Das Zertifikat wird nicht anerkannt."));
    // Two codes with different texts show that they do not both end in one general sentence.
    EXPECT_NE(CertificateErrorText(-202), CertificateErrorText(-206));
}

TEST(PageProblemsTest, CrashPageHasReasonAndReloadLinkOnlyForWebAndFileAddresses)
{
    struct Case {
        const char* Uri;
        bool Link;
    };
    // The crash message and the reason appear for every address, even the empty one; only the
    // reload link depends on the scheme.
    for (const Case& c : {Case{"http://site.test/a?b=1&c=2", true}, Case{"https://site.test/", true},
                          Case{"file:///tmp/x.html", true}, Case{"javascript:alert(1)", false},
                          Case{"about:blank", false}, Case{"", false}}) {
        const QString page = RendererEndedPage(QString::fromLatin1(c.Uri), TRendererEnd::reKilled, 9);
        EXPECT_TRUE(page.contains(QStringLiteral("Die Seite ist abgestürzt."))) << c.Uri;
        EXPECT_TRUE(page.contains(RendererEndText(TRendererEnd::reKilled, 9))) << c.Uri;
        EXPECT_EQ(page.contains(QStringLiteral("Neu laden")), c.Link) << c.Uri;
    }
    // Inside the attribute the ampersand is an entity, which a browser turns back into a plain one
    // when it follows the link.
    EXPECT_TRUE(RendererEndedPage(QStringLiteral("http://site.test/a?b=1&c=2"), TRendererEnd::reCrashed, 11)
                    .contains(QStringLiteral("href=\"http://site.test/a?b=1&amp;c=2\"")));
}

TEST(PageProblemsTest, RendererReasonsSayHowItEnded)
{
    // The reason is an English phrase, while RendererEndText gives German for the page; both carry
    // the code.
    EXPECT_EQ(RendererEndReason(TRendererEnd::reCrashed, 11), QStringLiteral("the page's renderer crashed (code 11)"));
    EXPECT_EQ(RendererEndReason(TRendererEnd::reKilled, 9), QStringLiteral("the page's renderer was killed (code 9)"));
    EXPECT_TRUE(RendererEndText(TRendererEnd::reCrashed, 11).contains(QStringLiteral("abgestürzt (Code 11)")));
    EXPECT_TRUE(RendererEndText(TRendererEnd::reAbnormal, 1).contains(QStringLiteral("unerwartet")));
}

} // namespace
} // namespace lv
