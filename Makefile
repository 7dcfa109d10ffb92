# The two commands of the README: `make demo` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: demo test dependencias

dependencias:
	./scripts/instalar-dependencias

demo: dependencias
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRP_TESTS=OFF
	cmake --build build -j $(JOBS)
	./scripts/ejecutar-demo build

test: dependencias
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRP_SANITIZE=ON -DRP_WERROR=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)
