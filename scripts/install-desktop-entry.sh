#!/usr/bin/env bash
# Registers KelvoEdit for the current user: a desktop entry that opens files, folders and
# kelvoedit: links with the given executable, and makes it the handler of kelvoedit: links.
#   scripts/install-desktop-entry.sh /path/to/KelvoEdit
set -euo pipefail
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 /path/to/KelvoEdit" >&2
  exit 2
fi
exe="$(realpath -- "$1")"

# Exec= quoting: inside double quotes escape \ " ` $ with a backslash, then apply the string
# escape for the backslash once more; a literal % is written %%.
quoted="$exe"
quoted="${quoted//\\/\\\\}"
quoted="${quoted//\"/\\\"}"
quoted="${quoted//\`/\\\`}"
quoted="${quoted//\$/\\\$}"
quoted="${quoted//\\/\\\\}"
quoted="${quoted//%/%%}"

apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
config="${XDG_CONFIG_HOME:-$HOME/.config}"
mkdir -p "$apps" "$config"
entry="$apps/kelvoedit.desktop"
tmp="$(mktemp "$apps/.kelvoedit.desktop.XXXXXX")"
cat > "$tmp" <<DESKTOP
[Desktop Entry]
Type=Application
Name=KelvoStudio
Comment=Code editor
Exec="$quoted" %U
Icon=accessories-text-editor
Terminal=false
Categories=Development;TextEditor;Utility;
MimeType=x-scheme-handler/kelvoedit;text/plain;inode/directory;
DESKTOP
chmod 644 "$tmp"
mv -f "$tmp" "$entry"

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi

# The default handler of kelvoedit: links. Without xdg-mime, edit mimeapps.list directly.
if command -v xdg-mime >/dev/null 2>&1 && xdg-mime default kelvoedit.desktop x-scheme-handler/kelvoedit >/dev/null 2>&1; then
  exit 0
fi
list="$config/mimeapps.list"
touch "$list"
tmp="$(mktemp "$config/.mimeapps.list.XXXXXX")"
awk -v line="x-scheme-handler/kelvoedit=kelvoedit.desktop" '
  /^\[/ {
    if (inDefaults && !done) { print line; done = 1 }
    inDefaults = ($0 == "[Default Applications]")
  }
  inDefaults && /^x-scheme-handler\/kelvoedit=/ { if (!done) { print line; done = 1 } next }
  { print }
  END {
    if (!done) {
      if (!inDefaults) print "[Default Applications]"
      print line
    }
  }
' "$list" > "$tmp"
mv -f "$tmp" "$list"
