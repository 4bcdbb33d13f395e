#!/bin/bash
# Fonts as the page shows them: the printer's own font keeps every glyph inside its cell at
# zero margins, a report font at a given pitch takes the lines its face's Windows metrics
# give, and a proportional face advances each glyph by its own width on both PDF paths.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/render.sh"
e2e_tmpdir
cd "$E2E_TMP"
render_profile
mkdir -p cairo
printf 'PDFC=pdf,%s/cairo,engine=cairo\n' "$E2E_TMP" >>profile.ini

# Accented capitals on the top line of a page without margins (254 dpi: one device unit is
# one pixel at -r 254). Line 3 repeats line 1 where nothing can cut it: the two must show the
# same ink, so the accents and the cedilla of the top line are all on the page.
printf 'M\xdcLLER S.\xc0 \xc7\xc5\xd1 gjpq\n\nM\xdcLLER S.\xc0 \xc7\xc5\xd1 gjpq\n' >accents.txt
render_run -interactive=none -printer_id=PDF254 accents.txt
assert_eq 0 "$E2E_STATUS" "accents: exit status"
pdftoppm -r 254 -gray -aa no -aaVector no -f 1 -l 1 out/accents.pdf accents
ink=$(python3 - accents-1.pgm <<'PY'
import os, sys
sys.path.insert(0, os.environ["PELLMARK_SOURCE_DIR"] + "/tests/e2e/lib")
import bbox_compare
w, h, px = bbox_compare.read_pgm(sys.argv[1])
line = 42  # 6 lines per inch at 254 dpi
def dark(top, bottom):
    return sum(1 for y in range(top, bottom) for x in range(w) if px[y * w + x] < 128)
print(dark(0, line * 3 // 2), dark(line * 3 // 2, line * 7 // 2))
PY
)
read -r top_ink third_ink <<<"$ink"
assert_eq "$third_ink" "$top_ink" "accents: the top line shows the ink of the same line lower down"
assert_contains "$(pdftotext out/accents.pdf -)" "MÜLLER S.À" "accents: text"

# -pitch=10 on the 600-dpi PDF printer (A4, quarter-inch margins: 6716 units high): the
# Liberation Mono cell is 69 + 25 = 94 units, so a page holds 71 lines.
lines 100 "line " >numbered.txt
render_run -interactive=none -printer_id=PDF -pitch=10 numbered.txt
assert_eq 0 "$E2E_STATUS" "-pitch=10: exit status"
assert_eq "line 71" "$(pdftotext -f 1 -l 1 out/numbered.pdf - | grep 'line' | tail -n 1)" \
    "-pitch=10: the last line of page 1"
assert_eq "GetTextMetricsA height=94 externalLeading=0" \
    "$(calls GetTextMetricsA:height,externalLeading | tail -n 1)" \
    "-pitch=10: the report font's cell"

# Narrow and wide letters: in a proportional face ten i take far less room than ten W; in a
# fixed face the same. Both PDF paths, the direct writer and cairo.
printf 'iiiiiiiiii\nWWWWWWWWWW\n' >widths.txt
# printer | face | ratio of the widths: "narrow" (i under half of W) or "even"
while IFS='|' read -r printer face expect; do
    rm -f out/widths*.pdf cairo/widths*.pdf  # each run writes its own widths.pdf
    render_run -interactive=none -printer_id="$printer" "-font=$face" widths.txt
    dir=out
    [ "$printer" = PDFC ] && dir=cairo
    got=$(pdftotext -bbox "$dir/widths.pdf" - | python3 -c '
import re, sys
w = {m.group(3): float(m.group(2)) - float(m.group(1)) for m in re.finditer(
    r"<word xMin=\"([\d.]+)\" yMin=\"[\d.]+\" xMax=\"([\d.]+)\" yMax=\"[\d.]+\">(\w+)</word>", sys.stdin.read())}
i, W = w.get("iiiiiiiiii"), w.get("WWWWWWWWWW")
if i is None or W is None: print("words not found: %s" % sorted(w)); sys.exit()
print("narrow" if i < W / 2 else "even" if abs(i - W) < 0.05 * W else "i %.1f W %.1f" % (i, W))')
    assert_eq "$expect" "$got" "$printer -font=$face: widths of ten i against ten W"
done <<'CASES'
PDF|Arial|narrow
PDFC|Arial|narrow
PDF|Times New Roman|narrow
PDFC|Times New Roman|narrow
PDF|Courier New|even
CASES

e2e_finish
