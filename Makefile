# mirel / durvik: `make demo` runs the mod in the stand-in game, `make test` runs every test.
# Both install the Debian packages they need when missing, configure, build, then run.

BUILD        ?= build
JOBS         ?= $(shell nproc)
NATIVE       := $(BUILD)/native
WIN64        := $(BUILD)/win64
FUZZ         := $(BUILD)/fuzz
TSAN         := $(BUILD)/tsan
BENCH        := $(BUILD)/bench
WINE_ENV     := WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' WINEPREFIX=$(abspath $(WIN64))/wineprefix DISPLAY=
FUZZ_SECONDS ?= 15

PACKAGES := cmake ninja-build g++ clang clang-format libgtest-dev googletest libbenchmark-dev \
            valgrind g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 xvfb xauth \
            haxe fonts-dejavu-core nodejs chromium
MOVIE_CHECK  := tools/movie-check
MOVIE_OUT    := $(BUILD)/movie-check

.PHONY: demo test deps win64 native tsan fuzz-run bench format format-check clean movie-check \
        movie-pictures help-box-picture speech-renderer-picture speech-widths

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	command -v npm >/dev/null || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  elif command -v sudo >/dev/null; then \
	    sudo apt-get update -q && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  else \
	    echo "missing Debian packages:$$missing (install them as root)"; exit 1; \
	  fi; \
	fi

win64: deps
	cmake -S . -B $(WIN64) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WIN64) -j $(JOBS)

# The benchmarks are built here too and run once briefly on small inputs by ctest, so that a
# change that breaks one fails `make test`; `make bench` measures them.
native: win64
	cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIREL_BENCH=ON \
	  -DMIREL_DLL_PATH=$(abspath $(WIN64))/bin/mirel-durvik.dll
	cmake --build $(NATIVE) -j $(JOBS)

# The unit tests once more under ThreadSanitizer: the entry points are entered from several
# threads at once.
tsan: deps
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIREL_TSAN=ON
	cmake --build $(TSAN) -j $(JOBS) --target mirel_tests
	$(TSAN)/bin/mirel_tests --gtest_brief=1

# A scripted session of durvik on the real DLL under Wine: each step with its game time, the
# notifications and log lines it brought, and the game's values before and after.
demo: win64
	cd $(WIN64)/bin && $(WINE_ENV) wine mirel-sim.exe --script $(abspath scenarios/durvik_demo.txt)

test: native format-check
	ctest --test-dir $(NATIVE) --output-on-failure
	ctest --test-dir $(WIN64) --output-on-failure
	$(MAKE) --no-print-directory movie-check
	$(MAKE) --no-print-directory tsan
	$(MAKE) --no-print-directory fuzz-run

# Short fuzz runs of every target (clang, libFuzzer, ASan and UBSan); a longer run:
#   make fuzz-run FUZZ_SECONDS=600
# A crash, a leak, an input slower than FUZZ_TIMEOUT seconds or one past FUZZ_RSS_MB fails the
# run; the input that did it is kept in $(FUZZ)/crashes/<target>/ and the target's whole
# output in $(FUZZ)/logs/<target>.log. Every target runs even after one has failed.
FUZZ_TIMEOUT ?= 10
FUZZ_RSS_MB  ?= 2048
fuzz-run: deps
	cmake -S . -B $(FUZZ) -G Ninja -DMIREL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ) -j $(JOBS)
	@failed=""; found=0; \
	for source in fuzz/fuzz_*.cpp; do \
	  name=$$(basename $$source .cpp); f=$(FUZZ)/bin/$$name; found=$$((found + 1)); \
	  seeds=fuzz/corpus/$${name#fuzz_}; \
	  [ -d "$$seeds" ] || seeds=; \
	  dict=fuzz/$${name#fuzz_}.dict; [ -f "$$dict" ] && dict=-dict=$$dict || dict=; \
	  crashes=$(FUZZ)/crashes/$$name; log=$(FUZZ)/logs/$$name.log; \
	  mkdir -p $(FUZZ)/corpus/$$name $$crashes $(FUZZ)/logs; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS) s"; \
	  if $$f -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=$(FUZZ_RSS_MB) \
	       -detect_leaks=1 -print_final_stats=0 $$dict -artifact_prefix=$$crashes/ \
	       $(FUZZ)/corpus/$$name $$seeds >$$log 2>&1; then \
	    tail -n 1 $$log; \
	  else \
	    grep -m 1 -A 24 -E 'runtime error|ERROR|ALARM' $$log || tail -n 25 $$log; \
	    echo "$$name FAILED: input kept in $$crashes/, output in $$log"; \
	    failed="$$failed $$name"; \
	  fi; \
	done; \
	[ $$found -gt 0 ] || { echo "no fuzz targets in fuzz/"; exit 1; }; \
	[ -z "$$failed" ] || { echo "fuzzing failed:$$failed"; exit 1; }

# The movies embedded in the DLL, played in Ruffle under headless Chromium: the menu's every
# view, every language's glyphs, the highlight; the speech movie's frames, its glyphs and the
# widths it draws texts at, against those the runtime's estimate is tested with. Screenshots
# go to $(MOVIE_OUT).
SPEECH_WIDTHS := tests/native/speech_widths.tsv
movie-check: win64 $(MOVIE_CHECK)/node_modules/.package-lock.json
	node $(MOVIE_CHECK)/check.mjs menu --movie $(WIN64)/movies/menu.gfx \
	  --i18n mirel/resources/i18n --out $(MOVIE_OUT)
	node $(MOVIE_CHECK)/check.mjs speech --movie $(WIN64)/movies/speech.gfx \
	  --i18n mirel/resources/i18n --out $(MOVIE_OUT) --widths $(SPEECH_WIDTHS)

# Rewrites the widths the speech movie draws its sample texts at, after a change of its font.
speech-widths: win64 $(MOVIE_CHECK)/node_modules/.package-lock.json
	node $(MOVIE_CHECK)/check.mjs speech --movie $(WIN64)/movies/speech.gfx \
	  --i18n mirel/resources/i18n --out $(MOVIE_OUT) --widths $(SPEECH_WIDTHS) --write-widths yes

$(MOVIE_CHECK)/node_modules/.package-lock.json: $(MOVIE_CHECK)/package-lock.json | deps
	cd $(MOVIE_CHECK) && npm ci --no-audit --no-fund --loglevel=error

# Refreshes the README's pictures of the menu and of speech lines from the last movie check.
movie-pictures: movie-check
	cp $(MOVIE_OUT)/menu-root.png $(MOVIE_OUT)/menu-value-picker.png $(MOVIE_OUT)/menu-picker.png docs/
	cp $(MOVIE_OUT)/speech-bubbles.png $(MOVIE_OUT)/speech-subtitles.png docs/

# Refreshes the README's picture of durvik's menu drawn in the stand-in game's help-text box:
# the help-box scenario run natively, each text the box showed drawn over the stand-in scene.
help-box-picture: native $(MOVIE_CHECK)/node_modules/.package-lock.json
	node $(MOVIE_CHECK)/help-box.mjs --sim $(NATIVE)/bin/mirel-sim \
	  --scenario scenarios/durvik_help_box.txt --out docs/help-box.png

# Refreshes the README's picture of speech lines placed by the runtime's own renderer: the last
# frame the speech-renderer scenario sent, played in the speech movie over the scenario's scene.
speech-renderer-picture: native $(MOVIE_CHECK)/node_modules/.package-lock.json
	node $(MOVIE_CHECK)/speech-renderer.mjs --sim $(NATIVE)/bin/mirel-speaker-sim \
	  --scenario scenarios/speech_renderer.txt --movie $(WIN64)/movies/speech.gfx \
	  --out docs/speech-renderer.png

# A Release build, so the module's code is optimised as in the DLL (CMakeLists.txt).
bench: deps
	cmake -S . -B $(BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIREL_SANITIZE=OFF -DMIREL_BENCH=ON
	cmake --build $(BENCH) -j $(JOBS) --target mirel_bench
	$(BENCH)/bin/mirel_bench
	valgrind --tool=callgrind --callgrind-out-file=$(BENCH)/idle.callgrind $(BENCH)/bin/mirel_bench \
	  --benchmark_filter='^IdleTick$$' --benchmark_min_time=0.01 >$(BENCH)/idle.callgrind.log 2>&1
	@echo "idle tick instructions: callgrind_annotate --inclusive=yes $(BENCH)/idle.callgrind"

SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

format:
	clang-format -i $(SOURCES)

format-check: deps
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD)
