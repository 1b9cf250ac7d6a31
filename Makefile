# Velkaro: set-up, build and tests. `make run` and `make check` work on a fresh Debian 12 machine.
.PHONY: all deps build run check unit asan fuzz fuzz-build fuzz-long same-movies bench bench-deps \
        digests ide screenshot package package-deps clean

BUILD      ?= build
JOBS       ?= $(shell nproc)
FUZZ_TIME  ?= 60
FUZZ_RUNS  ?= 10000000
CHECK_FUZZ_TIME ?= 30
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Debian packages the build and the tests need (zlib is a test oracle only; Xvfb takes the
# editor's screenshot; help2man writes velkaro's manual page; nlohmann's JSON is the language
# server's, Neovim the client its test drives).
APT_PACKAGES = cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev \
               zlib1g-dev chromium fp-compiler python3 nlohmann-json3-dev neovim \
               qt6-base-dev libqscintilla2-qt6-dev qt6-webengine-dev xvfb xauth help2man
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

all: build

# What `make bench` needs beside: Google Benchmark, and the compilers it is measured against.
BENCH_PACKAGES = libbenchmark-dev lua5.4 tcc time

# What `make package` and the package's tests need beside: CPack's DEB generator reads the
# libraries' packages with dpkg-shlibdeps; the package, its desktop entry and its metainfo are
# checked with lintian, desktop-file-validate and appstreamcli.
PACKAGE_PACKAGES = dpkg-dev file lintian desktop-file-utils appstream

# Installs the packages of $(1) that are missing.
define install_missing
	@missing=""; \
	for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	@missing=""; \
	for p in $(APT_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	command -v node >/dev/null 2>&1 || missing="$$missing nodejs"; \
	command -v npm >/dev/null 2>&1 || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@if [ -f player/package-lock.json ] && [ ! -d player/node_modules ]; then \
	  echo "Installing the player's npm packages"; \
	  cd player && npm ci --no-audit --no-fund --loglevel=error; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# With a display: the editor with the example open. Without one: compile and play it headless.
run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/velkaro-ide examples/hello/hello.pas; \
	else \
	  $(BUILD)/velkaro run examples/hello/hello.pas; \
	fi

ide: build
	$(BUILD)/velkaro-ide

# The editor's pictures in the README, taken under Xvfb: the editor, and the editor with the
# preview playing the movie; the list of members after a dot, from the editor's test of it.
screenshot: build
	cmake --build $(BUILD) --target velkaro_ide_screenshot velkaro_preview_screenshot
	xvfb-run -a -s '-screen 0 1280x1024x24' $(BUILD)/velkaro_ide_screenshot \
	  examples/shapes/shapes.pas docs/ide.png
	xvfb-run -a -s '-screen 0 1680x1024x24' $(BUILD)/velkaro_preview_screenshot \
	  examples/shapes/shapes.pas docs/preview.png
	cmake --build $(BUILD) --target assist_test
	rm -rf $(BUILD)/assist-pictures && mkdir -p $(BUILD)/assist-pictures
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen VELKARO_SCREENSHOT_DIR=assist-pictures ./assist_test
	cp $(BUILD)/assist-pictures/completion.png docs/completion.png

# Every test: the unit and script tests, the same tests under ASan and UBSan, the bounded fuzz
# runs (CHECK_FUZZ_TIME seconds per target), and the movies of a clang build compared with those
# of this one.
check: unit asan same-movies
	$(MAKE) fuzz FUZZ_TIME=$(CHECK_FUZZ_TIME)
	@echo "make check: all passed"

unit: build package-deps
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

# The Debian package, in $(BUILD)/package/: the programs, the units, the player with its npm
# packages, the desktop entry, icon, metainfo and manual pages. Install it with
# apt install ./$(BUILD)/package/velkaro_*.deb
package: build package-deps
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/package/velkaro_*.deb

package-deps: deps
	$(call install_missing,$(PACKAGE_PACKAGES))

asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKARO_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan -j $(JOBS) --output-on-failure -LE player

# Each tests/fuzz/NAME_fuzz.cpp runs for FUZZ_TIME seconds over its seeds in tests/fuzz/NAME_fuzz/
# (inputs that once failed are kept there) with the dictionary tests/fuzz/NAME_fuzz.dict; the
# compile fuzzers also start from the test programs, the dump fuzzer from every movie they compile
# and from hand-made movies of each tag and action kind (tests/fuzz/dump_seeds.py). See
# tests/fuzz/run.sh.
fuzz: fuzz-build
	bash tests/fuzz/run.sh build-fuzz time $(FUZZ_TIME)

# FUZZ_RUNS (10 million) executions of each target, JOBS processes at a time, going on past any
# failure; it prints each target's executions and failing inputs. With JOBS=8 it takes about an
# hour or more of the whole machine.
fuzz-long: fuzz-build
	bash tests/fuzz/run.sh build-fuzz runs $(FUZZ_RUNS) $(JOBS)

fuzz-build: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DVELKARO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	rm -rf build-fuzz/seeds-dump_fuzz
	python3 tests/fuzz/dump_seeds.py build-fuzz/velkaro build-fuzz/seeds-dump_fuzz

# The performance figures: velkaro beside luac5.4 and tcc, front end, compile, deflate against
# zlib, the code-intelligence queries on a 20 000-line program (tests/bench/run.py prints the
# tables; BENCH_ARGS=--quick leaves out 1 000 000 lines); then the preview under Xvfb: a new
# player per movie, keystroke to preview for the examples, and keystroke to echo while Auto
# refresh compiles the generated program of 100 000 lines.
bench: bench-deps build
	cmake --build $(BUILD) --target velkaro_bench velkaro_preview_bench velkaro_query_bench -j $(JOBS)
	python3 tests/bench/run.py $(BUILD) $(BENCH_ARGS)
	xvfb-run -a -s '-screen 0 1680x1024x24' $(BUILD)/velkaro_preview_bench \
	  $(BUILD)/bench/routines-100000.pas
	node tests/bench/player_bench.js $(BUILD)/velkaro

bench-deps: deps
	$(call install_missing,$(BENCH_PACKAGES))

# Writes tests/digests.txt anew from the movies this build makes. Run it only when a change of
# movie bytes is intended, and say so in the commit message.
digests: build
	python3 tests/gen/digests.py $(BUILD)/velkaro --update

# The movies do not depend on the C++ compiler: velkaro built by clang (only the binary, in
# build-clang) makes the same bytes as the g++ build for every test program, example and
# generated program; a difference names the program and its first differing offset.
same-movies: build
	@compiler=$$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' $(BUILD)/CMakeCache.txt); \
	case "$$(readlink -f "$$compiler")" in *clang*) \
	  echo "make same-movies: $(BUILD) is built by clang; compare a g++ build"; exit 1;; esac
	cmake -S . -B build-clang -G Ninja $(CMAKE_ARGS) -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-clang -j $(JOBS) --target velkaro units_folder
	python3 tests/gen/same_movies.py $(BUILD)/velkaro build-clang/velkaro

clean:
	rm -rf build build-asan build-fuzz build-clang
