# SPDX-License-Identifier: MIT
# make run    build and start the game (the game preset: no tests, no benchmarks)
# make test   build and run every test: the default build, the sanitizer build,
#             the fuzz targets for a short while, the format check, and whether every
#             listed mutation still applies
JOBS ?= $(shell nproc)
# Found in the tree, not asked of git: a source tarball has no repository.
SOURCES = $(shell find src tests tools bench fuzz packaging -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)

.PHONY: run game build test mutants-check test-default test-asan test-fuzz format format-check bench package clean

build:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

game:
	cmake --preset game
	cmake --build --preset game -j $(JOBS)

run: game
	./build/game/src/program/tekkoro

test: format-check mutants-check test-default test-asan test-fuzz
	@echo "make test: all checks passed"

# Builds nothing: a list whose code has moved goes red here, not only when the mutants are run.
mutants-check:
	tests/mutants/run-mutants --check

test-default:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default

test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

test-fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run-all build/fuzz

# Each in a network namespace of its own where it can make one (as root): the lookup figures
# need a name server of their own at 127.0.0.1.
bench: build
	@for b in build/default/bench/bench_*; do \
	  [ -x "$$b" ] && tests/lan/run-in-netns tests/lan/netns-resolv.conf "$$b"; done
	@bench/startup_dnssd.sh build/default
	@bench/discovery_flood.sh build/default

format:
	@[ -n "$(SOURCES)" ] || { echo "format: no source file found" >&2; exit 1; }
	clang-format -i $(SOURCES)

format-check:
	@[ -n "$(SOURCES)" ] || { echo "format-check: no source file found" >&2; exit 1; }
	@clang-format --dry-run --Werror $(SOURCES)
	@echo "format-check: $(words $(SOURCES)) files follow .clang-format"

package: game
	cd build/game && cpack -G DEB

clean:
	rm -rf build
