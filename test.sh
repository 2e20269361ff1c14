#!/usr/bin/env bash
# Installs what is missing, builds the tests (ASan + UBSan) and the fuzz targets
# (clang), and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== fuzz targets (clang, libFuzzer)"
./scripts/build.sh fuzz
ctest --test-dir build/fuzz --output-on-failure -j "$jobs" --timeout 300

echo "== tests (ASan + UBSan)"
./scripts/build.sh test
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600
