#!/bin/bash
# Copies on the printers that have no copy count of their own: the built-in PDF and PostScript
# printers, profile pdf, ps and raw printers and |command ports repeat the document's pages,
# page by page or as whole documents in order (-collate), as the device mode says.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/render.sh"
e2e_tmpdir
cd "$E2E_TMP"
render_profile
cat >>profile.ini <<INI
PS=ps,$E2E_TMP/out
Piped=pdf,|cat >$E2E_TMP/out/piped.pdf
PipedLP=raw,|cat >$E2E_TMP/out/piped.prn
INI
export CUPS_SERVER=/nonexistent/cups.sock  # no scheduler: the file printers alone

printf 'one\n\ftwo\n\fthree\n' >r.txt

# The pages of a document, "one|two|..." (PostScript through Ghostscript, line-printer output
# split at its form feeds).
pages_of() {
    case $1 in
    *.ps)
        gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- "$1" 2>/dev/null |
            tr -d '\r\f' | awk 'NF {print $1}' | paste -sd '|'
        ;;
    *.prn) tr -d '\r\n' <"$1" | tr '\f' '\n' | paste -sd '|' ;;
    *)
        local n i
        n=$(pdfinfo "$1" | awk '/^Pages:/ {print $2}')
        for ((i = 1; i <= n; i++)); do pdftotext -f "$i" -l "$i" "$1" - | tr -d '\f' | awk 'NF {print $1}'
        done |
            paste -sd '|'
        ;;
    esac
}

# args ; document ; pages ; note
while IFS=';' read -r args file expected note; do
    rm -f out/*
    # shellcheck disable=SC2086
    render_run -interactive=none $args r.txt
    assert_eq 0 "$E2E_STATUS" "$note: exit status"
    assert_eq "$expected" "$(pages_of "out/$file" 2>&1)" "$note: pages"
done <<ROWS
-printer_id=PDF -copies=2;r.pdf;one|one|two|two|three|three;direct PDF, uncollated: each page repeated
-printer_id=PDF -copies=2 -collate;r.pdf;one|two|three|one|two|three;direct PDF, collated: whole documents
-printer_id=PDF -copies=1;r.pdf;one|two|three;one copy
-printer_id=PS -copies=3 -collate;r.ps;one|two|three|one|two|three|one|two|three;PostScript, collated
-printer_id=LP -copies=2;lp.prn;one|one|two|two|three|three;line printer, uncollated
-printer_id=PipedLP -copies=2 -collate;piped.prn;one|two|three|one|two|three;line printer on a command, collated
-printer_id=Piped -copies=2;piped.pdf;one|one|two|two|three|three;PDF on a command, uncollated
ROWS

# Through cairo (a document drawn by cairo rather than written directly).
rm -f out/*
PELLMARK_PDF_ENGINE=cairo render_run -interactive=none -printer_id=PDF -copies=2 -collate r.txt
assert_eq "one|two|three|one|two|three" "$(pages_of out/r.pdf)" "cairo PDF, collated"

# The built-in PostScript printer writes beside the report.
render_run -interactive=none -printer_id=PostScript -copies=2 r.txt
assert_eq "one|one|two|two|three|three" "$(pages_of r.ps)" "built-in PostScript, uncollated"

# Cancel while copies are made leaves no document behind.
rm -f out/*
PELLMARK_FAULTS=Cancel#2=1 render_run -printer_id=PDF -copies=3 -collate r.txt
assert_no_file out/r.pdf "cancelled during collated copies: no document"

e2e_finish
