#!/bin/bash
# A shared scheduler that restarts while a run prints on a desktop: while the run waits for
# it, a window says "waiting for SERVER" (the progress box when one is up; between reports,
# where the run looks the queue up again, a small "Pellmark" window of its own), and it goes
# when the server is back. The window is shot during the wait (build artifacts,
# desktop-cups-waiting.png; reviewed copies of both kinds live in tests/artifacts/ as
# desktop-cups-progress-waiting.png and desktop-cups-notice.png). The reports still
# print once each, as on the terminal; a document cut off by the server's going is said in a
# box, with the write fault as its cause, and its report kept.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd_shared.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/xvfb.sh"
e2e_need lpadmin cups-client
e2e_need Xvfb xvfb
e2e_need xdotool xdotool
e2e_need import imagemagick
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
artifacts=${PELLMARK_BUILD_DIR:-$dir}/artifacts
mkdir -p "$artifacts"
: >profile.ini
export PELLMARK_PROFILE="$dir/profile.ini" HOME="$dir/home" NO_AT_BRIDGE=1
unset PELLMARK_FAULTS WAYLAND_DISPLAY
if [ -n "${ASAN_OPTIONS:-}" ]; then  # GTK's libraries have no frame pointers
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-}:fast_unwind_on_malloc=0"
fi
runner=""
stop_all() {
    [ -n "$runner" ] && kill "$runner" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    cupsd_shared_stop
    rm -rf "$dir"
}
cupsd_shared_start open ||
    e2e_missing "the shared scheduler (cupsd_shared.sh says why above; package cups-daemon)"
trap stop_all EXIT
cupsd_add_raw_queue Office
socket=$CUPS_SERVER

xvfb_start || e2e_missing "a private X server (Xvfb; xvfb.sh says why above)"
export DISPLAY=$XVFB_DISPLAY

reports=()
for i in $(seq -w 1 20); do
    printf 'report number %s\n' "$i" >"r$i.txt"
    reports+=("r$i.txt")
done
CUPS_SERVER=$CUPSD_SHARED PELLMARK_UI=desktop PELLMARK_DEBUG="$dir/log.txt" timeout 200 \
    "$PELLMARK" -printer_id=Office -disposition=scratch -raw "${reports[@]}" \
    </dev/null >out.txt 2>err.txt &
runner=$!
# The scheduler goes away as soon as the first job exists, for six seconds.
for _ in $(seq 1 400); do
    [ -n "$(CUPS_SERVER=$socket lpstat -W all -o Office 2>/dev/null)" ] && break
    sleep 0.02
done
cupsd_shared_down
# The window that says so, whichever it is.
shown=""
for _ in $(seq 1 40); do
    grep -q "shows \"waiting for $CUPSD_SHARED\"" log.txt 2>/dev/null && break
    sleep 0.1
done
said=$(sed -n "s/^The dialog \"\(.*\)\" shows \"waiting for $CUPSD_SHARED\"$/\1/p" log.txt | head -n 1)
if [ -n "$said" ]; then
    sleep 1  # a repaint or two
    shown=$(xdotool search --onlyvisible --name "^$said\$" 2>/dev/null | head -n 1 || true)
    [ -n "$shown" ] && import -window "$shown" "$artifacts/desktop-cups-waiting.png" 2>/dev/null || true
fi
sleep 3
cupsd_shared_up
sleep 2
left=""
[ -n "$said" ] && [ "$said" = Pellmark ] &&
    left=$(xdotool search --onlyvisible --name '^Pellmark$' 2>/dev/null | head -n 1 || true)
# A document that was on its way when the server went is lost with its connection: the run
# says so in its "Error" box and waits for the user, who presses Enter.
errors=0
while kill -0 "$runner" 2>/dev/null; do
    box=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n 1 || true)
    if [ -n "$box" ]; then
        errors=$((errors + 1))
        xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key Return 2>/dev/null || true
        sleep 1
    fi
    sleep 0.2
done
set +e
wait "$runner"
status=$?
set -e
runner=""
assert_eq 0 "$status" "exit status (124 is a hang)"
[ "$errors" -le 1 ] && e2e_pass || e2e_fail "Error boxes" "at most one (a document cut off)" "$errors"
if [ "$errors" -eq 1 ]; then
    assert_contains "$(grep 'failed: error' log.txt)" "failed: error 29: " \
        "the cut document's failure names the write fault, not success"
fi
[ -n "$said" ] && e2e_pass || e2e_fail "a window says what the run waits for (debug log)" \
    "The dialog \"…\" shows \"waiting for $CUPSD_SHARED\"" "$(grep -i 'waiting' log.txt | head -n 3)"
[ -n "$shown" ] && e2e_pass || e2e_fail "the window \"$said\" is on the desktop during the wait" \
    "a visible window" "none"
assert_eq "" "$left" "the notice window is gone once the server is back"
assert_contains "$(cat log.txt)" "The CUPS server $CUPSD_SHARED answers again" \
    "the log says the server came back"

# Each report printed at most once, and each deleted one printed; only the cut one is kept.
kept=0
for r in "${reports[@]}"; do
    text=$(printf 'report number %s' "${r//[!0-9]/}")
    arrived=$(grep -l "$text" "$CUPSD_CAPTURE"/Office/job-* 2>/dev/null | grep -vc '\.args$' || true)
    [ "$arrived" -le 1 ] && e2e_pass || e2e_fail "$r: printed at most once" "0 or 1 jobs" "$arrived"
    if [ -e "$r" ]; then kept=$((kept + 1)); else assert_eq 1 "$arrived" "$r: deleted, so its job arrived"; fi
done
[ "$kept" -le "$errors" ] && e2e_pass || e2e_fail "reports kept" "at most $errors" "$kept (stderr: $(cat err.txt))"

e2e_finish
