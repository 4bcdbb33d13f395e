#!/bin/bash
# A text-only queue (Debian's Generic Text-Only model and its text filter) keeps the report's
# pages: a 66-line form at 6 lines an inch fills one sheet per page, each sheet ended by one
# form feed, the lines starting at the sheet's top and left edge as the report has them,
# instead of the filter's own page length and margins breaking each page into one and a bit
# sheets. Judged on what the capture backend receives.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
e2e_need lpadmin cups-client
e2e_need python3 python3
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
: >profile.ini
export PELLMARK_PROFILE="$dir/profile.ini"
unset PELLMARK_FAULTS PELLMARK_DEBUG PELLMARK_TRACE
cupsd_start || e2e_missing "a private CUPS scheduler (cupsd.sh says why above; package cups-daemon)"
trap 'cupsd_stop; rm -rf "$dir"' EXIT
cupsd_add_model_queue text "$CUPSD_TEXT_ONLY" ||
    e2e_missing "the Generic Text-Only model (packages cups and cups-filters)"

# Sheets as "LINES LINES ...", one count per form feed, and the first line of each sheet.
sheets() {
    python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(b"\f")
print(" ".join(str(p.count(b"\n")) for p in parts[:-1]), "| tail:", len(parts[-1]))
print(" ".join(p.split(b"\r\n")[0].decode("latin-1").replace(" ", "_") for p in parts[:-1]))
PY
}

job=0
# form lines | form feeds between pages? | sheets expected | first lines | note
while IFS='|' read -r lines pages expect first note; do
    [ -z "$note" ] && continue
    python3 -c "
import sys
n, pages = int(sys.argv[1]), int(sys.argv[2])
sys.stdout.write('\f'.join(''.join('p%d line %02d\n' % (p, i) for i in range(1, n + 1)) for p in range(1, pages + 1)))
" "$lines" "$pages" >form.txt
    set +e
    timeout 120 "$PELLMARK" -interactive=none -printer_id=text -pitch=10 form.txt </dev/null >out.txt 2>err.txt
    status=$?
    set -e
    job=$((job + 1))
    assert_eq 0 "$status" "$note: exit status"
    doc=$(cupsd_wait_capture text "$job") || doc=/missing
    got=$(sheets "$doc" 2>&1)
    assert_eq "$expect | tail: 0" "$(head -n 1 <<<"$got")" "$note: lines on each sheet"
    assert_eq "$first" "$(tail -n 1 <<<"$got")" "$note: each sheet's first line, from its left edge"
done <<'ROWS'
66|2|66 66|p1_line_01 p2_line_01|two full 66-line pages: two sheets
10|3|10 10 10|p1_line_01 p2_line_01 p3_line_01|short pages end at their form feeds
ROWS

e2e_finish
