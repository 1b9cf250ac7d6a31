// The queries of code intelligence on a large program (`make bench`): completion, the members
// after a dot, signature help, the declaration of a word and the outline, each at the end of
// the program (all of it compiled up to there) and, for completion, at places spread over it.
// Prints the median time of repeated runs and the peak of the memory a query allocates beyond
// the text it is given, counted by this program's own operator new.
//
//   velkaro_query_bench PROGRAM.pas [RUNS]
#include "compiler/Query.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

namespace {

// Bytes allocated and not yet freed, and the most there were since the last reset.
std::size_t live = 0;
std::size_t peak = 0;

void* Allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    live += malloc_usable_size(p);
    peak = std::max(peak, live);
    return p;
}

void Release(void* p) {
    if (!p) return;
    live -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using namespace velkaro;

struct Figure {
    double medianMs;
    double peakMB; // beyond the text
};

template <class Query> Figure Measure(int runs, Query query) {
    std::vector<double> times;
    std::size_t most = 0;
    for (int i = 0; i < runs; ++i) {
        const std::size_t before = live;
        peak = live;
        const auto start = std::chrono::steady_clock::now();
        query();
        const auto end = std::chrono::steady_clock::now();
        most = std::max(most, peak - before);
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], static_cast<double>(most) / (1024.0 * 1024.0)};
}

// The program's lines with the Flash unit used and a movie clip declared, so that queries
// compile the library's units as a real program's do, and a line typed before its last END.
std::vector<std::string> Prepared(const std::string& text, std::size_t& typedLine) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    lines.insert(lines.begin() + 1, "uses Flash;");
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "var") {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, "  clip: TMovieClip;");
            break;
        }
    typedLine = lines.size() - 1; // before "end."
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(typedLine), "");
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velkaro_query_bench PROGRAM.pas [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t typed = 0;
    QueryInput input;
    input.FileName = argv[1];
    input.Lines = Prepared(text, typed);
    std::size_t bytes = 0;
    for (const std::string& line : input.Lines)
        bytes += line.size() + 1;
    std::printf("%zu lines, %.1f MB of text; median of %d runs; memory: the peak a query "
                "allocates beyond the text it is given\n\n",
                input.Lines.size(), static_cast<double>(bytes) / (1024.0 * 1024.0), runs);
    std::printf("| query | place | median | peak MB beyond the text |\n|---|---|---|---|\n");

    auto at = [&](const std::string& line, int column) {
        QueryInput q = input;
        q.Lines[typed] = line;
        q.Line = static_cast<int>(typed) + 1;
        q.Column = column;
        return q;
    };
    auto row = [](const char* query, const char* place, Figure f) {
        std::printf("| %s | %s | %.2f ms | %.2f |\n", query, place, f.medianMs, f.peakMB);
        std::fflush(stdout);
    };
    bool ok = true;
    {
        const QueryInput q = at("  ", 3);
        ok = ok && CompleteAt(q).Candidates.size() > 100;
        row("completion", "a statement at the end", Measure(runs, [&] { CompleteAt(q); }));
    }
    {
        const QueryInput q = at("  clip.", 8);
        ok = ok && CompleteAt(q).Members;
        row("completion", "after clip. at the end", Measure(runs, [&] { CompleteAt(q); }));
    }
    {
        const QueryInput q = at("  clip.gotoAndPlay(", 20);
        ok = ok && SignatureAt(q).has_value();
        row("signature help", "a call at the end", Measure(runs, [&] { SignatureAt(q); }));
    }
    {
        const QueryInput q = at("  g40 := 1;", 4);
        ok = ok && DeclarationAt(q).has_value();
        row("declaration, hover", "a global at the end", Measure(runs, [&] { DeclarationAt(q); }));
    }
    {
        const QueryInput q = at("", 1);
        ok = ok && OutlineOf(q).size() > 100;
        row("outline", "the whole file", Measure(runs, [&] { OutlineOf(q); }));
    }
    {
        // Completion at nine places from a tenth to nine tenths of the program, each a line of
        // its own body or declarations: the median over all their runs.
        std::vector<QueryInput> places;
        for (int tenth = 1; tenth <= 9; ++tenth) {
            QueryInput q = input;
            const std::size_t line = q.Lines.size() * static_cast<std::size_t>(tenth) / 10;
            q.Line = static_cast<int>(line) + 1;
            q.Column = static_cast<int>(q.Lines[line].size()) + 1;
            places.push_back(std::move(q));
        }
        std::size_t next = 0;
        row("completion", "nine places over the program",
            Measure(runs * 3, [&] { CompleteAt(places[next++ % places.size()]); }));
    }
    if (!ok) {
        std::printf("a query gave no answer\n");
        return 1;
    }
    return 0;
}
