#!/usr/bin/env bash
# The Debian packages, proven: build-deb is configured as a package is built (hardening flags,
# prefix /usr), the packages `pellmark` (no toolkit) and `pellmark-desktop` (the GTK module)
# are made with CPack, their control fields, files and dependency closure are checked (a
# server that installs `pellmark` gets no GTK), they are unpacked into a temporary root, and the unpacked program prints a sample to the built-in
# PDF printer and, with the example profile, to the profile's printers. The manual page is
# rendered without warnings and lists exactly the options the program lists; lintian reports
# no error, and every warning it gives is one the README names. `cmake --install` into a
# prefix gives the same files.
#
# Prints one line per check (ok or FAIL) and exits non-zero when any check failed.
# PELLMARK_JOBS limits the build's parallel jobs.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-deb
jobs=${PELLMARK_JOBS:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/pellmark-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

pass() { printf '  ok    %s\n' "$*"; }
fail() { failed=$((failed + 1)); printf '  FAIL  %s\n' "$*"; }
section() { printf '\n-- %s\n' "$*"; }
# expect_eq WHAT EXPECTED GOT
expect_eq() {
    if [ "$2" = "$3" ]; then pass "$1 ($3)"; else fail "$1: expected '$2', got '$3'"; fi
}
# expect_contains WHAT TEXT NEEDLE
expect_contains() {
    if [[ "$2" == *"$3"* ]]; then pass "$1"; else fail "$1: expected text containing '$3', got '${2:0:300}'"; fi
}

section "build the package"
launcher=()
command -v ccache >/dev/null &&
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
log=$work/build.log
rm -f "$build"/pellmark_*.deb "$build"/pellmark-desktop_*.deb
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMARK_TESTS=OFF \
        -DPELLMARK_HARDENING=ON -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" &&
        cmake --build "$build" -j"$jobs" && (cd "$build" && cpack -G DEB); } >"$log" 2>&1; then
    fail "configure, build and cpack; the last lines:"
    tail -n 20 "$log" | sed 's/^/        /'
    exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$build/pellmark_${version}_${arch}.deb
desktop_deb=$build/pellmark-desktop_${version}_${arch}.deb
for d in "$deb" "$desktop_deb"; do
    if [ -f "$d" ]; then pass "package ${d##*/}"; else fail "no ${d##*/}: $(ls "$build"/*.deb 2>&1)"; exit 1; fi
done

section "control fields"
field() { dpkg-deb -f "$deb" "$1"; }
expect_eq "Package" pellmark "$(field Package)"
expect_eq "Version is the project's" "$version" "$(field Version)"
expect_eq "Architecture" "$arch" "$(field Architecture)"
expect_eq "Section" text "$(field Section)"
expect_eq "Priority" optional "$(field Priority)"
if grep -Eq '^[^<]+ <[^@ ]+@[^> ]+\.[a-z]+>$' <<<"$(field Maintainer)"; then
    pass "Maintainer ($(field Maintainer))"
else
    fail "Maintainer: expected 'Name <address>', got '$(field Maintainer)'"
fi
# dpkg-shlibdeps names the libraries the program links, with their versions; the font the
# printer's own face is drawn with is named by hand.
depends=$(field Depends)
for dep in "libc6 (>=" "libcairo2 (>=" "libcups2 (>=" "libfontconfig1 (>=" libpaper1 fonts-liberation2; do
    expect_contains "Depends names $dep" "$depends" "$dep"
done
expect_eq "pellmark depends on no GTK, GDK or pango" "" "$(grep -Eo 'lib(gtk|gdk|pango)[^ ,]*' <<<"$depends")"
# The desktop module's package: GTK, found by dpkg-shlibdeps, and the program of the same version.
desktop_field() { dpkg-deb -f "$desktop_deb" "$1"; }
expect_eq "desktop: Package" pellmark-desktop "$(desktop_field Package)"
expect_eq "desktop: Version" "$version" "$(desktop_field Version)"
for dep in "pellmark (= $version)" "libgtk-3-0 (>="; do
    expect_contains "desktop: Depends names $dep" "$(desktop_field Depends)" "$dep"
done
expect_eq "desktop: short description" "desktop dialogs for Pellmark" \
    "$(desktop_field Description | head -n 1)"
# What a Debian 12 server gets with `apt-get install ./pellmark_*.deb`: the closure of the
# package's dependencies in the archive apt knows. No GTK in it; the desktop package's closure
# has it (so the check sees GTK where it is).
closure() {
    # shellcheck disable=SC2046
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances $(sed 's/([^)]*)//g; s/|/,/g; s/,/ /g' <<<"$1") 2>/dev/null |
        grep -v '^ ' | sort -u
}
server=$(closure "$depends")
if [ "$(wc -l <<<"$server")" -lt 10 ]; then
    fail "dependency closure: apt knows too little to tell ($(wc -l <<<"$server") packages); run apt-get update"
else
    expect_eq "installing pellmark pulls no GTK package ($(wc -l <<<"$server") packages)" "" \
        "$(grep -E '^(libgtk|libgdk|gtk)' <<<"$server" | tr '\n' ' ')"
    desktop_closure=$(closure "$(desktop_field Depends | sed 's/pellmark (= [^)]*),//')")
    expect_contains "installing pellmark-desktop pulls GTK" "$desktop_closure" "libgtk-3-0"
fi
description=$(field Description)
expect_eq "short description" "print plain-text business reports on any printer" "$(head -n 1 <<<"$description")"
long_lines=$(tail -n +2 <<<"$description" | grep -vc '^ \.$')
if [ "$long_lines" -ge 4 ]; then pass "long description ($long_lines lines)"; else fail "long description: $long_lines lines"; fi

section "files"
# The installed files, the same from the package and from cmake --install.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
files=(bin/pellmark share/man/man1/pellmark.1.gz share/doc/pellmark/README.md
    share/doc/pellmark/copyright share/doc/pellmark/changelog.gz share/doc/pellmark/examples/win.ini)
desktop_files=("$libdir/pellmark/pellmark-desktop.so" share/doc/pellmark-desktop/copyright
    share/doc/pellmark-desktop/changelog.gz)
desktop_listing=$(dpkg-deb -c "$desktop_deb")
for f in "${desktop_files[@]}"; do
    if grep -Eq "^[-rwx]{10} root/root .* \./usr/$f$" <<<"$desktop_listing"; then pass "desktop package holds /usr/$f"; else fail "desktop package lacks /usr/$f (root-owned)"; fi
done
expect_eq "the desktop module is a plain file" "-rw-r--r--" \
    "$(awk -v m="./usr/$libdir/pellmark/pellmark-desktop.so" '$6 == m {print $1}' <<<"$desktop_listing")"
unexpected=$(awk '$1 !~ /^d/ {print $6}' <<<"$desktop_listing" | sed 's#^\./usr/##' | grep -vxF -f <(printf '%s\n' "${desktop_files[@]}"))
expect_eq "desktop package: no other files" "" "$unexpected"
listing=$(dpkg-deb -c "$deb")
for f in "${files[@]}"; do
    if grep -Eq "^[-rwx]{10} root/root .* \./usr/$f$" <<<"$listing"; then pass "package holds /usr/$f"; else fail "package lacks /usr/$f (root-owned)"; fi
done
expect_eq "the program is executable" "-rwxr-xr-x" "$(awk '$6 == "./usr/bin/pellmark" {print $1}' <<<"$listing")"
unexpected=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sed 's#^\./usr/##' | grep -vxF -f <(printf '%s\n' "${files[@]}"))
expect_eq "no other files" "" "$unexpected"
unpacked=$work/root
dpkg-deb -x "$deb" "$unpacked"
dpkg-deb -x "$desktop_deb" "$unpacked"
prefix=$work/prefix
if cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1; then
    missing=""
    for f in "${files[@]}" "$libdir/pellmark/pellmark-desktop.so"; do [ -f "$prefix/$f" ] || missing+=" $f"; done
    expect_eq "cmake --install --prefix puts every file in place" "" "$missing"
else
    fail "cmake --install: $(tail -n 3 "$work/install.log")"
fi
bin=$unpacked/usr/bin/pellmark
elf=$(readelf -lWd "$bin")
if grep -q GNU_RELRO <<<"$elf" && grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$elf"; then
    pass "read-only relocations bound at start"
else
    fail "expected GNU_RELRO and BIND_NOW in the program's headers"
fi
# The toolkit is the module's alone: the program starts without it, and looks for the module
# where the package puts it.
expect_eq "the program links no GTK" "" "$(readelf -dW "$bin" | grep -Eo 'lib(gtk|gdk|pango)[^]]*')"
# (grep reads whole texts here: an early exit would fail the pipe under pipefail.)
if grep -qF "/usr/$libdir/pellmark" <<<"$(strings "$bin")"; then
    pass "the program looks for its module in /usr/$libdir/pellmark"
else
    fail "the program does not name /usr/$libdir/pellmark, where the package puts its module"
fi
if grep -q '\.debug_info' <<<"$(readelf -SW "$bin")"; then fail "the program is not stripped"; else pass "the program is stripped"; fi
module=$unpacked/usr/$libdir/pellmark/pellmark-desktop.so
if grep -q '\.debug_info' <<<"$(readelf -SW "$module")"; then fail "the module is not stripped"; else pass "the module is stripped"; fi
if grep -Eq '__[a-z]+printf_chk' <<<"$(readelf -W --dyn-syms "$bin")"; then pass "checked C library calls (_FORTIFY_SOURCE)"; else fail "no __*_chk calls: built without _FORTIFY_SOURCE"; fi

section "the unpacked program prints"
# No CUPS scheduler (a socket that is not there), no profile of the user's.
run_env=(env -i PATH=/usr/bin:/bin HOME="$work/home" CUPS_SERVER="$work/no-scheduler.sock"
    LANG=C.UTF-8)
mkdir -p "$work/home" "$work/run"
"${run_env[@]}" PELLMARK_PROFILE="$work/none.ini" "$bin" </dev/null >"$work/help.txt" 2>"$work/help.err"
expect_eq "no argument: exit status" 0 "$?"
if cmp -s "$root/tests/golden/help.txt" "$work/help.txt"; then
    pass "no argument: the option help list"
else
    fail "no argument: expected tests/golden/help.txt, got $(diff "$root/tests/golden/help.txt" "$work/help.txt" | head -n 5)"
fi
cp "$root/samples/invoice.txt" "$work/run/invoice.txt"
# print NOTE EXPECTED-FILE ARGS...: one run in $work/run; the document must appear and read
# back with the invoice's words.
print() {
    local note=$1 out=$2 status text; shift 2
    rm -f "$out"
    (cd "$work/run" && "${run_env[@]}" PELLMARK_PROFILE="$profile" "$bin" -interactive=none "$@" \
        </dev/null >"$work/print.out" 2>&1)
    status=$?
    if [ "$status" -ne 0 ] || [ ! -s "$out" ]; then
        fail "$note: expected $out (status 0), got status $status, $(ls "$(dirname "$out")" | tr '\n' ' ') $(head -c 300 "$work/print.out")"
        return
    fi
    case $out in
    *.pdf) text=$(pdftotext -layout "$out" - 2>&1) ;;
    *) text=$(ps2ascii "$out" 2>&1) ;;
    esac
    if [[ "$text" == *"Café Zoë Øresund ApS"* && "$text" == *"INVOICE"* ]]; then
        pass "$note"
    else
        fail "$note: expected the invoice's words in ${out##*/}, got '${text:0:200}'"
    fi
}
profile=$work/none.ini
print "built-in PDF printer" "$work/run/invoice.pdf" -printer_id=PDF invoice.txt
# The example profile as installed, its folders moved under $work: its [windows] device is
# the default printer, and its [devices] entries print where they say.
profile=$work/win.ini
sed "s#/srv/#$work/srv/#g" "$unpacked/usr/share/doc/pellmark/examples/win.ini" >"$profile"
mkdir -p "$work/srv/drafts" "$work/srv/archive"
print "example profile: the default printer (Drafts, a folder)" "$work/srv/drafts/invoice.pdf" invoice.txt
print "example profile: Archive (PostScript into a file)" "$work/srv/archive/latest.ps" -printer_id=Archive invoice.txt
print "example profile: Proof (PDF beside the report, through cairo)" "$work/run/invoice.pdf" -printer_id=Proof invoice.txt

section "manual page"
page=$work/pellmark.1
zcat "$unpacked/usr/share/man/man1/pellmark.1.gz" >"$page"
expect_eq "groff -ww -z -man: no warnings" "" "$(groff -ww -z -man "$page" 2>&1)"
expect_eq "man --warnings -l: no warnings" "" \
    "$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
# Rendered wide, so that no description is broken or hyphenated, with the overstrike of bold
# and italics removed.
text=$(groff -man -Tascii -rLL=300n "$page" 2>/dev/null | sed 's/.\x08//g')
expect_contains "the page shows the version" "$(tail -n 3 <<<"$text")" "Pellmark $version"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "CONFIGURATION FILES" ENVIRONMENT FILES \
    PRINTERS "EXIT STATUS" EXAMPLES; do
    grep -qx "$heading" <<<"$text" || fail "the page lacks its $heading section"
done
pass "the page's sections"
# The OPTIONS section lists the options of the program's own help list, in its order, each
# with its help text, and the paper names under form_id and source.
options=$(sed -n '/^OPTIONS$/,/^CONFIGURATION FILES$/p' <<<"$text")
squeezed=$(tr -s ' \n' ' ' <<<"$options")
expect_eq "option names, in the help list's order" \
    "$(grep -o '^-[a-z_]*' "$work/help.txt" | tr '\n' ' ')" \
    "$(grep -Eo '^ {7}-[a-z_]+' <<<"$options" | tr -d ' ' | tr '\n' ' ')"
absent=""
while IFS= read -r line; do
    case $line in
    -*) entry=${line#*$'\t'} entry=${entry#$'\t'} ;;
    *) entry=${line#$'\t='} ;;
    esac
    [[ "$squeezed" == *"$entry"* ]] || absent+="[$entry] "
done <"$work/help.txt"
expect_eq "every help text and paper name of the help list is on the page" "" "$absent"
expect_contains "the page names the installed example profile" "$text" \
    "/usr/share/doc/pellmark/examples/win.ini"

section "lintian"
# Status 1 means tags at the failing level (the E: lines below); 2 and above, lintian itself
# failed. It warns on stderr when run as root.
lintian_out=$(lintian "$deb" "$desktop_deb" 2>"$work/lintian.err")
status=$?
if [ "$status" -gt 1 ]; then
    fail "lintian did not run (status $status): $(grep -v 'root privileges' "$work/lintian.err" | head -n 3)"
fi
errors=$(grep '^E:' <<<"$lintian_out")
expect_eq "lintian: no errors" "" "$errors"
# Each warning lintian still gives must be named, with its reason, in the README.
unlisted=""
while read -r tag; do
    [ -n "$tag" ] && ! grep -q -- "\`$tag\`" "$root/README.md" && unlisted+="$tag "
done < <(sed -n 's/^W: [^ ]* \([a-z0-9-]*\).*/\1/p' <<<"$lintian_out" | sort -u)
expect_eq "lintian: every warning is named in the README" "" "$unlisted"

printf '\npackage stage: %s\n' "$([ "$failed" -eq 0 ] && echo "every check passed" || echo "$failed checks failed")"
[ "$failed" -eq 0 ]
