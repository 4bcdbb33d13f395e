#!/bin/bash
# One line on stderr for every report: where a printed one went, why one was not printed
# (with the Pellmark spelling of an lp habit), that a file that is no text report is refused
# and kept, that a cancelled or failed one is not printed. [pellmark] quiet=1 silences the
# printed lines only.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
unset PELLMARK_DEBUG PELLMARK_TRACE PELLMARK_FAULTS PELLMARK_PLATFORM_ID PELLMARK_UI
mkdir out
cat >profile.ini <<INI
[devices]
Drafts=pdf,$dir/out
Raw=raw,$dir/out/raw.prn
INI
export PELLMARK_PROFILE="$dir/profile.ini"
export CUPS_SERVER="$dir/no-cups.sock"
printf 'one\fthree\fpages\n' >r.txt
printf 'next\n' >next.txt

# --- printed: one line with the pages and the document's absolute path --------------------
e2e_run r.txt -printer_id=Drafts next.txt
assert_eq "r.txt: 3 pages to $dir/r.pdf"$'\n'"next.txt: 1 page to $dir/out/next.pdf" \
    "$E2E_STDERR" "printed: one line per report, the file's absolute path"
e2e_run r.txt
assert_eq "r.txt: 3 pages to $dir/r-2.pdf" "$E2E_STDERR" "printed: the numbered name it took"

# --- quiet=1: nothing on stderr for a printed report, the log still has the line -------------
cp profile.ini quiet.ini
printf '[pellmark]\nquiet=1\n' >>quiet.ini
PELLMARK_PROFILE="$dir/quiet.ini" PELLMARK_DEBUG="$dir/quiet.log" e2e_run -printer_id=Drafts r.txt
assert_eq "" "$E2E_STDERR" "quiet=1: a printed report says nothing on stderr"
assert_file_contains quiet.log "r.txt: 3 pages to $dir/out/r.pdf" "quiet=1: the log has the line"
PELLMARK_PROFILE="$dir/quiet.ini" e2e_run missing.txt
assert_eq "missing.txt: no such report" "$E2E_STDERR" "quiet=1: a missing report is still said"

# --- missing reports: the lp habit that most likely made them, spelled the Pellmark way ------
# arguments | the line on stderr
rows=(
    "-d office|office: no such report (to choose a printer: -printer_id=office)"
    "-P office|office: no such report (to choose a printer: -printer_id=office)"
    "-n 2|2: no such report (for copies: -copies=2)"
    "-o landscape|landscape: no such report (for landscape: -orientation=landscape)"
    "-o media=A4|media=A4: no such report (for the paper: -form_id=A4)"
    "-o sides=two-sided-long-edge|sides=two-sided-long-edge: no such report (lp's -o options are not Pellmark's: see pellmark --help)"
    "Drafts|Drafts: no such report (to choose a printer: -printer_id=Drafts)"
    "nothing.txt|nothing.txt: no such report"
    "-n many|many: no such report"
)
for row in "${rows[@]}"; do
    IFS='|' read -r args line <<<"$row"
    rm -f next.pdf
    # shellcheck disable=SC2086
    e2e_run $args next.txt
    assert_eq "$line"$'\n'"next.txt: 1 page to $dir/next.pdf" "$E2E_STDERR" \
        "missing after [$args]: one line, then the next report prints"
done
mkdir folder
e2e_run folder
assert_eq "folder: not printed: Access is denied." "$E2E_STDERR" "a folder: the system's reason"

# --- files that are not text: refused by their first bytes, kept, no document ---------------
# kind | first bytes (printf format)
kinds=(
    "a PDF document|%%PDF-1.7\n%%\xe2\xe3\n1 0 obj"
    "a PostScript document|%%!PS-Adobe-3.0\n"
    "a PNG image|\x89PNG\r\n\x1a\n\0\0\0\rIHDR"
    "a JPEG image|\xff\xd8\xff\xe0\0\x10JFIF"
    "a GIF image|GIF89a\x01\0\x01\0"
    "a TIFF image|II*\0\x08\0\0\0"
    "a TIFF image|MM\0*\0\0\0\x08"
    "a ZIP archive or office document|PK\x03\x04\x14\0\0\0"
    "a gzip archive|\x1f\x8b\x08\0"
    "an OLE2 office document|\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"
    "an ELF program|\x7f""ELF\x02\x01\x01"
    "a Windows program|MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0\xb8\0\0\0\0\0\0\0@\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\0\0\0"
)
why="not a text report (-raw sends it to the printer as it is, -format=text prints it as text)"
for row in "${kinds[@]}"; do
    IFS='|' read -r kind bytes <<<"$row"
    printf "$bytes"'rest of the file\n' >file.bin
    rm -f file.pdf log.txt
    PELLMARK_DEBUG="$dir/log.txt" e2e_run -disposition=scratch file.bin
    assert_eq "file.bin: not printed: it is $kind, $why" "$E2E_STDERR" "$kind: refused on stderr"
    assert_file_contains log.txt "Not printing file.bin: it is $kind" "$kind: the log says so"
    assert_file file.bin "$kind: kept, also with SCRATCH"
    assert_no_file file.pdf "$kind: no document"
done
# -raw passes any bytes to a printer that takes them; -format=text prints them as text.
printf '%%PDF-1.7\nbinary\n' >doc.pdf
e2e_run -printer_id=Raw -raw doc.pdf
assert_eq "doc.pdf: 1 page to $dir/out/raw.prn" "$E2E_STDERR" "-raw: the PDF goes to the printer"
assert_file_contains out/raw.prn $'%PDF-1.7\nbinary\n' "-raw: its bytes unchanged"
e2e_run -format=text doc.pdf
assert_eq "doc.pdf: 1 page to $dir/doc-2.pdf" "$E2E_STDERR" "-format=text: printed as text"
assert_contains "$(pdftotext doc-2.pdf - 2>&1)" "%PDF-1.7" "-format=text: the bytes as text"
# Text that merely starts like a signature is a report.
printf 'MZ Holdings quarterly report\nPKG list\n%%%% done\n' >mz.txt
e2e_run mz.txt
assert_eq "mz.txt: 1 page to $dir/mz.pdf" "$E2E_STDERR" "text beginning with MZ is printed"

# --- refused, cancelled, failed: one line each, the report kept ----------------------------
PELLMARK_DEBUG="$dir/d.txt" e2e_run -disposition=scratch d.txt
assert_eq "d.txt: not printed: it is the debug log" "$E2E_STDERR" "the debug log is refused"
printf 'a\fb\fc\n' >c.txt
PELLMARK_FAULTS=Cancel#2=1 e2e_run -disposition=scratch c.txt
assert_contains "$E2E_STDERR" "Kept c.txt: printing it was cancelled" "cancel: said"
assert_eq 1 "$(grep -c '^\(Kept \)\?c.txt' <<<"$E2E_STDERR")" "cancel: one line for the report"
assert_file c.txt "cancel: SCRATCH keeps the report"
PELLMARK_FAULTS=StartDocA#1=-1 e2e_run -disposition=scratch c.txt
assert_contains "$E2E_STDERR" "Kept c.txt: its document was not completed (StartDoc returned -1)" "failed StartDoc: said"
assert_eq 1 "$(grep -c '^\(Kept \)\?c.txt' <<<"$E2E_STDERR")" "failed StartDoc: one line for the report"
assert_file c.txt "failed StartDoc: SCRATCH keeps the report"

# A printer that cannot be opened ends the run: the report's line says so, and that the
# reports after it are not printed.
rm -f next.pdf
e2e_run -printer_id=Nowhere c.txt next.txt
assert_contains "$E2E_STDERR" \
    "c.txt: not printed: printer Nowhere cannot be opened; no later report is printed either" \
    "missing printer: the report's line"
assert_no_file next.pdf "missing printer: the run ends"

# --- a CUPS queue: the queue and the scheduler's job ----------------------------------------
unset CUPS_SERVER
if cupsd_start; then
    cupsd_add_pdf_queue Office
    PELLMARK_TRACE="$dir/trace.jsonl" e2e_run -interactive=none -printer_id=Office r.txt
    job=$(python3 "$PELLMARK_SOURCE_DIR/tests/e2e/lib/trace_calls.py" trace.jsonl StartDocA:ret |
        sed 's/.*ret=//')
    assert_eq "r.txt: 3 pages to Office (job $job)" "$E2E_STDERR" "CUPS: the queue and its job"
    cupsd_wait_capture Office "$job" >/dev/null || e2e_fail "CUPS: the job arrives" "job $job" "none"
    cupsd_stop
else
    e2e_fail "CUPS: a private scheduler" "cupsd started (cups package)" "it could not start"
fi
e2e_finish
