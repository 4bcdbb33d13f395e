# Spooler failures under Wine: the spool folder of the prefix full (a tiny tmpfs mounted over
# it) or missing. Wine's spooler calls then return 0; the program must stop at the first
# failing call, show the box, log the system's reason and keep the report. The box's text is
# read from Wine's msgbox trace; Enter closes it. Needs x11.sh and printing.sh, with the X
# server running.

spool_folder() { echo "$WINEPREFIX/drive_c/windows/system32/spool/printers"; }

# spool_break HOW: makes the spool folder unusable, HOW being full or missing. Sets
# spool_how to what was done ("a 4 KiB tmpfs", "a read-only folder", "no folder"); status 1
# when it could not be done.
spool_break() {
    local folder
    folder=$(spool_folder)
    if [ "$1" = missing ]; then
        rm -rf "$folder" && spool_how="no folder" && return 0
        return 1
    fi
    if mount -t tmpfs -o size=4k pmspool "$folder" 2>/dev/null; then
        spool_how="a 4 KiB tmpfs"
        return 0
    fi
    # Without the right to mount, a folder the user cannot write to fails the same calls.
    if [ "$(id -u)" -ne 0 ] && chmod a-w "$folder"; then
        spool_how="a read-only folder"
        return 0
    fi
    return 1
}

# spool_mend: the spool folder as Wine made it, whatever spool_break did.
spool_mend() {
    local folder
    folder=$(spool_folder)
    # Lazily: the failed document may still hold its spool file open there.
    mountpoint -q "$folder" && umount -l "$folder"
    mkdir -p "$folder" && chmod u+w "$folder"
}

# box_texts DIR: the texts of the message boxes the program showed in DIR, one a line, from
# Wine's msgbox trace in DIR/wine.out (the run must have WINEDEBUG=-all,trace+msgbox).
box_texts() {
    sed -nE 's/^.*trace:msgbox:MSGBOX_OnInit L"(.*)"\r?$/\1/p' "$1/wine.out" 2>/dev/null
}

# A 60-page report on a broken spool folder, then a one-page report once it is mended: the
# first stops at the failing call with the box and the reason, is kept in spite of SCRATCH
# and reaches no printer; the second prints and is deleted.
check_spool_failures() {
    local row how note dir id text status
    # how | note
    local table=(
        "full|the spool folder is full: the first page cannot be written"
        "missing|the spool folder is missing: no spool file can be made"
    )
    for row in "${table[@]}"; do
        IFS='|' read -r how note <<<"$row"
        dir=$runs/spool-$how
        mkdir -p "$dir/jobs"
        local p
        for ((p = 1; p <= 60; p++)); do printf 'page %d\f' "$p"; done >"$dir/long.txt"
        printf 'after the spooler mends\n' >"$dir/next.txt"
        # Wine's own processes keep the folder they found open: start them afresh on the
        # broken one.
        wine_stop
        if ! spool_break "$how"; then
            fail "spool folder $how ($note): could not make it so (mounting a tmpfs needs root; as root a folder cannot be made read-only)"
            continue
        fi
        WINEDEBUG=-all,trace+msgbox x11_launch "$dir" -disposition=scratch -pitch=10 long.txt next.txt
        if ! id=$(x11_window Error); then
            spool_mend
            x11_exit 1
            fail "spool folder $how ($note, $spool_how): expected the box 'Error', got none (exit $app_status)"
            continue
        fi
        spool_mend
        sleep 0.5
        xdotool windowfocus "$id" 2>/dev/null
        xdotool key Return
        x11_exit 60
        status=$app_status
        run_dir=$dir
        print_collect_jobs
        local label="spool folder $how ($spool_how)"
        text=$(box_texts "$dir")
        if [[ $text =~ ^(StartDoc|StartPage|EndPage|EndDoc)\ returned\ 0\ \(Unknown\ general\ error\)\.$ ]]; then
            pass "$label: the box says '${BASH_REMATCH[0]}'"
        else
            fail "$label: expected one box saying '<call> returned 0 (Unknown general error).', got '$(tr '\n' '|' <<<"$text")'"
        fi
        local call=${BASH_REMATCH[1]:-StartDoc}
        expect_eq "$label: exit status" 0 "$status"
        expect_grep "$label: the log gives the system's reason" "$dir/debug.log" \
            "^$call failed: error [1-9][0-9]*: [A-Za-z]"
        expect_no_grep "$label: printing stopped at the first failure" "$dir/debug.log" \
            'long\.txt \(page 2\)'
        expect_grep "$label: SCRATCH keeps the report" "$dir/debug.log" '^Keeping long\.txt: it was not printed'
        expect_eq "$label: the report is still there" yes "$([ -f "$dir/long.txt" ] && echo yes || echo no)"
        local titles="" job
        for job in "${run_jobs[@]}"; do titles+="$(job_arg "$job" title) "; done
        expect_eq "$label: documents that reached the printer" "next.txt " "$titles"
        expect_eq "$label: the next report printed and deleted" no \
            "$([ -f "$dir/next.txt" ] && echo yes || echo no)"
    done
}
