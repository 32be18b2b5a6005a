// The request log: appending an entry and building the page.

#include "BenchData.h"

#include "core/BlockList.h"
#include "core/LogExport.h"
#include "core/RequestLog.h"
#include "core/BrowserConfig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace lv::bench {
namespace {

// One million entries per repetition into a fresh log. The addresses are made
// beforehand: in the program the engine boundary makes them and the log
// keeps that string, so the entry itself is what AddLogEntry costs.
void BM_AddLogEntry(benchmark::State& state)
{
    const std::vector<QByteArray> pool = RequestAddresses(4096);
    const QByteArray get("GET");
    auto config = std::make_unique<TWebViewConfigRec>();
    std::size_t i = 0;
    for (auto _ : state) {
        TLogObj* entry = AddLogEntry(*config, get, pool[i++ & 4095], BlockStatusPassed);
        benchmark::DoNotOptimize(entry);
    }
}

// Heap bytes per entry, the address's own bytes apart: 100,000 entries with
// addresses of their own, as the engine boundary hands them over.
void BM_AddLogEntry_Memory(benchmark::State& state)
{
    const std::size_t count = 100000;
    const std::vector<QByteArray> pool = RequestAddresses(count, 9);
    std::size_t addressHeap = 0, entryHeap = 0, addressBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto config = std::make_unique<TWebViewConfigRec>();
        std::vector<QByteArray> uris;
        uris.reserve(count);
        const std::size_t start = HeapBytesInUse();
        addressBytes = 0;
        for (const QByteArray& u : pool) {
            uris.push_back(QByteArray(u.constData(), u.size())); // own buffer, like toUtf8()
            addressBytes += std::size_t(u.size());
        }
        const std::size_t withAddresses = HeapBytesInUse();
        state.ResumeTiming();
        for (const QByteArray& u : uris)
            benchmark::DoNotOptimize(AddLogEntry(*config, "GET", u, BlockStatusPassed));
        state.PauseTiming();
        entryHeap = HeapBytesInUse() - withAddresses;
        addressHeap = withAddresses - start - uris.capacity() * sizeof(QByteArray);
        uris.clear();
        config.reset();
        state.ResumeTiming();
    }
    state.counters["entry_B/entry"] = double(entryHeap) / double(count);
    state.counters["address_heap_B/entry"] = double(addressHeap) / double(count);
    state.counters["address_len"] = double(addressBytes) / double(count);
    state.counters["total_B/entry"] = double(entryHeap + addressHeap) / double(count);
}

// The whole log of a long session: one million entries, each with an address
// of its own as the engine boundary hands it over, types and tabs set as the
// browser control sets them. What the heap holds for them, addresses included.
void BM_LogMillionEntries_Memory(benchmark::State& state)
{
    const std::size_t count = 1000000;
    const std::vector<QByteArray> pool = RequestAddresses(4096, 11);
    std::size_t heap = 0;
    for (auto _ : state) {
        auto config = std::make_unique<TWebViewConfigRec>();
        const std::size_t start = HeapBytesInUse();
        for (std::size_t i = 0; i < count; ++i) {
            const QByteArray& u = pool[i & 4095];
            TLogObj* entry = AddLogEntry(*config, "GET", QByteArray(u.constData(), u.size()),
                                         BlockStatusPassed, TLogResourceType(i % 11),
                                         std::uint16_t(1 + i % 8));
            if (i % 10 == 0)
                MarkRefused(*entry, TRefusalReason::rrBlockList);
        }
        heap = HeapBytesInUse() - start;
        state.PauseTiming();
        config.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = double(heap) / 1e6;
    state.counters["total_B/entry"] = double(heap) / double(count);
}

// count entries of four-segment addresses, every tenth one refused.
void FillLog(TWebViewConfigRec& config, std::size_t count)
{
    const std::vector<QByteArray> uris = RequestAddresses(count, 4);
    for (std::size_t i = 0; i < count; ++i)
        AddLogEntry(config, "GET", uris[i], i % 10 == 0 ? BlockStatusBlocked : BlockStatusPassed);
}

// One page of a long log, as the window shows it: the newest thousand of
// 100,000 entries with the totals line.
void BM_BuildLogPagePaged(benchmark::State& state)
{
    const std::size_t count = 100000;
    TWebViewConfigRec config;
    FillLog(config, count);
    for (auto _ : state) {
        const QByteArray page = BuildLogPage(config, std::int32_t(state.range(0)), ":");
        benchmark::DoNotOptimize(page.constData());
    }
}

void BM_BuildLogPage(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    TWebViewConfigRec config;
    FillLog(config, count);
    qsizetype pageBytes = 0;
    for (auto _ : state) {
        const QByteArray page = BuildLogPage(config);
        pageBytes = page.size();
        benchmark::DoNotOptimize(page.constData());
    }
    state.counters["page_MB"] = double(pageBytes) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * pageBytes);
}

// The log's HAR export of 100,000 entries, as "Log exportieren" and logTo
// write it. A fixed offset keeps the time zone look-up out of the figure.
void BM_BuildLogHar(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    TWebViewConfigRec config;
    FillLog(config, count);
    const TUtcOffsetFunction offset = [](double) { return 3600; };
    qsizetype harBytes = 0;
    for (auto _ : state) {
        const QByteArray har = BuildLogHar(config.RequestLog.get(), "1.0", offset);
        harBytes = har.size();
        benchmark::DoNotOptimize(har.constData());
    }
    state.counters["har_MB"] = double(harBytes) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * harBytes);
}

constexpr int Repetitions = 5;

// The machine may be shared: the fastest repetition shows what the code
// costs, the median what a user sees.
double Min(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_AddLogEntry)->Iterations(1000000)->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);
BENCHMARK(BM_AddLogEntry_Memory)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogMillionEntries_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLogPagePaged)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);
BENCHMARK(BM_BuildLogPage)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);

BENCHMARK(BM_BuildLogHar)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);

} // namespace
} // namespace lv::bench
