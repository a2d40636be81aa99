# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, configures and builds first.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

WINDOWS_BUILD_DIR ?= build-windows

.PHONY: all setup configure build program run test sanitize package bench screenshot install \
        clean windows test-windows

all: build

setup:
	@scripts/setup.sh

$(BUILD_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: setup $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone: what `make run` waits for, not the tests.
program: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vorlund

# RUN_WITH: what starts the program (the test of this target sets `true`).
run: program
	$(RUN_WITH) $(BUILD_DIR)/vorlund

test: build
	cd $(BUILD_DIR) && ../scripts/with-display.sh ctest --output-on-failure

sanitize: setup
	scripts/sanitize.sh

package: build
	cd $(BUILD_DIR) && cpack

bench: build
	@scripts/setup.sh time ncdu gdu
	scripts/with-display.sh bench/run.sh $(BUILD_DIR)

screenshot: build
	@scripts/setup.sh
	scripts/with-display.sh scripts/screenshot.sh $(BUILD_DIR)/vorlund $(BUILD_DIR)/screenshots/main-window.png

# Windows, cross-built: the toolkit is built once into ~/.cache/vorlund.
windows:
	scripts/windows.sh $(WINDOWS_BUILD_DIR)

test-windows:
	scripts/windows.sh $(WINDOWS_BUILD_DIR) --tests
	scripts/test-windows.sh $(WINDOWS_BUILD_DIR)

install: build
	cmake --install $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan $(WINDOWS_BUILD_DIR)
