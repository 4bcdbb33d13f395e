#!/bin/bash
# -copies with and without -collate reach the printer as asked on every kind of queue: a PPD
# queue (the filters lay the copies out: page order at the capture backend), a text-only
# queue and a raw queue (the backend is handed the copies and the collation), and a
# driverless queue (the IPP Everywhere printer's received job attributes).
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/ippeve.sh"
e2e_need lpadmin cups-client
e2e_need pdftotext poppler-utils
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
: >profile.ini
export PELLMARK_PROFILE="$dir/profile.ini"
unset PELLMARK_FAULTS PELLMARK_DEBUG PELLMARK_TRACE
cupsd_start || e2e_missing "a private CUPS scheduler (cupsd.sh says why above; package cups-daemon)"
ippeve_start || e2e_missing "what the IPP Everywhere printers need (ippeve.sh names it above)"
trap 'ippeve_stop; cupsd_stop; rm -rf "$dir"' EXIT
cupsd_add_model_queue ppd "$CUPSD_GENERIC_PDF" || e2e_missing "the Generic PDF model (package cups-filters)"
cupsd_add_model_queue text "$CUPSD_TEXT_ONLY" || e2e_missing "the Generic Text-Only model (package cups-filters)"
cupsd_add_raw_queue raw
ippeve_add_printer eve pdf || e2e_missing "the IPP Everywhere printer (ippeve.sh says why above)"
ippeve_add_queue driverless eve || e2e_missing "a driverless queue (lpadmin -m everywhere; package cups)"
printf 'page one\n\fpage two\n' >r.txt

# The pages of the last captured job of QUEUE, in order, by their first words ("1 2 1 2").
page_order() {
    local job
    job=$(cupsd_wait_capture "$1" "$2") || return 0
    sed -n '/%PDF/,$p' "$job" >doc.pdf
    pdftotext doc.pdf - 2>/dev/null | tr -d '\f' | sed -n 's/^page \(one\|two\)$/\1/p' | sed 's/one/1/;s/two/2/' |
        tr '\n' ' ' | sed 's/ $//'
}
backend_arg() { sed -n "s/^$3=//p" "$CUPSD_CAPTURE/$1/job-$2.args" 2>/dev/null; }
eve_sent=0

# queue | collate? | what arrives | note
while IFS='|' read -r queue collate expect note; do
    [ -z "$queue" ] && continue
    set +e
    PELLMARK_TRACE="$dir/trace.jsonl" timeout 120 "$PELLMARK" -interactive=none -printer_id="$queue" \
        -copies=2 $collate r.txt </dev/null >out.txt 2>err.txt
    status=$?
    set -e
    assert_eq 0 "$status" "$note: exit status"
    id=$(python3 "$PELLMARK_SOURCE_DIR/tests/e2e/lib/trace_calls.py" trace.jsonl StartDocA:ret | sed 's/.*ret=//')
    handling=separate-documents-uncollated-copies
    [ -n "$collate" ] && handling=separate-documents-collated-copies
    case $queue in
    ppd) assert_eq "$expect" "$(page_order ppd "$id")" "$note: pages as the backend got them" ;;
    text | raw)
        cupsd_wait_capture "$queue" "$id" >/dev/null || true
        assert_eq 2 "$(backend_arg "$queue" "$id" copies)" "$note: the backend is handed two copies"
        assert_contains "$(backend_arg "$queue" "$id" options)" "multiple-document-handling=$handling" \
            "$note: and the collation"
        ;;
    driverless)
        eve_sent=$((eve_sent + 1))
        doc=$(ippeve_wait_document eve "$eve_sent" 60) || doc=/missing
        assert_eq 2 "$(sed -n 's/^IPP_COPIES=//p' "$doc.attrs" 2>/dev/null)" "$note: copies at the printer"
        assert_eq "$handling" "$(sed -n 's/^IPP_MULTIPLE_DOCUMENT_HANDLING=//p' "$doc.attrs" 2>/dev/null)" \
            "$note: collation at the printer"
        ;;
    esac
done <<'ROWS'
ppd||1 1 2 2|PPD queue, uncollated
ppd|-collate|1 2 1 2|PPD queue, collated
text|||text-only queue, uncollated
text|-collate||text-only queue, collated
raw|||raw queue, uncollated
raw|-collate||raw queue, collated
driverless|||driverless queue, uncollated
driverless|-collate||driverless queue, collated
ROWS

e2e_finish
