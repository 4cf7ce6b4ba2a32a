# The usual commands; each one installs what is missing first, so a fresh Debian 12 needs nothing else.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
RELEASE := build/release
CHECK := build/check
ASAN := build/asan
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps run build test bench assets install fuzz fuzz-replay soak format format-check \
	clean web \
	serve-web test-web measure-web lighthouse

all: build

deps:
	@scripts/install-deps

$(RELEASE)/Makefile:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DMIRETHUL_TESTS=OFF -DMIRETHUL_BENCH=ON

build: deps $(RELEASE)/Makefile
	cmake --build $(RELEASE) -j $(JOBS) --target mirethul

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are unset); try $(RELEASE)/mirethul --headless --help"; \
		exit 1; \
	fi
	$(RELEASE)/mirethul $(ARGS)

test: deps
	@$(MAKE) --no-print-directory format-check
	cmake -S . -B $(CHECK) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(CHECK) -j $(JOBS)
	cd $(CHECK) && ctest --output-on-failure -j $(JOBS) --timeout 600
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DMIRETHUL_SANITIZE=ON -DMIRETHUL_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900
	@$(MAKE) --no-print-directory fuzz-replay
	@$(MAKE) --no-print-directory test-web

bench: build
	cmake --build $(RELEASE) -j $(JOBS)
	@mkdir -p $(RELEASE)/bench-results
	@for b in $(RELEASE)/bench/bench_*; do \
		[ -x "$$b" ] || continue; \
		echo "== $$b"; \
		SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$$b" \
			--benchmark_out=$(RELEASE)/bench-results/$$(basename $$b).json --benchmark_out_format=json; \
	done

assets: deps $(RELEASE)/Makefile
	cmake --build $(RELEASE) -j $(JOBS) --target make_assets
	$(RELEASE)/tools/make_assets --out $(CURDIR)

# DESTDIR=DIR stages the tree under DIR (for packaging); the tree runs wherever it lands.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix $(PREFIX)

fuzz:
	@scripts/install-deps --fuzz
	@scripts/run-fuzz

# The fuzz targets built by the usual compiler with the sanitizers, without libFuzzer: each
# corpus file is replayed through its target, so the fuzz build and its findings stay green.
FUZZ_REPLAY := build/fuzz-replay
fuzz-replay: deps
	cmake -S fuzz -B $(FUZZ_REPLAY) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_REPLAY) -j $(JOBS)
	$(ASAN_ENV) $(FUZZ_REPLAY)/save_replay fuzz/corpus > $(FUZZ_REPLAY)/save.log || (cat $(FUZZ_REPLAY)/save.log; exit 1)
	$(ASAN_ENV) $(FUZZ_REPLAY)/input_replay fuzz/input_corpus > $(FUZZ_REPLAY)/input.log || (cat $(FUZZ_REPLAY)/input.log; exit 1)
	$(ASAN_ENV) $(FUZZ_REPLAY)/recording_replay fuzz/recording_corpus > $(FUZZ_REPLAY)/recording.log || (cat $(FUZZ_REPLAY)/recording.log; exit 1)
	@tail -qn1 $(FUZZ_REPLAY)/save.log $(FUZZ_REPLAY)/input.log $(FUZZ_REPLAY)/recording.log

soak: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DMIRETHUL_SANITIZE=ON -DMIRETHUL_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS) --target mirethul
	$(ASAN_ENV) scripts/soak $(ASAN)/mirethul --frames 1000000

# The browser build: Debian's emscripten, whose tools find their Node.js modules (acorn) here.
WEB_CMAKE := build/web-cmake
WEB_OUT := build/web
WEB_ENV := NODE_PATH=/usr/share/nodejs

# Built for size (-Os): the module is a fifth of what a phone downloads, and its frames cost the
# page little next to the browser's own work.
web:
	@scripts/install-deps --web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_CMAKE) -DCMAKE_BUILD_TYPE=MinSizeRel \
		-DMIRETHUL_WEB_OUT=$(CURDIR)/$(WEB_OUT)
	$(WEB_ENV) cmake --build $(WEB_CMAKE) -j $(JOBS)

serve-web: web
	node scripts/serve-web.mjs $(WEB_OUT) $(or $(PORT),8080)

# The font's coverage, the lock file, and the real page in Debian's Chromium and Firefox ESR.
test-web: web
	/usr/bin/python3 tests/web/check_font.py --source . --font $(WEB_OUT)/fonts/alagard.ttf
	node --test tests/web/lockfile.test.mjs tests/web/server.test.mjs tests/web/package.test.mjs \
		tests/web/page.test.mjs tests/web/offline.test.mjs tests/web/firefox.test.mjs \
		tests/web/phone.test.mjs tests/web/play.test.mjs tests/web/targets.test.mjs \
		tests/web/damage.test.mjs tests/web/gestures.test.mjs tests/web/load.test.mjs

measure-web: web
	node scripts/measure-web.mjs $(WEB_OUT)

# Lighthouse's mobile run against the served build in Debian's Chromium, RUNS times (a
# measurement that moves with the machine's load, so not part of make test).
lighthouse: web
	node scripts/lighthouse.mjs $(WEB_OUT) $(or $(RUNS),3)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Every C++ file laid out as the repository's .clang-format says, by Debian 12's clang-format.
format-check:
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
