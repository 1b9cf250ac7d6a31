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
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "..", "gen", "bigprog.py")


def generate(folder, name, args):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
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


def lines_of(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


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
    for name, gen_args in extra:
        generate(folder, name + ".pas", gen_args)

    # ---- whole processes ----
    print("\nWhole processes, best of several runs (wall time; peak resident memory)\n")
    print("| lines | velkaro check | velkaro compile | luac5.4 -p | tcc -c | check/luac | "
          "check/tcc | compile/luac | check lines/s | luac lines/s | tcc lines/s | "
          "peak MB check / compile / luac / tcc |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    figures = {}
    for n in sizes:
        p = programs[n]
        runs = 5 if n >= 1000000 else 7
        movie = os.path.join(tmp, "routines-%d.swf" % n)
        check = best([velkaro, "check", p["pas"]], runs)
        compile_ = best([velkaro, "compile", p["pas"], "-o", movie], runs)
        luac = best(["luac5.4", "-p", p["lua"]], runs)
        tcc = best(["tcc", "-c", p["c"], "-o", os.path.join(tmp, "routines-%d.o" % n)], runs)
        figures[n] = (check, compile_, luac, tcc)
        lines = {k: lines_of(v) for k, v in p.items()}
        print("| %d | %.3f s | %.3f s | %.3f s | %.3f s | %.2f | %.2f | %.2f | %.0f | %.0f | %.0f |"
              " %.1f / %.1f / %.1f / %.1f |" % (
                  lines["pas"], check[0], compile_[0], luac[0], tcc[0], check[0] / luac[0],
                  check[0] / tcc[0], compile_[0] / luac[0], lines["pas"] / check[0],
                  lines["lua"] / luac[0], lines["c"] / tcc[0], check[1] / 1024,
                  compile_[1] / 1024, luac[1] / 1024, tcc[1] / 1024), flush=True)
    for a, b in zip(sizes, sizes[1:]):
        print("\nScaling %d -> %d lines (tenfold): check %.2fx, compile %.2fx, luac %.2fx, tcc %.2fx"
              % (a, b, figures[b][0][0] / figures[a][0][0], figures[b][1][0] / figures[a][1][0],
                 figures[b][2][0] / figures[a][2][0], figures[b][3][0] / figures[a][3][0]))

    print("\n| program | velkaro check | velkaro compile | peak MB (check / compile) |")
    print("|---|---|---|---|")
    for name, _ in extra:
        path = os.path.join(folder, name + ".pas")
        check = best([velkaro, "check", path], 5)
        compile_ = best([velkaro, "compile", path, "-o", os.path.join(tmp, name + ".swf")], 5)
        print("| %s (%d lines) | %.3f s | %.3f s | %.1f / %.1f |" % (
            name, lines_of(path), check[0], compile_[0], check[1] / 1024, compile_[1] / 1024),
            flush=True)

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

    print("\n| deflate input | bytes in -> out | ours | zlib -9 | ours/zlib | same bytes |")
    print("|---|---|---|---|---|---|")
    worst = 0.0
    for key in [n for n in results if n.startswith("deflate/")]:
        name = key[len("deflate/"):].replace("/manual_time", "")
        ours = results[key]
        if ours.get("error_occurred"):
            print("| %s | | | | | NO |" % name)
            continue
        worst = max(worst, ours["ratio"])
        print("| %s | %.0f -> %.0f | %.2f ms | %.2f ms | %.3f | yes |" % (
            name, ours["bytes_in"], ours["bytes_out"], ours["best_ms"], ours["zlib_best_ms"],
            ours["ratio"]))
    print("\nWorst deflate ratio: %.3f" % worst)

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
