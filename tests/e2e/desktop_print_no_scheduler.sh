#!/bin/bash
# The desktop print dialog with no CUPS scheduler running: GTK's list then holds only its
# "Print to File", yet the dialog must print on the printer Pellmark's own tab shows (the
# built-in PDF printer, or a profile printer chosen there). Under a private Xvfb, keys by
# xdotool.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/xvfb.sh"
e2e_tmpdir
cd "$E2E_TMP"
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh test installs it)" >&2; exit 1; }
done
export NO_AT_BRIDGE=1
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-}:fast_unwind_on_malloc=0"
fi
unset PELLMARK_FAULTS WAYLAND_DISPLAY PELLMARK_DEBUG PELLMARK_TRACE
export PELLMARK_UI=desktop
export CUPS_SERVER="$E2E_TMP/no-scheduler.sock"  # no scheduler answers there
mkdir out
printf '[devices]\nDrafts=pdf,%s/out\n' "$E2E_TMP" >profile.ini
export PELLMARK_PROFILE="$E2E_TMP/profile.ini"

APP_PID=""
stop_all() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$E2E_TMP"
}
trap stop_all EXIT
xvfb_start || { echo "FAIL: no private X server (Xvfb)" >&2; exit 1; }
export DISPLAY=$XVFB_DISPLAY

# run_dialog NAME KEYS...: prints NAME.txt with -interactive, presses KEYS in the dialog
# once it shows, and waits for the run to end (at most 120 s).
run_dialog() {
    local name=$1 id=""
    shift
    printf 'a line\n' >"$name.txt"
    timeout -k 5 120 "$PELLMARK" -interactive "$name.txt" </dev/null >"$name.out" 2>"$name.err" &
    APP_PID=$!
    for _ in $(seq 1 300); do
        id=$(xdotool search --onlyvisible --name '^Print$' 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && break
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.2
    done
    if [ -z "$id" ]; then
        e2e_fail "$name: the print dialog shows" "a window titled Print" "none ($(cat "$name.err"))"
    else
        sleep 1  # GTK fills its list after the window shows
        for key in "$@"; do
            xdotool windowfocus --sync "$id"
            if [ "$key" = pause ]; then sleep 1; else xdotool key --delay 150 "$key"; fi
        done
    fi
    set +e
    wait "$APP_PID"
    APP_STATUS=$?
    set -e
    APP_PID=""
}

# The default printer (the built-in PDF) stands on Pellmark's tab: Enter prints on it.
run_dialog default Return
assert_eq 0 "$APP_STATUS" "default: exit status (124: the dialog did not accept)"
assert_eq "default.txt: 1 page to $E2E_TMP/default.pdf" "$(grep -v WARNING default.err | grep .)" \
    "default: printed on the built-in PDF printer"
# A profile printer chosen on the tab (PDF, PostScript, then Drafts): printed there.
run_dialog drafts ctrl+Page_Down ctrl+Page_Down pause Tab Down Down alt+p
assert_eq 0 "$APP_STATUS" "drafts: exit status"
assert_eq "drafts.txt: 1 page to $E2E_TMP/out/drafts.pdf" "$(grep -v WARNING drafts.err | grep .)" \
    "drafts: printed on the profile printer chosen on the tab"
e2e_finish
