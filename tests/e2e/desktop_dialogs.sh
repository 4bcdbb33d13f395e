#!/bin/bash
# The dialogs on a desktop: a private Xvfb, the program started without a terminal, and
# xdotool pressing keys and clicking. Each dialog must appear with its template's caption and
# controls, and what the user does in it must reach the run: OK ends the help, Retry and
# Cancel in the open-printer box, Cancel on the progress dialog, the print dialog's choices.
# Screenshots go to $PELLMARK_BUILD_DIR/artifacts/desktop-*.png (reviewed copies live in
# tests/artifacts/).
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/xvfb.sh"
e2e_tmpdir
cd "$E2E_TMP"
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh test installs it)" >&2; exit 1; }
done
artifacts=${PELLMARK_BUILD_DIR:-$E2E_TMP}/artifacts
mkdir -p "$artifacts" out
export NO_AT_BRIDGE=1              # no accessibility bus on a private server
# Under the sanitizers: GTK's libraries have no frame pointers, so only the slow unwinder
# reaches the library that made an allocation (which the leak suppressions name).
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-}:fast_unwind_on_malloc=0"
fi
unset PELLMARK_FAULTS PELLMARK_UI WAYLAND_DISPLAY
export CUPS_SERVER="$E2E_TMP/no-scheduler.sock"  # until the print dialog's own scheduler
cat >profile.ini <<EOF
[devices]
Gated=pdf,|read x < $E2E_TMP/gate; cat > $E2E_TMP/out/gated.pdf
Files=pdf,$E2E_TMP/out
EOF
export PELLMARK_PROFILE="$E2E_TMP/profile.ini"

APP_PID=""
stop_all() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    cupsd_stop
    rm -rf "$E2E_TMP"
}
trap stop_all EXIT

# Which face a run without a window system takes: the help list goes to stdout on the
# terminal face, and a display that was tried and failed leaves one log line. A bogus display
# proves that the terminal face never tries to connect.
help_face() {  # NOTE DISPLAY PELLMARK_UI EXPECTED-LOG-LINE(0/1)
    rm -f face.log
    set +e
    DISPLAY=$2 PELLMARK_UI=$3 PELLMARK_DEBUG="$E2E_TMP/face.log" "$PELLMARK" </dev/null >face.out 2>&1
    local status=$?
    set -e
    assert_eq 0 "$status" "$1: exit status"
    assert_contains "$(cat face.out)" "-printer_id" "$1: the help list on stdout"
    local tried=0
    grep -q 'Desktop dialogs: cannot open the display' face.log 2>/dev/null && tried=1
    assert_eq "$4" "$tried" "$1: display tried and given up (log line)"
}
help_face "a display that does not answer" ":65000" "" 1
help_face "terminal face asked for" ":65000" terminal 0
help_face "no display at all" "" "" 0
help_face "desktop asked for, no display" "" desktop 1

# With stdin on a terminal the terminal face is kept even when a display is named.
set +e
DISPLAY=:65000 PELLMARK_DEBUG="$E2E_TMP/tty.log" script -qec "$PELLMARK" /dev/null </dev/null >tty.out 2>&1
set -e
assert_contains "$(cat tty.out)" "-printer_id" "terminal stdin: the help list on the terminal"
assert_not_contains "$(cat tty.log 2>/dev/null)" "cannot open the display" \
    "terminal stdin: no display connection is tried"

# The private X server.
xvfb_start || { echo "FAIL: no private X server (Xvfb)" >&2; exit 1; }
export DISPLAY=$XVFB_DISPLAY

# The desktop face comes from a module opened at the first dialog. A copy of the program
# with no module beside it, or a broken one, keeps the terminal face (the help list on
# stdout) and says why in the debug log, even with a working display.
mkdir -p alone
cp "$PELLMARK" alone/pellmark
module_face() {  # NOTE EXPECTED-LOG-TEXT
    rm -f module.log
    set +e
    PELLMARK_UI=desktop PELLMARK_DEBUG="$E2E_TMP/module.log" alone/pellmark </dev/null >module.out 2>&1
    local status=$?
    set -e
    assert_eq 0 "$status" "$1: exit status"
    assert_contains "$(cat module.out)" "-printer_id" "$1: the help list on stdout"
    assert_contains "$(cat module.log 2>/dev/null)" "$2" "$1: the debug log says why"
}
module_face "no module beside the program" \
    "Desktop dialogs: cannot find the desktop module pellmark-desktop.so beside the program"
echo "not a shared object" >alone/pellmark-desktop.so
module_face "a module that does not load" \
    "Desktop dialogs: cannot load the desktop module \"$E2E_TMP/alone/pellmark-desktop.so\""

# launch NAME ARGS...: starts the program in the background without a terminal, with its own
# debug log NAME.log and trace NAME.trace; at most 120 s.
launch() {
    local name=$1
    shift
    rm -f "$name.log" "$name.trace"
    PELLMARK_DEBUG="$E2E_TMP/$name.log" PELLMARK_TRACE="$E2E_TMP/$name.trace" \
        timeout -k 5 120 "$PELLMARK" "$@" </dev/null >"$name.out" 2>"$name.err" &
    APP_PID=$!
}

# window TITLE: the id of the visible window with exactly this title (waits at most 60 s
# while the program runs); empty when none appears.
window() {
    local id
    for _ in $(seq 1 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$APP_PID" 2>/dev/null || return 0
        sleep 0.2
    done
}

# keys WINDOW KEY...: gives the window the keyboard (there is no window manager) and presses.
keys() {
    local id=$1
    shift
    xdotool windowfocus --sync "$id"
    xdotool key --delay 150 "$@"
}

# finish: waits for the program's end; APP_STATUS is its status ("running" after 60 s).
finish() {
    for _ in $(seq 1 300); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$APP_PID" 2>/dev/null; then
        APP_STATUS=running
        kill "$APP_PID"
    else
        set +e
        wait "$APP_PID"
        APP_STATUS=$?
        set -e
    fi
    APP_PID=""
}

# expect_window NOTE TITLE SHOT: the window must appear; its screenshot is kept as SHOT.
expect_window() {
    WIN=$(window "$2")
    if [ -z "$WIN" ]; then
        e2e_fail "$1: the window \"$2\" appears" "a visible window" "none"
        return 1
    fi
    e2e_pass
    sleep 0.5  # let it draw once for the screenshot; nothing is decided by it
    import -window "$WIN" "$artifacts/desktop-$3.png" 2>/dev/null || true
}

# control_line LOG ID: the layout line the desktop face logged for control ID.
control_line() { grep "^Desktop control $2 " "$1" | head -n 1; }

# --- The option help: template 101 in pixels from the dialog font, its list, OK ends the run.
launch help
if expect_window "help" "Pellmark - Version 2.4 Option Descriptions." help-dialog; then
    read -r bx by < <(sed -n 's/^Desktop dialog .* base units \([0-9]*\)x\([0-9]*\)$/\1 \2/p' help.log)
    px() { echo $((($1 * bx * 2 + 4) / 8)); }
    py() { echo $((($1 * by * 2 + 8) / 16)); }
    # Dialog units to pixels: the template's 407 x 334 and its two controls.
    assert_contains "$(cat help.log)" "Option Descriptions.\": $(px 407)x$(py 334) pixels" "help: window size"
    assert_eq "Desktop control 1 \"OK\" GtkButton at $(px 111),$(py 303) size $(px 50)x$(py 14)" \
        "$(control_line help.log 1)" "help: the OK button"
    assert_eq "Desktop control 1001 \"\" GtkScrolledWindow at $(px 7),$(py 7) size $(px 393)x$(py 289)" \
        "$(control_line help.log 1001)" "help: the list box"
    keys "$WIN" Escape  # Esc does not close the help, as on Windows
    sleep 0.5
    assert_eq 1 "$(xdotool search --onlyvisible --name 'Option Descriptions' | wc -l)" \
        "help: still shown after Esc"
    keys "$WIN" Return
fi
finish
assert_eq 0 "$APP_STATUS" "help: OK (Enter) ends the run with status 0"
assert_eq "" "$(cat help.out)" "help: nothing on stdout, the list is in the window"
# The window's list holds the terminal face's lines.
PELLMARK_UI=terminal "$PELLMARK" </dev/null >terminal-help.txt
python3 - "$E2E_TMP/help.trace" >window-help.txt <<'PY'
import json, sys
for line in open(sys.argv[1]):
    call = json.loads(line)
    if call.get("fn") == "SendMessageA" and "text" in call:
        print(call["text"])
PY
assert_eq "$(cat terminal-help.txt)" "$(cat window-help.txt)" "help: the list's lines are the terminal face's"

# --- Retry/Cancel: the printer cannot be opened. Retry (the default, Enter) asks again;
# Cancel (Esc) ends the run and leaves the later report alone.
printf 'a line\n' >r.txt
printf 'later\n' >later.txt
launch retry -printer_id=Nowhere r.txt -printer_id=Files later.txt
if expect_window "retry" "Pellmark - Can't Open Printer" retry-box; then
    keys "$WIN" Return
    sleep 0.5
    WIN=$(window "Pellmark - Can't Open Printer")
    [ -n "$WIN" ] && keys "$WIN" Escape
fi
finish
assert_eq 0 "$APP_STATUS" "retry: exit status"
assert_eq "4 2" "$(python3 -c '
import json, sys
print(" ".join(str(c["ret"]) for c in map(json.loads, open(sys.argv[1])) if c["fn"] == "MessageBoxA"))
' retry.trace)" "retry: Retry then Cancel, as pressed"
assert_eq 2 "$(grep -c '"fn":"OpenPrinterA"' retry.trace)" "retry: Retry opens the printer again"
assert_files_in out "" "retry: Cancel ends the run, the later report is not printed"

# --- The progress dialog: its Cancel (clicked, or Esc) while pages print stops the report;
# SCRATCH keeps it, and the next report prints. The printer reads nothing until the test
# opens its gate, so the user's action is there before the report can end, however fast the
# machine is.
mkfifo gate
for ((p = 0; p < 400; p++)); do
    for ((l = 0; l < 60; l++)); do echo "page $p line $l ........................................"; done
done >big.txt

# progress_cancel NOTE HOW: HOW is "click" (the Cancel button) or a key name.
progress_cancel() {
    local note=$1 how=$2
    rm -f out/*
    printf 'next\n' >next.txt
    launch progress -disposition=scratch -printer_id=Gated big.txt -printer_id=Files next.txt
    if expect_window "$note" "Spooling" "progress-dialog-$how"; then
        for id in 100 -1 2; do
            assert_contains "$(control_line progress.log "$id")" "Desktop control $id" "$note: control $id"
        done
        assert_contains "$(control_line progress.log 2)" '"&Cancel" GtkButton' "$note: the Cancel button"
        if [ "$how" = click ]; then
            read -r cx cy cw ch < <(control_line progress.log 2 | sed 's/.* at \([0-9]*\),\([0-9]*\) size \([0-9]*\)x\([0-9]*\)$/\1 \2 \3 \4/')
            xdotool mousemove --window "$WIN" $((cx + cw / 2)) $((cy + ch / 2)) click 1
        else
            keys "$WIN" "$how"
        fi
        echo open 1<>gate  # read-write: never waits, even when the reader is gone
        # The stopped spooler call is reported in a box, as on Windows.
        if expect_window "$note" "Error" progress-error; then keys "$WIN" Return; fi
    fi
    finish
    assert_eq 0 "$APP_STATUS" "$note: exit status"
    assert_contains "$(cat progress.log)" "Keeping big.txt: it was not printed" "$note: SCRATCH keeps the cancelled report"
    assert_file big.txt "$note: the cancelled report is kept"
    assert_not_contains "$(cat progress.log)" "big.txt (page 400)" "$note: the report stopped"
    assert_no_file next.txt "$note: the next report printed (and was scratched)"
    assert_file out/next.pdf "$note: the next report is on its printer"
}
progress_cancel "progress, Cancel clicked" click
progress_cancel "progress, Esc" Escape
progress_cancel "progress, Enter (Cancel is the default button)" Return

# --- The print dialog: GTK's dialog lists the scheduler's queues; the printer, copies,
# collation, orientation and paper chosen reach the device mode and the job.
cupsd_start
trap stop_all EXIT  # the scheduler's own trap would leave the X server running
cupsd_add_pdf_queue alpha
cupsd_add_pdf_queue beta
printf 'a line\n' >p.txt
launch print -interactive -printer_id=alpha p.txt
if expect_window "print" "Print" print-dialog; then
    sleep 1  # the queues arrive from the scheduler after the window shows
    # Printer list: beta; Copies: 3; Collate; Page Setup tab: landscape, US Letter; back on
    # the list, Enter prints.
    keys "$WIN" Tab Down alt+s ctrl+a 3 Tab alt+o ctrl+Page_Down alt+i Down shift+Tab Up
    import -window "$WIN" "$artifacts/desktop-print-page-setup.png" 2>/dev/null || true
    keys "$WIN" ctrl+Page_Up Tab Return
fi
finish
assert_eq 0 "$APP_STATUS" "print: exit status"
devmode=$(python3 -c '
import json, sys
for c in map(json.loads, open(sys.argv[1])):
    if c["fn"] == "CreateDCA":
        d = c["devmode"]
        print(c["device"], d["deviceName"], d["copies"], d["collate"], d["orientation"], d["paperSize"])
' print.trace)
assert_eq "beta beta 3 1 2 1" "$devmode" "print: device, copies, collate, orientation, paper in CreateDCA"
cupsd_wait_capture beta 1 >/dev/null || true
assert_file_contains "$CUPSD_CAPTURE/beta/job-1.args" "copies=3" "print: the job's copies"
assert_file_contains "$CUPSD_CAPTURE/beta/job-1.args" "media=na_letter" "print: the job's paper"
assert_file_contains "$CUPSD_CAPTURE/beta/job-1.args" "orientation-requested=4" "print: the job's orientation"

# A printer of Pellmark's own, chosen on its tab, wins over the list's queue: the built-in
# PDF printer writes the document beside the report.
printf 'a line\n' >own.txt
launch own -interactive -printer_id=alpha own.txt
if expect_window "own printer" "Print" print-own; then
    sleep 1
    keys "$WIN" Right Right
    sleep 1  # the tab's page is mapped after the switch; Tab reaches its list only then
    keys "$WIN" Tab Down
    import -window "$WIN" "$artifacts/desktop-print-own-printers.png" 2>/dev/null || true
    keys "$WIN" ctrl+Page_Up ctrl+Page_Up Tab Return
fi
finish
assert_eq 0 "$APP_STATUS" "own printer: exit status"
assert_contains "$(grep '"fn":"CreateDCA"' own.trace)" '"device":"PDF"' "own printer: CreateDCA for PDF"
assert_file own.pdf "own printer: the PDF beside the report"

# Cancel (Esc): nothing prints.
launch printcancel -interactive -printer_id=alpha p.txt
if expect_window "print cancel" "Print" print-cancel; then keys "$WIN" Escape; fi
finish
assert_eq 0 "$APP_STATUS" "print cancel: exit status"
assert_contains "$(grep '"fn":"PrintDlgA"' printcancel.trace)" '"ret":0' "print cancel: PrintDlgA answers 0"
assert_eq 0 "$(grep -c '"fn":"CreateDCA"' printcancel.trace || true)" "print cancel: nothing printed"

e2e_finish
