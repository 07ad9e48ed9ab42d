# Thin driver around CMake. `make run` and `make test` first install whatever
# Debian packages are missing, so both work on a fresh machine.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
BUILD_TYPE  ?= RelWithDebInfo
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)

PACKAGES = cmake ninja-build g++ make pkg-config \
           qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools \
           qt6-l10n-tools libudev-dev

.PHONY: all deps build run test test-sanitize bench bench-settings clean

all: build

deps:
	@./tools/install-deps.sh $(PACKAGES)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./tools/demo.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRATEBOARD_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target bench

# Time and peak memory of loading and saving the largest configuration.
bench-settings: build
	cmake --build $(BUILD) --target bench-settings

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
