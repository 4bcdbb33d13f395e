# Honest outcomes of the Windows build under Wine: SCRATCH deletes a report through the very
# handle it was read by, and never one that another program still has open for writing (the
# host is a small Windows program that holds the report open, pauses and writes on); and
# -interactive=none shows no message box, so a printer that cannot be opened ends the run at
# once instead of waiting for a click.

# Builds the host that writes a report: it opens the file for writing (sharing reading and
# writing, as a host does), writes its first lines, holds the file open for SECONDS, then
# writes more and closes it. Sets outcomes_writer to the program, empty when it cannot be
# built.
outcomes_build_writer() {
    outcomes_cc=x86_64-w64-mingw32-gcc
    [ "$WINEARCH" = win32 ] && outcomes_cc=i686-w64-mingw32-gcc
    outcomes_writer=$work/report-writer-$WINEARCH.exe
    cat >"$work/report-writer.c" <<'C'
#include <windows.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    HANDLE f = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD n;
    const char first[] = "line 1\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\n";
    WriteFile(f, first, sizeof first - 1, &n, NULL);
    FlushFileBuffers(f);
    Sleep((DWORD)atoi(argv[2]) * 1000);
    const char more[] = "line 6\r\nline 7\r\n";
    WriteFile(f, more, sizeof more - 1, &n, NULL);
    CloseHandle(f);
    return 0;
}
C
    if ! "$outcomes_cc" -O1 -o "$outcomes_writer" "$work/report-writer.c" \
        >"$work/report-writer.log" 2>&1; then
        outcomes_writer=""
    fi
}

check_outcomes() {
    local dir=$runs/outcomes
    mkdir -p "$dir"
    outcomes_build_writer
    if [ -z "$outcomes_writer" ]; then
        fail "outcomes: the report writer ($outcomes_cc) could not be built: $(tail -n 3 "$work/report-writer.log")"
    else
        # The writer starts first and holds the report while Pellmark prints it.
        (cd "$dir" && timeout -k 5 60 wine "$outcomes_writer" held.txt 15 >writer.out 2>&1) &
        local writer=$!
        local i
        for i in $(seq 1 150); do
            [ "$(wc -l <"$dir/held.txt" 2>/dev/null || echo 0)" -ge 5 ] && break
            sleep 0.2
        done
        print_run outcomes -pitch=10 -interactive=none -disposition=scratch held.txt
        expect_run_ok "outcomes: a report a host still writes" 1
        wait "$writer"
        expect_eq "outcomes: the held report is kept, with the host's later lines" 7 \
            "$(wc -l <"$dir/held.txt" 2>/dev/null || echo missing)"
        expect_grep "outcomes: the log says why it was kept" "$dir/debug.log" \
            "^Kept held.txt: another program still has it open for writing"
    fi

    # Nobody holds this one: it is deleted through the handle it was read by.
    printf 'free\n' >"$dir/free.txt"
    print_run outcomes -pitch=10 -interactive=none -disposition=scratch free.txt
    expect_run_ok "outcomes: a report nobody holds" 1
    if [ -e "$dir/free.txt" ]; then
        fail "outcomes: the report nobody holds is deleted: it is still there"
    else
        pass "outcomes: the report nobody holds is deleted"
    fi

    # No box without windows: the open-printer box would wait for a click headless.
    printf 'later\n' >"$dir/later.txt"
    print_run outcomes -interactive=none -printer_id=Nowhere later.txt
    expect_eq "outcomes: -interactive=none with a printer that cannot be opened ends at once" \
        0 "$wine_status"
    expect_grep "outcomes: the box's text is in the log instead" "$dir/debug.log" \
        "^Pellmark - Can't Open Printer: "
}
