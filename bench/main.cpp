// The benchmark program: Google Benchmark's flags, and --small_inputs for the short run of
// every benchmark that the tests make.
#include "bench_module.h"

#include <benchmark/benchmark.h>

#include <cstring>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small_inputs") == 0)
            bench::use_small_inputs();
        else
            argv[kept++] = argv[i];
    }
    if (benchmark::ReportUnrecognizedArguments(kept, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
