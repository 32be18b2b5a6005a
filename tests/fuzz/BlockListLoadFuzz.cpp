// The block-list loader on any text: every entry it keeps follows the rules
// of the format, the list is sorted without duplicates, and the index answers
// every entry and every sub-domain of it as the walk over the list does.
#include "FuzzCheck.h"

#include "core/BlockList.h"
#include "core/BrowserConfig.h"

using namespace lv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = fuzz::Bytes(data, size);
    TWebViewConfigRec config;
    const bool loaded = LoadBlockListText(config, text);
    LV_FUZZ_CHECK(loaded == (config.BlockList != nullptr));
    if (!loaded)
        return 0;
    const TBlockList& list = *config.BlockList;
    LV_FUZZ_CHECK(list.Count() > 0);
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const QByteArray entry = list.Strings(i);
        if (i > 0)
            LV_FUZZ_CHECK(list.Strings(i - 1) < entry); // sorted, each once
        LV_FUZZ_CHECK(entry.indexOf('.', 1) > 0);
        for (const char c : entry) {
            const auto u = static_cast<unsigned char>(c);
            LV_FUZZ_CHECK(u > 32 && c != '#' && !(c >= 'A' && c <= 'Z'));
        }
        for (const char* name : {"localhost.localdomain", "127.0.0.1", "0.0.0.0", "255.255.255.255"})
            LV_FUZZ_CHECK(entry != name);
        LV_FUZZ_CHECK(list.IndexOf(entry) == i);
        const QByteArray sub = "x." + entry;
        LV_FUZZ_CHECK(list.Matches(entry) && list.Matches(sub));
        // The walk goes over the whole list six times per checked entry, so
        // it is compared on a spread of sixteen entries.
        if (!fuzz::ReferenceChecked(i, list.Count(), 16))
            continue;
        LV_FUZZ_CHECK(list.MatchesLinear(entry) && list.MatchesLinear(sub));
        // Neighbours of the entry that may or may not be listed.
        for (const QByteArray& other : {entry.mid(1), "x" + entry, entry + ".x", entry.left(entry.size() - 1)})
            LV_FUZZ_CHECK(list.Matches(other) == list.MatchesLinear(other));
    }
    // Loading the same text again changes nothing.
    const qsizetype count = list.Count();
    LV_FUZZ_CHECK(LoadBlockListText(config, text));
    LV_FUZZ_CHECK(config.BlockList->Count() == count);
    return 0;
}
