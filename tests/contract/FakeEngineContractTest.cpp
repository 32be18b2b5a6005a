// The engine contract against the fake engine.
#include "EngineContract.h"

#include "FakeEngine.h"

#include <QRegularExpression>

namespace lv::contract {

// Lets the shared engine contract run against a fake engine, without a server: pages are
// registered with the engine by address, and requests are counted from the engine's own list.
struct FakeBackend {
    static fake::TFakeEngineScope& Scope()
    {
        static fake::TFakeEngineScope scope; // lives as long as the process
        return scope;
    }
    static void SetUpEngine() { Scope(); }
    static TWVEngine& Engine() { return Scope().Engine(); }

    // Picks title and resources out of the HTML by pattern. Without a title tag the title stays
    // empty, and relative or single-quoted src values are not taken up.
    static void ServePage(const QString& host, const QString& path, const QByteArray& html, int status = 200)
    {
        const QString text = QString::fromUtf8(html);
        static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"));
        static const QRegularExpression srcRe(QStringLiteral("src=\"(https?://[^\"]+)\""));
        fake::TFakePage page;
        page.Status = status;
        page.Title = titleRe.match(text).captured(1);
        for (auto it = srcRe.globalMatch(text); it.hasNext();)
            page.Resources << it.next().captured(1);
        Scope().Engine().AddPage(QStringLiteral("http://") + host + path, page);
    }

    static int Received(const QString& host, const QString& path = {})
    {
        // The query is not compared, so /a.html?x counts as /a.html; an empty path counts the
        // whole host.
        int count = 0;
        for (const auto& request : Scope().Engine().NetworkRequests) {
            const QUrl url(request.Uri);
            if (url.host() == host && (path.isEmpty() || url.path() == path))
                ++count;
        }
        return count;
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, EngineContract, FakeBackend);

} // namespace lv::contract
