# The Windows Installer package: made by the build's msi target with wixl, read back with
# msiinfo, then installed, started by name, upgraded and removed under Wine with msiexec.
# Needs printing.sh for the run under the installed program.

# msi_file BUILD: the package the msi target makes in build-BUILD.
msi_file() {
    local arch=x64
    [ "$1" = win32 ] && arch=x86
    echo "$root/build-$1/pellmark-$(project_version)-$arch.msi"
}

# msi_property MSI NAME: a value of the package's Property table.
msi_property() { msiinfo export "$1" Property 2>/dev/null | tr -d '\r' | awk -F'\t' -v k="$2" '$1 == k {print $2}'; }

# check_msi_package BUILD: `cmake --build build-BUILD --target msi` makes the package, which
# installs the program and README under Program Files, registers the App Paths entry and
# carries the project's fixed upgrade code.
check_msi_package() {
    local build=$1 msi log
    msi=$(msi_file "$build")
    log=$(mktemp)
    rm -f "$msi"
    if ! timeout 300 cmake --build "$root/build-$build" --target msi >"$log" 2>&1 || [ ! -f "$msi" ]; then
        fail "$build msi: the msi target made no ${msi##*/}: $(tail -n 3 "$log" | tr '\n' ' ')"
        rm -f "$log"
        return
    fi
    rm -f "$log"
    pass "$build msi: the msi target made ${msi##*/}"
    # The summary's platform: x64, or Intel for a 32-bit package.
    local arch=x64 folder=ProgramFiles64Folder
    [ "$build" = win32 ] && arch=Intel && folder=ProgramFilesFolder
    local files registry directories
    files=$(msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' 'NR > 3 {print $3}' | sort | tr '\n' ' ')
    registry=$(msiinfo export "$msi" Registry | tr -d '\r' | awk -F'\t' 'NR > 3 {print $2 "|" $3 "|" $4 "|" $5}')
    directories=$(msiinfo export "$msi" Directory | tr -d '\r')
    expect_eq "$build msi: files" "README.md pellmark.exe " "$files"
    expect_eq "$build msi: upgrade code (fixed for every version)" "{7e505be9-9db6-48b4-b646-8058418d6235}" \
        "$(msi_property "$msi" UpgradeCode | tr 'A-Z' 'a-z')"
    expect_eq "$build msi: product version" "$(project_version).0" "$(msi_property "$msi" ProductVersion)"
    expect_eq "$build msi: platform" "$arch;1033" "$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')"
    if grep -q "$folder" <<<"$directories" && grep -q 'Pellmark' <<<"$directories"; then
        pass "$build msi: installs into Program Files\\Pellmark ($folder)"
    else
        fail "$build msi: expected a Pellmark folder under $folder, got: $(tr '\n' ' ' <<<"$directories")"
    fi
    expect_eq "$build msi: App Paths entry (HKLM, the program and its folder)" \
        "2|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\pellmark.exe\\|Path|[INSTALLDIR] 2|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\pellmark.exe\\||[#PellmarkExe]" \
        "$(LC_ALL=C sort <<<"$registry" | tr '\n' ' ' | sed 's/ $//')"
    check_shipped_size "$root/build-$build/msi/pellmark.exe" "$build msi"
}

# msi_newer BUILD: a package like BUILD's with a higher version and a marked README, made
# from the same source with wixl, in $work/newer-BUILD.msi.
msi_newer() {
    local build=$1 arch=x64 dir=$work/newer-$1
    [ "$build" = win32 ] && arch=x86
    mkdir -p "$dir"
    cp "$root/build-$build/msi/pellmark.exe" "$dir/" || return 1
    { cat "$root/README.md"; echo "newer package"; } >"$dir/README.md"
    (cd "$dir" && wixl -a "$arch" -D Version="$(project_version).99" -D Arch="$arch" \
        -D ExeFile=pellmark.exe -D ReadmeFile=README.md -o "$work/newer-$build.msi" \
        "$root/res/pellmark.wxs" >"$dir/wixl.log" 2>&1)
}

# installed_products: the Pellmark products the prefix's uninstall list holds, as product
# codes, each followed by a space.
installed_products() {
    # In a 64-bit prefix `wine reg` is the 32-bit reg.exe, which sees the 32-bit view.
    local view=()
    [ "$WINEARCH" = win64 ] && view=(/reg:64)
    timeout 60 wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s "${view[@]}" 2>/dev/null |
        tr -d '\r' | awk '/^HKEY/ {key = $0} /DisplayName.*REG_SZ.*Pellmark$/ {sub(/.*\\/, "", key); print key}' |
        sort | tr '\n' ' '
}

# check_msi_install BUILD: msiexec installs the package silently; a host starts "pellmark" by
# name (App Paths) and it prints; the newer package replaces it in place; msiexec /x removes
# it and leaves nothing: no folder, no App Paths entry, no registry value naming it.
check_msi_install() {
    local build=$1 msi program dir
    msi=$(msi_file "$build")
    [ -f "$msi" ] || { fail "install: no package to install"; return; }
    program="$WINEPREFIX/drive_c/Program Files/Pellmark"
    dir=$runs/installed
    mkdir -p "$dir/jobs"
    printf 'printed by the installed program\n' >"$dir/byname.txt"
    wine_run "$dir" 90 start /wait pellmark -pitch=10 byname.txt
    run_dir=$dir
    print_collect_jobs
    expect_eq "install: before installing, no pellmark to start by name (documents printed)" 0 \
        "${#run_jobs[@]}"

    wine_run "$work" 180 msiexec /i "$msi" /qn
    expect_eq "install: msiexec /i ${msi##*/} /qn" 0 "$wine_status"
    expect_eq "install: the files under Program Files\\Pellmark" "README.md pellmark.exe " \
        "$(ls "$program" 2>/dev/null | tr '\n' ' ')"
    cmp -s "$program/pellmark.exe" "$root/build-$build/msi/pellmark.exe" &&
        pass "install: the installed program is the built one" ||
        fail "install: the installed pellmark.exe differs from build-$build/msi/pellmark.exe"
    local code old_code new_code
    old_code=$(msi_property "$msi" ProductCode)
    expect_eq "install: one Pellmark product installed" "$old_code " "$(installed_products)"

    PELLMARK_DEBUG=debug.log wine_run "$dir" 90 start /wait pellmark -pitch=10 byname.txt
    run_dir=$dir
    print_collect_jobs
    expect_eq "install: started by name through App Paths, exit status" 0 "$wine_status"
    expect_eq "install: the report printed by the installed program" "byname.txt " \
        "$(for j in "${run_jobs[@]}"; do printf '%s ' "$(job_arg "$j" title)"; done)"

    if ! msi_newer "$build"; then
        fail "upgrade: wixl could not make the newer package: $(tail -n 3 "$work/newer-$build/wixl.log")"
        return
    fi
    new_code=$(msi_property "$work/newer-$build.msi" ProductCode)
    wine_run "$work" 180 msiexec /i "$work/newer-$build.msi" /qn
    expect_eq "upgrade: msiexec /i of a newer package" 0 "$wine_status"
    expect_eq "upgrade: the newer product replaced the older in place" "$new_code " "$(installed_products)"
    expect_eq "upgrade: its files are in place" "newer package" "$(tail -n 1 "$program/README.md" 2>/dev/null)"

    wine_run "$work" 180 msiexec /x "$work/newer-$build.msi" /qn
    expect_eq "remove: msiexec /x /qn" 0 "$wine_status"
    expect_eq "remove: no Pellmark product left" "" "$(installed_products)"
    expect_eq "remove: no Program Files\\Pellmark folder left" no "$([ -e "$program" ] && echo yes || echo no)"
    local left
    # The registry reaches its files when the server saves it: wait for the server to end.
    timeout -k 5 60 wineserver -w 2>/dev/null
    left=$(grep -il 'pellmark' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" 2>/dev/null | xargs -r grep -i -m3 'pellmark')
    expect_eq "remove: no registry key or value names Pellmark" "" "$left"
}
