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
