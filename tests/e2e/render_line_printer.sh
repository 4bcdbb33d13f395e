#!/bin/bash
# A raw line printer keeps the length of pre-printed forms: no margins, so a Letter page
# holds 66 lines of 1/6 inch, and each page ends with exactly one form feed.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
unset PELLMARK_DEBUG PELLMARK_TRACE PELLMARK_FAULTS PELLMARK_PLATFORM_ID
export CUPS_SERVER="$dir/no-cups.sock"
printf '[devices]\nLP=raw,%s/lp.prn\n' "$dir" >win.ini
export PELLMARK_PROFILE="$dir/win.ini"

# form N: the 66 numbered lines of one form, each ended by a line feed.
form() { for i in $(seq 1 66); do printf 'line %02d\n' "$i"; done; }
form >one.txt
{ form; form; } >two.txt
{ form; printf '\f'; form; } >extra_ff.txt
{ form | head -c -1; printf '\f'; form; } >ff_ends_line.txt

# Lines (line feeds) on each page of the printer's output, one number per form feed.
pages() { python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); print(" ".join(str(p.count(b"\n")) for p in d.split(b"\f")[:-1]), "+", len(d.split(b"\f")[-1]))' lp.prn; }

# note | report | line feeds per page, then "+ bytes after the last form feed"
rows=(
    "one form fills one Letter page|one.txt|66 + 0"
    "two forms without form feeds break after each 66th line|two.txt|66 66 + 0"
    "a form feed on a line of its own after a full page gives an empty page|extra_ff.txt|66 0 66 + 0"
)
for raw in "" -raw; do
    for row in "${rows[@]}"; do
        IFS='|' read -r note report expected <<<"$row"
        rm -f lp.prn
        e2e_run -printer_id=LP -form_id=Letter $raw "$report"
        assert_eq "$expected" "$(pages)" "${raw:-text}: $note"
    done
done
# With -raw the 66th line's own form feed ends the page without a line feed before it.
rm -f lp.prn
e2e_run -printer_id=LP -form_id=Letter -raw ff_ends_line.txt
assert_eq "65 66 + 0" "$(pages)" "-raw: a form feed that ends the 66th line ends that page only"

e2e_finish
