#!/bin/bash
# Wide reports and reports written for a printer language, printed to PDF and read back: lines
# cut at the page's edge are said once per report, -pitch=fit puts every column on the page,
# and -format=pcl|escp|auto takes the printer's commands out of the text and carries out the
# ones that change its look.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/render.sh"
for tool in pdftotext pdffonts python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
e2e_tmpdir
cd "$E2E_TMP"
render_profile
samples=$PELLMARK_SOURCE_DIR/samples
grid=$PELLMARK_SOURCE_DIR/tests/e2e/lib/grid_check.py

text_of() { pdftotext -enc UTF-8 -layout "$1" -; }
# The printed text must hold no escape byte and no piece of a command's parameters.
assert_clean() {
    local text=$1 note=$2
    assert_not_contains "$text" $'\e' "$note: no escape byte"
    local leaked
    leaked=$(grep -oE '\(s[0-9.]+[A-Za-z]|&[a-z][0-9]+[A-Z@]|&d@|@PJL' <<<"$text" | head -n 3 || true)
    assert_eq "" "$leaked" "$note: no command parameters"
}

# ---- Lines cut at the page's edge, and -pitch=fit -------------------------------------------
cp "$samples/listing132.txt" w.txt
wide=$(awk 'length($0) > 81 {n++} END {print n}' <(sed 's/ *$//' w.txt))

render_run -interactive=none w.txt
remark="w.txt: $wide lines wider than"
assert_contains "$E2E_STDERR" "$remark" "portrait listing: the cut lines are said on stderr"
assert_contains "$E2E_STDERR" "(up to 132) were cut; -pitch=fit or -orientation=landscape keeps them" \
    "portrait listing: widest line and the way out"
assert_eq 1 "$(grep -c "^$remark" log.txt)" "portrait listing: said once in the log"
assert_not_contains "$(text_of out/w.pdf | head -n 1)" "PAGE       1" \
    "portrait listing: the last columns are cut (as before)"

render_run -interactive=none -orientation=landscape w.txt
assert_contains "$E2E_STDERR" "were cut; -pitch=fit keeps them" \
    "landscape listing at the default size: cut, and only fitting is offered"
render_run -interactive=none -orientation=landscape -pitch=9 w.txt
assert_not_contains "$E2E_STDERR" "wider than" "landscape listing at 9 points: nothing cut"

render_run -interactive=none -pitch=fit w.txt
pdf=$(ls -t out/w*.pdf | head -n 1)
cp "$pdf" fit.pdf
assert_not_contains "$E2E_STDERR" "wider than" "pitch=fit: nothing cut, nothing said"
assert_contains "$(text_of "$pdf" | head -n 1)" "PAGE       1" "pitch=fit: the 132nd column is on page 1"
pdftotext -bbox -f 2 -l 2 "$pdf" fit.html
awk 'BEGIN{RS="\f"} NR==2' w.txt >page2.txt
assert_eq "" "$(python3 "$grid" fit.html page2.txt)" "pitch=fit: page 2 on its grid"
assert_eq 3 "$(pdfinfo "$pdf" | awk '/^Pages:/{print $2}')" "pitch=fit: pages as the form feeds say"

# A report that already fits prints as it does today: the same fonts are asked for.
cp "$samples/invoice.txt" invoice.txt
render_run -interactive=none invoice.txt
plain=$(calls CreateFontIndirectA:height,width,weight,underline)
render_run -interactive=none -pitch=fit invoice.txt
assert_eq "$plain" "$(calls CreateFontIndirectA:height,width,weight,underline | tail -n 4)" \
    "pitch=fit on a report that fits: the report fonts are unchanged"
assert_not_contains "$E2E_STDERR" "wider than" "invoice: nothing cut"

# The profile's [pellmark] pitch=fit is the default; a pitch in points given later wins.
cp profile.ini plain.ini
printf '[pellmark]\npitch=fit\n' >>profile.ini
render_run -interactive=none w.txt
assert_not_contains "$E2E_STDERR" "wider than" "profile pitch=fit: every column"
render_run -interactive=none -pitch=10 w.txt
assert_contains "$E2E_STDERR" "wider than" "profile pitch=fit, -pitch=10: ten points, lines cut"
cp plain.ini profile.ini

# A report that cannot be read twice (a pipe) is read once into a private copy, printed from
# there, and the copy is gone afterwards.
mkdir tmp
mkfifo pipe
cat w.txt >pipe &
writer=$!
TMPDIR=$E2E_TMP/tmp render_run -interactive=none -pitch=fit pipe
wait "$writer"
assert_eq 0 "$E2E_STATUS" "pipe: exit status"
assert_contains "$(text_of out/pipe.pdf | head -n 1)" "PAGE       1" "pipe: every column"
assert_eq "$(text_of fit.pdf)" "$(text_of out/pipe.pdf)" "pipe: the same text as the file printed"
assert_files_in tmp "" "pipe: no private copy left"

# A run ended by a signal while it copies a pipe leaves no copy behind: the copy has no name
# even while it is being written.
mkfifo slow
(printf 'first line\n'; exec sleep 60) >slow &
writer=$!
TMPDIR=$E2E_TMP/tmp "$PELLMARK" -interactive=none -pitch=fit slow </dev/null >/dev/null 2>&1 &
run=$!
sleep 1
assert_files_in tmp "" "pipe being copied: the copy has no name"
kill -TERM "$run"
wait "$run" || true
kill "$writer" 2>/dev/null || true
wait "$writer" 2>/dev/null || true
assert_files_in tmp "" "pipe: a run ended while it copied leaves nothing"

# ---- Reports for a printer language ---------------------------------------------------------
# A PCL 5 statement: reset, 16.67 cpi, 8 lines per inch, bold and underlined headings,
# perforation skip, a font download and transparent data that must not print, 132-column
# lines, a form feed and a second page.
python3 - <<'PY'
E = b"\x1b"
row = lambda i: b"%-10s%-40s%12.2f" % (b"A%05d" % i, b"ITEM %d" % i, i * 1.5) + b" " * 58 + b"END%02d" % i
lines = [E + b"%-12345X@PJL JOB NAME=\"STMT\"", E + b"E" + E + b"&l0O" + E + b"&l1L" + E + b"(s0p16.67h8.5v0s0b3T" + E + b"&l8D",
         E + b"(s3B" + b"STATEMENT 2024-09" + E + b"(s0B" + b"   " + E + b"&dD" + b"CUSTOMER 4471" + E + b"&d@",
         E + b")s4W" + b"\x01\x02\x03\x04" + E + b"&p3X" + b"\x1bE1" + b"DATA KEPT"]
lines += [row(i) for i in range(1, 31)]
page2 = [E + b"(s3BTOTALS" + E + b"(s0B", row(99), E + b"E" + E + b"%-12345X"]
open("stmt.pcl", "wb").write(b"\r\n".join(lines) + b"\r\n\f" + b"\r\n".join(page2) + b"\r\n")
# An ESC/P statement: reset, condensed by SI for 132 columns, 1/8-inch spacing, page length,
# bold by ESC E and by double strike, underline by ESC - 1, a bit image that must not print.
lines = [E + b"@" + E + b"C\x00\x0b" + E + b"0" + b"\x0f",
         E + b"E" + b"STATEMENT 2024-09" + E + b"F" + b"   " + E + b"-\x01" + b"CUSTOMER 4471" + E + b"-0",
         E + b"G" + b"DUE" + E + b"H" + E + b"K\x04\x00" + b"\x1b@\x0a\x41" + b" NOW"]
lines += [row(i) for i in range(1, 31)]
page2 = [E + b"E" + b"TOTALS" + E + b"F", row(99), b"\x12" + E + b"@"]
open("stmt.escp", "wb").write(b"\r\n".join(lines) + b"\r\n\f" + b"\r\n".join(page2) + b"\r\n")
PY

# format / option / file / note
while IFS='|' read -r format file note; do
    base=${file%.*}
    cp "$file" "$base.txt"
    render_run -interactive=none "-format=$format" "$base.txt"
    pdf=$(ls -t out/"$base"*.pdf | head -n 1)
    text=$(text_of "$pdf")
    assert_eq 0 "$E2E_STATUS" "$note: exit status"
    assert_clean "$text" "$note"
    assert_contains "$text" "STATEMENT 2024-09   CUSTOMER 4471" "$note: the heading's words in place"
    rows=$(grep -cE 'A[0-9]{5} +ITEM [0-9]+ +[0-9.]+ +END[0-9]{2}$' <<<"$text" || true)
    assert_eq 31 "$rows" "$note: every 132-column row whole, on a line of its own"
    assert_contains "$text" "A00099" "$note: page 2"
    assert_eq 2 "$(pdfinfo "$pdf" | awk '/^Pages:/{print $2}')" "$note: pages"
    assert_not_contains "$E2E_STDERR" "wider than" "$note: nothing cut"
    assert_not_contains "$E2E_STDERR" "looks like" "$note: no hint when the format is known"
    assert_contains "$(pdffonts "$pdf")" "Bold" "$note: a bold face for the bold heading"
    # Bold and underline are the report fonts' bold and underline, as overstrike gives them.
    runs=$(calls SelectObject:obj TextOutA:text | grep -B1 '^TextOutA text=\(STATEMENT 2024-09\|CUSTOMER 4471\)$' |
        grep -c '^SelectObject' || true)
    assert_eq 2 "$runs" "$note: the heading's runs select their own fonts"
done <<'TABLE'
pcl|stmt.pcl|PCL with -format=pcl
auto|stmt.pcl|PCL found by -format=auto
escp|stmt.escp|ESC/P with -format=escp
auto|stmt.escp|ESC/P found by -format=auto
TABLE

# The profile's [pellmark] format= is the default.
cp stmt.pcl prof.txt
printf '[pellmark]\nformat=auto\n' >>profile.ini
render_run -interactive=none prof.txt
assert_clean "$(text_of out/prof.pdf)" "profile format=auto"
cp plain.ini profile.ini

# With format text the codes print as they always did, and the user is told once what the
# report looks like; a plain report with a stray escape is not taken for one.
cp stmt.pcl codes.txt
render_run -interactive=none codes.txt
assert_contains "$E2E_STDERR" "codes.txt: looks like a report for a PCL printer" "text format: PCL hint"
assert_contains "$E2E_STDERR" "-format=auto prints it right" "text format: the way out"
assert_eq 1 "$(grep -c 'looks like a report' log.txt)" "text format: hint once, in the log too"
cp stmt.escp codes2.txt
render_run -interactive=none codes2.txt
assert_contains "$E2E_STDERR" "codes2.txt: looks like a report for an ESC/P printer" "text format: ESC/P hint"
printf 'plain\x1bx text\n' >stray.txt
render_run -interactive=none stray.txt
assert_not_contains "$E2E_STDERR" "looks like" "text format: a stray escape is no printer language"

# With -raw the bytes still pass to the printer unchanged.
cp stmt.pcl raw.txt
render_run -interactive=none -printer_id=LP -raw -format=pcl raw.txt
assert_eq "$(tr -d '\r\f' <stmt.pcl | od -An -tx1)" "$(tr -d '\r\f' <out/lp.prn | od -An -tx1)" \
    "raw PCL: the bytes reach the printer unchanged"
assert_contains "$(cat log.txt)" "Format PCL: the raw bytes pass to the printer unchanged" "raw PCL: logged"

e2e_finish
