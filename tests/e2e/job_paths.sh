#!/bin/bash
# Report files named by absolute paths, and a profile printer or printer name that is missing
# for a reason the user can read in the debug log and on stderr.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
unset PELLMARK_DEBUG PELLMARK_TRACE PELLMARK_FAULTS PELLMARK_PLATFORM_ID
export PELLMARK_PROFILE="$dir/none.ini"
export CUPS_SERVER="$dir/no-cups.sock"

# --- absolute paths name reports; "/name" and "/name=value" stay options ----------------------
mkdir -p copies reports "x=y" && printf 'a line\n' | tee copies/r.txt reports/r.txt "x=y/r.txt" \
    >./-dash.txt
e2e_run "$dir/reports/r.txt"
assert_file reports/r.pdf "an absolute path prints the report beside it"
e2e_run "$dir/copies/r.txt" "$dir/x=y/r.txt"
assert_file copies/r.pdf "a path through a folder named like an option is a report"
assert_file "x=y/r.pdf" "a path with = after its first slash is a report"
assert_no_file "INVALID ARGUMENT" "no path was taken for the log option"
e2e_run ./-dash.txt
assert_file ./-dash.pdf "./ prints a report whose name begins with a dash"
e2e_run /log=opt.log "$dir/missing.txt"
assert_file_eq opt.log "lopen($dir/missing.txt) failed because of error 2"$'\n'"$dir/missing.txt: no such report"$'\n' \
    "/log=FILE is still the log option, and the missing absolute path is a report"

# --- profile entries with a bad option: left out, and the note says which and why -------------
cat >bad.ini <<'INI'
[devices]
Dpi=pdf,.,dpi=0
Typo=raw,.,margin=0
Margins=pdf,.,margins=abc
Engine=pdf,.,engine=nope
Driver=epson,LPT1:
INI
# printer, the refused field, the reason's beginning
rows=(
    "Dpi|dpi=0|dpi is a whole number from 72 to 4800"
    "Typo|margin=0|not an option; the options are dpi, margins, version and engine"
    "Margins|margins=abc|margins is one length or four"
    "Engine|engine=nope|engine is cairo or direct"
    "Driver|epson|the driver is pdf, ps or raw"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name field why <<<"$row"
    note="Printer $name of the profile's [devices] section is left out: \"$field\" refused, $why"
    rm -f d.log
    PELLMARK_PROFILE="$dir/bad.ini" PELLMARK_DEBUG="$dir/d.log" \
        e2e_run -printer_id="$name" reports/r.txt reports/r.txt
    assert_contains "$E2E_STDERR" "$note" "$name: stderr names the entry, option and reason"
    assert_eq 1 "$(grep -c "Printer $name of the profile" <<<"$E2E_STDERR")" \
        "$name: stderr says it once per run"
    assert_file_contains d.log "$note" "$name: the debug log names the entry, option and reason"
    assert_contains "$E2E_STDERR" "The RPC server is unavailable." \
        "$name: the open still fails with the code of the missing printer"
done

# A good entry beside bad ones says nothing.
PELLMARK_PROFILE="$dir/bad.ini" e2e_run -printer_id=PDF reports/r.txt
assert_not_contains "$E2E_STDERR" "Printer" "a working printer: no note about the other entries"

# --- a name that is no local printer while no scheduler answers -------------------------------
rm -f d.log
PELLMARK_DEBUG="$dir/d.log" e2e_run -printer_id=Lasr reports/r.txt
assert_contains "$E2E_STDERR" "The RPC server is unavailable." \
    "a name that could be a queue keeps the scheduler's code"
assert_file_contains d.log "Printer Lasr is not a local printer (built-in or in the profile's \
[devices] section), and the CUPS scheduler at $dir/no-cups.sock, which could know it as a \
queue, did not answer" "the debug log names the scheduler tried"

e2e_finish
