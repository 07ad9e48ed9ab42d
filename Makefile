# Thin driver around CMake. `make run` and `make test` first install whatever
# Debian packages are missing, so both work on a fresh machine.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60
BUILD_TYPE  ?= RelWithDebInfo
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)

PACKAGES = cmake ninja-build g++ make pkg-config \
           qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools \
           qt6-l10n-tools qt6-translations-l10n libudev-dev \
           mosquitto mosquitto-clients libmosquitto-dev libssl-dev openssl \
           libxcb1-dev xvfb
# Building the Debian package and checking it (its suite skips without them).
PACKAGING_PACKAGES = dpkg-dev file lintian desktop-file-utils appstream
PACKAGES += $(PACKAGING_PACKAGES)
# libFuzzer and the sanitizer runtimes come with clang's compiler-rt.
FUZZ_PACKAGES = clang libclang-rt-dev
# The Windows build: MinGW-w64 cross compilers, Wine to run what they make,
# NSIS for the installer, dpkg-dev for fetching Debian's source packages of
# the dependencies, Xvfb and ImageMagick to look at the windows under Wine.
WINDOWS_BUILD ?= build-windows
# Keyed by the dependencies' versions inside (see tools/windows/build-deps.sh).
WINDOWS_CACHE ?= $(HOME)/.cache/rateboard-windows
WINDOWS_PACKAGES = g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools \
                   wine wine64 nsis dpkg-dev xvfb xauth xdotool imagemagick

.PHONY: all deps build run test test-sanitize fuzz bench bench-settings clean windows test-windows

all: build

deps:
	@./tools/install-deps.sh $(PACKAGES)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Only what the demo starts: the panel with its translations and the bus
# simulator, so a first run does not wait for the suites to build.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target rateboard rateboard-sim rateboard_translations
	./tools/demo.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRATEBOARD_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each (a minute unless told), built with
# clang, libFuzzer and both sanitizers in $(FUZZ_BUILD)/. Prints runs and
# findings per target and fails on any finding. FUZZ_RUNS=N stops each target
# after N runs instead; FUZZ_TARGETS and FUZZ_FLAGS pick targets and flags.
fuzz:
	@./tools/install-deps.sh $(PACKAGES) $(FUZZ_PACKAGES)
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_CXX_COMPILER=clang++ -DRATEBOARD_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	./tools/fuzz/run-fuzzers.sh $(FUZZ_BUILD)/tools/fuzz $(FUZZ_SECONDS)

# The Debian package, written to $(BUILD)/rateboard_<version>_<arch>.deb.
.PHONY: package
package: build
	cmake --build $(BUILD) --target package

bench: build
	cmake --build $(BUILD) --target bench

# Time and peak memory of loading and saving the largest configuration.
bench-settings: build
	cmake --build $(BUILD) --target bench-settings

# rateboard.exe and rateboard-cli.exe in $(WINDOWS_BUILD)/, the folder
# $(WINDOWS_BUILD)/dist/ that runs on its own, and the installer
# $(WINDOWS_BUILD)/rateboard-setup-<version>.exe. The first run cross-builds
# Qt, OpenSSL and libmosquitto into $(WINDOWS_CACHE); later ones reuse them.
windows: deps $(BUILD)/build.ninja
	@./tools/install-deps.sh $(PACKAGES) $(WINDOWS_PACKAGES)
	./tools/windows/build.sh $(BUILD) $(WINDOWS_BUILD) $(WINDOWS_CACHE) $(JOBS)

# The Windows suites under Wine, then the programs end to end: on a COM port
# mapped to the simulator's pseudo-terminal, installed and uninstalled.
test-windows: windows
	cmake --build $(BUILD) -j $(JOBS) --target rateboard-sim rateboard-cli
	./tools/windows/test-windows.sh $(BUILD) $(WINDOWS_BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
