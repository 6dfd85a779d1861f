# Sonivex: `make` builds, `make run` starts Tarnwick, `make test` runs every test,
# `make install PREFIX=/usr/local` installs the program, its libraries and desktop files.
# `make test SANITIZE=1` builds (with clang) and tests with AddressSanitizer and UBSan in
# build-asan/, which also holds the libFuzzer targets that scripts/fuzz-all runs.
# CMAKE_OPTIONS passes options to the first configuration (CI: -DSONIVEX_WERROR=ON).

SANITIZE ?= 0
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
# clang, so that the same build also makes the libFuzzer targets (scripts/fuzz-all).
CMAKE_OPTIONS += -DSONIVEX_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
else
BUILD_DIR ?= build
endif
JOBS ?= $(shell nproc)

PREFIX ?= /usr/local

.PHONY: all deps configure build run test install clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_OPTIONS)

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: deps
	@$(MAKE) --no-print-directory build
	@scripts/run-tarnwick $(BUILD_DIR)/bin/tarnwick

test: deps
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf build build-asan
