#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tests the Windows packages under 64-bit Wine in a throwaway prefix: the
# installer, run silently, puts the programs, the read-me, the Start-menu
# entry and the uninstaller entry in place without administrator rights; the
# installed command line writes from the sample the same report, byte for
# byte, as the Linux command line; the uninstaller removes all of it again.
# The zip must hold the same programs. What is checked is what the programs
# left behind, never Wine's exit code.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/cross-build.sh

bash scripts/windows/package.sh
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$release_build/CPackConfig.cmake")
name=pelka_book-$version-win64
build_host pelka_book_cli

work=$(mktemp -d)
trap 'remove_wine_work "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

# The report of the Linux command line, from the built-in settings.
mkdir "$work/linux-settings"
XDG_DATA_HOME="$work/linux-settings" "$host_build/app/pelka_book_cli" "${sample_arguments[@]}" --out "$work/linux.txt"
[ -s "$work/linux.txt" ] || fail "The Linux command line wrote no report."

new_wine_prefix "$work/wine"
user_folder=$(echo "$WINEPREFIX"/drive_c/users/*/AppData)
installed=$user_folder/Local/Programs/pelka_book
start_menu_entry="$user_folder/Roaming/Microsoft/Windows/Start Menu/Programs/pelka_book.lnk"
uninstall_key='Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\pelka_book'

"$wine" "dist/$name-setup.exe" /S || true
wineserver_wait
for f in pelka_book.exe pelka_book_cli.exe はじめにお読みください.txt manual/manual.html LICENSE.txt THIRD-PARTY-NOTICES.txt uninstall.exe; do
  [ -f "$installed/$f" ] || fail "The installer did not put $f into $installed."
done
[ -f "$start_menu_entry" ] || fail "The installer made no Start-menu entry."
[ -f "${start_menu_entry%.lnk} の使い方.lnk" ] || fail "The installer made no Start-menu entry for the manual."
# The licence and the notices as Notepad reads them: UTF-8 with a byte order
# mark, CR LF, otherwise the very texts of the repository.
for f in LICENSE THIRD-PARTY-NOTICES; do
  printf '\xef\xbb\xbf' | cmp -s -n 3 - "$installed/$f.txt" || fail "The installed $f.txt has no byte order mark."
  tail -c +4 "$installed/$f.txt" | sed 's/\r$//' | cmp -s - "$f" || fail "The installed $f.txt is not $f in CR LF."
done
grep -q "^\[$uninstall_key\]" "$WINEPREFIX/user.reg" || fail "The installer registered no uninstaller for the user."
! grep -q "^\[$uninstall_key\]" "$WINEPREFIX/system.reg" || fail "The installer wrote to the machine's registry."

# The installed command line, from the built-in settings: a fresh LOCALAPPDATA.
run_in_wine "$work/appdata" "$work/temp" "$installed/pelka_book_cli.exe" "${sample_arguments[@]/#examples/$(windows_path examples)}" \
  --out "$(windows_path "$work/windows.txt")"
[ -f "$work/windows.txt" ] || fail "The installed command line wrote no report."
cmp "$work/linux.txt" "$work/windows.txt" || fail "The installed command line's report differs from the Linux one."
run_in_wine "$work/appdata" "$work/temp" "$installed/pelka_book_cli.exe" --version >"$work/version.txt"
tr -d '\r' <"$work/version.txt" | grep -qx "pelka_book_cli $version" \
  || fail "The installed command line does not say version $version: $(cat "$work/version.txt")"

# The zip holds the very programs the installer installs.
unzip -q "dist/$name.zip" -d "$work/zip"
for f in pelka_book.exe pelka_book_cli.exe はじめにお読みください.txt manual/manual.html LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  cmp "$work/zip/$name/$f" "$installed/$f" || fail "The zip's $f differs from the installed one."
done

"$wine" "$installed/uninstall.exe" /S || true
wineserver_wait
[ ! -e "$installed" ] || fail "The uninstaller left $installed: $(ls "$installed")"
[ ! -e "$start_menu_entry" ] || fail "The uninstaller left the Start-menu entry."
! grep -q "^\[$uninstall_key\]" "$WINEPREFIX/user.reg" || fail "The uninstaller left its registry entry."
echo "Under Wine: installed, the installed command line's report equals the Linux one ($(stat -c %s "$work/linux.txt") bytes), uninstalled cleanly."
