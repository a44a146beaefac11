# Two commands: `make run` and `make test`. Each installs what is missing, configures and builds.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

PREFIX  ?= /usr/local

.PHONY: all deps configure build run test test-sanitize test-tsan test-package deb fuzz bench install clean
.PHONY: windows-sdk tsan-qt windows test-windows

all: build

deps:
	@scripts/ensure-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/quendal

SANITIZE_BUILD ?= build-sanitize

# Every test, the Debian package's contents, then the engine and table tests again under
# AddressSanitizer and UBSan, and the concurrency tests under ThreadSanitizer.
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-package
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory test-tsan

# The Debian package `quendal`, checked by lintian when it is installed.
deb: build
	rm -f $(BUILD)/package/quendal_*.deb
	cd $(BUILD) && cpack -G DEB
	@if command -v lintian >/dev/null 2>&1; then \
		echo "lintian $$(ls $(BUILD)/package/quendal_*.deb)"; \
		lintian --fail-on error $(BUILD)/package/quendal_*.deb; \
	else \
		echo "lintian is not installed: the package is not checked by it"; \
	fi

# The package unpacked into a temporary root, its files checked.
test-package: deb
	tests/packaging/check_package.sh $(BUILD)/package/quendal_*.deb tests/packaging/expected-files.txt

test-sanitize: deps
	@test -f $(SANITIZE_BUILD)/CMakeCache.txt || cmake -S . -B $(SANITIZE_BUILD) -DQUENDAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

TSAN_BUILD ?= build-tsan
# The tests where the engine's threads meet: the read-ahead, its offers, the walk and its hooks,
# a search run, the window's search worker. They run against a Qt built with ThreadSanitizer
# (make tsan-qt, once per machine), so what Qt does between threads is seen too, and nothing
# is suppressed.
TSAN_TESTS ?= tst_iobackends tst_passoffers tst_companionlogs tst_folderwalk tst_searchrun tst_searchworker
TSAN_QT ?= $(or $(QUENDAL_TSAN_QT),$(or $(XDG_CACHE_HOME),$(HOME)/.cache)/quendal/tsan-qt)

tsan-qt: deps
	@QUENDAL_TSAN_QT=$(TSAN_QT) scripts/tsan-qt.sh

test-tsan: tsan-qt
	@qt=$$(cat $(TSAN_QT)/prefix) && \
	if [ -f $(TSAN_BUILD)/CMakeCache.txt ] && ! grep -q "^Qt6_DIR:PATH=$$qt/" $(TSAN_BUILD)/CMakeCache.txt; then \
		echo "$(TSAN_BUILD) was configured against another Qt: configuring it afresh"; rm -rf $(TSAN_BUILD); \
	fi && \
	{ test -f $(TSAN_BUILD)/CMakeCache.txt || \
		cmake -S . -B $(TSAN_BUILD) -DQUENDAL_TSAN=ON -DCMAKE_PREFIX_PATH=$$qt $(CMAKE_FLAGS); }
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	cd $(TSAN_BUILD) && \
		TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		ctest --output-on-failure -j $(JOBS) -R "^($$(echo $(TSAN_TESTS) | tr ' ' '|'))$$"

FUZZ_BUILD ?= build-fuzz

# Every fuzz target for FUZZ_SECONDS (default 60) each.
fuzz: deps
	@scripts/ensure-deps.sh clang libclang-rt-14-dev
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DQUENDAL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run-fuzz.sh $(FUZZ_BUILD)

bench: build
	@scripts/ensure-deps.sh ripgrep
	bench/run-bench.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	cmake --install $(BUILD) --prefix $(PREFIX) --component DesktopCaches

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)

# zlib, libzip and qtbase for Windows (MinGW-w64), built from Debian's sources once per machine
# into ${QUENDAL_WINDOWS_SDK:-~/.cache/quendal/windows-sdk}.
windows-sdk:
	scripts/windows-sdk.sh

WINDOWS_BUILD ?= build-windows
WINDOWS_SDK ?= $(or $(QUENDAL_WINDOWS_SDK),$(or $(XDG_CACHE_HOME),$(HOME)/.cache)/quendal/windows-sdk)

# quendal.exe, quendal-scan.exe and the Windows tests, cross-built against the SDK, and the
# portable zip, quendal-VERSION-win64.zip.
windows:
	@test -f $(WINDOWS_SDK)/sdk.cmake || { echo "No Windows SDK in $(WINDOWS_SDK): run make windows-sdk first."; exit 1; }
	@test -f $(WINDOWS_BUILD)/CMakeCache.txt || \
		cmake -S . -B $(WINDOWS_BUILD) -C $(WINDOWS_SDK)/sdk.cmake -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@QUENDAL_WINDOWS_SDK=$(WINDOWS_SDK) scripts/windows-zip.sh $(WINDOWS_BUILD) \
		$$(sed -n 's/^project(Quendal VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)

# The Windows tests under Wine (offscreen, in $(WINDOWS_BUILD)/wineprefix).
test-windows: windows
	cd $(WINDOWS_BUILD) && QUENDAL_WINDOWS_SDK=$(WINDOWS_SDK) QT_QPA_PLATFORM=offscreen \
		ctest --output-on-failure -j $(JOBS) --timeout 600

