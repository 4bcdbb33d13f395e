# The copies chosen in Wine's print dialog print: the dialog hands them back in nCopies (the
# program sets no PD_USEDEVMODECOPIESANDCOLLATE), and the program takes them into the device
# mode, so the spooler is asked for them. Needs x11.sh and printing.sh.

# check_print_dialog_copies: -interactive, "Number of copies" set to 3 with the keyboard
# (Alt+C moves to the field), Enter: one document, with 3 copies asked of the spooler.
check_print_dialog_copies() {
    local dir=$runs/dialog-copies
    mkdir -p "$dir/jobs"
    printf 'three copies\n' >"$dir/copies.txt"
    x11_launch "$dir" -interactive -pitch=10 copies.txt
    if ! x11_window Print >/dev/null; then
        x11_exit 1
        fail "print dialog copies: expected a window titled 'Print', got none (exit $app_status)"
        return
    fi
    sleep 0.5
    xdotool key alt+c
    sleep 0.2
    xdotool key End BackSpace BackSpace BackSpace BackSpace
    xdotool type 3
    sleep 0.2
    xdotool key Return
    x11_exit 30
    local status=$app_status
    run_dir=$dir
    print_collect_jobs
    expect_eq "print dialog copies: exit status" 0 "$status"
    expect_eq "print dialog copies: documents printed" 1 "${#run_jobs[@]}"
    [ "${#run_jobs[@]}" -eq 1 ] || return
    expect_eq "print dialog copies: the 3 copies chosen in the dialog are asked of the spooler" \
        3 "$(job_arg "${run_jobs[0]}" copies)"
}
