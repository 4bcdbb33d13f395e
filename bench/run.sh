#!/usr/bin/env bash
# Prints a line-printer report with Pellmark's PDF and PostScript printers and, on the same
# input in the same run, with enscript, a2ps, paps and cups-filters' texttopdf; prints one
# table per report size with per tool the median wall time of RUNS runs, the peak resident set
# size, the output size and page count, and the time and size as a ratio of enscript's. Then:
#
# - whether the readers take Pellmark's documents of the largest report: poppler
#   (pdftotext) reads every page of the PDF and ps2pdf every page of the PostScript, with
#   nothing on stderr ("readers" column, checked once, outside the timed runs);
# - peak memory by page count: reports of PAGES pages (default 10 000, 1 000 000 and
#   10 000 000; one short line each) printed on both writers into /dev/null;
# - the time to the first page on a private CUPS queue beside the whole run's (FIRST_PAGE=0
#   leaves it out), for the last report size;
# - instructions (callgrind) of Pellmark's two writers and of enscript on a CALLGRIND_LINES
#   report (default 100 000; 0 leaves it out): a ratio that the machine's load does not move.
#
#     bench/run.sh [LINES ...]        default: 100000
#
# Pellmark's rows: "pellmark-pdf" (the direct PDF writer, pages deflated on a second thread),
# "pellmark-ps" (the direct PostScript writer), "pellmark-pdf-1thread"
# (PELLMARK_PDF_THREADS=1), "pellmark-pdf-cairo" and "pellmark-ps-cairo" (the same reports
# through cairo, PELLMARK_PDF_ENGINE=cairo; CAIRO=0 leaves them out, they are slow), and
# "direct-pdf": bench/pdf_text_bench, the reader and decoder driving the PDF text writer
# without the platform calls in between.
#
# Environment: PELLMARK (the binary; default build-bench/pellmark, built here in Release;
# pdf_text_bench is looked for in the bench/ folder beside it), BENCH_DIR (work folder for
# corpora and output; default build-bench/corpora), RUNS (default 3), PAGES, CALLGRIND_LINES,
# CAIRO, FIRST_PAGE, PAPS_MAX_LINES (paps runs on reports of at most that many lines; default
# 100000, since it takes about 9 KB of memory and 2 ms per line). The corpora are generated into BENCH_DIR and never committed. The peers are installed
# with apt when missing; they are only needed here.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${RUNS:-3}
BENCH_DIR=${BENCH_DIR:-$here/build-bench/corpora}
PAGES=${PAGES-10000 1000000 10000000}
CALLGRIND_LINES=${CALLGRIND_LINES:-100000}
CAIRO=${CAIRO:-1}
PAPS_MAX_LINES=${PAPS_MAX_LINES:-100000}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000)

need=()
command -v enscript >/dev/null || need+=(enscript)
command -v a2ps >/dev/null || need+=(a2ps)
command -v paps >/dev/null || need+=(paps)
command -v ps2pdf >/dev/null || need+=(ghostscript)
[ -x /usr/lib/cups/filter/texttopdf ] || need+=(cups-filters)
[ -x /usr/bin/time ] || need+=(time)
command -v pdfinfo >/dev/null || need+=(poppler-utils)
[ "$CALLGRIND_LINES" = 0 ] || command -v valgrind >/dev/null || need+=(valgrind)
if [ ${#need[@]} -gt 0 ]; then
    echo "installing ${need[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}" >/dev/null
fi

if [ -z "${PELLMARK:-}" ]; then
    cmake -S "$here" -B "$here/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DPELLMARK_BENCH=ON >/dev/null
    cmake --build "$here/build-bench" -j2 --target pellmark pdf_text_bench >/dev/null
    PELLMARK=$here/build-bench/pellmark
fi
PELLMARK=$(cd "$(dirname "$PELLMARK")" && pwd)/$(basename "$PELLMARK")
direct=$(dirname "$PELLMARK")/bench/pdf_text_bench
mkdir -p "$BENCH_DIR"
cd "$BENCH_DIR"
# Printers that throw the document away, for the memory curve: a device port takes the
# bytes as they come.
cat >bench-profile.ini <<'INI'
[devices]
NullPDF=pdf,/dev/null
NullPS=ps,/dev/null
INI
layout=(-interactive=none -form_id=Letter -orientation=landscape -pitch=8)

# run_tool NAME OUTPUT COMMAND...: runs COMMAND RUNS times (stdout to OUTPUT when the tool
# writes there), keeps the median wall time and the largest peak RSS; sets WALL and RSS_KB.
run_tool() {
    local name=$1 output=$2
    shift 2
    local times=() rss=0 i t0 t1 kb
    for ((i = 0; i < RUNS; i++)); do
        rm -f "$output"
        t0=$(date +%s%N)
        case $name in
        texttopdf | paps) /usr/bin/time -f '%M' -o time.txt "$@" >"$output" 2>/dev/null ;;
        *) /usr/bin/time -f '%M' -o time.txt "$@" >/dev/null 2>&1 ;;
        esac
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000000)))
        kb=$(tail -n 1 time.txt)
        [ "$kb" -gt "$rss" ] && rss=$kb
    done
    WALL=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((RUNS + 1) / 2))p")
    RSS_KB=$rss
}

pages_of() {
    case $1 in
    *.pdf) pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}' ;;
    *.ps) grep -ac '^%%Page:' "$1" ;;
    esac
}

# readers_check FILE PAGES: "ok" when poppler (PDF) or ps2pdf and poppler (PostScript) read
# every page without a word on stderr, else what went wrong.
readers_check() {
    local file=$1 pages=$2 got
    case $file in
    *.pdf)
        pdftotext "$file" /dev/null 2>readers.err || true
        got=$(pages_of "$file") ;;
    *.ps)
        ps2pdf "$file" readers.pdf 2>readers.err || true
        got=$(pages_of readers.pdf)
        rm -f readers.pdf ;;
    esac
    if [ -s readers.err ]; then
        echo "warnings: $(head -c 60 readers.err | tr '\n' ' ')"
    elif [ "$got" != "$pages" ]; then
        echo "read $got of $pages pages"
    else
        echo ok
    fi
}

load_now() { cut -d' ' -f1-3 /proc/loadavg; }

echo "machine: $(nproc) processors, shared; load average $(load_now) at the start"

for lines in "${sizes[@]}"; do
    # Relative names: an argument that begins with "/" is an option to Pellmark.
    corpus=corpus-$lines.txt
    [ -s "$corpus" ] || python3 "$here/bench/gen_corpus.py" "$lines" "$corpus"
    mkdir -p cairo && ln -sf "../$corpus" "cairo/$corpus" # its documents land beside it, apart
    base=${corpus%.txt}
    declare -A wall rss size pages check
    load_before=$(load_now)
    tools=(pellmark-pdf pellmark-ps pellmark-pdf-1thread)
    [ "$CAIRO" = 0 ] || tools+=(pellmark-pdf-cairo pellmark-ps-cairo)
    tools+=(enscript a2ps)
    # paps lays out every line with Pango: minutes and gigabytes on a large report.
    [ "$lines" -le "$PAPS_MAX_LINES" ] && tools+=(paps)
    tools+=(texttopdf)
    [ -x "$direct" ] && tools+=(direct-pdf)
    for tool in "${tools[@]}"; do
        case $tool in
        pellmark-pdf)
            out=$base.pdf
            run_tool "$tool" "$out" "$PELLMARK" "${layout[@]}" -printer_id=PDF "$corpus" ;;
        pellmark-ps)
            out=$base.ps
            run_tool "$tool" "$out" "$PELLMARK" "${layout[@]}" -printer_id=PostScript "$corpus" ;;
        pellmark-pdf-1thread)
            out=$base.pdf
            run_tool "$tool" "$out" env PELLMARK_PDF_THREADS=1 "$PELLMARK" "${layout[@]}" \
                -printer_id=PDF "$corpus" ;;
        pellmark-pdf-cairo)
            out=cairo/$base.pdf
            run_tool "$tool" "$out" env PELLMARK_PDF_ENGINE=cairo "$PELLMARK" "${layout[@]}" \
                -printer_id=PDF "cairo/$corpus" ;;
        pellmark-ps-cairo)
            out=cairo/$base.ps
            run_tool "$tool" "$out" env PELLMARK_PDF_ENGINE=cairo "$PELLMARK" "${layout[@]}" \
                -printer_id=PostScript "cairo/$corpus" ;;
        enscript)
            out=$base.enscript.ps
            run_tool "$tool" "$out" enscript -q -B -r -M Letter -f Courier9 --margins=18:18:18:18 \
                -s 0 -p "$out" "$corpus" ;;
        a2ps)
            out=$base.a2ps.ps
            run_tool "$tool" "$out" a2ps -q -1 -r -B --borders=no --medium=Letter \
                --font-size=9 -o "$out" "$corpus" ;;
        paps)
            out=$base.paps.ps
            run_tool "$tool" "$out" paps --landscape --paper=letter --font="Monospace 8" \
                --left-margin=18 --right-margin=18 --top-margin=18 --bottom-margin=18 "$corpus" ;;
        direct-pdf)
            out=$base.direct.pdf
            run_tool "$tool" "$out" "$direct" "$corpus" "$out" ;;
        texttopdf)
            out=$base.texttopdf.pdf
            run_tool "$tool" "$out" /usr/lib/cups/filter/texttopdf 1 u t 1 \
                "landscape cpi=13 lpi=8" "$corpus" ;;
        esac
        wall[$tool]=$WALL rss[$tool]=$RSS_KB size[$tool]=$(stat -c %s "$out")
        pages[$tool]=$(pages_of "$out")
        check[$tool]=-
        case $tool in
        pellmark-pdf | pellmark-ps) check[$tool]=$(readers_check "$out" "${pages[$tool]}") ;;
        esac
    done

    echo
    echo "corpus: $lines lines, $(stat -c %s "$corpus") bytes; median of $RUNS runs"
    echo "load average $load_before before and $(load_now) after"
    echo
    echo "| tool | output | wall s | × enscript time | peak RSS MiB | output MB | × enscript size | pages | KiB/page | readers |"
    echo "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- |"
    for tool in "${tools[@]}"; do
        case $tool in *pdf* | texttopdf) kind=PDF ;; *) kind=PostScript ;; esac
        awk -v t="$tool" -v k="$kind" -v w="${wall[$tool]}" -v r="${rss[$tool]}" \
            -v s="${size[$tool]}" -v p="${pages[$tool]:-0}" -v ew="${wall[enscript]}" \
            -v es="${size[enscript]}" -v c="${check[$tool]}" 'BEGIN {
                kbp = (p > 0) ? sprintf("%.2f", s / p / 1024) : "-"
                printf "| %s | %s | %.2f | %.2f | %.1f | %.1f | %.2f | %d | %s | %s |\n",
                    t, k, w / 1000, w / ew, r / 1024, s / 1e6, s / es, p, kbp, c }'
    done
    unset wall rss size pages check
done

# Peak memory by page count: one line a page, both writers, the document into /dev/null.
if [ -n "$PAGES" ]; then
    echo
    echo "peak memory by page count (one short line a page, into /dev/null; load average $(load_now))"
    echo
    echo "| pages | PDF peak RSS MiB | PDF wall s | PostScript peak RSS MiB | PostScript wall s |"
    echo "| ---: | ---: | ---: | ---: | ---: |"
    for n in $PAGES; do
        report=pages-$n.txt
        [ -s "$report" ] || python3 -c "
import sys
n = int(sys.argv[1])
with open(sys.argv[2], 'wb') as out:
    for first in range(0, n, 100000):
        out.write(b''.join(b'page %d\f' % (i + 1) for i in range(first, min(n, first + 100000))))
" "$n" "$report"
        row="| $n"
        for printer in NullPDF NullPS; do
            t0=$(date +%s%N)
            PELLMARK_PROFILE=$BENCH_DIR/bench-profile.ini /usr/bin/time -f '%M' -o time.txt \
                "$PELLMARK" -interactive=none -printer_id=$printer "$report" >/dev/null 2>&1
            t1=$(date +%s%N)
            row+=$(awk -v kb="$(tail -n 1 time.txt)" -v ms=$(((t1 - t0) / 1000000)) \
                'BEGIN { printf " | %.1f | %.1f", kb / 1024, ms / 1000 }')
        done
        echo "$row |"
    done
fi

# The first page on a CUPS queue: a private scheduler with a PDF queue; the time from the
# start of the run to the first bytes of the job's document in the scheduler's spool, and
# to the end of the run. The scheduler starts the printer on the document once it has all
# of it (as CUPS does); what streaming gains is that the document reaches it while the
# report is still being read.
if [ "${FIRST_PAGE:-1}" != 0 ]; then
    lines=${sizes[${#sizes[@]} - 1]}
    corpus=$BENCH_DIR/corpus-$lines.txt
    (
        source "$here/tests/lib/cupsd.sh"
        cupsd_start >/dev/null
        cupsd_add_pdf_queue bench >/dev/null
        t0=$(date +%s%N)
        "$PELLMARK" "${layout[@]}" -printer_id=bench "$corpus" >/dev/null 2>&1 &
        pid=$!
        first=
        while kill -0 "$pid" 2>/dev/null; do
            # The document's bytes land in a request file of the spool, renamed to the
            # job's document when the request ends.
            if [ -z "$first" ] && [ -n "$(find "$CUPSD_DIR/spool" -maxdepth 2 -type f \
                ! -name 'c*' -size +0 2>/dev/null)" ]; then
                first=$(date +%s%N)
            fi
            sleep 0.005
        done
        t1=$(date +%s%N)
        wait "$pid" || true
        echo
        echo "first page on a CUPS queue ($lines lines, PDF; load average $(load_now))"
        echo
        echo "| first bytes at the scheduler s | whole document s |"
        echo "| ---: | ---: |"
        awk -v f="${first:-$t1}" -v a="$t0" -v b="$t1" \
            'BEGIN { printf "| %.2f | %.2f |\n", (f - a) / 1e9, (b - a) / 1e9 }'
        cupsd_stop >/dev/null 2>&1 || true
    )
fi

# Instructions, which the load does not change: the PDF writer on one thread (all its work),
# and on two with each thread's share (on two free cores the wall time is the larger one's).
if [ "$CALLGRIND_LINES" != 0 ]; then
    corpus=corpus-$CALLGRIND_LINES.txt
    [ -s "$corpus" ] || python3 "$here/bench/gen_corpus.py" "$CALLGRIND_LINES" "$corpus"
    base=${corpus%.txt}
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
            awk '/Collected/ {print $4}' | tr -d ,
    }
    rm -f "$base.pdf" "$base.ps" callgrind.out*
    pdf=$(PELLMARK_PDF_THREADS=1 instructions "$PELLMARK" "${layout[@]}" -printer_id=PDF "$corpus")
    # With its two threads apart: the composing thread (01) and the page deflater (02).
    rm -f "$base.pdf"
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file=callgrind.out \
        "$PELLMARK" "${layout[@]}" -printer_id=PDF "$corpus" >/dev/null 2>&1
    composing=$(awk '/^totals:/ {print $2}' callgrind.out-01)
    deflating=$(awk '/^totals:/ {print $2}' callgrind.out-02 2>/dev/null || echo 0)
    rm -f callgrind.out*
    ps=$(instructions "$PELLMARK" "${layout[@]}" -printer_id=PostScript "$corpus")
    en=$(instructions enscript -q -B -r -M Letter -f Courier9 --margins=18:18:18:18 -s 0 \
        -p "$base.enscript.ps" "$corpus")
    echo
    echo "instructions (callgrind, $CALLGRIND_LINES lines)"
    echo
    echo "| tool | instructions (millions) | × enscript |"
    echo "| --- | ---: | ---: |"
    for row in "pellmark-pdf (one thread) $pdf" "pellmark-pdf, composing thread $composing" \
        "pellmark-pdf, deflating thread ${deflating:-0}" "pellmark-ps $ps" "enscript $en"; do
        n=${row##* }
        awk -v t="${row% *}" -v n="$n" -v e="$en" \
            'BEGIN { printf "| %s | %.0f | %.2f |\n", t, n / 1e6, n / e }'
    done
fi
