#!/usr/bin/env bash
# Configures (once) and builds one of the project's build trees.
#   scripts/build.sh release|bench|test|fuzz [targets...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="$1"; shift
dir="$ROOT/build/$kind"
# Paths relative to the checkout, so a fresh clone elsewhere hits the same cache.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DTALVOR_TESTS=OFF -DTALVOR_BENCH=OFF) ;;
  bench)   flags=(-DCMAKE_BUILD_TYPE=Release -DTALVOR_TESTS=ON -DTALVOR_BENCH=ON) ;;
  test)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVOR_SANITIZE=ON -DTALVOR_TESTS=ON -DTALVOR_BENCH=ON) ;;
  fuzz)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVOR_FUZZ=ON -DTALVOR_TESTS=OFF -DTALVOR_BENCH=OFF
                  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14) ;;
  *) echo "usage: scripts/build.sh release|bench|test|fuzz [targets...]" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$ROOT" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
if [ $# -gt 0 ]; then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
