#!/bin/bash
# Cancelling a report while it prints: the progress dialog's Cancel (through the fault knob)
# and Ctrl-C on a running print. The report stops, the document is given up, SCRATCH keeps
# the report, and the next report on the command line prints as usual.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/render.sh"
e2e_tmpdir
cd "$E2E_TMP"
render_profile

# Cancel pressed while page 2 prints: no line after it is read, page 3 never starts.
printf 'a\fb\fc\fd\n' >r.txt
printf 'next\n' >next.txt
PELLMARK_FAULTS=Cancel#2=1 render_run -disposition=scratch r.txt next.txt
assert_eq 0 "$E2E_STATUS" "Cancel: exit status"
assert_not_contains "$(cat log.txt)" "r.txt (page 3)" "Cancel: page 3 never starts"
assert_not_contains "$(cat log.txt)" "GetLine returned c" "Cancel: no further line is read"
assert_contains "$(cat log.txt)" "Keeping r.txt: it was not printed" "Cancel: report kept"
assert_file r.txt "Cancel: report kept"
assert_contains "$(calls MessageBoxA:text)" "returned -2 (Abort by application)." \
    "Cancel: the stopped spooler call is reported"
assert_files_in out "next.pdf" "Cancel: nothing of r.txt is left, the next report printed"
assert_no_file next.txt "Cancel: the next report is printed and deleted"
assert_eq "CreateDialogParamA;DestroyWindow;CreateDialogParamA;DestroyWindow" \
    "$(calls CreateDialogParamA DestroyWindow | tr '\n' ';' | sed 's/;$//')" \
    "Cancel: one dialog per report, each destroyed"

# Ctrl-C on a running print. The printer is a command that reads nothing until the test
# opens its gate, so the document (far larger than a pipe holds) cannot be finished before
# the interrupt arrives: the run is deterministic however fast the machine is.
mkfifo gate
printf '[devices]\nGated=pdf,|read x < %s/gate; cat > %s/out/gated.pdf\n' "$E2E_TMP" "$E2E_TMP" \
    >>profile.ini
for ((p = 0; p < 600; p++)); do lines 60 "page $p line " | sed 's/$/ ........................................................../'; done >big.txt

# Runs pellmark with Ctrl-C at its default (a script's background jobs ignore it otherwise),
# on a pseudo-terminal when TERMINAL=1 (the status line's Ctrl-C is the dialog's Cancel only
# there), with stderr in stderr.txt; writes its process id to pid.txt.
start_with_interrupt() {
    python3 -c '
import os, pty, signal, sys
terminal = os.environ.get("TERMINAL") == "1"
pid, fd = pty.fork() if terminal else (os.fork(), -1)
if pid == 0:
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    if not terminal:
        null = os.open("/dev/null", os.O_RDWR)
        os.dup2(null, 0)
        os.dup2(null, 1)
        os.dup2(os.open("stderr.txt", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 2)
    os.execv(sys.argv[1], sys.argv[1:])
open("pid.txt", "w").write(str(pid))
if terminal:
    with open("stderr.txt", "wb") as out:
        while True:
            try:
                data = os.read(fd, 4096)
            except OSError:
                break
            if not data:
                break
            out.write(data)
_, status = os.waitpid(pid, 0)
code = os.waitstatus_to_exitcode(status)
sys.exit(128 - code if code < 0 else code)' "$PELLMARK" "$@"
}

# Starts pellmark in the background, waits until page 2 is under way, interrupts it, opens
# the gate and waits for the end. Sets INTERRUPTED_STATUS.
interrupt_run() {
    rm -f log.txt pid.txt
    PELLMARK_DEBUG="$E2E_TMP/log.txt" start_with_interrupt "$@" &
    local runner=$! i pid
    for ((i = 0; i < 600; i++)); do
        [ -s pid.txt ] && break
        sleep 0.05
    done
    pid=$(cat pid.txt)
    for ((i = 0; i < 600; i++)); do
        grep -q 'big.txt (page 2)' log.txt 2>/dev/null && break
        sleep 0.05
    done
    kill -INT "$pid"
    sleep 0.2
    echo open 1<>gate  # read-write: never waits, even when the reader is gone
    set +e
    wait "$runner"
    INTERRUPTED_STATUS=$?
    set -e
    # The printer command outlives a program ended by the signal (a terminal's Ctrl-C would
    # reach it too): let it finish before the folder is checked and removed.
    for ((i = 0; i < 200; i++)); do
        pgrep -f "read x < $E2E_TMP/gate" >/dev/null || break
        sleep 0.05
    done
}

TERMINAL=1 interrupt_run -printer_id=Gated -disposition=scratch big.txt
assert_eq 0 "$INTERRUPTED_STATUS" "Ctrl-C: exit status"
assert_contains "$(cat log.txt)" "Keeping big.txt: it was not printed" "Ctrl-C: report kept"
assert_file big.txt "Ctrl-C: report kept"
assert_not_contains "$(cat log.txt)" "big.txt (page 600)" "Ctrl-C: stopped before the end"
assert_not_contains "$(cat log.txt)" "GetLine found CTL_EOF" "Ctrl-C: not read to the end"
assert_contains "$(cat stderr.txt)" "(Abort by application)." "Ctrl-C: the stop is reported"

# Without windows, or without a terminal to show the dialog, there is no Cancel to press:
# Ctrl-C cancels the document, the printer command never sees its end, the report is kept
# and the process ends the usual way.
for row in "-interactive=none|no windows" "-copies=1|no terminal"; do
    rm -f gate out/gated.pdf && mkfifo gate
    interrupt_run "${row%%|*}" -printer_id=Gated -disposition=scratch big.txt
    assert_eq 130 "$INTERRUPTED_STATUS" "Ctrl-C, ${row#*|}: ended by the signal"
    assert_file big.txt "Ctrl-C, ${row#*|}: report kept"
    assert_no_file out/gated.pdf "Ctrl-C, ${row#*|}: the command was stopped, not handed half"
done

e2e_finish
