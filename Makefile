# Top-level driver: `make test` installs what is missing, configures, builds and runs every test.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san

.PHONY: all deps configure build test sanitize clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVARNOKE_BENCH=ON > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOKE_SANITIZE=ON -DVARNOKE_BENCH=OFF > /dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:handle_segv=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0:allow_user_segv_handler=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
