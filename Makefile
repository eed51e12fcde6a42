# Two commands for a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

FUZZ_SECONDS ?= 20

.PHONY: deps configure build run test test-asan fuzz bench bench-hostile format clean install deb

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "Kein Display gefunden: Quorvin startet unter xvfb-run (virtueller Bildschirm)."; \
	    xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/src/app/quorvin; \
	else \
	    $(BUILD)/src/app/quorvin; \
	fi

# The sanitizer run adds some six minutes (its own build included) to the plain one.
test: build
	@scripts/check-layers
	@scripts/run-tests $(BUILD)
	@scripts/run-fuzz $(BUILD)-fuzz $(FUZZ_SECONDS)
	@$(MAKE) --no-print-directory test-asan

# Every test once more in a build with AddressSanitizer and UndefinedBehaviorSanitizer. Leaks
# are not checked: Qt keeps its caches until the process ends, and no test has a leak goal.
ASAN_BUILD ?= build-asan
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DQVN_SANITIZE=ON
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    scripts/run-tests $(ASAN_BUILD)

# Every fuzz target for FUZZ_SECONDS on its seed corpus, in a clang build of its own (fuzz/README.md).
fuzz: deps
	@scripts/run-fuzz $(BUILD)-fuzz $(FUZZ_SECONDS)

# The program, its launcher, icons and AppStream description below PREFIX (DESTDIR for staging).
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package in $(BUILD): apt install ./$(BUILD)/quorvin_*.deb
deb: build
	@cd $(BUILD) && cpack -G DEB

bench: build
	@scripts/run-bench $(BUILD)

# Only the hostile-network harness (a few minutes at most, loopback only).
bench-hostile: build
	@scripts/test-sandbox offscreen $(BUILD)/bench/bench_hostile

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
