// The compiler in process on each generated program: the whole compile to a finished movie,
// and the front end (`check`: everything but compressing the movie).
#include "Programs.h"

#include "compiler/Compiler.h"
#include "swf/Inflate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// The list is built on the first call and kept for the whole run, so pointers to its elements stay
// valid for the benchmarks that hold them. An unset variable or a path that is no folder gives an
// empty list.
const std::vector<BenchProgram>& BenchPrograms() {
    static const std::vector<BenchProgram> programs = [] {
        std::vector<BenchProgram> found;
        const char* dir = std::getenv("VELKARO_BENCH_DIR");
        if (!dir || !fs::is_directory(dir)) return found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".pas") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            found.push_back({entry.path().stem().string(), entry.path().string(), std::move(text)});
        }
        // A directory iterator gives no particular order, so sorting by name keeps the order of
        // the benchmarks the same from run to run.
        std::sort(found.begin(), found.end(),
                  [](const BenchProgram& a, const BenchProgram& b) { return a.name < b.name; });
        return found;
    }();
    return programs;
}

std::string MovieBody(const BenchProgram& program) {
    std::string movie = velkaro::CompileText(program.path, program.text, false).Movie;
    // Skips the 8-byte file header, which is not compressed; the zlib stream starts right after
    // it.
    return velkaro::swf::ZlibInflate(std::string_view(movie).substr(8)).data;
}

namespace {

void Compile(benchmark::State& state, const BenchProgram* program, bool check) {
    velkaro::CompileOptions options;
    options.CheckOnly = check;
    for (auto _ : state) {
        auto result = velkaro::CompileText(program->path, program->text, false, options);
        benchmark::DoNotOptimize(result);
    }
    // Counts newline characters, so a last line without one is not counted.
    state.counters["lines"] =
        static_cast<double>(std::count(program->text.begin(), program->text.end(), '\n'));
}

} // namespace

void RegisterCompileBenchmarks() {
    for (const BenchProgram& program : BenchPrograms()) {
        const bool huge = program.text.size() > 8'000'000; // a few runs are enough
        for (bool check : {true, false}) {
            // The pointer to the program outlives this function because it points into the static
            // list; the benchmark itself runs only later, from main.
            auto* b = benchmark::RegisterBenchmark(
                ((check ? "frontend/" : "compile/") + program.name).c_str(), Compile, &program,
                check);
            b->Unit(benchmark::kMillisecond);
            if (huge) b->Iterations(2);
        }
    }
}
