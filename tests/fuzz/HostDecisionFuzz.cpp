// The host of an address and the block decision: the input is a block list,
// a NUL, then addresses one per line. The index's decision on every address
// equals the walk over the list, and the host extracted from an address is
// lower-case.
#include "FuzzCheck.h"

#include "core/BlockList.h"
#include "core/BrowserConfig.h"
#include "core/RequestFilter.h"

using namespace lv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray listText, addresses;
    fuzz::SplitAtNul(fuzz::Bytes(data, size), listText, addresses);
    TWebViewConfigRec config;
    LoadBlockListText(config, listText);
    config.AdBlockEnabled = true;
    const QList<QByteArray> lines = addresses.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const QUrl url = QUrl::fromEncoded(line);
        const QByteArray host = RequestHost(url);
        for (const char c : host)
            LV_FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
        if (!fuzz::ReferenceChecked(i, lines.size()))
            continue;
        const bool walked = config.BlockList && config.BlockList->MatchesLinear(NormalizeHostForBlockList(host));
        LV_FUZZ_CHECK(FilterRequestStatus(config, url) == (walked ? BlockStatusBlocked : BlockStatusPassed));
        // The line itself taken as a host.
        const bool lineWalked = config.BlockList && config.BlockList->MatchesLinear(NormalizeHostForBlockList(line));
        LV_FUZZ_CHECK(HostDecision(config, line) == (lineWalked ? BlockStatusBlocked : BlockStatusPassed));
        if (config.BlockList)
            LV_FUZZ_CHECK(config.BlockList->Matches(line) == config.BlockList->MatchesLinear(line));
    }
    config.AdBlockEnabled = false;
    LV_FUZZ_CHECK(HostDecision(config, addresses) == BlockStatusPassed);
    return 0;
}
