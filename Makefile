# make run    builds Quillfen and opens it (under Wine on Linux)
# make test   runs the whole test suite
# make bench  runs the benchmark (make bench-sfv, make bench-digest, make bench-folders: only its sfv:, digest: or folders' lines)
# make fuzz   fuzzes the manifest reader and the ZIP reader (FUZZ_SECONDS=60 each; REPLAY=FILE checks one saved input)
# make dist   builds the release ZIP build/dist/Quillfen-1.0.0.1.zip, its setup, SHA256SUMS and the winget and Scoop manifests
# make pictures  draws the README's pictures in docs/ from the 32-bit programs
.PHONY: run test bench bench-sfv bench-digest bench-folders fuzz dist pictures build setup clean bench-build

BUILD := build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD)/i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-mingw.cmake $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)/i686 -j2
	@cmake -S . -B $(BUILD)/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-mingw.cmake $(CMAKE_FLAGS) -DQUILLFEN_TESTS=ON >/dev/null
	@cmake --build $(BUILD)/x64 -j2

# The benchmark's programs are built only for make bench (they take a
# minute of the build that make test does not need).
bench-build: build
	@cmake -S . -B $(BUILD)/i686 -DQUILLFEN_BENCH=ON >/dev/null
	@cmake --build $(BUILD)/i686 -j2
	@cmake -S . -B $(BUILD)/x64 -DQUILLFEN_BENCH=ON >/dev/null
	@cmake --build $(BUILD)/x64 -j2

# The test script builds, while it makes the Wine prefix and the archive
# tests' fixtures beside the build.
test: setup
	@bash scripts/test.sh

run: build
	@bash scripts/setup.sh pictures
	@bash scripts/run.sh

bench: bench-build
	@bash scripts/setup.sh bench
	@bash scripts/bench.sh

# The benchmark's sfv: line alone, from the x86_64 build.
bench-sfv: setup
	@cmake -S . -B $(BUILD)/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-mingw.cmake $(CMAKE_FLAGS) -DQUILLFEN_TESTS=ON -DQUILLFEN_BENCH=ON >/dev/null
	@cmake --build $(BUILD)/x64 -j2 --target generate_bench
	@bash scripts/bench.sh sfv

# The benchmark's digest: lines alone, from the x86_64 build: its filecrc.exe
# against sha256sum and RHash.
bench-digest:
	@bash scripts/setup.sh bench
	@cmake -S . -B $(BUILD)/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-mingw.cmake $(CMAKE_FLAGS) -DQUILLFEN_TESTS=ON -DQUILLFEN_BENCH=ON >/dev/null
	@cmake --build $(BUILD)/x64 -j2 --target generate_bench filecrc
	@bash scripts/bench.sh digest

# The large and small folders' lines alone, from the x86_64 build (the
# workers' stages, gen and verify against the limit, 7-Zip and RHash).
bench-folders:
	@bash scripts/setup.sh bench
	@cmake -S . -B $(BUILD)/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-mingw.cmake $(CMAKE_FLAGS) -DQUILLFEN_TESTS=ON -DQUILLFEN_BENCH=ON >/dev/null
	@cmake --build $(BUILD)/x64 -j2 --target generate_bench
	@bash scripts/bench.sh folders

fuzz: build
	@bash scripts/fuzz.sh

dist: setup
	@bash scripts/setup.sh dist
	@bash scripts/dist.sh

pictures: build
	@bash scripts/setup.sh pictures
	@bash scripts/pictures.sh

clean:
	rm -rf $(BUILD)
