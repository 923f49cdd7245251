# make run   installs what is missing, builds the editor and starts it
# make test  installs what is missing, builds with sanitizers and runs every test
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja -DCMAKE_CXX_COMPILER=clang++

.PHONY: setup build run test gcc-check bench format clean

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build/release -j $(JOBS) --target KelvoEdit

run: build
	@bash scripts/install-desktop-entry.sh "$(CURDIR)/build/release/KelvoEdit"
	@./build/release/KelvoEdit

# The test build holds what the tests run: the library, the application, the tests, the
# fuzz targets and the benchmarks, which run once each in their short form (ctest label
# "bench"); `make bench` builds them optimised for real figures.
test: setup
	@cmake -S . -B build/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON -DKELVO_FUZZ=ON \
		-DKELVO_BENCH=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	@bash scripts/check-format.sh
	@cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 1800
	@$(MAKE) --no-print-directory gcc-check

# Debian's own compiler takes the library and the application too (scripts/gcc-check.sh).
gcc-check:
	@JOBS=$(JOBS) bash scripts/gcc-check.sh

bench: build
	@cmake --build build/release -j $(JOBS)

format:
	@git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs -r clang-format -i

clean:
	rm -rf build
