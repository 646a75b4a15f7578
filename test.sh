#!/usr/bin/env bash
# Installs what is missing, builds the fuzz targets (clang, libFuzzer) and the
# tests (AddressSanitizer and UndefinedBehaviorSanitizer), and runs every test
# through CTest, whose summary is printed last.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
jobs=$(nproc)

# Line tables (-g1) are all a sanitizer's report needs, and build much faster
# than full debug information.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVLAN_FUZZ=ON \
    -DBREVLAN_SANITIZE=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build-fuzz -j"$jobs"

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
    -DBREVLAN_SANITIZE=ON -DBREVLAN_TESTS=ON \
    -DBREVLAN_FUZZER_DIR="$PWD/build-fuzz/fuzzers" >/dev/null
cmake --build build-test -j"$jobs"

cd build-test
ctest --output-on-failure -j"$jobs" --timeout 900
