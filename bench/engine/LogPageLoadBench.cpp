// The log page on the real engine: from asking for it (the address field's
// "lanternview:log") to the engine's load-finished, with 100,000 entries in
// the log. Runs on Qt's offscreen platform; as root the engine needs
// QTWEBENGINE_DISABLE_SANDBOX=1, which the bench-engine target sets for this
// process only. No page of the network is loaded. The 10-entry case is the
// cost of any page load on the machine at the time, for comparison.

#include "app/MainWindow.h"
#include "browser/WebView.h"
#include "core/BlockList.h"
#include "core/RequestLog.h"
#include "engine/EngineBrowser.h"
#include "engine/EngineLoader.h"
#include "ui/WebViewFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace lv::bench {
namespace {

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Sleeps until an event comes (or 1 ms passes): spinning here would take
    // a core from the engine's processes it is timing.
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Typical addresses of a page's requests, each its own string.
QByteArray Address(int i)
{
    return "https://cdn" + QByteArray::number(i % 37) + ".example.test/assets/" + QByteArray::number(i)
        + "/script-" + QByteArray::number(i * 7919 % 100000) + ".js?v=" + QByteArray::number(i % 13)
        + "&lang=de";
}

class TLogPageFixture {
public:
    TLogPageFixture()
    {
        Form = std::make_unique<TMainWindow>();
        Form->StartUpDone = true;
        Form->show();
        Ready = Form->EnsureBrowser() && Frame();
    }

    TWebViewFrame* Frame() const { return qobject_cast<TWebViewFrame*>(Form->ActiveBrowserFrame()); }

    // Loads address (through the address field's way), or a small page of its
    // own when address is empty, and waits for its end and its title: both
    // are in-memory pages, whose address is about:blank.
    bool Load(const QByteArray& address, const QByteArray& title)
    {
        TWebViewFrame* frame = Frame();
        frame->NavigationState = 0;
        if (address.isEmpty())
            frame->Browser()->NavigateToString(QStringLiteral("<title>") + QString::fromLatin1(title)
                                               + QStringLiteral("</title><p>x</p>"));
        else
            Form->GoToAddress(address);
        const bool done = WaitFor(
            [&] { return frame->NavigationState == 2 && frame->Browser()->DocumentTitle().toUtf8() == title; },
            120000);
        if (!done)
            std::fprintf(stderr, "lv_bench_engine: state %d, title %s\n", frame->NavigationState,
                         qPrintable(frame->Browser()->DocumentTitle()));
        return done;
    }

    std::unique_ptr<TMainWindow> Form;
    bool Ready = false;
};

TLogPageFixture* Fixture = nullptr;

void BM_LogPageLoad(benchmark::State& state)
{
    if (!Fixture->Ready) {
        state.SkipWithError("the engine did not start");
        return;
    }
    TWebViewConfigRec& config = Fixture->Form->WebViewConfig;
    const int entries = int(state.range(0));
    config.RequestLog.reset();
    for (int i = 0; i < entries; ++i)
        AddLogEntry(config, "GET", Address(i), i % 10 == 0 ? BlockStatusBlocked : BlockStatusPassed,
                    TLogResourceType::ltScript, 1);
    for (auto _ : state) {
        // Away from the log first, so each round is a fresh load of it.
        if (!Fixture->Load(QByteArray(), "Away")) {
            state.SkipWithError("the page before did not load");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        if (!Fixture->Load("lanternview:log", "Log")) {
            state.SkipWithError("the log page did not load");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["entries"] = entries;
}

BENCHMARK(BM_LogPageLoad)->Arg(10)->Arg(1000)->Arg(100000)->Iterations(1)->Repetitions(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);

} // namespace
} // namespace lv::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's profile goes to a folder of this run, removed at the end.
    QTemporaryDir data(QDir::tempPath() + QStringLiteral("/lv-bench-XXXXXX"));
    if (!data.isValid())
        return 2;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    qputenv("HOME", QFile::encodeName(data.path()));
    lv::PrepareWVEngine();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        lv::bench::TLogPageFixture fixture;
        lv::bench::Fixture = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        lv::bench::Fixture = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
