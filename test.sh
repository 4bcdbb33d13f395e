#!/usr/bin/env bash
# Installs what is missing, builds Pellmark, and runs every test: the unit, contract and
# end-to-end tests in a plain build and again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the further stages under tests/stages/ (the Windows build
# under Wine, valgrind, fuzzing, the Debian package), each in its own step.
#
# A test that cannot run on this kind of machine is skipped and counted (CTest's skipped
# tests; a stage's last line "NAME stage: P passed, F failed, S skipped" or its exit status
# 77). Skips fail the run unless PELLMARK_ALLOW_SKIP=1 says they are expected here. Each step
# says how long it took, a table sums up the steps, and the last line is "N passed, N failed".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

jobs=$(nproc)
passed=0
failed=0
skipped=0
summary=()   # one "step|passed|failed|skipped|seconds" entry per step
step_start=0

begin_step() {
  echo "== $1"
  step_start=$(date +%s)
}

# end_step NAME PASSED FAILED SKIPPED: adds the counts to the totals and the table.
end_step() {
  local seconds=$(($(date +%s) - step_start))
  passed=$((passed + $2)); failed=$((failed + $3)); skipped=$((skipped + $4))
  summary+=("$1|$2|$3|$4|$seconds")
  echo "== $1: $2 passed, $3 failed, $4 skipped, ${seconds}s"
}

begin_step deps
if "$here/scripts/deps.sh" test; then
  end_step deps 1 0 0
else
  echo "test.sh: installing dependencies failed" >&2
  end_step deps 0 1 0
  echo "$passed passed, $failed failed"
  exit 1
fi

export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# ctest_counts LOG: prints "PASSED FAILED SKIPPED" from a CTest run's output. CTest counts a
# skipped test among the passed ones in its summary line. No summary line is one failure.
ctest_counts() {
  local line total f s
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    echo "0 1 0"
    return
  fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  s=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped' "$1")
  echo "$((total - f - s)) $f $s"
}

# Prints each skipped test of the last CTest run in DIR with the reasons it gave.
ctest_skip_reasons() {
  local dir=$1 log=$2 name
  grep -E '\*\*\*Skipped' "$log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' |
    while read -r name; do
      echo "skipped: $name"
      # LastTest.log holds every test's output, each under a "N/M Test: NAME" heading.
      awk -v name="$name" '
        /^[0-9]+\/[0-9]+ Test: / { on = ($3 == name) }
        on && /SKIP/ { print "  " $0 }' "$dir/Testing/Temporary/LastTest.log" | sort -u | head -n 5
    done
}

# run_ctest DIR STEP: runs CTest in a build folder as one step of the table.
run_ctest() {
  local dir=$1 step=$2 log counts
  log=$(mktemp)
  begin_step "$step"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" 2>&1) | tee "$log"
  counts=$(ctest_counts "$log")
  ctest_skip_reasons "$dir" "$log"
  # shellcheck disable=SC2086
  end_step "$step" $counts
  rm -f "$log"
}

# build STEP DIR CMAKE-ARGS...: configures and builds, as one step of the table.
build() {
  local step=$1 dir=$2 status
  shift 2
  begin_step "$step"
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMARK_TESTS=ON "$@" >/dev/null &&
    cmake --build "$dir" -j"$jobs" 2>&1 | grep -vE '^\[ *[0-9]+%\]'
  status=${PIPESTATUS[0]}
  if [ "$status" -eq 0 ]; then end_step "$step" 1 0 0; else
    echo "test.sh: $step failed"
    end_step "$step" 0 1 0
  fi
  return "$status"
}

if build build build; then run_ctest build ctest; fi
if build build-asan build-asan -DPELLMARK_SANITIZE=ON; then run_ctest build-asan ctest-asan; fi

# stage_counts LOG STATUS: prints "PASSED FAILED SKIPPED" for a stage: its own last line
# "NAME stage: P passed, F failed, S skipped" when it prints one, else its exit status (0 one
# pass, 77 one skip, anything else one failure). A stage that exits non-zero counts at least
# one failure, whatever its line says.
stage_counts() {
  local log=$1 status=$2 line p f s
  line=$(grep -v '^[[:space:]]*$' "$log" | tail -n 1)
  if [[ $line =~ ^[A-Za-z0-9_-]+\ stage:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed,\ ([0-9]+)\ skipped$ ]]; then
    p=${BASH_REMATCH[1]} f=${BASH_REMATCH[2]} s=${BASH_REMATCH[3]}
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && [ "$f" -eq 0 ]; then f=1; fi
    echo "$p $f $s"
  elif [ "$status" -eq 0 ]; then
    echo "1 0 0"
  elif [ "$status" -eq 77 ]; then
    echo "0 0 1"
  else
    echo "0 1 0"
  fi
}

# Further stages: each script prints what it checks and exits non-zero on a failure.
for stage in "$here"/tests/stages/*.sh; do
  [ -e "$stage" ] || continue
  name=$(basename "$stage" .sh)
  log=$(mktemp)
  begin_step "stage $name"
  bash "$stage" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  counts=$(stage_counts "$log" "$status")
  [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && echo "stage $name FAILED (status $status)"
  # shellcheck disable=SC2086
  end_step "$name" $counts
  rm -f "$log"
done

echo
printf '%-12s %7s %7s %8s %8s\n' step passed failed skipped seconds
total_seconds=0
for entry in "${summary[@]}"; do
  IFS='|' read -r s p f k t <<<"$entry"
  printf '%-12s %7s %7s %8s %8s\n' "$s" "$p" "$f" "$k" "$t"
  total_seconds=$((total_seconds + t))
done
printf '%-12s %7s %7s %8s %8s\n' total "$passed" "$failed" "$skipped" "$total_seconds"
echo
if [ "$skipped" -gt 0 ]; then
  if [ "${PELLMARK_ALLOW_SKIP:-0}" = 1 ]; then
    echo "test.sh: $skipped skipped, allowed by PELLMARK_ALLOW_SKIP=1"
  else
    # A skipped test proved nothing: it counts as failed unless skips were asked for.
    echo "test.sh: $skipped skipped, counted as failed (PELLMARK_ALLOW_SKIP=1 allows skips)"
    failed=$((failed + skipped))
  fi
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
