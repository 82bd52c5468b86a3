# make run: install what is missing, build, start the editor.
# make test: install what is missing, build, run every test.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test sanitize fuzz install clean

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
	rm -rf $(BUILD) build-asan build-fuzz
