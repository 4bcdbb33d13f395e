#!/bin/bash
# Real CUPS queues as Linux users set them up, checked at the end of the real filter chain
# (Debian's cups-filters behind the capture backend): the Generic PostScript, Generic PDF and
# Generic Text-Only models, the user's and the system's lpoptions (a private HOME and server
# root), an instance, paper names the queue knows, trays, and queues that refuse the job.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
: >profile.ini
export PELLMARK_PROFILE="$dir/profile.ini"
unset PELLMARK_FAULTS
cupsd_start || e2e_missing "a private CUPS scheduler (cupsd.sh says why above; package cups-daemon)"
trap 'cupsd_stop; rm -rf "$dir"' EXIT
for model in "$CUPSD_GENERIC_PS" "$CUPSD_TEXT_ONLY" "$CUPSD_GENERIC_PDF"; do
    lpinfo -m 2>/dev/null | grep -q "^$model " ||
        e2e_missing "the scheduler's model $model (packages cups and cups-filters)"
done
cupsd_add_model_queue genps "$CUPSD_GENERIC_PS"
cupsd_add_model_queue textonly "$CUPSD_TEXT_ONLY"
cupsd_add_model_queue genpdf "$CUPSD_GENERIC_PDF"
cupsd_add_raw_queue lineprinter
# A queue whose driver takes PCL XL only: nothing this program writes.
sed 's|application/pdf application/pdf 0 -|application/vnd.hp-PCLXL application/vnd.hp-PCLXL 0 -|' \
    <(cupsd_write_ppd /dev/stdout) >pclxl.ppd
cupsd_queue_capture pclxl
lpadmin -p pclxl -v "capture:$CUPSD_CAPTURE/pclxl" -P pclxl.ppd -E 2>/dev/null

# The user's own options, and the system's (under a private server root, read by libcups).
mkdir -p home/.cups
cat >home/.cups/lpoptions <<'OPT'
Dest genps media=A4 sides=two-sided-long-edge
Dest genps/legal media=Legal
Dest genpdf/a6 media=A6
Dest genpdf/land orientation-requested=4 media=A4
OPT
export HOME="$dir/home" CUPS_SERVERROOT="$dir/sysconf"
mkdir -p sysconf
echo "Dest genpdf media=Legal" >sysconf/lpoptions

printf 'Hello world\nsecond line\n' >report.txt

# Runs the binary on report.txt; sets E2E_STATUS, keeps log.txt, trace.jsonl and stderr.txt.
limited_run() {
    rm -f log.txt trace.jsonl
    set +e
    PELLMARK_DEBUG="$dir/log.txt" PELLMARK_TRACE="$dir/trace.jsonl" timeout 120 "$PELLMARK" \
        -interactive=none "$@" report.txt </dev/null >stdout.txt 2>stderr.txt
    E2E_STATUS=$?
    set -e
}

# The scheduler's job number, which StartDocA returned; empty when it failed.
job_id() {
    grep -o '"fn":"StartDocA".*"ret":[0-9]*' trace.jsonl | grep -o '[0-9]*$' | head -n 1
}

# Prints the document at the end of the chain of the last run's job on QUEUE.
printed() {
    local id
    id=$(job_id)
    [ -n "$id" ] && cupsd_wait_capture "$1" "$id" 60 || echo /missing
}

# The sheet of a PostScript document ("595 842") and its tray setting.
ps_sheet() { grep -a '^%%BoundingBox: [0-9]' "$1" | tail -n 1 | awk '{print $4, $5}'; }
ps_tray() { grep -a -o '^%%BeginFeature: \*InputSlot [A-Za-z]*' "$1" | awk '{print $3}'; }
# The first page of a PDF behind the Generic PDF printer's PJL header, in whole points.
pdf_sheet() {
    sed -n '/^%PDF/,$p' "$1" >sheet.pdf
    pdfinfo sheet.pdf 2>/dev/null | awk '/^Page size:/ {printf "%d %d\n", $3 + 0.5, $5 + 0.5}'
}

# PostScript queue: the sheet and tray at the end of the chain, as lp gives them.
# args | sheet | tray | note
while IFS='|' read -r args sheet tray note; do
    # shellcheck disable=SC2086
    limited_run $args
    file=$(printed genps)
    assert_eq 0 "$E2E_STATUS" "$note: exit status"
    assert_eq "$sheet" "$(ps_sheet "$file")" "$note: sheet"
    assert_eq "$tray" "$(ps_tray "$file")" "$note: InputSlot"
    if [ "$tray" = Manual ]; then
        assert_contains "$(grep -a ManualFeed "$file" || true)" "true" "$note: ManualFeed"
    fi
done <<'ROWS'
-printer_id=genps|595 842|Default|the user's lpoptions media=A4 is the default paper
-printer_id=genps -form_id=Letter|612 792|Default|the report's explicit paper wins over lpoptions
-printer_id=genps/legal|612 1008|Default|an instance prints with its own options
-printer_id=genps -source=Manual -form_id=Legal|612 1008|Manual|a tray reaches the PPD's InputSlot
-printer_id=genps -form_id=A6|595 842|Default|a paper the queue lacks leaves the default
ROWS

# Options the device mode does not carry go with the job as they are.
limited_run -printer_id=genps
assert_contains "$(cat "$(printed genps).args")" "sides=two-sided-long-edge" \
    "the user's lpoptions travel with the job"

# PDF queue: any paper the queue knows, from the report, an instance or the system's file.
while IFS='|' read -r args sheet note; do
    # shellcheck disable=SC2086
    limited_run $args
    file=$(printed genpdf)
    assert_eq "$sheet" "$(pdf_sheet "$file")" "$note: sheet"
done <<'ROWS'
-printer_id=genpdf -form_id=A6|297 420|a form the table lacks, known to the queue (A6)
-printer_id=genpdf/a6|297 420|an instance's media=A6
-printer_id=genpdf|612 1008|the system's lpoptions media=Legal
-printer_id=genpdf/land|842 595|an instance's landscape default
-printer_id=genpdf/land -orientation=portrait|595 842|the report's explicit orientation wins
ROWS

# Text-only queue: the report goes as text, and the text filter's lines end in CR LF.
limited_run -printer_id=textonly
file=$(printed textonly)
assert_eq 0 "$E2E_STATUS" "text-only: exit status"
assert_eq "" "$(cat stderr.txt)" "text-only: no message"
text=$(tr -d '\r\f' <"$file" | sed 's/^ *//' | grep -v '^$' || true)
assert_eq "$(printf 'Hello world\nsecond line')" "$text" "text-only: the report's lines"
bare_lf() { python3 -c 'import sys; d = open(sys.argv[1], "rb").read()
print(d.count(b"\n") - d.count(b"\r\n"))' "$1"; }
assert_eq 0 "$(bare_lf "$file")" "text-only: every line ends in CR LF"
limited_run -printer_id=textonly -raw
assert_contains "$(cat log.txt)" "PASSTHROUGH not supported" "text-only: -raw is dropped"

# Raw queue: the text device's lines end in CR LF, a form feed after the page; -raw bytes
# arrive unchanged.
limited_run -printer_id=lineprinter
assert_eq "$(printf 'Hello world\r\nsecond line\r\n\f' | od -c)" \
    "$(od -c <"$(printed lineprinter)")" "raw queue: CR LF lines and a form feed"
printf 'A\nB\x1b(s3B\n\f' >report.txt
limited_run -printer_id=lineprinter -raw
assert_eq "$(od -c <report.txt)" "$(od -c <"$(printed lineprinter)")" \
    "raw queue: -raw bytes unchanged"

# Refused jobs keep the message box and put the scheduler's reason in the log.
# args | reason in the log | note
while IFS='|' read -r args reason note; do
    # shellcheck disable=SC2086
    limited_run $args
    assert_contains "$(cat stderr.txt)" "StartDoc returned -1" "$note: message"
    assert_contains "$(cat log.txt)" "$reason" "$note: the reason in the log"
    assert_not_contains "$(cat log.txt)" "Printing report.txt" "$note: before any page"
done <<'ROWS'
-printer_id=pclxl|StartDoc failed: error 50: The request is not supported. Print server: queue pclxl takes none of application/pdf, application/postscript, text/plain|a queue that takes no format written here
-printer_id=genps -copies=99999|Print server: Bad copies value|too many copies
ROWS
cupsreject genps
limited_run -printer_id=genps
assert_contains "$(cat log.txt)" "not accepting jobs" "rejecting queue: the reason in the log"
cupsaccept genps

# An instance that no lpoptions file defines is no printer.
limited_run -printer_id=genps/nosuch
assert_contains "$(cat stderr.txt)" "The printer name is invalid." "undefined instance: refused"

# Pages, copies and text as the backend receives them, from a report of two pages. The
# filters make copies either way: the PostScript asks the device for them (NumCopies), the
# Generic PDF printer's document repeats the pages.
e2e_need gs ghostscript
printf 'Hello world\nsecond line\n\fpage two\n' >report.txt
# Pages in the document and copies it asks of the device: "PAGES COPIES".
backend_pages() {
    local pages copies
    if grep -aq '^%PDF' "$1"; then
        sed -n '/^%PDF/,$p' "$1" >sheet.pdf
        pages=$(pdfinfo sheet.pdf 2>/dev/null | awk '/^Pages:/ {print $2}')
        copies=$(grep -a -o '^@PJL SET COPIES *= *[0-9]*' "$1" | grep -o '[0-9]*$' || true)
    else
        pages=$(grep -a -c '^%%Page: ' "$1" || true)
        copies=$(grep -a -o '^%RBINumCopies: [0-9]*' "$1" | grep -o '[0-9]*$' || true)
    fi
    echo "${pages:-0} ${copies:-1}"
}
# The document's lines of text, each once, sorted (copies repeat them).
backend_text() {
    if grep -aq '^%PDF' "$1"; then
        sed -n '/^%PDF/,$p' "$1" >sheet.pdf
        pdftotext sheet.pdf - 2>&1
    else
        gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- "$1" 2>&1
    fi | tr -d '\f\r' | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$' | sort -u
}
# queue | args | sheets (pages times copies) | copies argument of the backend | note
while IFS='|' read -r queue args sheets copies note; do
    # shellcheck disable=SC2086
    limited_run -printer_id="$queue" $args
    file=$(printed "$queue")
    assert_eq 0 "$E2E_STATUS" "$note: exit status"
    read -r pages device_copies <<<"$(backend_pages "$file")"
    assert_eq "$sheets" "$((pages * device_copies))" "$note: pages times copies"
    assert_contains "$(cat "$file.args" 2>&1)" "copies=$copies" "$note: the backend's copies"
    assert_eq "$(printf 'Hello world\npage two\nsecond line')" "$(backend_text "$file")" \
        "$note: the report's text"
done <<'ROWS'
genps||2|1|PostScript queue, one copy
genps|-copies=2|4|2|PostScript queue, two copies
genpdf|-copies=3|6|3|PDF queue, three copies
ROWS

e2e_finish
