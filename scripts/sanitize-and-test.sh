#!/usr/bin/env bash
# Builds the analyser and its whole test suite with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer in build-asan, and runs every
# test there. Any report fails the test that caused it. Benchmarks and fuzz
# targets are left out; the kept fuzz inputs are replayed as ordinary tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORNA_SANITIZE=ON \
  -DORNA_BUILD_BENCH=OFF -DORNA_BUILD_FUZZ=OFF
cmake --build build-asan
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/robustness/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan --output-on-failure -j2
