# Two commands for a newcomer on Debian 12:
#   make run   installs what is missing, builds, installs the program into
#              APPDIR (default ~/Causelin) and starts it from there
#   make test  installs what is missing, builds and runs every test (headless)
# make install does what make run does, without starting it, and adds the
# desktop entry; make uninstall removes the program and its entry. The
# templates, settings and lists in APPDIR are never deleted by any target.

BUILD_DIR ?= build
APPDIR ?= $(HOME)/Causelin
INSTALL_SH := bash tools/install.sh
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev \
            libpcre2-dev libsimpleini-dev xdg-utils desktop-file-utils \
            qt6-translations-l10n

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test deps build configure clean install uninstall

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

configure: deps
	@[ -f $(BUILD_DIR)/CMakeCache.txt ] || cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(INSTALL_SH) install "$(BUILD_DIR)" "$(APPDIR)"
	cd "$(APPDIR)" && ./causelin

install: build
	$(INSTALL_SH) install "$(BUILD_DIR)" "$(APPDIR)" --desktop

uninstall:
	$(INSTALL_SH) uninstall "$(APPDIR)"

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Templates, settings or lists left in the build folder by running the
# program there are moved to APPDIR first.
clean:
	$(INSTALL_SH) rescue "$(BUILD_DIR)" "$(APPDIR)"
	rm -rf $(BUILD_DIR)
