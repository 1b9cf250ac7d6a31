// Compiler speed: a large generated program (routines, loops, expressions, strings) compiled
// to a finished movie in memory, best of several runs.
#include "compiler/Compiler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

std::string LargeProgram(int routines) {
    std::string text =
        "program Big;\nvar total, i: Integer; s: String; a: array[1..100] of Integer;\n";
    for (int r = 0; r < routines; ++r) {
        std::string n = std::to_string(r);
        text += "function F" + n +
                "(x: Integer; y: Integer = 3): Integer;\n"
                "var k, t: Integer;\nbegin\n  t := 0;\n"
                "  for k := 1 to x do\n    if (k mod 3 = 0) or (k * y > 10) then t := t + k * y - "
                "(x div 2)\n"
                "    else t := t - 1;\n"
                "  case t mod 4 of 0: t := t + 1; 1: t := t * 2; else t := abs(t) end;\n"
                "  Result := t + " +
                n + ";\nend;\n";
    }
    text += "begin\n  total := 0;\n";
    for (int r = 0; r < routines; ++r) {
        std::string n = std::to_string(r);
        text += "  total := total + F" + n + "(" + std::to_string(r % 17) +
                ");\n"
                "  s := 'value ' + IntToStr(total) + ' of routine " +
                n +
                "';\n"
                "  a[" +
                std::to_string(r % 100 + 1) + "] := Length(s);\n";
    }
    text += "  trace(IntToStr(total));\nend.\n";
    return text;
}

} // namespace

int RunCompileBench() {
    const int routines = 2000;
    std::string text = LargeProgram(routines);
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    double best = 1e30;
    size_t movie = 0;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        auto result = velkaro::CompileText("big.pas", text, false);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        best = std::min(best, ms);
        movie = result.Movie.size();
    }
    std::printf("\ncompiler: best of 5 runs\n");
    std::printf("%-28s %10s %10s %12s %12s\n", "input", "lines", "ms", "lines/s", "movie bytes");
    std::printf("%-28s %10zu %10.1f %12.0f %12zu\n", "2000 routines, 6000 calls", lines, best,
                lines / (best / 1000.0), movie);
    return 0;
}
