# The two commands of the README: `make demo` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: demo test formato dependencias

dependencias:
	./scripts/instalar-dependencias

demo: dependencias
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRP_TESTS=OFF
	cmake --build build -j $(JOBS)
	./scripts/ejecutar-demo build

# Every C++ file of the project as the project's .clang-format writes it.
formato:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

test: dependencias formato
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRP_SANITIZE=ON -DRP_WERROR=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)
