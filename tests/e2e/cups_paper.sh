#!/bin/bash
# The report's paper checked against the queue before anything is sent: a paper the queue
# has goes by the queue's own name for it (also when asked for by its size); a paper it does
# not have fails the report with the papers it has, the report kept and nothing sent. Judged
# at the printer: the capture backend's job options, the IPP Everywhere printer's media-col.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/ippeve.sh"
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
cupsd_add_model_queue genps "$CUPSD_GENERIC_PS" ||
    e2e_missing "the Generic PostScript model (package cups)"
cupsd_add_model_queue genpdf "$CUPSD_GENERIC_PDF" ||
    e2e_missing "the Generic PDF model (package cups-filters)"
ippeve_add_printer eve pdf || e2e_missing "the IPP Everywhere printer (ippeve.sh says why above)"
ippeve_add_queue driverless eve || e2e_missing "a driverless queue (lpadmin -m everywhere; package cups)"

eve_documents=0
# queue | paper options | what arrives: "media=NAME" at the capture backend, "col=W H" at the
# IPP printer, "refused" for nothing | note
while IFS='|' read -r queue args expect note; do
    [ -z "$queue" ] && continue
    printf 'a report\n' >r.txt
    rm -f log.txt
    set +e
    # shellcheck disable=SC2086
    PELLMARK_DEBUG="$dir/log.txt" timeout 120 "$PELLMARK" -interactive=none -printer_id="$queue" \
        -disposition=scratch $args r.txt </dev/null >out.txt 2>err.txt
    status=$?
    set -e
    assert_eq 0 "$status" "$note: exit status (124 is a hang)"
    case $expect in
    refused)
        assert_file r.txt "$note: the report is kept"
        assert_contains "$(cat log.txt)" "queue $queue has no paper of" "$note: the log says why"
        assert_contains "$(cat log.txt)" "Letter" "$note: the log names the papers the queue has"
        assert_eq "" "$(lpstat -o "$queue")" "$note: no job was sent"
        ;;
    media=*)
        assert_no_file r.txt "$note: printed and deleted"
        job=$(ls -t "$CUPSD_CAPTURE/$queue"/job-*.args 2>/dev/null | head -n 1)
        assert_contains "$(cat "$job" 2>/dev/null)" "$expect" "$note: the paper at the backend"
        ;;
    col=*)
        assert_no_file r.txt "$note: printed and deleted"
        eve_documents=$((eve_documents + 1))
        doc=$(ippeve_wait_document eve "$eve_documents" 60) || doc=/missing
        assert_eq "${expect#col=}" "$(sed -nE 's/^IPP_MEDIA_COL=.*x-dimension=([0-9]+) y-dimension=([0-9]+).*/\1 \2/p' \
            "$doc.attrs" 2>/dev/null)" "$note: the job's media-col at the printer"
        ;;
    esac
done <<'ROWS'
genps|-form_id=Statement|refused|a PPD queue without Statement refuses it instead of printing on its default
genps|-form_id=A4|media=iso_a4_210x297mm|a PPD queue takes A4 by its own name
genpdf|-form_id=A5|media=iso_a5_148x210mm|a PPD queue with A5 prints A5
driverless|-form_id=A5|refused|a driverless printer that lists no A5: nothing is sent
driverless|-form_id=Legal|col=21590 35560|a driverless printer takes Legal
driverless|-width=210m -length=297m|col=21000 29700|a size given in millimetres goes as the printer's A4
ROWS

e2e_finish
