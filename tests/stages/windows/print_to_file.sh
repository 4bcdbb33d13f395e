# "Print to file" in Wine's print dialog: the common Save dialog asks for the file, starting
# on the report's name with the printer's extension (.ps for Wine's PostScript driver) in the
# report's folder; the document goes there and not to the printer. Cancel in the Save dialog
# prints nothing and keeps the report, and an existing file is replaced only after a yes.
# Needs x11.sh and printing.sh, with the X server running.

# wait_box_text DIR: waits at most 20 s for a message box in the run of DIR (its text in
# Wine's msgbox trace) and prints its text.
wait_box_text() {
    local i text
    for i in $(seq 1 100); do
        text=$(box_texts "$1")
        [ -n "$text" ] && { printf '%s' "$text"; return 0; }
        kill -0 "$app_pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

check_print_to_file() {
    local row how note dir status
    # how | note
    local table=(
        "save|Enter in the Save dialog takes the proposed r.ps"
        "cancel|Esc in the Save dialog: nothing printed, the report kept"
        "existing|r.ps exists: the replace question answered No, then Esc"
    )
    for row in "${table[@]}"; do
        IFS='|' read -r how note <<<"$row"
        dir=$runs/print-to-file-$how
        mkdir -p "$dir/jobs"
        printf 'printed to a file\n' >"$dir/r.txt"
        [ "$how" = existing ] && printf 'an earlier file\n' >"$dir/r.ps"
        WINEDEBUG=-all,trace+msgbox x11_launch "$dir" -disposition=scratch -interactive -pitch=10 r.txt
        local label="print to file ($note)"
        if ! x11_window Print >/dev/null; then
            x11_exit 1
            fail "$label: expected the print dialog, got none (exit $app_status)"
            continue
        fi
        sleep 0.5
        xdotool key alt+l  # "Print to fi&le"
        sleep 0.3
        xdotool key Return
        if ! x11_window "Print to File" >/dev/null; then
            x11_exit 1
            fail "$label: expected the Save dialog 'Print to File', got none (exit $app_status)"
            continue
        fi
        sleep 0.5
        case $how in
        save) xdotool key Return ;;
        cancel) xdotool key Escape ;;
        existing)
            xdotool key Return
            local question
            if question=$(wait_box_text "$dir"); then
                pass "$label: asks before replacing ($question)"
            else
                fail "$label: expected a question before r.ps is replaced, got none"
            fi
            xdotool key n
            sleep 0.5
            xdotool key Escape
            ;;
        esac
        x11_exit 30
        status=$app_status
        run_dir=$dir
        print_collect_jobs
        expect_eq "$label: exit status" 0 "$status"
        expect_eq "$label: documents that reached the printer" 0 "${#run_jobs[@]}"
        if [ "$how" = save ]; then
            if [ -f "$dir/r.ps" ] && to_pdf "$dir/r.ps"; then
                expect_eq "$label: r.ps holds the report" "printed to a file" \
                    "$(tr -s ' \n\f' ' ' <"$dir/r.ps.txt" | sed 's/^ //;s/ $//')"
            else
                fail "$label: expected a PostScript r.ps beside the report, got $(ls "$dir" | tr '\n' ' ')"
            fi
            expect_eq "$label: SCRATCH deleted the printed report" no "$([ -f "$dir/r.txt" ] && echo yes || echo no)"
        else
            expect_eq "$label: SCRATCH keeps the report" yes "$([ -f "$dir/r.txt" ] && echo yes || echo no)"
            expect_grep "$label: the log says why" "$dir/debug.log" '^Print to file cancelled: r\.txt is not printed'
            if [ "$how" = existing ]; then
                expect_eq "$label: the earlier r.ps is untouched" "an earlier file" "$(cat "$dir/r.ps" 2>/dev/null)"
            else
                expect_eq "$label: no file written" no "$([ -e "$dir/r.ps" ] && echo yes || echo no)"
            fi
        fi
    done
}
