#!/usr/bin/env python3
"""`make bench`: the compiler beside luac5.4 and tcc on the same generated programs, and the
in-process benchmarks (front end, whole compile, deflate against zlib); prints the tables.

  run.py BUILD_DIR [--quick]

Whole-process figures are the best wall time of several runs of each command, and its peak
resident memory in one more run started by GNU time (Debian's time package). --quick leaves out the
1 000 000-line program.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "..", "gen", "bigprog.py")


def generate(folder, name, args):
    """The generated program, made anew when the generator changed since."""
    path = os.path.join(folder, name)
    if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(GEN):
        with open(path + ".tmp", "w") as out:
            subprocess.run([sys.executable, GEN] + args, stdout=out, check=True)
        os.rename(path + ".tmp", path)
    return path


def run_once(command):
    """Wall seconds of one run; fails on a non-zero status."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _pid, status, _usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError("%s exited %d: %s" % (" ".join(command), code,
                                                process.stderr.read().decode()[:2000]))
    process.stderr.close()
    return elapsed


TIME = "/usr/bin/time"


def peak_kilobytes(command):
    """Peak resident kilobytes of one run. A process started by this script inherits the
    script's own high-water mark (the kernel counts the memory it had before exec), so the
    command is started by GNU time, whose small process it is forked from."""
    if not os.access(TIME, os.X_OK):
        raise RuntimeError("%s is missing: install Debian's time package" % TIME)
    with open(os.devnull, "wb") as null:
        result = subprocess.run([TIME, "-f", "%M"] + command, stdout=null,
                                stderr=subprocess.PIPE, check=True)
    return int(result.stderr.decode().strip().splitlines()[-1])


def best(command, runs):
    return min(run_once(command) for _ in range(runs)), peak_kilobytes(command)


def interleaved(commands, runs):
    """For each named command, its best wall time over `runs` rounds in which the commands take
    turns (so that all meet the same load on the machine), and its peak memory."""
    times = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            times[name].append(run_once(command))
    return {name: (min(t), peak_kilobytes(commands[name])) for name, t in times.items()}


def milliseconds(ms):
    """A time for the tables: in microseconds below a tenth of a millisecond."""
    return "%.2f us" % (ms * 1000) if ms < 0.1 else "%.2f ms" % ms


def lines_of(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


# Tokens of the three languages as their compilers read them (the generated programs have no
# comments): words, numbers, strings, two-character operators, any other character.
TOKEN = re.compile(rb"[A-Za-z_][A-Za-z0-9_]*|[0-9]+|'[^'\n]*'|\"(?:[^\"\\\n]|\\.)*\"|"
                   rb":=|<>|<=|>=|==|!=|~=|&&|\|\||\.\.|\S")


def text_size(path):
    """Lines, tokens and bytes of a source file."""
    with open(path, "rb") as f:
        data = f.read()
    return data.count(b"\n"), sum(1 for _ in TOKEN.finditer(data)), len(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    build = os.path.realpath(args.build)
    velkaro = os.path.join(build, "velkaro")
    folder = os.path.join(build, "bench")
    os.makedirs(folder, exist_ok=True)
    tmp = os.path.join(folder, "out")
    os.makedirs(tmp, exist_ok=True)

    sizes = [10000, 100000] + ([] if args.quick else [1000000])
    print("Generating the programs in %s" % folder, flush=True)
    programs = {}
    for n in sizes:
        programs[n] = {lang: generate(folder, "routines-%d.%s" % (n, lang),
                                      ["routines", str(n), "--lang", lang])
                       for lang in ("pas", "lua", "c")}
    extra = [("classes-1000", ["classes", "1000"]), ("classes-2000", ["classes", "2000"]),
             ("variables-100000", ["variables", "100000"])]
    if not args.quick:
        extra.append(("variables-1000000", ["variables", "1000000"]))
    for name, gen_args in extra:
        generate(folder, name + ".pas", gen_args)

    # ---- whole processes ----
    print("\nWhole processes: best wall time of several rounds, the commands taking turns; peak"
          " resident memory of one more run. `compile` uses the machine's threads, `compile -1`"
          " one (--threads 1). The twins hold the same statements; the size is the Pascal text's."
          "\n")
    print("| lines | check | compile | compile -1 | luac5.4 -p | tcc -c | check/tcc | compile/tcc |"
          " compile -1/tcc | check/luac | peak MB check / compile / luac / tcc |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    figures = {}
    sizes_of = {}
    for n in sizes:
        p = programs[n]
        movie = os.path.join(tmp, "routines-%d.swf" % n)
        t = interleaved({
            "check": [velkaro, "check", p["pas"]],
            "compile": [velkaro, "compile", p["pas"], "-o", movie],
            "compile1": [velkaro, "compile", p["pas"], "-o", movie, "--threads", "1"],
            "luac": ["luac5.4", "-p", p["lua"]],
            "tcc": ["tcc", "-c", p["c"], "-o", os.path.join(tmp, "routines-%d.o" % n)],
        }, 5 if n >= 1000000 else 7)
        figures[n] = t
        sizes_of[n] = {lang: text_size(path) for lang, path in p.items()}
        tcc = t["tcc"][0]
        print("| %d | %.3f s | %.3f s | %.3f s | %.3f s | %.3f s | %.2f | %.2f | %.2f | %.2f |"
              " %.1f / %.1f / %.1f / %.1f |" % (
                  sizes_of[n]["pas"][0], t["check"][0], t["compile"][0], t["compile1"][0],
                  t["luac"][0], tcc, t["check"][0] / tcc, t["compile"][0] / tcc,
                  t["compile1"][0] / tcc, t["check"][0] / t["luac"][0],
                  t["check"][1] / 1024, t["compile"][1] / 1024, t["luac"][1] / 1024,
                  t["tcc"][1] / 1024), flush=True)
    print("\nThe same runs per line, per token and per byte of each twin (millions a second;"
          " lines / tokens / MB of text)\n")
    print("| lines | check | luac5.4 -p | tcc -c | text: Pascal | Lua | C |")
    print("|---|---|---|---|---|---|---|")
    for n in sizes:
        t, z = figures[n], sizes_of[n]

        def rates(name, lang):
            seconds = t[name][0]
            lines, tokens, size = z[lang]
            return "%.2f / %.1f / %.0f" % (lines / seconds / 1e6, tokens / seconds / 1e6,
                                          size / seconds / 1e6)

        def text(lang):
            lines, tokens, size = z[lang]
            return "%d / %d / %.1f" % (lines, tokens, size / 1e6)

        print("| %d | %s | %s | %s | %s | %s | %s |" % (
            z["pas"][0], rates("check", "pas"), rates("luac", "lua"), rates("tcc", "c"),
            text("pas"), text("lua"), text("c")))
    for a, b in zip(sizes, sizes[1:]):
        print("\nScaling %d -> %d lines (tenfold): %s" % (a, b, ", ".join(
            "%s %.2fx" % (name, figures[b][name][0] / figures[a][name][0])
            for name in ("check", "compile", "compile1", "luac", "tcc"))))

    print("\n| program | velkaro check | velkaro compile | peak MB (check / compile) |")
    print("|---|---|---|---|")
    checks = {}
    for name, _ in extra:
        path = os.path.join(folder, name + ".pas")
        t = interleaved({"check": [velkaro, "check", path],
                         "compile": [velkaro, "compile", path, "-o",
                                     os.path.join(tmp, name + ".swf")]}, 5)
        checks[name] = t["check"][0]
        print("| %s (%d lines) | %.3f s | %.3f s | %.1f / %.1f |" % (
            name, lines_of(path), t["check"][0], t["compile"][0], t["check"][1] / 1024,
            t["compile"][1] / 1024), flush=True)
    if "variables-1000000" in checks:
        print("\nScaling 100000 -> 1000000 variables (tenfold): check %.2fx" % (
            checks["variables-1000000"] / checks["variables-100000"]))

    # ---- in process ----
    bench = os.path.join(build, "velkaro_bench")
    env = dict(os.environ, VELKARO_BENCH_DIR=folder)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.3"],
                         env=env, stdout=subprocess.PIPE, check=True).stdout
    results = {b["name"]: b for b in json.loads(out)["benchmarks"]}
    errors = [b["name"] + ": " + b.get("error_message", "") for b in results.values()
              if b.get("error_occurred")]

    print("\nIn process (Google Benchmark: mean time per run; deflate: best times, ours and zlib"
          " alternating)\n")
    print("| program | front end (check) | compile | front end lines/s |")
    print("|---|---|---|---|")
    for name in sorted(n[len("frontend/"):] for n in results if n.startswith("frontend/")):
        front = results["frontend/" + name]
        whole = results["compile/" + name]
        print("| %s | %.1f ms | %.1f ms | %.0f |" % (
            name, front["real_time"], whole["real_time"],
            front["lines"] / (front["real_time"] / 1000)))

    print("\n| deflate input | bytes in -> out | ours | ours, 1 thread | zlib -9 | ours/zlib |"
          " 1 thread/zlib | same bytes |")
    print("|---|---|---|---|---|---|---|---|")
    worst = 0.0
    worst_single = 0.0
    for key in [n for n in results if n.startswith("deflate/")]:
        name = key[len("deflate/"):].replace("/manual_time", "")
        ours = results[key]
        if ours.get("error_occurred"):
            print("| %s | | | | | | | NO |" % name)
            continue
        worst = max(worst, ours["ratio"])
        worst_single = max(worst_single, ours["single_ratio"])
        print("| %s | %.0f -> %.0f | %s | %s | %s | %.3f | %.3f | yes |" % (
            name, ours["bytes_in"], ours["bytes_out"], milliseconds(ours["best_ms"]),
            milliseconds(ours["single_ms"]), milliseconds(ours["zlib_best_ms"]), ours["ratio"],
            ours["single_ratio"]))
    print("\nWorst deflate ratio: %.3f (on one thread: %.3f)" % (worst, worst_single))

    # ---- code intelligence ----
    # The program is kept apart from the folder the in-process benchmarks read.
    queries = os.path.join(folder, "query")
    os.makedirs(queries, exist_ok=True)
    program = generate(queries, "routines-20000.pas", ["routines", "20000", "--lang", "pas"])
    print("\nCode intelligence: queries on a 20 000-line program that uses the Flash unit\n",
          flush=True)
    query = subprocess.run([os.path.join(build, "velkaro_query_bench"), program, "21"])
    if query.returncode != 0:
        errors.append("velkaro_query_bench exited %d" % query.returncode)
    for e in errors:
        print("ERROR " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
