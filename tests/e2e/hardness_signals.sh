#!/bin/bash
# Runs that must end cleanly whatever happens around them: termination signals at random
# pages of a large report, named pipes and devices where files are expected, configuration
# files that name each other, empty reports, report names in document titles and
# measurements beyond a double. Hang rows use a generous timeout only as their failure
# signal (status 124).
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
e2e_tmpdir
cd "$E2E_TMP"
unset PELLMARK_DEBUG PELLMARK_TRACE PELLMARK_FAULTS PELLMARK_PDF_ENGINE
mkdir out
stall="sleep 600.$RANDOM$RANDOM"  # its own name, so that only this test's command is sought
cat >profile.ini <<INI
[devices]
Folder=pdf,$E2E_TMP/out/
Cairo=pdf,$E2E_TMP/out/,engine=cairo
PS=ps,$E2E_TMP/out/
Command=pdf,|cat >$E2E_TMP/out/part.pdf && touch $E2E_TMP/out/complete
Stalled=pdf,|$stall
Pipe=pdf,$E2E_TMP/port
Null=pdf,/dev/null
INI
export PELLMARK_PROFILE="$E2E_TMP/profile.ini"

# run_limited NOTE ARGS: one run under the hang limit, stdin from /dev/null; sets STATUS.
run_limited() {
    local note=$1
    shift
    set +e
    timeout 60 "$@" </dev/null >stdout.txt 2>stderr.txt
    STATUS=$?
    set -e
    assert_eq 0 "$STATUS" "$note: exit status (124: the run hung)"
}

# --- Signals at random pages: the document is cancelled, then the process ends by the signal.
# 300 pages of 60 lines.
awk 'BEGIN { for (p = 1; p <= 300; p++) for (l = 1; l <= 60; l++)
    printf "page %d line %d ..................................................\n", p, l }' >big.txt
signal_rows=(
    # signal  printer  note
    "TERM Folder  file printer: no temporary file stays"
    "HUP  Folder  file printer"
    "INT  Folder  file printer, no windows"
    "TERM Cairo   cairo document"
    "HUP  PS      PostScript document"
    "TERM Command command printer: stopped, never handed the half document"
    "INT  Command command printer"
    "TERM Stalled command that reads nothing: a blocked write still ends"
)
declare -A signal_numbers=([TERM]=15 [HUP]=1 [INT]=2)
for row in "${signal_rows[@]}"; do
    read -r sig printer note <<<"$row"
    for _ in 1 2; do
        page=$((RANDOM % 40 + 2))
        [[ $printer == Stalled ]] && page=$((RANDOM % 4 + 1))
        rm -rf out && mkdir out
        cp big.txt report.txt
        set +e
        result=$(timeout 120 python3 "$PELLMARK_SOURCE_DIR/tests/e2e/lib/signal_at_page.py" \
            "SIG$sig" "$page" "$PELLMARK" -interactive=none -printer_id="$printer" \
            -disposition=scratch report.txt)
        set -e
        what="SIG$sig at page $page, $note"
        assert_eq "$((128 + ${signal_numbers[$sig]}))" "${result% *}" "$what: exit status"
        assert_file report.txt "$what: report kept"
        assert_contains "$(cat stderr.txt)" "the document was cancelled" "$what: stderr says so"
        case $printer in
            Command) assert_no_file out/complete "$what: the command did not complete" ;;
            Stalled) ;;
            *) assert_files_in out "" "$what: nothing left in the output folder" ;;
        esac
    done
done
assert_eq "" "$(pgrep -af "$stall" || true)" "the stalled command is stopped with the run"

# A report that is a pipe whose writer sends nothing: the signal ends the wait for its bytes.
rm -rf out && mkdir out && mkfifo slow.txt
$stall >slow.txt &
writer=$!
set +e
PELLMARK_TRACE=$E2E_TMP/trace.jsonl timeout 60 "$PELLMARK" -interactive=none -printer_id=Folder \
    slow.txt </dev/null >/dev/null 2>stderr.txt &
pid=$!
for _ in $(seq 1 600); do
    grep -q '"fn":"StartDocA"' trace.jsonl 2>/dev/null && break
    sleep 0.05
done
kill -TERM "$pid"
wait "$pid"
status=$?
set -e
kill "$writer" 2>/dev/null || true
assert_eq 143 "$status" "SIGTERM while a report pipe sends nothing: exit status (124: hung)"
assert_files_in out "" "SIGTERM while a report pipe sends nothing: no document left"

# --- Named pipes and devices never hold the run.
mkfifo fifo port
for i in 1 2 3 4 5 6 7 8 9; do
    for j in 1 2 3 4 5 6 7 8 9; do echo "-config=$E2E_TMP/c$j"; done >"c$i"
done
printf 'text\n' >r.txt
hang_rows=(
    # environment|options|log text expected ("-" for none)|note
    "|-config=$E2E_TMP/fifo|is not a regular file: not read|configuration file is a pipe"
    "|-config=/dev/zero|is not a regular file: not read|configuration file is /dev/zero"
    "|-config=$E2E_TMP/c1|256 configuration files read for one argument|nine files naming each other"
    "PELLMARK_TRACE=$E2E_TMP/fifo||-|trace file is a pipe nobody reads"
    "PELLMARK_PROFILE=$E2E_TMP/fifo||-|profile is a pipe"
    "PELLMARK_PROFILE=/dev/zero||-|profile is /dev/zero"
    "PELLMARK_PROFILE=/dev/urandom||-|profile is /dev/urandom"
)
for row in "${hang_rows[@]}"; do
    IFS='|' read -r env options expect note <<<"$row"
    rm -f log.txt out/r.pdf r.pdf
    # shellcheck disable=SC2086
    run_limited "$note" env $env "$PELLMARK" -interactive=none -log=log.txt $options r.txt
    [[ $expect == - ]] || assert_file_contains log.txt "$expect" "$note: log"
    assert_eq "%PDF" "$(head -c 4 r.pdf 2>/dev/null)" "$note: the report still prints"
done
assert_contains "$(PELLMARK_PROFILE=/dev/zero "$PELLMARK" -interactive=none r.txt 2>&1 </dev/null)" \
    "profile /dev/zero is not a regular file" "profile that is a device: stderr says so"

# The debug log on a pipe nobody reads: the run goes on without a log.
run_limited "debug log is a pipe nobody reads" env PELLMARK_DEBUG="$E2E_TMP/fifo" \
    "$PELLMARK" -interactive=none r.txt
run_limited "-log names a pipe nobody reads" "$PELLMARK" -interactive=none -log=fifo r.txt

# Output ports: a pipe with nobody reading fails the document (the report is kept); with a
# reader, and on a character device, the document goes through.
run_limited "port is a pipe nobody reads" "$PELLMARK" -interactive=none -printer_id=Pipe \
    -disposition=scratch r.txt
assert_file r.txt "port is a pipe nobody reads: report kept"
assert_contains "$(cat stderr.txt)" "StartDoc" "port is a pipe nobody reads: reported"
cat port >got.pdf &
reader=$!
run_limited "port is a pipe with a reader" "$PELLMARK" -interactive=none -printer_id=Pipe \
    -disposition=scratch r.txt
wait "$reader"
assert_eq "%PDF" "$(head -c 4 got.pdf)" "port is a pipe with a reader: the document arrives"
assert_no_file r.txt "port is a pipe with a reader: printed and deleted"
printf 'text\n' >r.txt
run_limited "port is /dev/null" "$PELLMARK" -interactive=none -printer_id=Null \
    -disposition=scratch r.txt
assert_no_file r.txt "port is /dev/null: printed and deleted"

# --- A report without lines is one blank page of the device's paper on every engine.
: >empty.txt
printf '\f\f\f' >feeds.txt
for printer in Folder Cairo PS; do
    for report in empty feeds; do
        rm -rf out && mkdir out
        run_limited "$report on $printer" "$PELLMARK" -interactive=none -printer_id="$printer" \
            -form_id=Letter "$report.txt"
        doc=$(ls out/"$report".* 2>/dev/null || true)
        if [[ $printer == PS && -n $doc ]]; then
            gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o out/converted.pdf "$doc" \
                >/dev/null 2>&1 || true
            doc=out/converted.pdf
        fi
        info=$(pdfinfo "$doc" 2>&1 || true)
        assert_contains "$info" "Pages:           1" "$report on $printer: one page"
        assert_contains "$info" "612 x 792 pts" "$report on $printer: the device's paper"
    done
done

# --- Report names in titles: UTF-8 when valid UTF-8, else Windows-1252.
utf8_name=$'M\xc3\xa4rz \xe2\x82\xac.txt'
ansi_name=$'Caf\xe9 \x80.txt'
printf 'x\n' >"$utf8_name"
printf 'x\n' >"$ansi_name"
title_rows=(
    # printer|report|title expected|note
    "Folder|$utf8_name|März €.txt|UTF-8 name, direct PDF"
    "Folder|$ansi_name|Café €.txt|Windows-1252 name, direct PDF"
    "Cairo|$utf8_name|März €.txt|UTF-8 name, cairo PDF"
    "Cairo|$ansi_name|Café €.txt|Windows-1252 name, cairo PDF (printed at all)"
)
for row in "${title_rows[@]}"; do
    IFS='|' read -r printer report title note <<<"$row"
    rm -rf out && mkdir out
    run_limited "$note" "$PELLMARK" -interactive=none -printer_id="$printer" "$report"
    assert_eq "$title" "$(pdfinfo out/*.pdf 2>&1 | sed -n 's/^Title: *//p')" "$note: title"
done
rm -rf out && mkdir out
run_limited "PostScript title" "$PELLMARK" -interactive=none -printer_id=PS "$ansi_name"
# DSC comments stay 7-bit: the title's UTF-8 bytes (é, €) as an escaped string.
assert_contains "$(grep -a '^%%Title' out/*.ps)" '%%Title: (Caf\303\251 \342\202\254.txt)' "PostScript title"

# --- A measurement beyond a double is the largest one, as 1e300 is.
sizes=()
for width in 1e300 1e400; do
    rm -rf out && mkdir out
    run_limited "-width=$width" "$PELLMARK" -interactive=none -printer_id=Folder \
        -width="$width" -length=11i r.txt
    sizes+=("$(pdfinfo out/r.pdf 2>&1 | grep 'Page size' || true)")
done
assert_eq "${sizes[0]}" "${sizes[1]}" "-width=1e400 gives the paper of -width=1e300"

# --- A CUPS job cut short by a signal is cancelled on the scheduler, not left to print.
cupsd_start || e2e_missing "a private CUPS scheduler (cupsd.sh says why above; package cups-daemon)"
trap 'cupsd_stop; rm -rf "$E2E_TMP"' EXIT
cupsd_add_pdf_queue Queue
for sig in TERM HUP INT; do
    page=$((RANDOM % 40 + 2))
    cp big.txt report.txt
    set +e
    result=$(timeout 120 python3 "$PELLMARK_SOURCE_DIR/tests/e2e/lib/signal_at_page.py" \
        "SIG$sig" "$page" "$PELLMARK" -interactive=none -printer_id=Queue \
        -disposition=scratch report.txt)
    set -e
    what="SIG$sig at page $page, CUPS queue"
    assert_eq "$((128 + ${signal_numbers[$sig]}))" "${result% *}" "$what: exit status"
    assert_file report.txt "$what: report kept"
    assert_eq "" "$(lpstat -o Queue 2>&1)" "$what: no job left to print"
done
assert_eq "" "$(ls "$CUPSD_CAPTURE/Queue")" "CUPS queue: nothing printed"

e2e_finish
