# What Windows shows of pellmark.exe, read with wrestool: the version information (from the
# project's one version number), the application manifest and the icon; and the size of the
# stripped program that the installer ships.

# project_version: the version in CMakeLists.txt's project() line.
project_version() {
    sed -nE 's/^project\(pellmark VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt"
}

# check_resources EXE LABEL
check_resources() {
    local exe=$1 label=$2 version info manifest quad
    if ! command -v wrestool >/dev/null; then
        fail "$label resources: wrestool is missing (Debian's icoutils)"
        return
    fi
    version=$(project_version)
    quad=$version
    while [ "$(tr -cd . <<<"$quad" | wc -c)" -lt 3 ]; do quad+=.0; done
    if ! info=$(wrestool -x --raw --type=16 "$exe" 2>/dev/null | python3 "$here/version_info.py" 2>&1); then
        fail "$label resources: expected a VERSIONINFO resource, got: $info"
    else
        local row key want
        # key | expected value
        local table=(
            "FILEVERSION|$quad"
            "PRODUCTVERSION|$quad"
            "FileVersion|$version"
            "ProductVersion|$version"
            "CompanyName|Pellmark maintainers"
            "FileDescription|Pellmark report printer"
            "OriginalFilename|pellmark.exe"
            "ProductName|Pellmark"
        )
        for row in "${table[@]}"; do
            IFS='|' read -r key want <<<"$row"
            expect_eq "$label version information: $key" "$want" \
                "$(sed -nE "s/^$key[ =]//p" <<<"$info")"
        done
    fi
    manifest=$(wrestool -x --raw --type=24 --name=1 "$exe" 2>/dev/null)
    local row what pattern
    # what the manifest must say | pattern
    local table=(
        "runs with the user's rights (asInvoker)|requestedExecutionLevel level=\"asInvoker\""
        "Common Controls version 6|name=\"Microsoft.Windows.Common-Controls\" version=\"6\\.0\\.0\\.0\""
        "per-monitor DPI awareness|<dpiAwareness[^>]*>PerMonitorV2"
        "supported OS: Windows 10 and 11|supportedOS Id=\"\\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\\}\""
        "supported OS: Windows 7|supportedOS Id=\"\\{35138b9a-5d96-4fbd-8e2d-a2440225f93a\\}\""
        "its version is the program's|assemblyIdentity type=\"win32\" name=\"Pellmark.Pellmark\" version=\"${quad//./\\.}\""
    )
    for row in "${table[@]}"; do
        IFS='|' read -r what pattern <<<"$row"
        if grep -Eq -- "$pattern" <<<"$manifest"; then
            pass "$label manifest: $what"
        else
            fail "$label manifest: $what: expected /$pattern/ in resource 24/1, got $(wc -c <<<"$manifest") bytes"
        fi
    done
    if grep -q activeCodePage <<<"$manifest"; then
        fail "$label manifest: expected no activeCodePage (reports are bytes in the ANSI code page)"
    else
        pass "$label manifest: the active code page stays the system's ANSI code page"
    fi
    local icons
    icons=$(wrestool -l --type=14 "$exe" 2>/dev/null | wc -l)
    if [ "$icons" -ge 1 ] && wrestool -x --type=14 "$exe" >"$work/icon.ico" 2>/dev/null &&
        icotool -l "$work/icon.ico" | grep -q -- '--width=256'; then
        pass "$label icon: a group icon with sizes up to 256 ($(icotool -l "$work/icon.ico" | sed -nE 's/.*--width=([0-9]+).*/\1/p' | tr '\n' ' '))"
    else
        fail "$label icon: expected a group icon with a 256-pixel image, got $icons group(s)"
    fi
}

# check_shipped_size EXE LABEL: the stripped program (what the installer ships, as a Release
# build links it) is well under 2 MB.
check_shipped_size() {
    local size
    if [ ! -f "$1" ]; then
        fail "$2: no stripped program at $1"
        return
    fi
    size=$(stat -c %s "$1")
    if [ "$size" -lt 2000000 ]; then
        pass "$2: the stripped program is $size bytes (under 2 MB)"
    else
        fail "$2: expected the stripped program under 2 MB, got $size bytes"
    fi
}
