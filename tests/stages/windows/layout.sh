# One layout, two builds: the same reports printed by the Linux build (its PDF printer) and by
# the Windows build under Wine (Wine's PostScript through the capture queue) must show the
# same pages, lines, columns, line breaks, bold and underline (layout_compare.py).

# build_linux: the Linux program, brought up to date in the plain build folder when it is
# configured (as test.sh leaves it), else in a folder of its own. Sets linux_pellmark;
# status 1 when the build failed.
build_linux() {
    local dir=$root/build log
    [ -f "$dir/CMakeCache.txt" ] || dir=$root/build-linux-layout
    linux_pellmark=$dir/pellmark
    log=$(mktemp)
    if { [ -f "$dir/CMakeCache.txt" ] ||
        timeout 600 cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1; } &&
        timeout 1200 cmake --build "$dir" -j"$build_jobs" --target pellmark >>"$log" 2>&1; then
        rm -f "$log"
        return 0
    fi
    tail -n 10 "$log" | sed 's/^/        /'
    rm -f "$log"
    return 1
}

# The grid fixture: 150 numbered lines of 132 columns ('|' every tenth column, else the
# column's last digit), bold on columns 10-19 of every seventh line, underline on columns
# 30-39 of every eleventh, and a form feed after line 100.
write_grid_fixture() {
    python3 - "$1" <<'PY'
import sys
with open(sys.argv[1], "wb") as out:
    for n in range(1, 151):
        cells = []
        for c in range(132):
            ch = f"{n:03d}"[c] if c < 3 else ("|" if c % 10 == 0 else str(c % 10))
            if n % 7 == 0 and 10 <= c < 20:
                ch = ch + "\b" + ch
            elif n % 11 == 0 and 30 <= c < 40:
                ch = ch + "\b_"
            cells.append(ch)
        out.write(("".join(cells) + ("\f" if n == 100 else "\r\n")).encode("latin-1"))
PY
}

check_layout() {
    if ! build_linux; then
        fail "layout: the Linux build of pellmark failed"
        return
    fi
    local dir=$runs/layout
    mkdir -p "$dir/linux"
    # Wine's A4 page for its PostScript queues: 300 dpi, imageable from 18 pt left and bottom
    # to 19 pt from the right and top edges (its %%BoundingBox 18 18 576 823).
    printf '[devices]\nWineA4=pdf,%s/linux,dpi=300,margins=18pt:19pt:19pt:18pt\n' "$dir" \
        >"$dir/profile.ini"
    write_grid_fixture "$dir/grid.txt"
    local sample
    for sample in invoice.txt listing132.txt stock437.txt; do cp "$root/samples/$sample" "$dir/"; done
    local report options compare_options pitch orientation name
    # report | options beyond pitch and orientation | comparison options (an OEM report's
    # box drawing comes out of Wine's code-page tables, which differ from the program's)
    local table=("grid.txt||" "invoice.txt||" "listing132.txt||" "stock437.txt|-ansi|--translated")
    for row in "${table[@]}"; do
        IFS='|' read -r report options compare_options <<<"$row"
        for pitch in 10 8; do
            for orientation in portrait landscape; do
                name=${report%.txt}-$pitch-$orientation
                mkdir -p "$runs/$name"
                cp "$dir/$report" "$runs/$name/"
                # shellcheck disable=SC2086
                print_run "$name" -form_id=A4 -orientation=$orientation -pitch=$pitch $options "$report"
                local label="layout $report -pitch=$pitch $orientation"
                if [ "${#run_jobs[@]}" -ne 1 ]; then
                    fail "$label: expected one document from the Windows build, got ${#run_jobs[@]}"
                    continue
                fi
                rm -f "$dir/linux/${report%.txt}.pdf"
                # shellcheck disable=SC2086
                (cd "$dir" && PELLMARK_PROFILE=$dir/profile.ini timeout 60 "$linux_pellmark" \
                    -interactive=none -printer_id=WineA4 -form_id=A4 -orientation=$orientation \
                    -pitch=$pitch $options "$report" >/dev/null 2>&1)
                if [ ! -f "$dir/linux/${report%.txt}.pdf" ]; then
                    fail "$label: the Linux build wrote no PDF"
                    continue
                fi
                cp "$dir/linux/${report%.txt}.pdf" "$runs/$name/linux.pdf"
                local compared
                # shellcheck disable=SC2086
                if compared=$(timeout 300 python3 "$here/layout_compare.py" $compare_options "$pitch" \
                    "$runs/$name/linux.pdf" "${run_jobs[0]}"); then
                    pass "$label: same layout on both builds ($compared)"
                else
                    fail "$label: the builds differ:"
                    sed 's/^/        /' <<<"$compared"
                fi
            done
        done
    done
}
