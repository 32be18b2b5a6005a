/*
 * Checks the HTML page that stands in for a refused request. A table pairs each refusal reason and
 * address with the heading and the address line the page must hold, and one loop builds and
 * searches every page. The checks after the loop cover the reason that gives no page and the extra
 * wording for the allow-list.
 */
#include "core/RefusalPage.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(RefusalPageTest, SaysWhyAndEscapesTheAddress)
{
    const struct {
        TRefusalReason reason;
        QByteArray address;
        QByteArray says;     // the heading
        // Two steps shape this text: QUrl lower-cases the host and percent-encodes quotes and
        // angle brackets, then the page escapes what is left. So a single quote, which QUrl keeps,
        // appears as an entity.
        QByteArray shows;    // the address as the page carries it
    } cases[] = {
        {TRefusalReason::rrOffline, "http://docs.test/a?b=1&c=2",
         "<h1 id=\"reason\">Offline: Der Online-Zugriff ist ausgeschaltet.</h1>",
         "http://docs.test/a?b=1&amp;c=2"},
        {TRefusalReason::rrGuard, "https://x.test/", "Offline: Der Online-Zugriff ist ausgeschaltet.",
         "https://x.test/"},
        {TRefusalReason::rrBlockList, "http://Ads.Blocked.test:8080/x",
         "<h1 id=\"reason\">Vom Werbe-Blocker gesperrt: ads.blocked.test</h1>",
         "http://ads.blocked.test:8080/x"},
        // Whatever the address holds stays text.
        {TRefusalReason::rrBlockList, "http://a.test/\"><script>alert('x')</script>",
         "Vom Werbe-Blocker gesperrt: a.test",
         "http://a.test/%22%3E%3Cscript%3Ealert(&#39;x&#39;)%3C/script%3E"},
        // An international name as the block list knows it.
        {TRefusalReason::rrBlockList, "http://Ex\xC3\xA4mple.test/", "gesperrt: xn--exmple-cua.test",
         "http://xn--exmple-cua.test/"},
        // The allow-list's page names the host and the list that refused it.
        {TRefusalReason::rrAllowList, "https://Other.test/p?q=<1>",
         "<h1 id=\"reason\">Nicht freigegeben: other.test</h1>", "https://other.test/p?q=%3C1%3E"},
        {TRefusalReason::rrAllowList, "file:///home/a.html",
         "<h1 id=\"reason\">Nicht freigegeben: Lokale Dateien sind gesperrt.</h1>", "file:///home/a.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The bytes are read as UTF-8, which the row with the international name needs to reach
        // its xn-- form.
        const QByteArray page = BuildRefusalPage(c.reason, QUrl(QString::fromUtf8(c.address)));
        EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
        EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
        EXPECT_TRUE(page.contains(c.says)) << page.toStdString();
        // Matching the whole paragraph, tags included, shows that nothing else stands around the
        // address.
        EXPECT_TRUE(page.contains("<p id=\"address\">" + c.shows + "</p>")) << page.toStdString();
        EXPECT_FALSE(page.contains("<script>"));
    }
    // Without a refusal there is nothing to explain, so the result is empty instead of a page with
    // a blank heading.
    EXPECT_TRUE(BuildRefusalPage(TRefusalReason::rrNone, QUrl("http://a.test/")).isEmpty());
    const QByteArray allow = BuildRefusalPage(TRefusalReason::rrAllowList, QUrl("http://x.test/"));
    EXPECT_TRUE(allow.contains("Freigabeliste des Administrators hat die Adresse abgelehnt"));
    EXPECT_TRUE(allow.contains("<b id=\"host\">x.test</b>"));
}

} // namespace
} // namespace lv
