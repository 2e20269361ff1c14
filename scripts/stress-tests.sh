#!/usr/bin/env bash
# Runs the ctest suite of build/test K times while N busy loops keep every
# core occupied, and reports each test that failed in any run.
#   scripts/stress-tests.sh [-n LOOPS] [-k RUNS] [-j JOBS] [-d BUILD_DIR] [ctest args...]
# Defaults: twice the cores busy loops, 3 runs, ctest -j4, build/test.
# Extra arguments go to ctest, e.g. -R Camera. Logs: <build dir>/stress/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
loops=$(( 2 * $(nproc) ))
runs=3
jobs=4
dir="$ROOT/build/test"
usage() { sed -n '2,6s/^# \{0,1\}//p' "$0" >&2; exit 2; }
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n|-k|-j|-d) [ $# -ge 2 ] || usage ;;&
    -n) loops="$2"; shift 2 ;;
    -k) runs="$2"; shift 2 ;;
    -j) jobs="$2"; shift 2 ;;
    -d) dir="$2"; shift 2 ;;
    -h|--help) usage ;;
    *) ctest_args+=("$1"); shift ;;
  esac
done
for v in "$loops" "$runs" "$jobs"; do
  [[ "$v" =~ ^[0-9]+$ ]] || usage
done
if [ ! -f "$dir/CTestTestfile.cmake" ]; then
  echo "stress-tests: $dir holds no built tests; run ./test.sh (or scripts/build.sh test) first" >&2
  exit 2
fi

source "$ROOT/scripts/sanitizer-env.sh"
logs="$dir/stress"
mkdir -p "$logs"
pids=()
stop_loops() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap stop_loops EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < loops; i++)); do
  sh -c 'while :; do :; done' &
  pids+=("$!")
done
echo "stress-tests: $loops busy loops, $runs runs of ctest -j$jobs in $dir; logs in $logs"

declare -A failed=()
for ((run = 1; run <= runs; run++)); do
  log="$logs/run-$run.log"
  rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
  start=$SECONDS
  status=0
  ctest --test-dir "$dir" -j"$jobs" --timeout 600 --output-on-failure "${ctest_args[@]}" >"$log" 2>&1 || status=$?
  names=()
  if [ -f "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
    # Lines read "<number>:<test name>".
    while IFS= read -r line; do names+=("${line#*:}"); done <"$dir/Testing/Temporary/LastTestsFailed.log"
  elif [ "$status" -ne 0 ]; then
    names=("(ctest itself, exit $status; see $log)")
  fi
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary")
  echo "run $run: $summary ($((SECONDS - start)) s)"
  for name in "${names[@]}"; do
    echo "  failed: $name"
    failed["$name"]=$(( ${failed["$name"]:-0} + 1 ))
  done
done
stop_loops

if [ ${#failed[@]} -eq 0 ]; then
  echo "stress-tests: no test failed in $runs runs"
  exit 0
fi
echo "stress-tests: tests that failed in any run:"
for name in "${!failed[@]}"; do
  echo "  $name: ${failed[$name]} of $runs runs"
done | sort
exit 1
