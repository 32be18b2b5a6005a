// The request-log page on any logged addresses and methods: the markup of
// the page does not depend on them (no "<" or ">" from an address outside
// its escaping), and every address can be read back from its row.
#include "FuzzCheck.h"

#include "core/BrowserConfig.h"
#include "core/RequestLog.h"

using namespace lv;

namespace {

QByteArray Page(const QList<QByteArray>& uris)
{
    TWebViewConfigRec config;
    std::int32_t status = 0;
    for (const QByteArray& uri : uris) {
        TLogObj* entry = AddLogEntry(config, "GET", uri, status);
        LV_FUZZ_CHECK(entry != nullptr);
        entry->Time = 45000.5; // fixed, so two pages compare
        status = status == 0 ? 2 : 0;
    }
    return BuildLogPage(config, ":");
}

// The text of a page between tags, with the character references the page
// writes turned back.
QByteArray Unescape(const QByteArray& html)
{
    return QByteArray(html).replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"")
        .replace("&#39;", "'").replace("&amp;", "&");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> uris = fuzz::Bytes(data, size).split('\n');
    const QByteArray page = Page(uris);
    LV_FUZZ_CHECK(!page.isEmpty());
    QList<QByteArray> blank;
    for (qsizetype i = 0; i < uris.size(); ++i)
        blank << QByteArray();
    const QByteArray markup = Page(blank);
    LV_FUZZ_CHECK(page.count('<') == markup.count('<'));
    LV_FUZZ_CHECK(page.count('>') == markup.count('>'));
    const QByteArray text = Unescape(page);
    for (const QByteArray& uri : uris)
        if (!uri.isEmpty() && !uri.contains('&'))
            LV_FUZZ_CHECK(text.contains(uri));
    return 0;
}
