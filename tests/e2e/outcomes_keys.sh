#!/bin/bash
# Keys on a terminal, through a pseudo-terminal as a person at it would press them: only keys
# pressed while a box shows answer it. An Enter typed ahead (for the shell's next command)
# does not cancel the print; Esc is Cancel in the boxes that have one and on the progress
# dialog, also while a printer command runs on the finished document. A run that waited
# for an answer nobody gives is caught by the generous timeout only.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_tmpdir
cd "$E2E_TMP"
unset PELLMARK_DEBUG PELLMARK_TRACE PELLMARK_FAULTS DISPLAY WAYLAND_DISPLAY
export PELLMARK_UI=terminal
mkdir out
printf '[devices]\nFiles=pdf,%s/out\nSlow=pdf,|echo $$ >%s/cmd.pid; sleep 60; cat >%s/out/slow.pdf\n' \
    "$E2E_TMP" "$E2E_TMP" "$E2E_TMP" >profile.ini
export PELLMARK_PROFILE="$E2E_TMP/profile.ini"

# Runs the program on a pseudo-terminal: types AHEAD at once, then, once WAIT_FOR shows on
# the terminal (or a file of that name exists, for "file:NAME"), types KEYS. Prints the exit
# status, or "hung".
on_pty() {  # AHEAD WAIT_FOR KEYS ARGS...
    python3 - "$PELLMARK" "$@" <<'PY'
import os, pty, select, sys, time
binary, ahead, wait_for, keys, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
decode = lambda s: s.encode().decode("unicode_escape").encode("latin-1")
pid, master = pty.fork()
if pid == 0:
    os.execv(binary, [binary] + args)
os.write(master, decode(ahead))
shown, typed, deadline = b"", False, time.time() + 60
status = None
while time.time() < deadline:
    r, _, _ = select.select([master], [], [], 0.05)
    if r:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            chunk = b""
        shown += chunk
    if not typed:
        seen = os.path.exists(wait_for[5:]) if wait_for.startswith("file:") else wait_for.encode() in shown
        if seen:
            time.sleep(0.3)  # the box (or the command) is up and waiting
            os.write(master, decode(keys))
            typed = True
    done, st = os.waitpid(pid, os.WNOHANG)
    if done:
        status = os.waitstatus_to_exitcode(st)
        break
if status is None:
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    print("hung")
else:
    print(status)
sys.stderr.write(shown.decode("latin-1"))
PY
}

# ahead | wait for | keys | arguments | expected files in out/ | report kept (yes/no) | note
while IFS='|' read -r ahead wait_for keys args files kept note; do
    [[ -z "$note" ]] && continue
    rm -f out/* cmd.pid
    printf 'one\ntwo\n' >r.txt
    printf 'later\n' >later.txt
    # shellcheck disable=SC2086
    status=$(on_pty "$ahead" "$wait_for" "$keys" $args 2>shown.txt)
    assert_eq 0 "$status" "$note: exit status"
    assert_files_in out "$files" "$note: documents"
    if [[ $kept == yes ]]; then
        assert_file r.txt "$note: report kept"
    else
        assert_no_file r.txt "$note: report printed and deleted"
    fi
done <<'ROWS'
\r|never shown|| -disposition=scratch -printer_id=Files r.txt|r.pdf|no|an Enter typed ahead does not cancel the print
|Retry or Cancel? [r/c]|\x1b| -disposition=scratch -printer_id=Nowhere r.txt -printer_id=Files later.txt||yes|Esc in the Can't Open Printer box ends the run
|file:cmd.pid|\x1b| -disposition=scratch -printer_id=Slow r.txt||yes|Esc while the printer command runs cancels the document
ROWS
cmd=$(cat cmd.pid 2>/dev/null || echo none)
if [[ $cmd != none ]] && kill -0 "$cmd" 2>/dev/null; then
    e2e_fail "Esc while the printer command runs: the command is stopped" "no process $cmd" "it runs"
    kill -KILL "$cmd"
else
    e2e_pass
fi

e2e_finish
