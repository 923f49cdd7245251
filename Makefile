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

# The test build holds what the tests run: the library, the application, the tests and the
# fuzz targets (benchmarks are built by `make bench`).
test: setup
	@cmake -S . -B build/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON -DKELVO_FUZZ=ON \
		-DKELVO_BENCH=OFF >/dev/null
	@cmake --build build/test -j $(JOBS)
	@bash scripts/check-format.sh
	@cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 1800
	@$(MAKE) --no-print-directory gcc-check

# Debian's own compiler builds the library and the application too (no optimisation, no
# debug information: only whether g++ takes the code matters here). The sources are compiled
# in batches of 24 per file, which halves the time; the test build compiles each on its own,
# so a missing include still shows there.
gcc-check:
	@cmake -S . -B build/gcc -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE= -DKELVO_TESTS=OFF \
		-DKELVO_BENCH=OFF -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=24 >/dev/null
	@cmake --build build/gcc -j $(JOBS) --target KelvoEdit
	@echo "g++ check: the library and the application compile with g++"

bench: build
	@cmake --build build/release -j $(JOBS)

format:
	@git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs -r clang-format -i

clean:
	rm -rf build
