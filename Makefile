# make play     - install packages, build, open the game window
# make test     - install packages, build, run every test (plain and sanitized)
# make headless - install packages, build, watch the built-in player in a headless run
# make web      - install packages, build the browser version into build-web/
# make dist     - the browser version as shipped (dist/web/); make serve serves it
# make deb      - the Debian package (build-release/tumbleron_<version>_<arch>.deb)
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
FUZZ_BUILD ?= build-fuzz
WEB_BUILD ?= build-web
DIST ?= dist
# make serve: loopback only unless asked (HOST=0.0.0.0 lets a phone on the same network in).
HOST ?= 127.0.0.1
PORT ?= 8080
FUZZ_SECONDS ?= 60
SOAK_FRAMES ?= 300000
KILLS ?= 1000
TRACK_VIEW_FRAMES ?= 20000
AUTOPLAY_ATTEMPTS ?= 200
JOBS ?= $(shell nproc)
# Warnings fail the build only where a developer or CI asks for it: `make test` (and what it runs) sets
# WERROR=ON; left empty, a build directory keeps whatever it was configured with (off when new).
WERROR ?=
werror = $(if $(WERROR),-DTUMBLERON_WERROR=$(WERROR))

.PHONY: layers-check portable-check deps configure build test test-plain test-asan release fuzz format format-check \
	play headless bench bench-render bench-start web dist serve test-web deb test-deb clean soak kill-test \
	check-autoplay track-view

deps:
	tools/deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(werror)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# ctest runs each test in a process of its own; the unit tests then run once more all in one process, in
# a shuffled order, so that state one test leaves behind for the next cannot hide.
test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(BUILD)/tumbleron_tests --gtest_shuffle --gtest_brief=1

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTUMBLERON_SANITIZE=ON -DTUMBLERON_BENCH=OFF $(werror)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(ASAN_BUILD)/tumbleron_tests --gtest_shuffle --gtest_brief=1

format-check: deps
	tools/check-format.sh

portable-check: deps
	tools/check-portable.sh

# The includes of src/ keep the layers of tools/layers.txt (and the check itself catches planted faults).
layers-check:
	tools/check-layers.py
	tools/check-layers-test.py

# What a user builds: the optimised binary and its libraries must compile (the tests already ran on the
# other builds, so they are not built again here).
release: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUMBLERON_BENCH=OFF $(werror)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target tumbleron

# The Debian package (CPack): $(RELEASE_BUILD)/tumbleron_<version>_<arch>.deb.
deb: release
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target tumbleron_package_files
	cd $(RELEASE_BUILD) && cpack -G DEB

# The package unpacked into a scratch root: its menu entry and metadata validate, and the installed
# program plays from an unrelated folder, finding its data beside itself.
test-deb: deb
	tools/deb-test.sh $(RELEASE_BUILD)

test: WERROR = ON
test: format-check layers-check portable-check test-plain test-asan release test-deb test-web

# The browser version: Emscripten (Debian's, offline), WebGL 2, the same renderer and game. Emscripten's
# JavaScript tools look for Debian's node modules (acorn) on NODE_PATH.
web: export NODE_PATH := /usr/share/nodejs
web: deps
	emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(werror)
	cmake --build $(WEB_BUILD) -j $(JOBS)

# What a static HTTPS host serves: the page, its code and data named by content, the manifest, the icons
# (drawn by the game's renderer), the service worker, and gzip and Brotli copies ($(DIST)/web/).
dist: web configure
	cmake --build $(BUILD) -j $(JOBS) --target tumbleron_icons
	$(BUILD)/tumbleron_icons $(BUILD)/icons
	node tools/web/dist.mjs $(WEB_BUILD) $(BUILD)/icons $(DIST)/web

serve: dist
	node tools/web/serve.mjs $(DIST)/web --host $(HOST) --port $(PORT)

# The browser version played in Debian's Chromium, headless, as a phone. Without a Chromium it says so
# and skips.
test-web: dist
	@node tools/web-test/web_test.mjs $(DIST)/web --replayer $(BUILD)/tumbleron; rc=$$?; \
	if [ $$rc -eq 77 ]; then echo "*** test-web SKIPPED: no Chromium to run the browser test in ***"; \
	elif [ $$rc -ne 0 ]; then exit $$rc; fi

play: build
	$(BUILD)/tumbleron $(ARGS)

# libFuzzer (clang, ASan + UBSan) on the preference file, the level table and the script parser, each for
# FUZZ_SECONDS at once; never part of `make test`, which replays the corpora in tests/fuzz/corpus/.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTUMBLERON_FUZZ=ON $(werror)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_prefs fuzz_level_table fuzz_script
	tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The built-in player, exploring the interface between levels, for SOAK_FRAMES frames under ASan and UBSan:
# what it went through, the sanitizers' reports and the memory it held at the start, middle and end.
soak: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTUMBLERON_SANITIZE=ON -DTUMBLERON_BENCH=OFF $(werror)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tumbleron
	python3 tools/soak.py --binary $(ASAN_BUILD)/tumbleron --frames $(SOAK_FRAMES)

# KILLS rounds of a playing, saving game killed with SIGKILL at a random moment; prefs.json checked after each.
kill-test: build
	python3 tools/kill_test.py --binary $(BUILD)/tumbleron --kills $(KILLS)

# The bottom of the screen checked for the sea showing where track was laid, over a long run of the
# built-in player at every screen shape (make test plays a short one).
track-view: build
	TUMBLERON_TRACK_VIEW_FRAMES=$(TRACK_VIEW_FRAMES) $(BUILD)/tumbleron_tests \
		--gtest_filter='TrackWakeTest.TheBottomOfTheScreenNeverShowsTheSeaWhereTrackWasLaid'

# The built-in player's first attempts, seeds 1..AUTOPLAY_ATTEMPTS at levels 1, 10, 50, 100 and the table's
# top row (Release), next to the level checker's verdicts on the tracks it met; exit 1 if it lost one a
# person could pass.
check-autoplay: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUMBLERON_BENCH=OFF $(werror)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target tumbleron_autoplay_check
	$(RELEASE_BUILD)/tumbleron_autoplay_check $(AUTOPLAY_ATTEMPTS)

headless: build
	$(BUILD)/tumbleron --headless --autoplay --frames 3600 --trace -

# The benchmarks, then every figure of bench/README.md from this one run (ratios and counts).
bench: build
	$(BUILD)/tumbleron_bench --benchmark_out=$(BUILD)/bench.json --benchmark_out_format=json
	python3 tools/bench_figures.py --report $(BUILD)/bench.json --binary $(BUILD)/tumbleron \
		--render-bench $(BUILD)/tumbleron_bench_render --release-binary $(RELEASE_BUILD)/tumbleron \
		--web-dir $(DIST)/web --levels assets/levels.json

bench-render: build
	$(BUILD)/tumbleron_bench_render

# The window's cold start and peak memory next to a bare SDL + GL window's, in one run.
bench-start: build
	$(BUILD)/tumbleron_bench_start

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(DIST)
