#!/usr/bin/env bash
# Installs what is missing, builds the tests (ASan + UBSan) and the fuzz targets
# (clang), and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh

jobs=$(nproc)
ROOT="$PWD"
source scripts/sanitizer-env.sh

echo "== fuzz targets (clang, libFuzzer)"
./scripts/build.sh fuzz
ctest --test-dir build/fuzz --output-on-failure -j "$jobs" --timeout 300

echo "== tests (ASan + UBSan)"
./scripts/build.sh test
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600
