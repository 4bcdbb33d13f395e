#!/bin/bash
# Driverless printing end to end: IPP Everywhere printers on loopback (ippeveprinter, one that
# takes PDF and one that takes raster only) behind `-m everywhere` queues of a private
# scheduler. Each report is judged at the printer, on what it received: pages, paper (the
# document's and the job's media-col), copies (the job's or the pages repeated), and the text
# (pdftotext on the PDF printer; on the raster printer, the lines of ink on each page).
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/ippeve.sh"
e2e_need pdfinfo poppler-utils
e2e_need pdftotext poppler-utils
e2e_need lpadmin cups-client
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
: >profile.ini
export PELLMARK_PROFILE="$dir/profile.ini"
unset PELLMARK_FAULTS PELLMARK_DEBUG PELLMARK_TRACE
cupsd_start || e2e_missing "a private CUPS scheduler (cupsd.sh says why above; package cups-daemon)"
ippeve_start || e2e_missing "what the IPP Everywhere printers need (ippeve.sh names it above)"
trap 'ippeve_stop; cupsd_stop; rm -rf "$dir"' EXIT
ippeve_add_printer evepdf pdf || e2e_missing "the IPP Everywhere PDF printer (ippeve.sh says why above)"
ippeve_add_printer everaster raster ||
    e2e_missing "the IPP Everywhere raster printer (ippeve.sh says why above)"
# Raster queues need Debian's cups (cups-driverd for the model, and its raster filters).
ippeve_add_queue pdfq evepdf || e2e_missing "a driverless queue (lpadmin -m everywhere; package cups)"
ippeve_add_queue rasterq everaster ||
    e2e_missing "a driverless raster queue (lpadmin -m everywhere; packages cups and cups-filters)"

# Two pages: two lines, then one.
printf 'Driverless page one\nsecond line of page one\n\fpage two alone\n' >report.txt

# The job's attribute NAME at the printer (empty when the job did not carry it).
attr() { sed -n "s/^IPP_$2=//p" "$1.attrs" 2>/dev/null; }
# The media-col's size in hundredths of millimetres: "21000 29700".
media_size() { attr "$1" MEDIA_COL | sed -nE 's/.*x-dimension=([0-9]+) y-dimension=([0-9]+).*/\1 \2/p'; }
# The pages of a PDF as "WIDTH HEIGHT" points, one line each.
pdf_sheets() {
    pdfinfo -f 1 -l 999 "$1" 2>/dev/null |
        awk '/^Page +[0-9]+ size:/ {printf "%d %d\n", $4 + 0.5, $6 + 0.5}'
}

sent=(0 0)  # documents each printer has received so far: evepdf, everaster
jobs_sent=0  # jobs the scheduler has numbered so far
# printer | kind | queue | args | paper points | media-col | copies | note
while IFS='|' read -r printer kind queue args points media copies note; do
    set +e
    # shellcheck disable=SC2086
    timeout 120 "$PELLMARK" -interactive=none -printer_id="$queue" $args report.txt \
        </dev/null >stdout.txt 2>stderr.txt
    status=$?
    set -e
    assert_eq 0 "$status" "$note: exit status"
    assert_eq "report.txt: 2 pages to $queue (job $((jobs_sent += 1)))" "$(cat stderr.txt)" \
        "$note: one line says where it went"
    if [ "$kind" = pdf ]; then n=$((sent[0] += 1)); else n=$((sent[1] += 1)); fi
    doc=$(ippeve_wait_document "$printer" "$n" 60) || doc=/missing
    assert_eq "$media" "$(media_size "$doc")" "$note: the job's media-col size"
    assert_eq report.txt "$(attr "$doc" JOB_NAME)" "$note: the job is named after the report"
    job_copies=$(attr "$doc" COPIES)
    if [ "$kind" = pdf ]; then
        assert_eq application/pdf "$(sed -n 's/^CONTENT_TYPE=//p' "$doc.attrs" 2>/dev/null)" \
            "$note: the printer got PDF"
        # Copies travel as the job's copies or as pages repeated in the document.
        sheets=$(pdf_sheets "$doc")
        assert_eq "$((2 * copies))" "$(($(wc -l <<<"$sheets") * ${job_copies:-1}))" \
            "$note: pages times copies"
        assert_eq "$points" "$(sort -u <<<"$sheets")" "$note: every page's paper"
        assert_contains "$(pdftotext -f 1 -l 1 "$doc" - 2>&1)" \
            "$(printf 'Driverless page one\nsecond line of page one')" "$note: page 1's text"
        assert_contains "$(pdftotext -f 2 -l 2 "$doc" - 2>&1)" "page two alone" \
            "$note: page 2's text"
    else
        assert_eq image/urf "$(sed -n 's/^CONTENT_TYPE=//p' "$doc.attrs" 2>/dev/null)" \
            "$note: the printer got Apple raster"
        pages=$(python3 "$PELLMARK_SOURCE_DIR/tests/e2e/lib/raster_pages.py" "$doc" 2>&1 || true)
        assert_eq "$((2 * copies))" "$(($(grep -c '^page' <<<"$pages") * ${job_copies:-1}))" \
            "$note: pages times copies"
        assert_eq "$points" "$(sed -nE 's/.* ([0-9]+) x ([0-9]+) points.*/\1 \2/p' <<<"$pages" |
            sort -u)" "$note: every page's paper"
        # Each copy's pages in turn or each page repeated: either way two lines, then one.
        assert_eq "2 1" "$(sed -nE 's/.* ([0-9]+) lines of ink/\1/p' <<<"$pages" | sort -ru |
            tr '\n' ' ' | sed 's/ $//')" "$note: lines of ink per page"
        assert_eq "$copies" "$(grep -c ' 2 lines of ink' <<<"$pages" || true)" \
            "$note: page 1 printed once per copy"
    fi
done <<'ROWS'
evepdf|pdf|pdfq|-form_id=A4|595 842|21000 29700|1|PDF printer, A4
evepdf|pdf|pdfq|-form_id=Letter -copies=2|612 792|21590 27940|2|PDF printer, Letter, two copies
everaster|raster|rasterq|-form_id=A4|595 842|21000 29700|1|raster printer, A4
everaster|raster|rasterq|-form_id=Letter -copies=2|612 792|21590 27940|2|raster printer, Letter, two copies
ROWS

e2e_finish
