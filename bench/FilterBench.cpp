// The host decision, the block-list load and the request filter's pure path.
//
// Every decision benchmark cycles through 1,024 request hosts: a page and its
// resources touch a few dozen hosts, so a browsing session asks about a small
// set again and again. The *ColdHosts variant asks 100,000 different hosts
// at the largest list, for the case where nothing is in the cache.

#include "BenchData.h"

#include "core/BlockList.h"
#include "core/RequestFilter.h"
#include "core/BrowserConfig.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <algorithm>
#include <memory>

namespace lv::bench {
namespace {

struct TListFixture {
    std::vector<std::string> listed;
    TWebViewConfigRec config;
    std::vector<QByteArray> hosts;
    std::vector<QByteArray> coldHosts;
};

// Built once per size: a million-entry list takes a second to generate.
TListFixture& Fixture(std::size_t entries)
{
    static std::map<std::size_t, std::unique_ptr<TListFixture>> fixtures;
    auto& slot = fixtures[entries];
    if (!slot) {
        slot = std::make_unique<TListFixture>();
        slot->listed = ListedHosts(entries);
        LoadBlockListText(slot->config, HostsFileText(slot->listed));
        slot->config.AdBlockEnabled = true;
        slot->hosts = RequestHosts(slot->listed, 1024);
    }
    return *slot;
}

void SetListCounters(benchmark::State& state, const TBlockList& list)
{
    state.counters["entries"] = double(list.Count());
    state.counters["index_B/entry"] = double(list.IndexBytes()) / double(list.Count());
}

void BM_HostDecision_Index(benchmark::State& state)
{
    TListFixture& f = Fixture(std::size_t(state.range(0)));
    std::size_t i = 0, blocked = 0;
    for (auto _ : state) {
        const int status = HostDecision(f.config, f.hosts[i++ & 1023]);
        benchmark::DoNotOptimize(status);
        blocked += status == BlockStatusBlocked;
    }
    SetListCounters(state, *f.config.BlockList);
    state.counters["blocked%"] = 100.0 * double(blocked) / double(state.iterations());
}

// The list walked entry by entry with HostMatches, as the reference for the
// index; the same hosts, the same answers.
void BM_HostDecision_LinearWalk(benchmark::State& state)
{
    TListFixture& f = Fixture(std::size_t(state.range(0)));
    std::size_t i = 0, blocked = 0;
    for (auto _ : state) {
        const TBlockList* list = f.config.AdBlockEnabled ? f.config.BlockList.get() : nullptr;
        const bool match = list && list->MatchesLinear(NormalizeHostForBlockList(f.hosts[i++ & 1023]));
        benchmark::DoNotOptimize(match);
        blocked += match;
    }
    SetListCounters(state, *f.config.BlockList);
    state.counters["blocked%"] = 100.0 * double(blocked) / double(state.iterations());
}

void BM_HostDecision_Index_ColdHosts(benchmark::State& state)
{
    TListFixture& f = Fixture(std::size_t(state.range(0)));
    if (f.coldHosts.empty())
        f.coldHosts = RequestHosts(f.listed, 100000, 5);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HostDecision(f.config, f.coldHosts[i]));
        if (++i == f.coldHosts.size())
            i = 0;
    }
    SetListCounters(state, *f.config.BlockList);
}

// LoadBlockList of a hosts file, read from disk each time (the page
// cache keeps it warm, as it is at a program start that follows another).
void BM_LoadBlockList_File(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Blocklist.htm"));
    const QByteArray text = HostsFileText(ListedHosts(count));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("cannot write the block-list file");
            return;
        }
    }
    const QByteArray name = path.toUtf8();
    std::size_t indexBytes = 0, listBytes = 0, entries = 0, heapBytes = 0;
    for (auto _ : state) {
        const std::size_t before = HeapBytesInUse();
        auto config = std::make_unique<TWebViewConfigRec>();
        const bool loaded = LoadBlockList(*config, name);
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        heapBytes = HeapBytesInUse() - before;
        indexBytes = config->BlockList->IndexBytes();
        listBytes = config->BlockList->ListBytes();
        entries = std::size_t(config->BlockList->Count());
        config.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(entries);
    state.counters["file_MB"] = double(text.size()) / 1e6;
    state.counters["index_B/entry"] = double(indexBytes) / double(entries);
    state.counters["list_B/entry"] = double(listBytes) / double(entries);
    state.counters["heap_B/entry"] = double(heapBytes) / double(entries);
}

// The whole pure path of one request with the blocker on, from the address
// as the engine hands it over: host taken, decided, logged. The log is
// cleared every 100,000 requests.
void BM_LogAndDecideRequest(benchmark::State& state)
{
    TListFixture& f = Fixture(100000);
    std::vector<QUrl> urls;
    for (const QByteArray& host : f.hosts)
        urls.push_back(QUrl(QString::fromLatin1("https://" + host + "/assets/app.js?v=3")));
    const QByteArray get("GET");
    const TRequestContext context;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LogAndDecideRequest(f.config, urls[i & 1023], get, context));
        if (++i % 100000 == 0) {
            state.PauseTiming();
            f.config.RequestLog.reset();
            state.ResumeTiming();
        }
    }
    f.config.RequestLog.reset();
}

constexpr int Repetitions = 5;

// The machine may be shared: the fastest repetition shows what the code
// costs, the median what a user sees.
double Min(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_HostDecision_Index)->Arg(1000)->Arg(100000)->Arg(1000000)
    ->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);
BENCHMARK(BM_HostDecision_LinearWalk)->Arg(1000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);
BENCHMARK(BM_HostDecision_Index_ColdHosts)->Arg(1000000)
    ->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);
BENCHMARK(BM_LoadBlockList_File)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);
// A user's own short list: the fixed costs of loading.
BENCHMARK(BM_LoadBlockList_File)->Arg(100)->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);
BENCHMARK(BM_LogAndDecideRequest)->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);

} // namespace
} // namespace lv::bench
