// The audit log: appending an entry (one flock, one write, one SHA-256) and
// verifying a whole file.

#include "BenchData.h"

#include "core/AuditLog.h"
#include "core/LogExport.h"
#include "core/RequestLog.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace lv::bench {
namespace {

// The text of an audit log of count entries, chained as the program writes it.
QByteArray AuditLogOf(std::size_t count)
{
    const std::vector<QByteArray> addresses = RequestAddresses(count, 5);
    QByteArray first = "# Lanternview bench audit log, started 2026-12-18T10:00:00.000+01:00, policies: none";
    QByteArray previous = first + ',' + AuditChainValue({}, first);
    QByteArray text = previous + "\r\n" + AuditLogHeader + "\r\n";
    text.reserve(qsizetype(count) * 200);
    TLogObj entry;
    entry.Time = 46000.5;
    entry.Method = "GET";
    for (const QByteArray& address : addresses) {
        entry.URI = address;
        const QByteArray row = LogCsvRow(entry, [](double) { return 3600; });
        const QByteArray line = row + ',' + AuditChainValue(previous, row);
        text += line + "\r\n";
        previous = line;
    }
    return text;
}

// The whole check of a log of 100,000 entries, as --verify-log runs it.
void BM_VerifyAuditLog(benchmark::State& state)
{
    const QByteArray text = AuditLogOf(std::size_t(state.range(0)));
    for (auto _ : state) {
        QByteArray why;
        const qsizetype broken = VerifyAuditLogText(text, why);
        if (broken != 0)
            state.SkipWithError("the generated log does not verify");
        benchmark::DoNotOptimize(broken);
    }
    state.counters["MB"] = double(text.size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VerifyAuditLog)->Arg(100000)->Unit(benchmark::kMillisecond);

// One entry appended to the file, as each request of a page costs it.
void BM_AppendAuditLogEntry(benchmark::State& state)
{
    QTemporaryDir temp;
    QByteArray error;
    if (!StartAuditLog(temp.filePath(QStringLiteral("audit.csv")), "bench", {}, error)) {
        state.SkipWithError(error.constData());
        return;
    }
    const std::vector<QByteArray> addresses = RequestAddresses(4096);
    TLogObj entry;
    entry.Time = 46000.5;
    entry.Method = "GET";
    std::size_t i = 0;
    for (auto _ : state) {
        entry.URI = addresses[i++ & 4095];
        AuditLogEntry(entry);
    }
    StopAuditLog();
}
BENCHMARK(BM_AppendAuditLogEntry)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lv::bench
