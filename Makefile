# Quorvel: build, test and run on Debian 12.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

PACKAGES := build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev \
  libsqlite3-dev sqlite3 libssl-dev libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-translations-l10n fonts-crosextra-carlito fonts-wine \
  xvfb xauth poppler-utils locales ccache libxcb1-dev libfontconfig-dev
# The PostgreSQL provider: its client library, and the server the tests start.
PACKAGES += postgresql-15 libpq-dev

# The sanitizer build of `make test`: -O1 keeps it quick to build and run; no benchmarks.
ASAN_BUILD_DIR ?= build-asan
ASAN_CMAKE_FLAGS := -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG"
SANITIZER_SUPPRESSIONS := $(CURDIR)/tests/sanitizers
SANITIZER_ENV := \
  ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(SANITIZER_SUPPRESSIONS)/ubsan.supp \
  LSAN_OPTIONS=suppressions=$(SANITIZER_SUPPRESSIONS)/lsan.supp:print_suppressions=0

# Only `make fuzz` needs these: clang and its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# The demonstration setup `make run` makes when the user has no configuration; the
# password is public, given to quorvel-admin through a pipe like any other.
RUN_DB_PASSWORD ?= quorvel

# make install, make deb and their tests (dpkg-shlibdeps, desktop-file-validate,
# appstreamcli, xwininfo for the installed program's login window on Xvfb).
PACKAGES += dpkg-dev desktop-file-utils appstream x11-utils
APP_TARGETS := Quorvel quorvel-admin
PREFIX ?= /usr/local
DESTDIR ?=
DEB_BUILD_DIR ?= build-deb
CCACHE_FLAGS := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Paths relative to the checkout, so that another clone of the project reuses the objects.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps locales configure build app test run install uninstall deb clean bench fuzz-deps fuzz screenshots

# Installs only what is missing, so a second run costs a dpkg query and nothing more.
deps:
	@missing="$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done)"; \
	if [ -n "$$missing" ]; then \
	  echo "Instalando pacotes: $$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

# The shop's locale, and one whose separators are the other way round, for the tests.
LOCALES := pt_BR en_US
locales: deps
	@for l in $(LOCALES); do \
	  locale -a 2>/dev/null | grep -qix "$$l.utf8" || { \
	    echo "Gerando o locale $$l.UTF-8"; $(SUDO) localedef -i $$l -c -f UTF-8 -A /usr/share/locale/locale.alias $$l.UTF-8 || exit 1; }; \
	done

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CCACHE_FLAGS) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# After the normal run, the whole suite again under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer in its own folder; any report fails the test that caused it.
test: build locales
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja $(CCACHE_FLAGS) $(ASAN_CMAKE_FLAGS) > /dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure -j $(JOBS)

# Every benchmark at its stated size: 100,000 orders for the windows, the grid and
# start-up, 1,000,000 for the data set layer and the search window's memory. Each prints
# one line per figure (subject / reference = ratio of medians, target, OK or MISSED) and
# writes its figures to $(BUILD_DIR)/bench-results/<name>.json; the generated databases
# stay in $(BUILD_DIR)/bench-data for the next run. Start-up runs on its own X server;
# postgres_bench starts a PostgreSQL server of its own and fills it anew each run.
BENCH_TARGETS := db_bench connect_bench post_bench grid_bench grid_report_bench search_window_bench order_print_bench \
  startup_bench postgres_bench
BENCH_DIR := $(abspath $(BUILD_DIR))
BENCH_ENV := QUORVEL_BENCH_DATA=$(BENCH_DIR)/bench-data QUORVEL_BENCH_RESULTS=$(BENCH_DIR)/bench-results \
  XDG_RUNTIME_DIR=$(BENCH_DIR)/bench-runtime LANG=pt_BR.UTF-8
bench: configure locales
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(BENCH_TARGETS)
	@mkdir -p -m 700 $(BENCH_DIR)/bench-runtime; bin="$(BENCH_DIR)/bin"; status=0; \
	run() { echo "== $$*"; env $(BENCH_ENV) QT_QPA_PLATFORM=offscreen "$$@" || status=1; }; \
	run "$$bin/db_bench"; \
	run "$$bin/connect_bench"; \
	run "$$bin/post_bench"; \
	run "$$bin/grid_bench"; \
	run "$$bin/grid_report_bench"; \
	run "$$bin/search_window_bench" 100000; \
	run "$$bin/search_window_bench" 1000000 memory; \
	run "$$bin/order_print_bench"; \
	run "$$bin/postgres_bench"; \
	echo "== $$bin/startup_bench"; \
	env $(BENCH_ENV) xvfb-run -a -s "-screen 0 1280x1024x24" "$$bin/startup_bench" || status=1; \
	exit $$status

# Builds only the program and its tool, makes the demonstration database under
# $XDG_DATA_HOME/quorvel/ and its ServerConfig.ini under $XDG_CONFIG_HOME/quorvel/ when the
# user has no configuration (never replacing either), then starts the program. Nothing of
# it lives in build/, so `make clean` keeps the data.
run: app
	@bin="$$(cd $(BUILD_DIR)/bin && pwd)"; \
	data="$${XDG_DATA_HOME:-$$HOME/.local/share}/quorvel"; db="$$data/demonstracao.db"; \
	config="$${XDG_CONFIG_HOME:-$$HOME/.config}/quorvel/ServerConfig.ini"; \
	if [ -f "$$bin/ServerConfig.ini" ]; then \
	  echo "Aviso: $$bin/ServerConfig.ini vale antes de $$config (cópia portátil); apague-o para usar o outro."; \
	elif [ ! -f "$$config" ]; then \
	  mkdir -p "$$data" || exit 1; \
	  if [ ! -f "$$db" ]; then \
	    echo "Criando o banco de demonstração $$db"; \
	    printf '%s\n' "$(RUN_DB_PASSWORD)" | "$$bin/quorvel-admin" create-db "$$db" --demo || exit 1; \
	  fi; \
	  printf '%s\n' "$(RUN_DB_PASSWORD)" | "$$bin/quorvel-admin" write-config --db "$$db" || exit 1; \
	fi; \
	if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
	  echo "Sem tela gráfica (DISPLAY e WAYLAND_DISPLAY vazios): rode numa sessão gráfica ou com xvfb-run make run."; \
	  exit 1; \
	fi; \
	exec "$$bin/Quorvel"

# Only the program and quorvel-admin, not the tests and benchmarks.
app: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(APP_TARGETS)

# Installs under PREFIX (inside DESTDIR when given): the two programs, the share files,
# desktop entry, icon, AppStream data, man pages and the backup timer (off).
install: CMAKE_FLAGS += -DCMAKE_INSTALL_PREFIX=$(PREFIX)
install: app
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Removes what the last `make install` put in place (same DESTDIR).
uninstall:
	@[ -f $(BUILD_DIR)/install_manifest.txt ] || { echo "Nada instalado por este build."; exit 1; }
	@sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/install_manifest.txt | xargs -d '\n' rm -fv

# The Debian package, in its own build folder without tests; its Depends come from the
# shared libraries the programs link (dpkg-shlibdeps).
deb: deps
	@cmake -S . -B $(DEB_BUILD_DIR) -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF $(CCACHE_FLAGS) > /dev/null
	@cmake --build $(DEB_BUILD_DIR) -j $(JOBS) --target $(APP_TARGETS)
	@cd $(DEB_BUILD_DIR) && cpack -G DEB > cpack.log || { cat cpack.log; exit 1; }
	@for p in $(DEB_BUILD_DIR)/*.deb; do echo "Pacote: $$p"; dpkg-deb -I "$$p" | grep -E '^ (Package|Version|Depends|Recommends):'; done

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(DEB_BUILD_DIR)

fuzz-deps: deps
	@missing="$$(for p in $(FUZZ_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done)"; \
	if [ -n "$$missing" ]; then \
	  echo "Instalando pacotes: $$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

# Builds the libFuzzer targets of fuzz/ with clang, then runs each for FUZZ_SECONDS from its
# checked-in seeds (fuzz/corpus/<target>/); fails on any crash, hang or sanitizer report.
fuzz: fuzz-deps locales
	@CC=clang-14 CXX=clang++-14 cmake -S fuzz -B $(FUZZ_DIR) -G Ninja > /dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Every picture in docs/screenshots, taken again of the program's own windows on a
# virtual screen (see tools/screenshots.sh).
screenshots: configure locales
	@BUILD_DIR=$(BUILD_DIR) tools/screenshots.sh
