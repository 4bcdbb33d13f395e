#!/bin/bash
# Paper names the form table lacks, on the file printers: a name libcups knows (a PPD, PWG or
# legacy name) gives the page that size; an unknown one leaves the printer's default paper.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/render.sh"
e2e_tmpdir
cd "$E2E_TMP"
render_profile
export CUPS_SERVER=/nonexistent/cups.sock PAPERSIZE=a4
printf 'x\n' >r.txt

# form | sheet in points | note
while IFS='|' read -r form sheet note; do
    rm -f out/r.pdf
    render_run -interactive=none "-form_id=$form" r.txt
    got=$(pdfinfo out/r.pdf 2>&1 | awk '/^Page size:/ {printf "%d %d", $3 + 0.5, $5 + 0.5}')
    assert_eq "$sheet" "$got" "$note"
done <<'ROWS'
A6|298 420|a PPD name (A6)
iso_b6_125x176mm|354 499|a PWG name (ISO B6)
Invoice 3-part|595 842|a name nobody knows: the system paper (A4)
ROWS

e2e_finish
