# make run: install what is missing, build, start the editor.
# make test: install what is missing, build, run every test.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test sanitize tsan fuzz install clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/src/app/kivelon $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer;
# stack use after return is checked too.
sanitize:
	ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_stack_use_after_return=1} \
	  $(MAKE) test BUILD=build-asan BUILD_TYPE=Debug CMAKE_FLAGS=-DKIVELON_SANITIZE=ON

# The program and the drawing and export tests under ThreadSanitizer, in
# build-tsan/; export draws the pages of a book with every kind of object on
# many threads. Qt and the libraries below it are not built for it: what they
# do inside themselves is left out by tests/tsan.supp.
TSAN_TESTS := ^(DeviceContext|DrawPage|Export|FramePens|Thumbnails)\.
tsan:
	$(MAKE) configure BUILD=build-tsan BUILD_TYPE=Debug CMAKE_FLAGS="-DKIVELON_TSAN=ON -DKIVELON_BENCH=OFF"
	cmake --build build-tsan --target kivelon test_render
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp history_size=7 $${TSAN_OPTIONS:-}" \
	  ctest --test-dir build-tsan --output-on-failure -R '$(TSAN_TESTS)'

# Every fuzz target for FUZZ_SECONDS each (default 60), built with clang in
# build-fuzz/; FUZZ_TARGETS="stream midi" chooses. See scripts/fuzz.
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz $(FUZZ_TARGETS)

# Installs under /usr/local (PREFIX=... to choose), with sudo when not root.
PREFIX ?= /usr/local
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

install: build
	$(SUDO) cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
