#!/bin/bash
# The direct PostScript writer against the direct PDF writer: the same report printed on the
# PostScript and the PDF printer must give the same pages, words and ink. Ghostscript renders
# both documents (the PostScript as it is) and the pictures must agree within antialiasing;
# ps2pdf reads the PostScript without a word on stderr, and the words of its PDF stand where
# the PDF printer's do. Also: the document's structure comments, the faces embedded once, the
# cairo engine kept for PostScript, and the cairo fallback for a face that is not TrueType.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/render.sh"
for tool in gs ps2pdf pdftotext pdftoppm; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (ghostscript, poppler-utils)"; exit 1; }
done
e2e_tmpdir
cd "$E2E_TMP"
render_profile
mkdir -p ps cairo
printf 'PS=ps,%s/ps\nPSC=ps,%s/cairo,engine=cairo\n' "$E2E_TMP" "$E2E_TMP" >>profile.ini
compare=$PELLMARK_SOURCE_DIR/tests/e2e/lib/bbox_compare.py
cp "$PELLMARK_SOURCE_DIR/samples/invoice.txt" invoice.txt
cp "$PELLMARK_SOURCE_DIR/samples/listing132.txt" listing.txt

# Every kind of drawing: bold, underline, both, a ruler, a form feed, parentheses and
# backslashes (escaped in PostScript strings), bytes past ASCII, a line past 255 columns.
{
    printf 'Quarterly figures                                   page one\r\n'
    printf 'B\bBo\bol\bld\bd heading and u\b_n\b_d\b_e\b_r\b_l\b_i\b_n\b_e\b_d\b_ words\r\n'
    printf 'B\bB\b_o\bo\b_t\bt\b_h\bh\b_ at once, then plain (parens) \\ back ) ( \\\\\r\n'
    for i in $(seq 1 20); do printf 'row %02d %8d.%02d  %-20s|\r\n' "$i" $((i * 137)) $((i % 100)) "item $i"; done
    printf '\f'
    printf 'Second page: Caf\xe9 \xb7 \x80 12 \xe0\xe9\xee\xf5\xfc \xd7\r\n'
    printf '%s\r\n' "$(printf '(\\)%.0s' $(seq 1 90))"
} >fixture.txt

# gs_pages DOC PREFIX: Ghostscript's 50-dpi grey pictures of DOC as PREFIX-N.pgm.
gs_pages() {
    rm -f "$2"-*.pgm
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r50 -dTextAlphaBits=4 \
        -dGraphicsAlphaBits=4 -sOutputFile="$2-%d.pgm" "$1" 2>gs.err
    assert_eq "" "$(cat gs.err)" "$3: Ghostscript renders $1 without a word"
}

# Prints REPORT with OPTIONS on PDF and PS and compares the two. Sets PS_DOC.
both_ways() {
    local note=$1 report=$2 base
    shift 2
    base=${report%.txt}
    rm -f "out/$base.pdf" "ps/$base.ps"
    render_run -interactive=none -printer_id=PDF "$@" "$report"
    assert_eq 0 "$E2E_STATUS" "$note: PDF exit status"
    render_run -interactive=none -printer_id=PS "$@" "$report"
    assert_eq 0 "$E2E_STATUS" "$note: PostScript exit status"
    PS_DOC=ps/$base.ps
    assert_eq "%!PS-Adobe-3.0" "$(head -n 1 "$PS_DOC")" "$note: a DSC PostScript document"
    assert_not_contains "$(grep -a '^%%Creator' "$PS_DOC")" "cairo" "$note: written directly"
    ps2pdf "$PS_DOC" ps.pdf 2>ps2pdf.err
    assert_eq "" "$(cat ps2pdf.err)" "$note: ps2pdf reads it without a word"
    pdftotext -bbox "out/$base.pdf" pdf.html
    pdftotext -bbox ps.pdf ps.html
    # ps2pdf gives whole points of the size that a page asks for (595.32 x 841.92 becomes
    # 595 x 842), and its fonts' own ascent and descent, from which poppler makes the
    # words' heights (and, on a proportional face, its reading order): the words of both
    # are put in line order, left to right, and within a point of size compared on the PDF
    # printer's page sizes and word heights, along the line. The pictures compare everything.
    python3 - pdf.html ps.html <<'PY'
import re, sys
page = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', re.S)
word = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')
def in_lines(words):
    out, line = [], []
    for w in sorted(words, key=lambda w: float(w[1]) + float(w[3])):
        middle = float(w[1]) + float(w[3])
        if line and middle - (float(line[0][1]) + float(line[0][3])) > 6:
            out += sorted(line, key=lambda w: float(w[0]))
            line = []
        line.append(w)
    return out + sorted(line, key=lambda w: float(w[0]))
def pages(path):
    return [(m.group(1), m.group(2), in_lines(word.findall(m.group(3))))
            for m in page.finditer(open(path).read())]
def write(path, doc):
    with open(path, "w") as out:
        for width, height, words in doc:
            out.write('<page width="%s" height="%s">\n' % (width, height))
            for w in words:
                out.write('<word xMin="%s" yMin="%s" xMax="%s" yMax="%s">%s</word>\n' % w)
            out.write("</page>\n")
want, got = pages(sys.argv[1]), pages(sys.argv[2])
for n, (a, b) in enumerate(zip(want, got)):
    size = (a[0], a[1]) if all(abs(float(x) - float(y)) < 1 for x, y in zip(a[:2], b[:2])) else b[:2]
    words = [(g[0], w[1], g[2], w[3], g[4]) if w[4] == g[4] else g for w, g in zip(a[2], b[2])]
    got[n] = (size[0], size[1], words + b[2][len(words):])
write(sys.argv[1], want)
write(sys.argv[2], got)
PY
    gs_pages "out/$base.pdf" pdf "$note"
    gs_pages "$PS_DOC" ps "$note"
    assert_eq "" "$(python3 "$compare" pdf.html ps.html pdf ps 2>&1)" \
        "$note: same pages, words and ink on the PDF and the PostScript printer"
}

# note | report | options
while IFS='|' read -r note report options; do
    # shellcheck disable=SC2086
    both_ways "$note" "$report" $options
done <<'CASES'
invoice sample: bold, underline, accents|invoice.txt|
132-column listing, landscape at 8 points|listing.txt|-orientation=landscape -pitch=8
fixture with a ruler, escapes, two pages|fixture.txt|-ruler
fixture on A4 landscape|fixture.txt|-form_id=A4 -orientation=landscape
fixture in a proportional face (glyph by glyph)|fixture.txt|-font=Arial
CASES

# A face without a bold variant: bold runs stroke their outlines as well as filling them.
if fc-list : family | grep -qx 'DejaVu Math TeX Gyre'; then
    both_ways "face without a bold variant (emboldened outlines)" fixture.txt \
        '-font=DejaVu Math TeX Gyre'
else
    e2e_fail "a face without a bold variant" "DejaVu Math TeX Gyre (fonts-dejavu-extra)" "not installed"
fi

# The structure of the last documents: the comments a spooler reads, the page count at the
# end, the faces embedded once in the setup, the paper asked for on each page.
both_ways "fixture, Letter portrait" fixture.txt -form_id=Letter
comment() { grep -a "^%%$1" "$PS_DOC" | head -n 1; }
assert_eq "%%Title: fixture.txt" "$(comment Title)" "title comment"
assert_eq "%%LanguageLevel: 2" "$(comment LanguageLevel)" "language level"
assert_eq "%%BoundingBox: 18 18 594 774" "$(comment BoundingBox:)" "bounding box: the printable area"
assert_eq "%%DocumentMedia: Plain 612 792 0 () ()" "$(comment DocumentMedia)" "document media"
assert_eq "2" "$(grep -ac '^%%Page: ' "$PS_DOC")" "two %%Page comments"
assert_eq "%%Pages: 2" "$(grep -a '^%%Pages: [0-9]' "$PS_DOC")" "page count in the trailer"
assert_eq "2" "$(grep -ac '^612 792 SZ$' "$PS_DOC")" "each page asks for its paper"
fonts=$(grep -a '^%%BeginResource: font' "$PS_DOC" | awk '{print $3}' | sed 's/^[A-Z]*+//' | sort)
assert_eq "LiberationMono LiberationMono-Bold" "$(echo $fonts)" "regular and bold faces, once each"
assert_eq "" "$(LC_ALL=C grep -an '[^[:print:][:space:]]' "$PS_DOC" | head -n 3)" "7-bit text only"
assert_eq "0" "$(awk 'length > 255' "$PS_DOC" | wc -l)" "no line longer than 255 characters"
assert_contains "$(pdftotext ps.pdf -)" "Bold heading and underlined words" "the text survives"

# A report without lines is one blank page, as on the other printers.
: >empty.txt
render_run -interactive=none -printer_id=PS empty.txt
assert_eq "%%Pages: 1" "$(grep -a '^%%Pages: [0-9]' ps/empty.ps)" "empty report: one blank page"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage ps/empty.ps >gs.out 2>&1 || true
assert_eq "" "$(cat gs.out)" "empty report: Ghostscript reads it without a word"

# A title past ASCII stays 7-bit: an escaped string.
cp fixture.txt "$(printf 'Caf\xc3\xa9 (1).txt')"
render_run -interactive=none -printer_id=PS "$(printf 'Caf\xc3\xa9 (1).txt')"
assert_eq '%%Title: (Caf\303\251 \(1\).txt)' "$(grep -a '^%%Title' "$(printf 'ps/Caf\xc3\xa9 (1).ps')")" \
    "UTF-8 title as an escaped string"

# A destination that fails (a full disk) fails the document and keeps the report.
printf 'Full=ps,/dev/full\n' >>profile.ini
cp fixture.txt full.txt
render_run -interactive=none -disposition=scratch -printer_id=Full full.txt
assert_contains "$E2E_STDERR" "(Out of disk)" "full disk: the spooler result says so"
assert_file full.txt "full disk: the report is kept"
assert_contains "$(cat log.txt)" "Keeping full.txt: it was not printed" "full disk: log"

# engine=cairo and PELLMARK_PDF_ENGINE=cairo keep the cairo road for PostScript.
render_run -interactive=none -printer_id=PSC fixture.txt
assert_contains "$(grep -a '^%%Creator' cairo/fixture.ps)" "cairo" "engine=cairo draws with cairo"
rm -f ps/fixture.ps
PELLMARK_PDF_ENGINE=cairo render_run -interactive=none -printer_id=PS fixture.txt
assert_contains "$(grep -a '^%%Creator' ps/fixture.ps)" "cairo" \
    "PELLMARK_PDF_ENGINE=cairo: PostScript drawn with cairo"

# A document whose face is not TrueType (CFF) is drawn with cairo from start to end.
if fc-list :fontformat=CFF family | grep -q 'Nimbus Mono PS'; then
    rm -f ps/fixture.ps
    render_run -interactive=none -printer_id=PS '-font=Nimbus Mono PS' fixture.txt
    assert_eq 0 "$E2E_STATUS" "CFF face: exit status"
    assert_contains "$(grep -a '^%%Creator' ps/fixture.ps)" "cairo" "CFF face: the document goes to cairo"
fi

e2e_finish
