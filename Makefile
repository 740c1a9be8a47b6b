# The two commands a newcomer needs: `make run` and `make test`.
# Each does its own set-up on a fresh Debian 12 machine.

JOBS ?= $(shell nproc)

.PHONY: all setup build test test-default test-asan run bench fuzz clean

all: build

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test-default: build
	ctest --preset default

test-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# Every suite, then the non-UI suites again under the sanitizers.
test: test-default test-asan

run: build
	@bash scripts/run.sh build/default

bench: build
	@bash scripts/bench.sh build/default

fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_read_json fuzz_film_answer
	@bash scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
