#include <benchmark/benchmark.h>

#include <QCoreApplication>

// The core needs no event loop, but the locale and file code expect the
// application object that the program always has.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
