#!/bin/bash
# SCRATCH deletes only the very file that was printed, and only when no other program had it
# open for writing from the open to the deletion; every report kept says why, on stderr and
# in the debug log. The writers here are real processes: a host holding the report open while
# it pauses, and a printer command that opens or replaces the report while it is printed.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_tmpdir
top=$E2E_TMP
unset PELLMARK_DEBUG PELLMARK_TRACE PELLMARK_FAULTS

lines() { seq -f "line %g" "$1" "$2"; }

# ---- a host that still has the report open -----------------------------------------------
# The host writes five lines, pauses while the report prints, then writes 25 more. The report
# is printed (the five lines) and kept: all 30 lines are still there when the host is done.
dir=$top/host && mkdir -p "$dir/out" && cd "$dir"
printf '[devices]\nPdf=pdf,%s/out\n' "$dir" >profile.ini
export PELLMARK_PROFILE=$dir/profile.ini
mkfifo go
(
    exec 3>r.txt
    lines 1 5 >&3
    read -r _ <go
    lines 6 30 >&3
) &
host=$!
until [[ $(wc -l <r.txt) -eq 5 ]]; do sleep 0.05; done
e2e_run -interactive=none -printer_id=Pdf -log=log.txt -disposition=scratch r.txt
echo go >go
wait "$host"
assert_eq 0 "$E2E_STATUS" "pausing host: exit status"
assert_eq 30 "$(wc -l <r.txt 2>/dev/null || echo missing)" "pausing host: every line kept"
assert_eq 1 "$(find out -type f | wc -l)" "pausing host: the five lines were printed"
why="Kept r.txt: another program still has it open for writing"
assert_contains "$E2E_STDERR" "$why" "pausing host: stderr says why"
assert_file_contains log.txt "$why" "pausing host: the log says why"

# ---- writers and renames while the report prints ------------------------------------------
# The printer is a command: it takes the document, then does what the row says to the report
# while Pellmark still holds it. The report's size and time stay the same in every row, so
# only the hold can tell.
# action | kept (yes/no) | stderr line | name the report is kept under (r.txt when empty) | note
while IFS='|' read -r action kept expect name note; do
    [[ -z "$action" ]] && continue
    dir=$top/$RANDOM$RANDOM && mkdir -p "$dir" && cd "$dir"
    printf '[devices]\nCmd=pdf,|cat >%s/doc.pdf; %s\n' "$dir" "$action" >profile.ini
    export PELLMARK_PROFILE=$dir/profile.ini
    lines 1 3 >r.txt
    touch -d '2020-01-01 00:00' r.txt
    printf -- '-printer_id=Cmd\n' >c.cfg
    e2e_run -interactive=none -log=log.txt -disposition=scratch -config=c.cfg r.txt
    assert_eq 0 "$E2E_STATUS" "$note: exit status"
    assert_eq "%PDF" "$(head -c 4 doc.pdf 2>/dev/null)" "$note: the command got the document"
    if [[ $kept == yes ]]; then
        assert_file "${name:-r.txt}" "$note: report kept"
        assert_file c.cfg "$note: configuration file kept with it"
        assert_contains "$E2E_STDERR" "Kept r.txt: $expect" "$note: stderr says why"
        assert_file_contains log.txt "Kept r.txt: $expect" "$note: the log says why"
    else
        assert_no_file r.txt "$note: report deleted"
        assert_no_file c.cfg "$note: configuration file deleted"
        assert_not_contains "$E2E_STDERR" "Kept" "$note: nothing said kept"
    fi
done <<'ROWS'
true|no|||no writer: printed and deleted
: >>r.txt|yes|another program opened it for writing while it printed||a writer opens it and writes nothing
cp -p r.txt new.txt; mv new.txt r.txt|yes|its name no longer names the file that was printed||replaced by a rename, same size and time
mv r.txt elsewhere.txt|yes|it changed while it printed|elsewhere.txt|moved away while it printed
cat r.txt >/dev/null|no|||a reader is no writer
ROWS

# ---- a link is removed as a link --------------------------------------------------------
dir=$top/link && mkdir -p "$dir/out" && cd "$dir"
printf '[devices]\nPdf=pdf,%s/out\n' "$dir" >profile.ini
export PELLMARK_PROFILE=$dir/profile.ini
lines 1 3 >target.txt
ln -s target.txt r.txt
e2e_run -interactive=none -printer_id=Pdf -disposition=scratch r.txt
assert_no_file r.txt "link: the link is deleted"
assert_file target.txt "link: what it points to stays"

# ---- reports that were not printed say why ------------------------------------------------
# fault | cause | note
while IFS='|' read -r fault cause note; do
    [[ -z "$fault" ]] && continue
    lines 1 3 >r.txt
    PELLMARK_FAULTS=$fault e2e_run -interactive=none -printer_id=Pdf -log=f.log \
        -disposition=scratch r.txt
    assert_file r.txt "$note: kept"
    assert_contains "$E2E_STDERR" "Kept r.txt: $cause" "$note: stderr says why"
    assert_file_contains f.log "Kept r.txt: $cause" "$note: the log says why"
    rm -f f.log
done <<'ROWS'
StartPage=-1|its document was not completed|the printer refused a page
EndDoc=-1|its document was not completed|the printer refused the end
ROWS

# ---- Cancel on the last page is a cancel ----------------------------------------------------
# The progress dialog's Cancel (pressed through the fault knob while page n prints) on the
# report's last page: the document is given up as on any other page, nothing is printed, the
# one box tells of the stopped call, and the report is kept.
dir=$top/cancel && mkdir -p "$dir/out" && cd "$dir"
printf '[devices]\nPdf=pdf,%s/out\n' "$dir" >profile.ini
export PELLMARK_PROFILE=$dir/profile.ini
# knob | report bytes | note
while IFS='|' read -r knob bytes note; do
    [[ -z "$knob" ]] && continue
    rm -f out/* trace.jsonl
    # shellcheck disable=SC2059
    printf "$bytes" >r.txt
    PELLMARK_TRACE=$dir/trace.jsonl PELLMARK_FAULTS=$knob e2e_run -printer_id=Pdf \
        -disposition=scratch r.txt
    assert_eq 0 "$E2E_STATUS" "$note: exit status"
    assert_files_in out "" "$note: nothing printed"
    assert_file r.txt "$note: report kept"
    assert_contains "$E2E_STDERR" "Kept r.txt: printing it was cancelled" "$note: says why"
    assert_eq 1 "$(grep -c '"fn":"MessageBoxA"' trace.jsonl)" "$note: one box"
    assert_eq 0 "$(grep -c '"fn":"EndDoc"' trace.jsonl)" "$note: the document is not ended"
done <<'ROWS'
Cancel#1=1|one\ntwo\n|Cancel on the only page
Cancel#2=1|a\fb\n|Cancel on the second and last page
ROWS

# ---- stderr nobody reads ------------------------------------------------------------------
# The first report is kept (its printer fails), which says a line on stderr; the second is
# printed and deleted all the same. stderr is a pipe whose reader is gone, or a full pipe
# whose reader stopped reading. A hang is caught by the generous timeout only.
# how | note
while IFS='|' read -r how note; do
    [[ -z "$how" ]] && continue
    lines 1 3 >first.txt
    lines 1 3 >second.txt
    rm -f s.log
    status=$(python3 - "$how" "$PELLMARK" <<'PY'
import fcntl, os, subprocess, sys
how, binary = sys.argv[1], sys.argv[2]
r, w = os.pipe()
if how == "gone":
    os.close(r)
else:
    fcntl.fcntl(w, fcntl.F_SETFL, os.O_NONBLOCK)
    try:
        while True:
            os.write(w, b"x" * 4096)
    except BlockingIOError:
        pass
    fcntl.fcntl(w, fcntl.F_SETFL, 0)
env = dict(os.environ, PELLMARK_FAULTS="StartPage#1=-1")
args = [binary, "-interactive=none", "-printer_id=Pdf", "-log=s.log", "-disposition=scratch",
        "first.txt", "second.txt"]
try:
    p = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=w,
                       env=env, timeout=120)
    print(p.returncode)
except subprocess.TimeoutExpired:
    print("hung")
PY
)
    assert_eq 0 "$status" "$note: exit status"
    assert_file first.txt "$note: the failed report kept"
    assert_no_file second.txt "$note: the next report printed and deleted"
    assert_file_contains s.log "Kept first.txt: its document was not completed" "$note: logged"
done <<'ROWS'
gone|stderr's reader is gone
full|stderr's reader stopped reading
ROWS

# ---- kills at any moment leave no half document and no temporary file -----------------------
# A command that takes end of input for the end of a document turns a half document into a
# finished one; it must be started only on a whole document. SIGKILL at moments spread over
# the run; after each, the command's result is absent or whole, and no temporary file stays
# in the output folder or the temporary folder.
dir=$top/kills && mkdir -p "$dir/out" "$dir/tmp" && cd "$dir"
printf '[devices]\nCmd=pdf,|cat >%s/p.tmp \&\& mv %s/p.tmp %s/p.pdf\nDir=pdf,%s/out\n' \
    "$dir" "$dir" "$dir" "$dir" >profile.ini
export PELLMARK_PROFILE=$dir/profile.ini
seq -f "report line %g" 1 100000 >big.txt
# printer | what must hold of its output | note
while IFS='|' read -r printer output note; do
    [[ -z "$printer" ]] && continue
    for delay in 0.05 0.1 0.2 0.4 0.6 0.9 1.2 1.6; do
        rm -f p.pdf p.tmp out/*
        TMPDIR=$dir/tmp "$PELLMARK" -interactive=none -printer_id="$printer" big.txt \
            </dev/null >/dev/null 2>&1 &
        pid=$!
        sleep "$delay"
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        for doc in $output; do
            if [[ -e $doc ]]; then
                assert_eq "%%EOF" "$(tail -c 6 "$doc" | tr -d '\r\n')" \
                    "$note, killed after ${delay}s: $doc is whole"
            fi
        done
        assert_eq "" "$(find out tmp . -maxdepth 1 -name '.pellmark-*' | tr '\n' ' ')" \
            "$note, killed after ${delay}s: no temporary file left"
    done
done <<'ROWS'
Cmd|p.pdf|a command port
Dir|out/big.pdf|a folder port
ROWS
# Temporary files that a run which is gone left behind (untouched for ten minutes) are
# removed by the next run into that folder; those of a process that still runs, a fresh one
# (a run on another machine sharing the folder may still write it) and one that does not
# name its process are not.
rm -f out/*
sleep 300 &
alive=$!
sh -c 'exit 0' & gone=$!
wait "$gone"
touch -d '1 hour ago' "out/.pellmark-$gone-abcdef" "out/.pellmark-$alive-abcdef" \
    out/.pellmark-oldstyle
touch "out/.pellmark-$gone-fresh1"
lines 1 3 >small.txt
e2e_run -interactive=none -printer_id=Dir small.txt
assert_no_file "out/.pellmark-$gone-abcdef" "stale temporary file of a process that is gone"
assert_file "out/.pellmark-$alive-abcdef" "temporary file of a process that still runs"
assert_file "out/.pellmark-$gone-fresh1" "temporary file written a moment ago"
assert_file out/.pellmark-oldstyle "a file that does not name its process"
kill "$alive"
wait "$alive" 2>/dev/null || true

# ---- SIGTERM while the command runs ends the run promptly ------------------------------------
# The command never ends by itself; the run must stop it (its whole process group), keep the
# report and end with the signal's status. The generous wait is only the failure signal.
dir=$top/term && mkdir -p "$dir" && cd "$dir"
printf '[devices]\nSlow=pdf,|echo $$ >%s/cmd.pid; exec sleep 300\n' "$dir" >profile.ini
export PELLMARK_PROFILE=$dir/profile.ini
lines 1 3 >r.txt
"$PELLMARK" -interactive=none -printer_id=Slow -disposition=scratch r.txt </dev/null \
    >/dev/null 2>err.txt &
pid=$!
for _ in $(seq 200); do [[ -s cmd.pid ]] && break; sleep 0.05; done
kill -TERM "$pid"
status=hung
for _ in $(seq 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
        set +e; wait "$pid"; status=$?; set -e
        break
    fi
    sleep 0.05
done
[[ $status == hung ]] && kill -KILL "$pid"
assert_eq 143 "$status" "SIGTERM during the command: ended with the signal's status"
assert_file r.txt "SIGTERM during the command: report kept"
cmd=$(cat cmd.pid 2>/dev/null || echo none)
if [[ $cmd != none ]] && kill -0 "$cmd" 2>/dev/null; then
    e2e_fail "SIGTERM during the command: the command was stopped" "no process $cmd" "it runs"
    kill -KILL "$cmd"
else
    e2e_pass
fi

# ---- a debug log or trace whose reader stopped reading never holds the run -----------------
# The log (or the call trace) is a named pipe whose reader takes nothing: the run still
# prints every report, and SIGTERM still ends it promptly. A hang is caught by the generous timeout only.
dir=$top/fifo && mkdir -p "$dir/out" && cd "$dir"
printf '[devices]\nDir=pdf,%s/out\n' "$dir" >profile.ini
export PELLMARK_PROFILE=$dir/profile.ini
seq -f "report line %g" 1 100000 >r.txt
mkfifo log.fifo
# variable naming the pipe | signal | expected status | note
while IFS='|' read -r variable signal expect note; do
    [[ -z "$expect" ]] && continue
    rm -f out/*
    got=$(python3 - "$PELLMARK" "$signal" "$variable" <<'PY'
import os, signal, subprocess, sys, time
binary, sig, variable = sys.argv[1], sys.argv[2], sys.argv[3]
reader = os.open("log.fifo", os.O_RDONLY | os.O_NONBLOCK)  # opened, never read
p = subprocess.Popen([binary, "-interactive=none", "-printer_id=Dir", "r.txt"],
                     env=dict(os.environ, **{variable: "log.fifo"}),
                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
if sig:
    time.sleep(1)  # the pipe is full by then, and the report still printing
    p.send_signal(getattr(signal, sig))
try:
    print(p.wait(timeout=120))
except subprocess.TimeoutExpired:
    p.kill()
    print("hung")
PY
)
    assert_eq "$expect" "$got" "$note: exit status"
    [[ $expect == 0 ]] && assert_files_in out "r.pdf" "$note: the report printed"
done <<'ROWS'
PELLMARK_DEBUG||0|a log nobody reads: the run goes on
PELLMARK_DEBUG|SIGTERM|-15|a log nobody reads, then SIGTERM
PELLMARK_TRACE||0|a call trace nobody reads: the run goes on
PELLMARK_TRACE|SIGTERM|-15|a call trace nobody reads, then SIGTERM
ROWS
assert_eq "" "$(find out -name '.pellmark-*')" "stalled log: no temporary file left"

# ---- device entries that do not fit are refused whole -------------------------------------
# A command padded past the entry's limit must not run cut short (as "|cat", writing the
# document to stdout), nor any cut entry become a printer.
dir=$top/entries && mkdir -p "$dir" && cd "$dir"
pad=$(printf '%*s' 1300 '')
short_pad=$(printf '%*s' 90 '')
printf '[devices]\nLong=pdf,|cat%s>%s/cut.pdf\nWide=pdf,|cat%s>%s/cut.pdf\n' \
    "$pad" "$dir" "$short_pad" "$dir" >profile.ini
export PELLMARK_PROFILE=$dir/profile.ini
# platform id | printer | log line | note
while IFS='|' read -r platform printer logline note; do
    [[ -z "$printer" ]] && continue
    lines 1 3 >r.txt
    PELLMARK_PLATFORM_ID=$platform e2e_run -interactive=none -printer_id="$printer" -log=e.log \
        -disposition=scratch r.txt
    assert_eq 0 "$E2E_STATUS" "$note: exit status"
    assert_eq 0 "${#E2E_STDOUT}" "$note: nothing written to stdout"
    assert_no_file cut.pdf "$note: the command never ran"
    assert_file r.txt "$note: report kept"
    assert_file_contains e.log "$logline" "$note: the log names it"
done <<'ROWS'
2|Long|"the entry" refused, longer than 1199 bytes|padded command on the spooler road
0|Long|Printer Long: its [devices] entry does not fit in 79 bytes|padded command on the Win32s road
0|Wide|Printer Wide: its [devices] entry does not fit in 79 bytes|entry past 79 bytes on the Win32s road
ROWS

e2e_finish
