#!/bin/bash
# Queues of every print server the user's configuration names: the scheduler libcups finds
# (here a private one on its socket) and those the profile's "[pellmark] servers=" adds (a
# second private scheduler shared on a loopback port, a port nothing listens on, and one
# that takes connections but never answers). --printers and the print dialog list both
# schedulers' queues, a queue of the second prints there by its listed name (checked at that
# scheduler's capture backend, with the log's job line naming it), and the servers that do
# not answer are left out with a line naming each, the run going on.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the shared test scheduler (tests/lib/cupsd_shared.sh) starts only as root"
    exit 77
fi
e2e_need cupsd cups-daemon
e2e_need lpadmin cups-client
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
export HOME="$dir/home"
unset PELLMARK_FAULTS LPDEST PRINTER CUPS_ENCRYPTION
mkdir -p home

source "$PELLMARK_SOURCE_DIR/tests/lib/xvfb.sh"

# The scheduler libcups finds: queue "office" (also on the second one: same name, two queues).
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
cupsd_start || e2e_missing "a private CUPS scheduler (tests/lib/cupsd.sh)"
cupsd_add_pdf_queue office >/dev/null
home_capture=$CUPSD_CAPTURE

# The second scheduler runs in a shell of its own (the library keeps one scheduler per
# shell) and stops when our end of its input closes, so a dying test takes it along; a line
# "jobs" makes it ask a password for jobs from then on.
coproc SECOND {
    # shellcheck disable=SC1091
    exec bash -c 'source "$1/tests/lib/cupsd_shared.sh"
        cupsd_shared_start open >&2 || exit 1
        cupsd_add_pdf_queue office >/dev/null && cupsd_add_pdf_queue annex >/dev/null || exit 1
        echo "$CUPSD_SHARED $CUPSD_CAPTURE"
        while read -r mode; do
            if cupsd_shared_mode "$mode" >&2; then echo "$mode"; else echo failed; fi
        done' _ "$PELLMARK_SOURCE_DIR"
}
read -r -t 60 second second_capture <&"${SECOND[0]}" ||
    e2e_missing "a second private CUPS scheduler on loopback (tests/lib/cupsd_shared.sh)"
port=${second##*:}

# A port nothing listens on, and one whose listener takes connections and never answers.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
dead=127.0.0.1:$(free_port)
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16)
print(s.getsockname()[1], flush=True); time.sleep(600)' >silent.port &
silent_pid=$!
for _ in $(seq 1 50); do [ -s silent.port ] && break; sleep 0.1; done
silent=127.0.0.1:$(cat silent.port)
stop_all() {
    set +e
    kill "$silent_pid" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    if [ -n "${SECOND_PID:-}" ] && [ -n "${SECOND[1]:-}" ]; then
        eval "exec ${SECOND[1]}>&-"
        wait "$SECOND_PID" 2>/dev/null
    fi
    cupsd_stop
    rm -rf "$dir"
}
trap stop_all EXIT

# Waits up to 20 s for job N's document in capture folder DIR; prints its path either way.
wait_capture() {
    local file=$1/job-$2 i
    for i in $(seq 1 200); do
        [ -f "$file" ] && break
        sleep 0.1
    done
    echo "$file"
}

# The second server by its address (named twice: listed once), the server libcups finds
# named again (adds nothing) and an entry that is no server (left out, said).
cat >profile.ini <<INI
[pellmark]
servers=$second, $dead $silent,$CUPS_SERVER,bad/host $second
INI
export PELLMARK_PROFILE="$dir/profile.ini"
printf 'a line of the report\n' >r.txt

# --- --printers: both schedulers' queues, the silent and the missing server named as left out.
start=$(date +%s)
set +e
PELLMARK_DEBUG="$dir/printers.log" timeout 120 "$PELLMARK" --printers </dev/null >out.txt 2>err.txt
status=$?
set -e
took=$(($(date +%s) - start))
assert_eq 0 "$status" "--printers: exit status (124 is a hang)"
listed=$(cat out.txt)
# note | line expected on stdout
while IFS='|' read -r note line; do
    assert_contains "$listed" "$line" "--printers: $note"
done <<TABLE
the first scheduler's queue keeps its own name|printer office: CUPS queue on $CUPS_SERVER
the second scheduler's queue of the same name stays apart|printer office@$second: CUPS queue on $second
the second scheduler's other queue|printer annex@$second: CUPS queue on $second
TABLE
# note | server that does not answer
while IFS='|' read -r note server; do
    assert_contains "$(cat err.txt)" "the CUPS server $server did not answer: its queues are not listed" \
        "--printers: stderr names $note"
    assert_contains "$(cat printers.log)" "the CUPS server $server did not answer" \
        "--printers: the log names $note"
    assert_not_contains "$listed" "@$server" "--printers: nothing listed of $note"
done <<TABLE
the server nothing listens on|$dead
the server that never answers|$silent
TABLE
assert_not_contains "$listed" "@$CUPS_SERVER" "--printers: the first scheduler named again is not listed twice"
assert_eq 1 "$(grep -c "^printer annex@$second:" out.txt)" "--printers: a server named twice is listed once"
assert_contains "$(cat err.txt)" '"bad/host" in [pellmark] servers is left out: a server is HOST or HOST:PORT' \
    "--printers: an entry that is no server is said"
# Two query timeouts of a few seconds for the silent server, not a hang.
if [ "$took" -gt 60 ]; then e2e_fail "--printers: bounded wait for the silent server" "at most 60 s" "$took s"; else e2e_pass; fi

# With the first scheduler gone, the added server's queues are still listed, and the first
# one is said to be down.
set +e
CUPS_SERVER="$dir/none.sock" timeout 120 "$PELLMARK" --printers </dev/null >out.txt 2>err.txt
status=$?
set -e
assert_eq 0 "$status" "--printers, first scheduler down: exit status (124 is a hang)"
assert_contains "$(cat out.txt)" "printer annex@$second: CUPS queue on $second" \
    "--printers, first scheduler down: the added server's queues are listed"
assert_contains "$(cat err.txt)" "the CUPS scheduler at $dir/none.sock did not answer" \
    "--printers, first scheduler down: said on stderr"

# --- Printing by the listed names: the document lands at the scheduler the name says, and
# every step of the job asks that scheduler (the paper check: annex is a queue of the second
# alone; the wait for the job's end before SCRATCH deletes the report).
# print_row NOTE PRINTER OPTIONS CAPTURE KEPT TEXT: prints r.txt on PRINTER ("": the default
# printer, LPDEST=$ROW_LPDEST when set) with -interactive=none and OPTIONS (blank-separated);
# checks that the job reached CAPTURE (a folder and queue, "" for nowhere), whether the report
# is still there (yes/no) and TEXT in the log or stderr.
print_row() {
    local note=$1 printer=$2 options=$3 capture=$4 kept=$5 text=$6 before after status job got
    printf 'a line of the report\n' >r.txt
    before=$(find "$home_capture" "$second_capture" -name 'job-*' ! -name '*.args' | wc -l)
    set +e
    # shellcheck disable=SC2086
    env ${ROW_LPDEST:+LPDEST=$ROW_LPDEST} PELLMARK_DEBUG="$dir/print.log" timeout 120 \
        "$PELLMARK" -interactive=none ${printer:+"-printer_id=$printer"} $options r.txt \
        </dev/null >out.txt 2>err.txt
    status=$?
    set -e
    assert_eq 0 "$status" "$note: exit status (124 is a hang)"
    if [ -n "$capture" ]; then
        job=$(sed -n 's/^CUPS job \([0-9]*\) on .* at .*: application.*/\1/p' print.log | tail -n 1)
        got=$(wait_capture "$capture" "${job:-0}")
        assert_file "$got" "$note: the job reached that scheduler's backend"
        [ -f "$got" ] && assert_eq "%PDF" "$(head -c 4 "$got")" "$note: a PDF document arrived"
    else
        after=$(find "$home_capture" "$second_capture" -name 'job-*' ! -name '*.args' | wc -l)
        assert_eq "$before" "$after" "$note: no job reached either scheduler"
    fi
    if [ "$kept" = yes ]; then assert_file r.txt "$note: the report is kept"; else assert_no_file r.txt "$note: SCRATCH deleted the report"; fi
    assert_contains "$(cat print.log err.txt)" "$text" "$note: what the log and stderr say"
    rm -f print.log
}
# note | -printer_id | options | capture folder/queue it must reach ("" none) | report kept | log/stderr text
while IFS='|' read -r note printer options capture kept text; do
    [ -z "$note" ] && continue
    printer=${printer//@second@/$second}
    printer=${printer//@dead@/$dead}
    capture=${capture//@home@/$home_capture}
    capture=${capture//@second@/$second_capture}
    text=${text//@second@/$second}
    text=${text//@dead@/$dead}
    text=${text//@home@/$CUPS_SERVER}
    print_row "$note" "$printer" "$options" "$capture" "$kept" "$text"
done <<'TABLE'
a queue of the first scheduler by its own name|office||@home@/office|yes|on office at @home@: application/pdf
the second scheduler's queue of the same name|office@@second@||@second@/office|yes|on office at @second@: application/pdf
the second's other queue, the name typed in other case|ANNEX@@second@||@second@/annex|yes|on annex at @second@: application/pdf
SCRATCH waits for the job's end on the second scheduler|annex@@second@|-disposition=scratch|@second@/annex|no|on annex at @second@: application/pdf
paper the second scheduler's queue does not have|annex@@second@|-form_id=Legal -disposition=scratch||yes|queue annex has no paper of 216 x 356 mm
a queue of an added server that does not answer|office@@dead@|-disposition=scratch||yes|the CUPS scheduler at @dead@, which could know it as a queue, did not answer
a server no configuration names is part of a queue name|office@127.0.0.2:631|||yes|Can't Open Printer
TABLE
rm -f r.pdf
# The user's default destination (LPDEST) may be a queue of an added server.
ROW_LPDEST=annex@$second print_row "LPDEST names the second scheduler's queue" "" -disposition=scratch \
    "$second_capture/annex" no "on annex at $second: application/pdf"
ROW_LPDEST=office@$dead print_row "LPDEST names a queue of an added server that does not answer" "" \
    -disposition=scratch "" yes "the default printer office@$dead is a queue of the CUPS server $dead, which does not answer"
assert_contains "$(cat err.txt)" "Can't Open Printer" "the unreachable default: the box any unopenable printer gives"
assert_no_file r.pdf "the unreachable default: no PDF file in its place"

# --- The print dialog on a terminal lists both schedulers' queues, and one chosen there
# prints on its scheduler.
cat >form.py <<'PY'
import os, pty, select, sys, time
steps = [(b"changes a setting: ", b"1\n"), (b"Printer name: ", sys.argv[1].encode() + b"\n"),
         (b"changes a setting: ", b"\n")]
pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
screen, done_upto, deadline = b"", 0, time.time() + 90
while time.time() < deadline:
    ready, _, _ = select.select([fd], [], [], 0.2)
    if ready:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        screen += chunk
    if done_upto < len(steps) and screen.count(steps[done_upto][0]) > sum(
            1 for p, _ in steps[:done_upto] if p == steps[done_upto][0]):
        os.write(fd, steps[done_upto][1])
        done_upto += 1
else:
    os.kill(pid, 9)
_, status = os.waitpid(pid, 0)
sys.stdout.write(screen.decode("latin-1"))
print("status=%d" % os.waitstatus_to_exitcode(status))
PY
PELLMARK_UI=terminal TERM=dumb PELLMARK_DEBUG="$dir/form.log" \
    python3 form.py "annex@$second" "$PELLMARK" -interactive r.txt >form.txt 2>&1 || true
screen=$(tr -d '\r' <form.txt)
printers_line=$(grep '^Printers:' <<<"$screen" || true)
# note | name the list shows
while IFS='|' read -r note name; do
    assert_contains "$printers_line" "$name" "dialog: the list shows $note"
done <<TABLE
the built-in printer| PDF,
the first scheduler's queue| office,
the second scheduler's queue of the same name| office@$second
the second scheduler's other queue| annex@$second
TABLE
assert_contains "$screen" "status=0" "dialog: the run ends with status 0"
job=$(sed -n 's/^CUPS job \([0-9]*\) on annex at .*/\1/p' form.log | tail -n 1)
got=$(wait_capture "$second_capture/annex" "${job:-0}")
assert_file "$got" "dialog: the queue chosen there prints on the second scheduler"

# --- The print dialog on the desktop: GTK's General tab shows the first scheduler's queues,
# and the tab "Pellmark printers" the queues of the added servers. The run starts on the
# built-in PDF printer (no scheduler names a default); the tab lists the General tab's entry,
# PDF, PostScript, then the second scheduler's queues in its order (annex, office), so two
# steps down from PDF choose annex@SECOND.
for tool in Xvfb xdotool; do e2e_need "$tool" "${tool,,}"; done
xvfb_start || e2e_missing "a private X server (Xvfb; xvfb.sh says why above)"
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-}:fast_unwind_on_malloc=0"
fi
DISPLAY="$XVFB_DISPLAY" NO_AT_BRIDGE=1 PELLMARK_UI=desktop PELLMARK_DEBUG="$dir/desktop.log" \
    timeout -k 5 120 "$PELLMARK" -interactive r.txt </dev/null >desktop.out 2>desktop.err &
app_pid=$!
id=""
for _ in $(seq 1 300); do
    id=$(DISPLAY="$XVFB_DISPLAY" xdotool search --onlyvisible --name '^Print$' 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$id" ]; then
    e2e_fail "desktop: the print dialog shows" "a window titled Print" "none ($(cat desktop.err))"
else
    sleep 1  # GTK fills its list after the window shows
    for key in ctrl+Page_Down ctrl+Page_Down pause Tab Down Down alt+p; do
        DISPLAY="$XVFB_DISPLAY" xdotool windowfocus --sync "$id"
        if [ "$key" = pause ]; then sleep 1; else DISPLAY="$XVFB_DISPLAY" xdotool key --delay 150 "$key"; fi
    done
fi
set +e
wait "$app_pid"
status=$?
set -e
kill "$XVFB_PID" 2>/dev/null || true
assert_eq 0 "$status" "desktop: exit status (124: the dialog did not accept)"
job=$(sed -n 's/^CUPS job \([0-9]*\) on annex at .*/\1/p' desktop.log | tail -n 1)
got=$(wait_capture "$second_capture/annex" "${job:-0}")
assert_file "$got" "desktop: annex@$second chosen on the tab prints on the second scheduler"

# --- A password asked by the second scheduler names that server, and nobody is asked
# without windows: the report is kept.
echo jobs >&"${SECOND[1]}"
read -r -t 60 changed <&"${SECOND[0]}" || changed=""
assert_eq jobs "$changed" "the second scheduler asks for a password for jobs"
print_row "a password the second scheduler asks" "annex@$second" -disposition=scratch "" yes \
    "the server $second asks for a password"

e2e_finish
