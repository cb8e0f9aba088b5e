#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: once as a normal build,
# once under AddressSanitizer for the programs that own threads, sockets and heap hand-overs;
# then every fuzz target for a bounded time (a crash, leak, time-out or over-limit allocation
# fails the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUINTARA_SANITIZE=ON -DQUINTARA_BENCHMARKS=OFF
cmake --build build-asan -j"$jobs"
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 300

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTARA_FUZZ=ON -DQUINTARA_BENCHMARKS=OFF
cmake --build build-fuzz -j"$jobs" --target fuzz_all
bash scripts/fuzz.sh build-fuzz 20 "$(( jobs > 1 ? jobs / 2 : 1 ))"
