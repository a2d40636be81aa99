#!/usr/bin/env bash
# windows_installer_test.sh MSI FILES: the Windows installer as built by
# scripts/windows.sh, read back with msiinfo, then installed, run, upgraded
# and removed under Wine, in a copy of the test prefix ($WINEPREFIX).
# FILES is the folder the installer was built from; an older package of the
# same files is built from it for the upgrade.
set -u
msi=$1
files=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$here/..
. "$here/lib/x11.sh"
work=$(mktemp -d)
pids=()
# The copy's Wine server ends before the copy goes.
end_server() {
    WINEPREFIX=$work/prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -k \
        2>/dev/null
}
trap 'kill "${pids[@]}" 2>/dev/null; end_server; rm -rf "$work"' EXIT

UPGRADE_CODE="{E8B62660-5F49-48C5-9111-7C5650B8BDE6}"
VERSION=$(sed -n 's/^project(Vorlund VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

# --- The package's tables ---------------------------------------------------
# msiinfo ends its lines with CR LF.
property() { msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' -v p="$1" '$1 == p {print $2}'; }
rows() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4; }
check_equal() { # WHAT ACTUAL EXPECTED
    [ "$2" = "$3" ] && pass "$1: $2" || fail "$1: '$2', not '$3'"
}
check_equal "product name" "$(property ProductName)" Vorlund
check_equal "product version" "$(property ProductVersion)" "$VERSION"
check_equal "manufacturer" "$(property Manufacturer)" TALMOR
check_equal "upgrade code" "$(property UpgradeCode)" "$UPGRADE_CODE"
check_equal "the program's icon for the uninstall entry" "$(property ARPPRODUCTICON)" vorlund.ico
# Per user: no ALLUSERS, and the summary's word count says that no elevated
# rights are needed (bit 8) and the files are compressed (bit 2).
check_equal "ALLUSERS" "$(property ALLUSERS)" ""
words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
[ $((words & 8)) -ne 0 ] && pass "installs without administrator rights" ||
    fail "the summary's word count $words asks for administrator rights"
check_equal "files" "$(rows File | cut -f 3 | sort | tr '\n' ' ')" \
    "LICENSE.txt Vorlund.exe vorlund-total.exe "
check_equal "shortcuts (folder, name, target, icon)" \
    "$(rows Shortcut | awk -F'\t' '{print $2, $3, $5, $9}')" \
    "ProgramMenuFolder Vorlund [INSTALLDIR]Vorlund.exe vorlund.ico"
# Nothing else: no service, no environment (PATH), and registry values only
# under the program's own key (no Run key for an autostart).
check_equal "services" "$(rows ServiceInstall)" ""
msiinfo tables "$msi" | grep -qx Environment && fail "the package changes the environment" ||
    pass "the package changes no environment variable"
check_equal "registry keys written" "$(rows Registry | awk -F'\t' '{print $2 ":" $3}' | sort -u)" \
    '1:Software\TALMOR\Vorlund'

# --- Installed, run, upgraded and removed under Wine -------------------------
# The test prefix's own Wine server and programs end first: the copy then
# holds the registry as it was last written, and no program of another
# prefix is left on the display to take its input.
"$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -k 2>/dev/null || true
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX=$work/prefix
# No menu entries of the desktop this runs on for Wine's shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
run=$root/scripts/wine-run.sh
windows_path() { echo "Z:${1//\//\\}"; }
unix_path() { "$run" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
folder_of() { unix_path "$("$run" cmd /c "echo %$1%" 2>/dev/null | tr -d '\r')"; }
local_data=$(folder_of LOCALAPPDATA)
roaming=$(folder_of APPDATA)
install_dir=$local_data/Programs/Vorlund
shortcut="$roaming/Microsoft/Windows/Start Menu/Programs/Vorlund.lnk"
[ -d "$local_data" ] && [ -d "$roaming" ] ||
    { fail "the user's folders under Wine ($local_data, $roaming)"; finish; }

msiexec() { "$run" msiexec "$1" "$(windows_path "$2")" /qn; }
uninstall_keys() {
    "$run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r'
}
products() {
    "$run" reg query 'HKCU\Software\Microsoft\Installer\Products' /s 2>/dev/null | tr -d '\r'
}
entry_value() { uninstall_keys | awk -v k="$1" '$1 == k {$1 = ""; $2 = ""; sub(/^ +/, ""); print}'; }

check_installed() { # WHEN
    local missing=""
    for file in Vorlund.exe vorlund-total.exe LICENSE.txt; do
        [ -f "$install_dir/$file" ] || missing="$missing $file"
    done
    [ -z "$missing" ] && pass "$1: the program is in $install_dir" ||
        fail "$1: missing from $install_dir:$missing"
    # The link's texts, in its 8-bit and its UTF-16 strings.
    local texts
    texts=$( { strings -a "$shortcut"; strings -a -el "$shortcut"; } 2>/dev/null)
    if grep -qF 'AppData\Local\Programs\Vorlund\Vorlund.exe' <<< "$texts" &&
       grep -qF 'vorlund.ico' <<< "$texts"; then
        pass "$1: the Start menu shortcut Vorlund starts the program, with its icon"
    else
        fail "$1: no Start menu shortcut to the program with its icon at $shortcut"
    fi
    check_equal "$1: uninstall entries" "$(entry_value DisplayName)" Vorlund
    check_equal "$1: the entry's version" "$(entry_value DisplayVersion)" "$VERSION"
    check_equal "$1: the entry's publisher" "$(entry_value Publisher)" TALMOR
    # Installed for this user: registered under the user's products, with
    # the icon the entry shows.
    local icon
    icon=$(products | awk '$1 == "ProductIcon" {$1 = ""; $2 = ""; sub(/^ +/, ""); print}')
    if [ -n "$icon" ] && [ -f "$(unix_path "$icon")" ]; then
        pass "$1: installed for this user, the entry's icon in place"
    else
        fail "$1: no product of this user with its icon ('$icon')"
    fi
}

check_removed() { # WHEN
    local left
    left=$(find "$local_data" "$roaming" -iname '*vorlund*' 2>/dev/null)
    [ -d "$local_data/Programs" ] && left="$left $local_data/Programs"
    "$run" reg query 'HKCU\Software\TALMOR' > /dev/null 2>&1 && left="$left HKCU\\Software\\TALMOR"
    uninstall_keys | grep -q Vorlund && left="$left (uninstall entry)"
    products | grep -q Vorlund && left="$left (product registration)"
    left=$(echo $left)
    [ -z "$left" ] && pass "$1: nothing of it is left" || fail "$1: left behind: $left"
}

msiexec /i "$msi" && pass "msiexec /i ... /qn installs" || fail "msiexec /i ... /qn: status $?"
check_installed "installed"

# The installed program starts, shows its window and closes with status 0.
start_openbox "$work/openbox.log" || { fail "openbox did not start"; finish; }
"$run" "$install_dir/Vorlund.exe" > "$work/program.log" 2>&1 &
pid=$!
pids+=($pid)
if wait_until 60 bash -c "xdotool search --all --onlyvisible --name '^$VORLUND_TITLE\$' | grep -q ."; then
    pass "the installed program shows its window"
    id=$(xdotool search --all --onlyvisible --name "^$VORLUND_TITLE\$" | head -n 1)
    wait_until 20 window_painted "$id"
    # Quit: see tests/display_scale_test.sh for why not the window
    # manager's close here.
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --window "$id" $((WIDTH - 40)) $((HEIGHT - 22)) click 1
    if wait_for_exit "$pid" 30; then
        wait "$pid"
        status=$?
        [ "$status" = 0 ] && pass "the installed program ends with Quit: status 0" ||
            fail "the installed program ends with Quit: status $status"
    else
        fail "the installed program did not end with Quit"
    fi
else
    fail "the installed program shows no window"
fi

msiexec /x "$msi" && pass "msiexec /x ... /qn removes it" || fail "msiexec /x ... /qn: status $?"
check_removed "removed"

# An older package of the same program is replaced in place.
"$root/scripts/windows-installer.sh" "$files" 0.9.0.0 https://older.example/ \
    "$work/older.msi" > "$work/older.log" 2>&1 || { fail "building an older package"; finish; }
msiexec /i "$work/older.msi" && check_equal "the older version installed" \
    "$(entry_value DisplayVersion)" 0.9.0.0
msiexec /i "$msi" && pass "the package installs over the older one" ||
    fail "installing over the older one: status $?"
check_installed "upgraded"
check_equal "upgraded: products of this user" "$(products | grep -c '^HKEY.*Products\\[0-9A-F]*$')" 1
msiexec /x "$msi"
check_removed "upgraded, then removed"

finish
