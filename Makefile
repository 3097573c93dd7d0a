# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing
# (Debian packages), configure and build first.

BUILD ?= build
BUILD_ASAN ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

PACKAGES := build-essential cmake pkg-config libsdl2-dev libsdl2-gfx-dev libpng-dev \
            libgtest-dev libgmock-dev libbenchmark-dev
# The window tests run the program on a virtual X server, type with xdotool and capture with
# ImageMagick; without these tools they are skipped.
TEST_PACKAGES := xvfb xdotool imagemagick
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps test-deps install-missing build run test test-asan clean format

all: build

deps:
	@$(MAKE) --no-print-directory install-missing LIST="$(PACKAGES)"

test-deps:
	@$(MAKE) --no-print-directory install-missing LIST="$(TEST_PACKAGES)"

install-missing:
	@missing=""; for p in $(LIST); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The program in its window; without a display (or until the demo courseware exists, to see
# something in a terminal) the menu run headless.
run: build
	@mkdir -p $(BUILD)/run && cd $(BUILD)/run && \
	if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then ../tupix; echo "exit status $$?"; else \
	  ../tupix --video=none --keys="space space space enter" --dump=dumps --trace=trace.txt; \
	  echo "exit status $$?"; cat trace.txt; \
	  echo "--- the menu as it was shown:"; head -26 dumps/0004.txt; fi

test: build test-deps
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps test-deps
	cmake -S . -B $(BUILD_ASAN) -DTUPIX_SANITIZE=ON -DTUPIX_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)

format:
	find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
