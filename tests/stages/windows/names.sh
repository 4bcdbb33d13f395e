# File names as hosts pass them: reports, configuration files and logs named like devices are
# refused (not opened, never waited on), and a file that really has such a name is reached
# through its \\?\ path. Needs printing.sh.

# win_path FILE: the Windows path of a Unix file under Wine's Z: drive.
win_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# Device names among the arguments: each is refused with a line on stderr and in the log,
# none hangs the run or prints a page, and the reports around them print.
check_device_names() {
    local dir=$runs/devices
    mkdir -p "$dir/reports"
    local name
    for name in nul.txt com1.txt aux LPT1.txt reports/aux.lst; do printf 'the file %s\n' "$name" >"$dir/$name"; done
    printf -- '-copies=2\n' >"$dir/con.cfg"
    printf 'an old log\n' >"$dir/prn.log"
    printf 'after the devices\n' >"$dir/after.txt"
    print_run devices -pitch=10 -config=con.cfg -log=prn.log nul.txt com1.txt aux LPT1.txt \
        'reports\aux.lst' "\\\\?\\$(win_path "$dir/nul.txt")" after.txt
    expect_eq "device names: exit status (no wait on a device)" 0 "$wine_status"
    local row what pattern
    # what | the refusal's words, as a pattern
    local table=(
        "report nul.txt (a blank page before)|^nul\.txt: it names a device, not a disk file"
        "report com1.txt (waited for ever before)|^com1\.txt: it names a device"
        "report aux, no extension|^aux: it names a device"
        "report LPT1.txt, a port this machine lacks|^LPT1\.txt: it names a device"
        "report in a folder, reports\\aux.lst|^reports.aux\.lst: it names a device"
        "configuration file con.cfg|^Not using con\.cfg as the configuration file: it names a device"
        "debug log prn.log (on stderr only: no log is open for it)|^Not using prn\.log as the debug log: it names a device"
    )
    for row in "${table[@]}"; do
        IFS='|' read -r what pattern <<<"$row"
        expect_grep "device names: $what refused on stderr" "$run_dir/wine.out" "$pattern"
        case $what in
        "debug log"*) ;;
        *) expect_grep "device names: $what refused in the log" "$run_dir/debug.log" "$pattern" ;;
        esac
    done
    expect_grep "device names: the refusal says how to reach such a file" "$run_dir/wine.out" \
        'reached through its \\\\\?\\ path'
    expect_eq "device names: the old log beside is untouched" "an old log" "$(cat "$dir/prn.log")"
    local titles="" job texts=""
    for job in "${run_jobs[@]}"; do
        titles+="$(job_arg "$job" title | sed 's/.*\\//') "
        to_pdf "$job" && texts+="$(tr -s ' \n\f' ' ' <"$job.txt" | sed 's/^ //;s/ $//')|"
    done
    expect_eq "device names: documents printed (nul.txt by its \\\\?\\ path, then after.txt)" \
        "nul.txt after.txt " "$titles"
    expect_eq "device names: what they hold" "the file nul.txt|after the devices|" "$texts"
    expect_eq "device names: the refused configuration file was not read" 1 \
        "$(job_arg "${run_jobs[0]:-none}" copies)"
}

# Names a host passes in a Unicode command line (Wine's UTF-8 command line under a UTF-8
# locale), outside the ANSI code page: reports, a configuration file and the log are opened
# by their wide names, SCRATCH deletes them by those names, the log writes them as UTF-8 and
# the document titles show them. A name the ANSI code page holds takes the ANSI road as
# before, and the log writes it as UTF-8 too.
check_unicode_names() {
    local dir=$runs/unicode
    mkdir -p "$dir"
    local row name note
    # name | note
    local table=(
        "Отчёт.txt|Cyrillic"
        "報告.txt|CJK"
        "Zoë–Ω.txt|mostly Windows-1252, but Ω is not"
        "Zoë.txt|all in Windows-1252: the ANSI road"
    )
    # The reports' own bytes are plain ASCII: only their names are at stake.
    local n=0
    for row in "${table[@]}"; do
        IFS='|' read -r name note <<<"$row"
        n=$((n + 1))
        printf 'report number %d\n' "$n" >"$dir/$name"
    done
    printf 'report number 5\n' >"$dir/Ωmega.txt"
    printf -- '-copies=2\n' >"$dir/ßконф.cfg"
    # The spooler's trace shows each document's title as the program handed it over, in wide
    # characters (Wine 8 passes a title outside the ANSI code page on to CUPS cut short,
    # overrun or as "Untitled", so the scheduler's copy proves nothing).
    LC_ALL=C.UTF-8 WINEDEBUG=-all,trace+winspool print_run unicode -pitch=10 -log=журнал.log Отчёт.txt 報告.txt Zoë–Ω.txt Zoë.txt \
        -config=ßконф.cfg -disposition=scratch Ωmega.txt Нет.txt
    local log=$dir/журнал.log
    expect_eq "unicode names: exit status" 0 "$wine_status"
    expect_eq "unicode names: the log by its wide name" yes "$([ -f "$log" ] && echo yes || echo no)"
    local job i=0 title text
    table+=("Ωmega.txt|named after -config and -disposition=scratch")
    for row in "${table[@]}"; do
        IFS='|' read -r name note <<<"$row"
        job=${run_jobs[$i]:-}
        i=$((i + 1))
        if [ -z "$job" ]; then
            fail "unicode names: $name ($note): expected a document, got none"
            continue
        fi
        # As Wine's trace writes a wide string: other than ASCII as \xxxx.
        title=$(python3 -c 'import sys; print("".join(c if ord(c) < 128 else "\\%04x" % ord(c) for c in sys.argv[1]))' "$name")
        if grep -qF "StartDocPrinterW (" "$run_dir/wine.out" &&
            grep -F "StartDocPrinterW (" "$run_dir/wine.out" | grep -qF "{L\"$title\","; then
            pass "unicode names: $name ($note): the document's title, in wide characters (L\"$title\")"
        else
            fail "unicode names: $name ($note): expected a document titled L\"$title\", got: $(grep -o 'StartDocPrinterW ([^{]*{L"[^"]*"' "$run_dir/wine.out" | sed 's/.*{//' | sort -u | tr '\n' ' ')"
        fi
        to_pdf "$job" && text=$(tr -s ' \n\f' ' ' <"$job.txt" | sed 's/^ //;s/ $//')
        expect_eq "unicode names: $name ($note): its own text printed" "report number $i" "$text"
        expect_grep "unicode names: $name: the log names it in UTF-8" "$log" "^Printing $name \\(page 1\\)"
    done
    # One encoding for the whole log: names in the ANSI code page and names outside it, and
    # the lines that carry no name, all read as UTF-8.
    local bad
    bad=$(python3 - "$log" <<'PY'
import sys
for number, line in enumerate(open(sys.argv[1], 'rb'), 1):
    try:
        line.decode('utf-8')
    except UnicodeDecodeError:
        print('line %d: %r' % (number, line[:80]))
        break
PY
)
    expect_eq "unicode names: every line of the log is UTF-8" "" "$bad"
    expect_eq "unicode names: documents printed" 5 "${#run_jobs[@]}"
    expect_eq "unicode names: the configuration file ßконф.cfg was read (copies)" 2 \
        "$(job_arg "${run_jobs[4]:-none}" copies)"
    expect_eq "unicode names: SCRATCH deleted Ωmega.txt and ßконф.cfg, kept the others" \
        "Zoë.txt Zoë–Ω.txt Отчёт.txt 報告.txt " \
        "$(cd "$dir" && LC_ALL=C ls -- *.txt *.cfg 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')"
    expect_grep "unicode names: a missing Нет.txt is reported by its name" "$log" \
        '^lopen\(Нет\.txt\) failed because of error 2'
}
