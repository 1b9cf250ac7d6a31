// The in-process benchmarks (Google Benchmark): deflate against zlib, and the compiler on the
// generated programs that tests/bench/run.py writes into the folder named by VELKARO_BENCH_DIR.
#include <benchmark/benchmark.h>

void RegisterDeflateBenchmarks();
void RegisterCompileBenchmarks();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterCompileBenchmarks();
    RegisterDeflateBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
