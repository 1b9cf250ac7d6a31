// The generated programs the benchmarks read: files of the folder VELKARO_BENCH_DIR.
#pragma once

#include <string>
#include <vector>

struct BenchProgram {
    std::string name; // "routines-100000"
    std::string path;
    std::string text;
};

// The Pascal programs of the bench folder, in the order of their names; none without the folder.
const std::vector<BenchProgram>& BenchPrograms();
// The uncompressed movie body (what deflate gets) of a compiled program.
std::string MovieBody(const BenchProgram& program);
