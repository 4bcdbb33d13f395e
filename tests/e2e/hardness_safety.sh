#!/bin/bash
# Printing never destroys data, through the real binary: documents never replace a file under
# a name the program made, never land on the run's own files, keep the report's privacy and
# fit long names; only a report printed whole is deleted by SCRATCH, and only files are
# deleted; the debug log and trace are never read as reports; the terminal never receives a
# file name's control bytes raw. Each row runs in a fresh folder of its own.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_tmpdir
top=$E2E_TMP
cd "$top"
unset PELLMARK_DEBUG PELLMARK_TRACE PELLMARK_FAULTS
umask 022
# The shim below is an ordinary library; under ASan it is preloaded ahead of the runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
# Printers: a folder port, a fixed file and two command ports that touch the report while
# the document is written (the command runs between StartDoc and EndDoc).
cat >profile.ini <<'INI'
[devices]
Dir=pdf,out/
Fixed=pdf,fixed.pdf
Grow=pdf,|printf 'more\n' >>g.txt; cat >/dev/null
Touch=pdf,|touch -d 2001-01-01 g.txt; cat >/dev/null
Quiet=pdf,|cat >/dev/null
INI
export PELLMARK_PROFILE="$top/profile.ini"
row=0

# new_case: a fresh empty folder for the next row, made the current one; its log is
# ../log-N.txt so that the folder lists only what the row made.
new_case() {
    row=$((row + 1))
    mkdir "$top/case$row"
    cd "$top/case$row"
    LOG="$top/log-$row.txt"
}

# listing: every name under the current folder, sorted, space-separated.
listing() { find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'; }

# text_of FILE: a PDF's text, or any other file's bytes.
text_of() { pdftotext "$1" - 2>/dev/null || cat "$1" 2>/dev/null || echo "<missing>"; }

# ---- names the program makes never replace a file ----------------------------------------
# setup | arguments | the folder afterwards (evaluated) | FILE~TEXT checks | note
L255=$(printf 'a%.0s' {1..251})  # with ".txt": a 255-byte name
L249=$(printf 'b%.0s' {1..245})  # with ".txt": 249 bytes
N255=$(printf 'n%.0s' {1..255})  # 255 bytes without an extension
while IFS='|' read -r setup args expect checks note; do
    [[ -z "$setup" ]] && continue
    new_case
    eval "$setup"
    eval "e2e_run -interactive=none -printer_id=PDF -log=\"\$LOG\" $args"
    assert_eq 0 "$E2E_STATUS" "$note: exit status"
    assert_eq "$(eval "echo $expect")" "$(listing)" "$note: files"
    for check in $(eval "echo $checks"); do
        assert_contains "$(text_of "${check%%~*}")" "${check#*~}" "$note: ${check%%~*}"
    done
done <<'ROWS'
printf 'first\n' >inv.txt; printf 'second\n' >inv.lst|-disposition=scratch inv.txt inv.lst|inv-2.pdf inv.pdf|inv.pdf~first inv-2.pdf~second|two reports of one name scratched in one run
printf 'x\n' >r.txt|r.txt r.txt r.txt|r-2.pdf r-3.pdf r.pdf r.txt||one report printed three times
printf 'x\n' >r.txt; "$PELLMARK" -interactive=none -printer_id=PDF r.txt|r.txt|r-2.pdf r.pdf r.txt||a name taken by an earlier run
printf 'x\n' >r.txt; printf keep >r.pdf; chmod 444 r.pdf|r.txt|r-2.pdf r.pdf r.txt|r.pdf~keep r-2.pdf~x|a write-protected file of that name
printf 'x\n' >r.pdf|r.pdf|r-2.pdf r.pdf|r.pdf~x r-2.pdf~x|the report has the document's name
printf 'x\n' >r.txt; ln -s gone r.pdf|r.txt|r-2.pdf r.pdf r.txt|r-2.pdf~x|a dangling link is not written through
mkdir out; printf 'x\n' >r.txt; printf old >out/r.pdf|-printer_id=Dir r.txt|out out/r-2.pdf out/r.pdf r.txt|out/r.pdf~old out/r-2.pdf~x|a folder port
printf 'x\n' >r.txt; printf old >r.ps|-printer_id=PostScript r.txt|r-2.ps r.ps r.txt|r.ps~old|the PostScript printer
printf 'x\n' >$L255.txt|$L255.txt $L255.txt|${L255:0:249}-2.pdf $L255.pdf $L255.txt|$L255.pdf~x|a 255-byte name, and its numbered name cut to fit
printf 'x\n' >$N255; mkdir out|-printer_id=Dir $N255|$N255 out out/${N255:0:251}.pdf||a 255-byte name without extension, cut to fit
printf 'x\n' >$L249.txt; mkdir out|-printer_id=Dir $L249.txt|$L249.txt out out/$L249.pdf||a 249-byte name into a folder
ROWS
# Every document written is named in the log.
assert_contains "$(cat "$top/log-1.txt")" "Document written to inv.pdf" "log names the first file"
assert_contains "$(cat "$top/log-1.txt")" "Document written to inv-2.pdf" "log names the second"

# New documents take the report's read and write bits (less the umask), whatever the port.
for mode in 600 640 664; do
    for printer in PDF Dir Fixed; do
        new_case
        mkdir out
        printf 'x\n' >r.txt
        chmod "$mode" r.txt
        e2e_run -interactive=none -printer_id=$printer r.txt
        doc=$(find . -name '*.pdf')
        assert_eq "$((8#$mode & ~8#022))" "$((8#$(stat -c %a "$doc" 2>/dev/null || echo 0)))" \
            "report $mode on $printer: mode of $doc"
    done
done

# ---- a fixed port never lands on the run's own files --------------------------------------
# port | what the port is | environment | extra options
while IFS='|' read -r port what env options; do
    [[ -z "$port" ]] && continue
    new_case
    printf 'report\n' >r.txt
    printf -- '-interactive=none\n' >c.cfg
    ln r.txt hard.txt
    ln -s r.txt sym.txt
    printf '[devices]\nFixed=pdf,%s\n' "$port" >profile.ini
    eval "$env PELLMARK_PROFILE=\$PWD/profile.ini e2e_run -log=log.txt -disposition=scratch \
        -config=c.cfg -printer_id=Fixed $options r.txt"
    assert_eq 0 "$E2E_STATUS" "port on $what: exit status"
    assert_file_eq r.txt $'report\n' "port on $what: report kept unchanged"
    assert_file_eq c.cfg $'-interactive=none\n' "port on $what: configuration file kept"
    assert_contains "$(cat log.txt)" "Not writing the document to $port" "port on $what: log"
    assert_contains "$(cat log.txt)" "Keeping r.txt: it was not printed" "port on $what: kept"
    if [[ -n "$env" ]]; then
        assert_eq '{"fn":' "$(head -c 6 trace.jsonl)" "port on $what: trace kept"
    fi
done <<'ROWS'
r.txt|the report
hard.txt|a hard link to the report
sym.txt|a link to the report
c.cfg|the configuration file
log.txt|the debug log
trace.jsonl|the trace file|PELLMARK_TRACE=trace.jsonl
ROWS
# Any other fixed file is the port's to replace, and the report then counts as printed.
new_case
printf 'report\n' >r.txt
printf old >fixed.pdf
e2e_run -interactive=none -disposition=scratch -printer_id=Fixed r.txt
assert_eq "fixed.pdf" "$(listing)" "plain fixed port: replaced, report deleted"
assert_contains "$(text_of fixed.pdf)" "report" "plain fixed port: the new document"

# ---- only a wholly printed report is deleted ----------------------------------------------
gcc -shared -fPIC -o "$top/eio.so" "$PELLMARK_SOURCE_DIR/tests/e2e/lib/eio_shim.c" -ldl
# setup | printer | environment | log line that says why | note
while IFS='|' read -r setup printer env why note; do
    [[ -z "$setup" ]] && continue
    new_case
    eval "$setup"
    eval "$env e2e_run -interactive=none -log=\"\$LOG\" -disposition=scratch \
        -printer_id=$printer g.txt"
    assert_eq 0 "$E2E_STATUS" "$note: exit status"
    if [[ -z "$why" ]]; then
        assert_no_file g.txt "$note: deleted"
        continue
    fi
    assert_file g.txt "$note: kept"
    assert_contains "$(cat "$LOG")" "$why" "$note: log says why"
    assert_contains "$(cat "$LOG")" "Keeping g.txt: it was not printed" "$note: log keeps it"
done <<'ROWS'
seq 1 30 >g.txt|PDF|EIO_FILE=$PWD/g.txt EIO_AFTER=20 LD_PRELOAD=$top/eio.so|Reading g.txt failed: the report was not printed whole|a read fails after 20 bytes
ln -s /proc/self/mem g.txt|PDF||Reading g.txt failed|a report that cannot be read at all
seq 1 30 >g.txt|Grow||g.txt changed while it printed|a host appends while it prints
seq 1 30 >g.txt|Touch||g.txt changed while it printed|a host rewrites it in place
seq 1 30 >g.txt|Quiet|||control: nothing changes, the report is deleted
ROWS

# SCRATCH deletes regular files, and links as links; a folder, even an empty one, stays.
new_case
mkdir emptydir
printf 'x\n' >a.txt
e2e_run -interactive=none -printer_id=PDF -log="$LOG" -config=emptydir -disposition=scratch a.txt
assert_eq "a.pdf emptydir" "$(listing)" "config names a folder: the folder stays"
assert_contains "$(cat "$LOG")" "Keeping emptydir: not a regular file" "config folder: log"
new_case
printf 'x\n' >target.txt
printf -- '-interactive=none\n' >target.cfg
ln -s target.txt link.txt
ln -s target.cfg link.cfg
e2e_run -printer_id=PDF -config=link.cfg -disposition=scratch link.txt
assert_eq "link.pdf target.cfg target.txt" "$(listing)" "links: deleted as links, targets kept"

# A configuration name refused for its length leaves no earlier file to delete; a name up
# to the path limit is read (and deleted with the report).
new_case
printf -- '-interactive=none\n' >plain.cfg
printf 'x\n' >a.txt
e2e_run -printer_id=PDF -log="$LOG" -config=plain.cfg "-config=$(printf 'n%.0s' {1..4200})" \
    -disposition=scratch a.txt
assert_file plain.cfg "too long a name: the earlier configuration file is kept"
assert_no_file a.txt "too long a name: the report printed and deleted"
assert_contains "$(cat "$LOG")" "Configuration file name of 4200 bytes is too long" "too long: log"
new_case
deep=$(printf "$(printf 'd%.0s' {1..99})/%.0s" {1..12})  # 12 folders: a 1200-byte path
mkdir -p "$deep"
printf -- '-interactive=none\n-disposition=scratch\n' >"${deep}config.cfg"
printf 'x\n' >a.txt
e2e_run -printer_id=PDF "-config=$PWD/${deep}config.cfg" a.txt
assert_no_file a.txt "a ${#PWD}+1210-byte configuration path is read: its SCRATCH applies"
assert_no_file "${deep}config.cfg" "the long configuration path is deleted with the report"

# ---- the debug log and the trace are never read as a report -------------------------------
# environment | options: how the report is the run's log or trace | note
while IFS='|' read -r env options note; do
    [[ -z "$note" ]] && continue
    new_case
    printf 'x\n' >r.txt
    printf 'y\n' >next.txt
    set +e
    eval "$env timeout 60 \"\$PELLMARK\" -interactive=none -printer_id=PDF \
        -disposition=scratch $options r.txt next.txt" </dev/null >out.txt 2>err.txt
    status=$?
    set -e
    assert_eq 0 "$status" "$note: exit status (124: the run did not end)"
    assert_file r.txt "$note: kept"
    assert_contains "$(cat err.txt)" "r.txt: not printed: " "$note: stderr says why"
    assert_no_file next.txt "$note: the next report still prints"
done <<'ROWS'
PELLMARK_DEBUG=r.txt||PELLMARK_DEBUG names the report
|-log=r.txt|-log names the report
PELLMARK_TRACE=r.txt|-log=log.txt|PELLMARK_TRACE names the report
ROWS
assert_contains "$(cat "$top/case$row/log.txt")" "Not printing r.txt: the file is in use" \
    "trace: the log says why"
assert_contains "$(cat "$top/case$((row - 1))/r.txt")" "Not printing r.txt: it is the debug log" \
    "debug log: the log says why"

# ---- the terminal never receives control bytes from names raw -----------------------------
new_case
name=$'t\e[2J\xc2\x9b\x07\xc3\xa9.txt'
printf 'x\n' >"$name"
PELLMARK_TRACE="$name" e2e_run -interactive=none -printer_id=PDF "$name"
assert_not_contains "$E2E_STDERR" $'\e' "refusal line: no raw escape"
assert_contains "$E2E_STDERR" 't\x1B[2J\xC2\x9B\x07'$'\xc3\xa9''.txt: not printed' \
    "refusal line: controls escaped, UTF-8 letters kept"
# A note on a refused profile entry quotes the profile's contents.
new_case
printf '[devices]\nBad\033[2J=pdf,out/,dpi=0\n' >bad.ini
printf 'x\n' >r.txt
PELLMARK_PROFILE=$PWD/bad.ini e2e_run -interactive=none $'-printer_id=Bad\e[2J' r.txt
assert_contains "$E2E_STDERR" 'Printer Bad\x1B[2J of the profile' "printer note: name escaped"
assert_not_contains "$E2E_STDERR" $'\e' "printer note: no raw escape"
# The status line is drawn only on a terminal: run under a pseudo-terminal.
new_case
name=$'s\e[2J\e]0;title\a.txt'
printf 'x\n' >"$name"
NAME=$name timeout 60 script -qec '"$PELLMARK" -printer_id=PDF "$NAME"' typescript >/dev/null </dev/null || true
assert_contains "$(cat typescript)" 'Spooling: s\x1B[2J\x1B]0;title\x07.txt (page 1)' \
    "status line: the name escaped"
assert_not_contains "$(cat typescript)" $'\e[2J' "status line: no raw clear-screen"

e2e_finish
