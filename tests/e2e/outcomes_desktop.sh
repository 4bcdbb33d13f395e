#!/bin/bash
# -interactive=none ("suppress any windows") on a desktop: no message box appears, so nothing
# waits for a click that never comes. The box's text goes to stderr and the debug log, and the
# box answers as a dismissed one would (Cancel), on a private Xvfb with the desktop face.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_tmpdir
cd "$E2E_TMP"
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is missing (scripts/deps.sh test installs it)" >&2; exit 1; }
export NO_AT_BRIDGE=1
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-}:fast_unwind_on_malloc=0"
fi
unset PELLMARK_FAULTS WAYLAND_DISPLAY PELLMARK_DEBUG PELLMARK_TRACE
export CUPS_SERVER="$E2E_TMP/no-scheduler.sock"
mkdir out
printf '[devices]\nFiles=pdf,%s/out\n' "$E2E_TMP" >profile.ini
export PELLMARK_PROFILE="$E2E_TMP/profile.ini"

Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>xvfb.display >xvfb.log 2>&1 </dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$E2E_TMP"' EXIT
for _ in $(seq 1 100); do
    [ -n "$(tr -dc '0-9' <xvfb.display)" ] && break
    sleep 0.2
done
number=$(tr -dc '0-9' <xvfb.display)
[ -n "$number" ] || { echo "FAIL: Xvfb did not start: $(tail -n 3 xvfb.log)" >&2; exit 1; }
export DISPLAY=":$number" PELLMARK_UI=desktop

printf 'text\n' >r.txt
printf 'later\n' >later.txt
# arguments | stderr line | what must be in out/ afterwards | note
while IFS='|' read -r args line files note; do
    [[ -z "$args" ]] && continue
    rm -f out/* run.log run.trace
    set +e
    # shellcheck disable=SC2086
    PELLMARK_DEBUG=$E2E_TMP/run.log PELLMARK_TRACE=$E2E_TMP/run.trace \
        timeout -k 5 60 "$PELLMARK" $args </dev/null >run.out 2>run.err
    status=$?
    set -e
    assert_eq 0 "$status" "$note: exit status (124 is a box that waited)"
    assert_contains "$(cat run.err)" "$line" "$note: the line on stderr"
    assert_file_contains run.log "$line" "$note: the line in the log"
    assert_eq 0 "$(grep -c '"fn":"MessageBoxA"' run.trace || true)" "$note: no box shown"
    assert_files_in out "$files" "$note: printed afterwards"
done <<'ROWS'
-interactive=none -printer_id=Nowhere r.txt -printer_id=Files later.txt|Pellmark - Can't Open Printer: ||a printer that cannot be opened: Cancel ends the run
-interactive=none -printer_id=Files run.log later.txt|run.log: not printed: it is the debug log|later.pdf|a refused report (the debug log) is said in its outcome line, not a box; the next one prints
ROWS

e2e_finish
