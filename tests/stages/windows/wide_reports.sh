# Wide reports and reports for a printer language under Wine, as on Linux: a 132-column
# listing on the portrait page is cut with one line on stderr and in the log, -pitch=fit puts
# its last column on the page, and -format=auto prints a PCL report without its commands.

check_wide_reports() {
    local dir=$runs/wide job
    mkdir -p "$dir"
    cp "$root/samples/listing132.txt" "$dir/w.txt"
    cp "$root/samples/manifest.pcl.txt" "$dir/m.txt"

    print_run wide w.txt
    expect_run_ok "132 columns on portrait" 1
    expect_grep "132 columns on portrait: the cut lines said in the log" "$run_dir/debug.log" \
        '^w\.txt: [0-9]+ lines wider than [0-9]+ columns \(up to 132\) were cut'

    print_run wide -pitch=fit w.txt
    expect_run_ok "132 columns with -pitch=fit" 1
    if [ "${#run_jobs[@]}" -eq 1 ] && to_pdf "${run_jobs[0]}"; then
        expect_grep "132 columns with -pitch=fit: the 132nd column on the page" \
            "${run_jobs[0]}.txt" 'PAGE +1$'
    else
        fail "132 columns with -pitch=fit: no document to read"
    fi
    expect_no_grep "132 columns with -pitch=fit: nothing cut" "$run_dir/debug.log" 'wider than'

    print_run wide -format=auto m.txt
    expect_run_ok "PCL report with -format=auto" 1
    if [ "${#run_jobs[@]}" -eq 1 ] && to_pdf "${run_jobs[0]}"; then
        job=${run_jobs[0]}
        expect_grep "PCL report with -format=auto: the heading" "$job.txt" 'SHIPPING MANIFEST 4471'
        expect_no_grep "PCL report with -format=auto: no command text" "$job.txt" '\(s|&l|&d'
        if pdffonts "$job.pdf" 2>/dev/null | grep -q Bold; then
            pass "PCL report with -format=auto: the bold heading in a bold face"
        else
            fail "PCL report with -format=auto: expected a bold face for ESC ( s 3 B, got none"
        fi
    else
        fail "PCL report with -format=auto: no document to read"
    fi
}
