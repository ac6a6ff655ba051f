// What every Google Benchmark program of ours shares: our default flags in
// front of the command line, and the min and max kept beside the median of
// the repetitions. Plain C++, so that the cascade benchmark needs nothing
// but the rules.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

// Starts Google Benchmark on its command line with our defaults in front,
// so that flags given after them win: plain text, only the aggregates of
// the repetitions shown, and the repetitions of all benchmarks interleaved
// at random so that the machine's busy spells fall on every benchmark
// alike. False when the command line holds a flag Google Benchmark does not
// know, which it has then reported.
inline bool initializeBenchmark(int argc, char **argv)
{
    static char color[] = "--benchmark_color=false";
    static char aggregates[] = "--benchmark_display_aggregates_only=true";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Google Benchmark keeps pointers into the command line it was given.
    static std::vector<char *> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, {color, aggregates, interleave});
    arguments.push_back(nullptr);
    int count = int(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

inline double minimum(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

inline double maximum(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

} // namespace bench
