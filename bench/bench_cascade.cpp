// The cascade alone: rules::resolveCascade on a full board of Red threes
// with square 0, 49 or 25 made critical, timed per explosion. Square 25 is
// the one the heaviest click of the game sets off.
#include "BenchmarkSetup.h"

#include "game/rules/rules.h"

#include <benchmark/benchmark.h>

namespace {

void Cascade(benchmark::State &state)
{
    rules::Cells start;
    start.fill(3);
    start[std::size_t(state.range(0))] = rules::criticalCode(1);
    rules::CascadeReport report;
    for (auto _ : state) {
        rules::Cells cells = start;
        benchmark::DoNotOptimize(cells);
        report = rules::resolveCascade(cells);
        benchmark::DoNotOptimize(cells);
    }
    state.counters["explosions"] = report.explosions;
    state.counters["sweeps"] = report.sweeps;
    // Seconds per explosion; the console shows it with an SI prefix (n = ns).
    state.counters["per_explosion"] = benchmark::Counter(double(report.explosions),
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}

BENCHMARK(Cascade)
    ->Arg(0)
    ->Arg(49)
    ->Arg(25)
    ->Repetitions(15)
    ->ComputeStatistics("min", bench::minimum)
    ->ComputeStatistics("max", bench::maximum);

} // namespace

int main(int argc, char **argv)
{
    if (!bench::initializeBenchmark(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
