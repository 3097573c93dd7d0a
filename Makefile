# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing
# (Debian packages), configure and build first.

# Sub-makes (the CMake build's) need not tell every directory they enter.
MAKEFLAGS += --no-print-directory

BUILD ?= build
BUILD_ASAN ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

# scdoc makes the manual pages; dpkg-dev (with build-essential) finds the package's dependencies;
# nasm assembles the demo courseware's module programs.
PACKAGES := build-essential cmake pkg-config libsdl2-dev libpng-dev \
            libgtest-dev libgmock-dev libbenchmark-dev scdoc dpkg-dev nasm
# The page for web browsers is built with Emscripten (its linker runs on Node); its script is
# bundled with esbuild.
WEB_PACKAGES := emscripten nodejs esbuild
# The window tests run the program on a virtual X server, type with xdotool, capture with
# ImageMagick, read the clipboard with xclip and run it under valgrind's memcheck; the browser
# tests drive headless Chromium from Debian's Python; the DOS module tests assemble small modules
# with nasm (a build dependency) and run them in DOSBox.
# Without these tools they are skipped. The package's test renders the manual pages with man and
# checks the desktop entry with desktop-file-validate.
TEST_PACKAGES := xvfb xdotool imagemagick xclip valgrind chromium python3 python3-websocket dosbox \
                 man-db desktop-file-utils $(WEB_PACKAGES)
PORT ?= 8000
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# Where `make install` puts the program (DESTDIR=... stages it below another root).
PREFIX ?= /usr/local

.PHONY: all deps test-deps web-deps npm-client install-missing configure build run test test-asan web serve \
        clean format fuzz fuzz-deps install deb

all: build

deps:
	@$(MAKE) --no-print-directory install-missing LIST="$(PACKAGES)"

test-deps:
	@$(MAKE) --no-print-directory install-missing LIST="$(TEST_PACKAGES)"
	@$(MAKE) --no-print-directory npm-client

web-deps:
	@$(MAKE) --no-print-directory install-missing LIST="$(WEB_PACKAGES)"
	@$(MAKE) --no-print-directory npm-client

# npm fetches the page's DOS emulator (the pinned npm package "emulators"). Node.js from other
# sources brings its own npm, which Debian's package would conflict with: only where none is.
npm-client:
	@command -v npm > /dev/null || $(MAKE) --no-print-directory install-missing LIST=npm

install-missing:
	@missing=""; for p in $(LIST); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# Configured every time: tools installed since (Emscripten, Chromium) are found.
configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# What running needs: the program and the demo courseware, with nothing of the tests, the
# benchmarks, the fuzz replays or the page (`make test` and `make web` build those).
RUN_TARGETS := tupix demo
# Headless: the introduction's pages, then the menu and Exit.
RUN_HEADLESS_KEYS := + + + + + + esc space space space enter

# Runs the demo courseware in a window. Where no window can be opened (tupix refuses with
# status 2), it pages through the demo headless instead, leaves a dump of every screen and says
# how the run ended.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	@cd $(BUILD)/demo && ../tupix; status=$$?; \
	  if [ $$status -ne 2 ]; then exit $$status; fi; \
	  echo "No window: paging through the demo headless instead."; \
	  rm -rf ../run && mkdir -p ../run && \
	  ../tupix --video=none --keys="$(RUN_HEADLESS_KEYS)" --dump=../run/dumps --trace=../run/trace.txt; \
	  status=$$?; screens=$$(ls ../run/dumps | grep -c 'png$$'); \
	  if [ $$status -eq 0 ]; then \
	    echo "The demo ran to its end: its $$screens screens, from the first page through the menu to Exit, are in $(BUILD)/run/dumps."; \
	  else \
	    echo "The demo stopped with exit status $$status after $$screens screens (in $(BUILD)/run/dumps); $(BUILD)/run/trace.txt tells what happened."; \
	  fi; \
	  exit $$status

test: test-deps
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The programs, the demo, the manual pages, the desktop entry and the icon under PREFIX:
# bin, share/tupix/demo, share/man/man1, share/applications, share/icons.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package of the same: $(BUILD)/tupix_VERSION_ARCH.deb, for `apt install ./...`.
deb: build
	cd $(BUILD) && cpack -G DEB
	@ls -l $(BUILD)/tupix_*.deb

# The page for web browsers: $(BUILD)/web holds index.html, tupix.js and tupix.wasm.
web: web-deps configure
	cmake --build $(BUILD) -j $(JOBS) --target web

# Serves the page on this machine only, as any static web server would.
serve: web
	@echo "tupix in a browser: http://127.0.0.1:$(PORT)/ (Ctrl+C stops the server)"
	@python3 -m http.server $(PORT) --bind 127.0.0.1 --directory $(BUILD)/web

# The same tests with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps test-deps
	cmake -S . -B $(BUILD_ASAN) -DTUPIX_SANITIZE=ON -DTUPIX_BENCH=OFF -DTUPIX_WEB=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)

format:
	find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)

# Fuzzing: every reader of outside input under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), each target for FUZZ_SECONDS, one after another. An input
# that fails is kept in fuzz/regressions, which `make test` replays. See fuzz/run.sh.
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PACKAGES := clang libclang-rt-dev llvm

fuzz-deps:
	@$(MAKE) --no-print-directory install-missing LIST="$(FUZZ_PACKAGES)"

fuzz: deps fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DTUPIX_FUZZ=ON -DTUPIX_TESTS=OFF -DTUPIX_WEB=OFF \
	  -DTUPIX_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz
	fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)
