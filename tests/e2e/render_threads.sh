#!/bin/bash
# Pages deflated on a worker thread give the document the single-thread writer gives, byte for
# byte: the same reports printed with PELLMARK_PDF_THREADS=1 and =2 must match. The reports
# cover the paths of the page writer: a long report (many pages in flight one after another),
# bold and underline runs, escapes in strings, a ruler, and a proportional face drawn glyph by
# glyph.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/render.sh"
e2e_tmpdir
cd "$E2E_TMP"
render_profile

{
    printf 'B\bBo\bol\bld\bd and u\b_n\b_d\b_e\b_r\b_ (parens) \\ back Caf\xe9 \x80\r\n'
    for i in $(seq 1 3000); do
        printf 'row %05d %10d.%02d  %-30s|\r\n' "$i" $((i * 7919)) $((i % 100)) "item $i"
        [ $((i % 10)) -eq 0 ] && printf 'T\bTo\bot\bta\bal\bl  u\b_n\b_d\b_e\b_r\b_\r\n'
        [ $((i % 250)) -eq 0 ] && printf '\f'
    done
} >long.txt
printf 'one page\r\n\fanother page\r\n' >short.txt

# note | report | options | the report's last line
while IFS='|' read -r note report options last; do
    base=${report%.txt}
    for threads in 1 2; do
        # shellcheck disable=SC2086
        PELLMARK_PDF_THREADS=$threads render_run -interactive=none -printer_id=PDF $options "$report"
        assert_eq 0 "$E2E_STATUS" "$note: exit status with $threads thread(s)"
        mv "out/$base.pdf" "$base-$threads.pdf" 2>/dev/null || true
    done
    assert_eq "same" "$(cmp -s "$base-1.pdf" "$base-2.pdf" && echo same || echo differ)" \
        "$note: one thread and two give the same bytes"
    assert_contains "$(pdftotext "$base-2.pdf" - 2>&1)" "$last" "$note: the last line is there"
    rm -f "$base"-*.pdf
done <<'CASES'
long report, landscape at 9 points|long.txt|-orientation=landscape -pitch=9|row 03000
long report with a ruler|long.txt|-ruler|row 03000
short report, two pages|short.txt||another page
long report in a proportional face|long.txt|-font=Arial|03000
CASES

e2e_finish
