#!/usr/bin/env bash
# The Windows build, proven: both MinGW-w64 targets are built (build-win64, build-win32) and
# their modules checked; then each program runs the same table under Wine of its own
# architecture, in a fresh prefix, printing into a private CUPS scheduler, with its dialogs
# shown on a private X server. A machine that cannot run one of the builds fails the stage,
# naming what it lacks.
#
# Prints one line per check (ok, FAIL or skip), each under the build it ran on, and exits
# non-zero when any check failed. Everything it starts is stopped on exit; the Wine prefixes
# and the scheduler live in a temporary folder that is removed. PELLMARK_JOBS limits the
# build's parallel jobs.
set -uo pipefail
here=$(cd "$(dirname "$0")/windows" && pwd)
root=$(cd "$here/../../.." && pwd)
build_jobs=${PELLMARK_JOBS:-$(nproc)}

source "$here/checks.sh"
source "$here/build.sh"
source "$here/wine.sh"
source "$here/printing.sh"
source "$here/x11.sh"
source "$here/dialog_copies.sh"
source "$here/layout.sh"
source "$here/codepages.sh"
source "$here/wide_reports.sh"
source "$here/names.sh"
source "$here/spooler.sh"
source "$here/resources.sh"
source "$here/installer.sh"
source "$here/print_to_file.sh"
source "$here/outcomes.sh"
source "$root/tests/lib/cupsd.sh"

work=$(mktemp -d /tmp/pmwin.XXXXXX)
cleanup() {
    x11_stop
    wine_stop
    cupsd_stop
    # A spool folder a check mounted over, should the check not have come back.
    awk -v w="$work/" 'index($2, w) == 1 {print $2}' /proc/mounts | xargs -r -n1 umount -l
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# The whole table for one build under Wine of its architecture: contract tests, printing,
# names, layout against the Linux build, the installer, dialogs and spooler failures. Every
# check line names the build.
windows_table() {
    local build=$1 missing
    wine_use "$build"
    section "$build: Wine ($WINEARCH prefix)"
    missing=$(wine_missing "$build")
    if [ -n "$missing" ]; then
        fail "this machine cannot run the $build build under Wine; missing: $(tr '\n' ';' <<<"$missing" | sed 's/;$//;s/;/; /g')"
        return
    fi
    if [ ! -f "$pellmark_exe" ]; then
        fail "nothing runs under Wine: the $build build made no pellmark.exe"
        return
    fi
    if ! wine_start_prefix; then
        fail "fresh $WINEARCH Wine prefix (wineboot -i)"
        return
    fi
    pass "fresh $WINEARCH Wine prefix with the null graphics driver"

    section "$build: Win32 contract tests under Wine"
    check_contract_tests

    section "$build: printing under Wine (null graphics driver)"
    check_samples
    check_styles
    check_ruler
    check_form_feeds
    check_device_mode
    check_log_and_printers
    check_raw
    check_scratch
    check_device_names
    check_unicode_names
    check_codepages
    check_wide_reports
    check_outcomes
    # Other areas' checks go here, each from a file of its own under windows/ sourced above:
    # they run on both builds, in this build's prefix, with $pellmark_exe and print_run.

    section "$build: one layout on both builds"
    check_layout

    section "$build: the installer under Wine (msiexec)"
    check_msi_install "$build"

    section "$build: dialogs under Xvfb"
    if x11_start; then
        check_help_dialog
        check_print_dialog
        check_print_dialog_copies
        check_cancel_dialog
        if x11_restart; then
            check_spool_failures
            check_print_to_file
        else
            fail "Xvfb did not start again"
        fi
    else
        fail "Xvfb did not start"
    fi
    x11_stop
}

section "build and check both targets"
build_windows win64 x86_64-w64-mingw32
build_windows win32 i686-w64-mingw32
check_exe "$root/build-win64/pellmark.exe" "x86_64 pellmark.exe"
check_exe "$root/build-win32/pellmark.exe" "i686 pellmark.exe"
check_resources "$root/build-win64/pellmark.exe" "x86_64 pellmark.exe"
check_resources "$root/build-win32/pellmark.exe" "i686 pellmark.exe"
check_msi_package win64
check_msi_package win32

section "Wine with a private CUPS scheduler"
# The scheduler first: Wine takes its printers from CUPS when a prefix starts.
if ! cupsd_start || ! cupsd_add_raw_queue pmraw || ! cupsd_add_raw_queue pmother ||
    ! lpadmin -d pmraw; then
    fail "private CUPS scheduler with the raw queues pmraw (default) and pmother"
    checks_summary
    exit 1
fi
trap cleanup EXIT  # cupsd_start installed its own
pass "private CUPS scheduler with the raw queues pmraw (default) and pmother"

windows_table win64
windows_table win32
check_scope=""

checks_summary
