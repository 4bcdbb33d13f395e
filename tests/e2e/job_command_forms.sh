#!/bin/bash
# `--version` and `--printers` answer on stdout and exit 0 without printing anything; a
# stdout that cannot be written makes the status 1. --printers lists the built-in printers,
# the profile's and the CUPS queues, each name once, with the default marked.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
unset PELLMARK_DEBUG PELLMARK_TRACE PELLMARK_FAULTS PELLMARK_UI
export PELLMARK_PROFILE="$dir/none.ini"
export CUPS_SERVER="$dir/no-cups.sock"
printf 'x\n' >r.txt

version=$(sed -n 's/^project(pellmark VERSION \([0-9.]*\).*/\1/p' "$PELLMARK_SOURCE_DIR/CMakeLists.txt")
e2e_run --version r.txt
assert_eq 0 "$E2E_STATUS" "--version: exit status"
assert_eq "pellmark $version" "$(head -n 1 <<<"$E2E_STDOUT")" "--version: the first line"
for library in cairo libcups fontconfig FreeType HarfBuzz libdeflate; do
    assert_contains "$E2E_STDOUT" $'\n'"$library " "--version: names $library with its version"
done
assert_no_file r.pdf "--version: the rest of the command line is not printed"

for form in --help --version --printers; do
    set +e
    "$PELLMARK" "$form" >/dev/full 2>/dev/null
    status=$?
    set -e
    assert_eq 1 "$status" "$form to a full stdout: status 1"
done

# No scheduler: the built-in printers, the default PDF, and a word on stderr.
e2e_run --printers
assert_eq 0 "$E2E_STATUS" "--printers without CUPS: exit status"
assert_eq "printer PDF: built-in, a PDF file beside each report (default)
printer PostScript: built-in, a PostScript file beside each report
system default destination: PDF" "$E2E_STDOUT" "--printers without CUPS: the built-in printers"
assert_contains "$E2E_STDERR" "did not answer" "--printers without CUPS: stderr says why no queue"

# A scheduler with two queues, a profile with a printer that hides one of them and a
# refused entry; the profile's default printer.
if ! cupsd_start; then
    e2e_fail "a private CUPS scheduler" "cupsd started (cups package)" "it could not start"
    e2e_finish
fi
cupsd_add_pdf_queue office
cupsd_add_pdf_queue shared
cat >profile.ini <<INI
[windows]
device=Drafts,pdf,$dir/out
[devices]
Drafts=pdf,$dir/out
shared=ps,$dir/shared.ps
Broken=pdf,.,dpi=0
INI
PELLMARK_PROFILE="$dir/profile.ini" e2e_run --printers
assert_eq 0 "$E2E_STATUS" "--printers: exit status"
assert_eq "printer PDF: built-in, a PDF file beside each report
printer PostScript: built-in, a PostScript file beside each report
printer Drafts: profile printer pdf,$dir/out (default)
printer shared: profile printer ps,$dir/shared.ps
printer office: CUPS queue on $CUPS_SERVER (Capture PDF)
system default destination: Drafts" "$E2E_STDOUT" \
    "--printers: each printer once, its kind, the default marked"
assert_contains "$E2E_STDERR" "Printer Broken of the profile's [devices] section is left out" \
    "--printers: a refused entry is said, not listed"
e2e_finish
