# The two commands: `make run` starts the game, `make test` runs every test.
# Both install what the machine lacks first, then build with the CMake presets.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: run test deps release debug asan bench soak format content web serve web-test web-bench

run: deps release
	./build/release/app/sitework $(ARGS)

test: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	tools/with-display.sh ctest --preset asan -j $(JOBS)
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_targets
	ctest --preset fuzz -L fuzz
	$(MAKE) --no-print-directory web-test

deps:
	@tools/install-deps.sh

# The browser build in build/web (its libraries built once into ~/.cache/sitework/web-deps),
# served on 127.0.0.1 by `make serve`, tested in headless Chromium by `make web-test`.
web: deps
	@prefix="$$(JOBS=$(JOBS) tools/web/build-deps.sh)" && \
	cmake --preset web -DSW_WEB_DEPS="$$prefix" >/dev/null && \
	cmake --build --preset web -j $(JOBS) --target sitework

serve: web
	tools/serve-web.sh

web-test: web
	tools/web/run-browser-test.sh

# The browser benchmarks beside the native build (start, simulation frame, download size).
web-bench: web release
	tools/web/node-deps.sh
	cd tools/web && node browser-bench.mjs ../../build/web ../../build/release/app/sitework

release:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

debug:
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

bench: deps release
	tools/with-display.sh tools/run-benchmarks.sh build/release

# An hour of game time (SOAK_SECONDS) played by the soak bot with seed SOAK_SEED (1); its
# report goes to build/release/soak-report.txt.
soak: deps release
	tools/soak.sh build/release $(or $(SOAK_SECONDS),3600) $(or $(SOAK_SEED),1)

# Every generator of tools/content in turn, then the navigation bake of each scene that has
# one (it needs the game itself, so the release build comes first).
content: deps release
	python3 tools/content/make.py --bake build/release/app/sitework

format:
	find platform framework shell missions excavator ads sounds bots app tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i
