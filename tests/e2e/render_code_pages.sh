#!/bin/bash
# Reports in the Windows and DOS code pages, printed to PDF and read back as Unicode: the code
# page comes from PELLMARK_CODEPAGE or the profile's [pellmark] codepage=, -ansi reads a DOS
# report through the code page's DOS pair (or [pellmark] oemcodepage=), the PDF's text is
# searchable in the report's own script, and its font has the script's letters.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/render.sh"
for tool in pdftotext pdffonts fc-list python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
e2e_tmpdir
cd "$E2E_TMP"
render_profile
cp profile.ini plain.ini

# The PostScript name of the PDF's (first) font, without its subset tag.
pdf_font_name() { pdffonts "$1" | awk 'NR==3{print $1}' | sed 's/^[A-Z]*+//'; }

# name | PELLMARK_CODEPAGE | profile lines | options | python codec | text | note
while IFS='|' read -r name env profile options codec text note; do
    python3 -c 'import sys; open(sys.argv[1], "wb").write((sys.argv[3] + "\n").encode(sys.argv[2]))' \
        "$name.txt" "$codec" "$text"
    cp plain.ini profile.ini
    [[ -n $profile ]] && printf '[pellmark]\n%b\n' "$profile" >>profile.ini
    if [[ -n $env ]]; then export PELLMARK_CODEPAGE=$env; else unset PELLMARK_CODEPAGE; fi
    # shellcheck disable=SC2086
    render_run -interactive=none $options "$name.txt"
    unset PELLMARK_CODEPAGE
    got=$(pdftotext -enc UTF-8 -raw "out/$name.pdf" - 2>&1 | sed '/^\f*$/d')
    if [[ $codec == cp1255 ]]; then
        # The report's bytes are drawn in their order, left to right, and the reader turns a
        # right-to-left word round: the same letters, the bidirectional marks aside.
        got=$(python3 -c 'import sys; print("".join(sorted(c for c in sys.argv[1] if not 0x202a <= ord(c) <= 0x202e)))' "$got")
        text=$(python3 -c 'import sys; print("".join(sorted(sys.argv[1])))' "$text")
    fi
    assert_eq "$text" "$got" "$note: the text, read back as Unicode"
    letter=$(python3 -c 'import sys; print("%04x" % next(ord(c) for c in sys.argv[1] if ord(c) > 0x7f and c.isalpha()))' "$text")
    # A viewer draws a simple font's bytes by its encoding: letters that Windows-1252 lacks
    # must be named there, not left to WinAnsi's accents.
    if ! python3 -c 'import sys; sys.argv[1].encode("cp1252")' "$text" 2>/dev/null; then
        assert_eq Custom "$(pdffonts "out/$name.pdf" | awk 'NR==3{print $3}')" \
            "$note: the font's encoding names the code page's letters"
    fi
    font=$(pdf_font_name "out/$name.pdf")
    covering=$(fc-list ":postscriptname=$font:charset=$letter" postscriptname | head -n 1)
    assert_contains "$covering" "$font" "$note: the font ($font) has the script's letters (U+$letter)"
done <<'TABLE'
w1252||||cp1252|Café Zoë — Øresund 12 €|Windows-1252 by default
w1250|1250|||cp1250|Zażółć gęślą jaźń — Łódź|Central European from the environment
w1251|1251|||cp1251|Счёт № 42 — Иванов И.И.|Cyrillic from the environment
p1251||codepage=1251||cp1251|Итого к оплате: 1 250,00 руб.|Cyrillic from the profile
e1251|1251|codepage=1250||cp1251|Склад Москва|the environment beats the profile
w1253|1253|||cp1253|Τιμολόγιο αριθ. 7|Greek
w1254|1254|||cp1254|Fatura Şişli İstanbul|Turkish
w1255|1255|||cp1255|חשבונית 7|Hebrew, in a face that has it
w1257|1257|||cp1257|Sąskaita Vilnius Rīga|Baltic
d866|1251||-ansi|cp866|Склад: остаток 5 шт.|DOS Cyrillic read with -ansi through 866
d852|1250||-ansi|cp852|Účet č. 7 Łódź|DOS Central European read with -ansi through 852
d850|||-ansi|cp850|Köln-Süd Weißwein Ø 4 °C|DOS Western read with -ansi through 850
o855|1251|oemcodepage=855|-ansi|cp855|Склад Київ|the profile's OEM code page
TABLE

# The same Cyrillic report through cairo's PDF (the other drawing engine).
cp plain.ini profile.ini
cp w1251.txt cairo.txt
PELLMARK_CODEPAGE=1251 PELLMARK_PDF_ENGINE=cairo render_run -interactive=none cairo.txt
assert_eq "Счёт № 42 — Иванов И.И." "$(pdftotext -enc UTF-8 -raw out/cairo.pdf - | sed '/^\f*$/d')" \
    "Cyrillic through cairo: the text, read back as Unicode"

# -oem translates the report into the DOS pair: with 1251 the text drawn is code page 866.
printf '%s\n' "Счёт" | iconv -f UTF-8 -t CP1251 >oem.txt
PELLMARK_CODEPAGE=1251 render_run -interactive=none -oem oem.txt
assert_contains "$(calls TextOutA:text)" "TextOutA text=\u0091\u00e7\u00f1\u00e2" \
    "-oem with 1251: the text drawn is the report's 866 bytes"

e2e_finish
