#!/usr/bin/env bash
# Registers KelvoEdit for the current user: a desktop entry that opens files, folders and
# kelvoedit: links with the given executable, and makes it the handler of kelvoedit: links.
#   scripts/install-desktop-entry.sh /path/to/KelvoEdit
set -euo pipefail
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 /path/to/KelvoEdit" >&2
  exit 2
fi
# The x keeps line breaks at the end of the path, which command substitution would drop.
exe="$(realpath -- "$1" && echo x)"
exe="${exe%$'\n'x}"

# A desktop entry is UTF-8 text of one line per key: a path holding a line break (which would
# add keys of its own, such as a second Exec=), another control character or bytes that are not
# UTF-8 cannot be written into it.
if [ "$(printf '%sx' "$exe" | LC_ALL=C tr -d '\001-\037\177')" != "${exe}x" ]; then
  echo "$0: the path of the executable holds a line break or another control character, which a desktop entry cannot hold; move KelvoEdit to a folder whose path has none" >&2
  exit 3
fi
if ! printf '%s' "$exe" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
  echo "$0: the path of the executable is not UTF-8 text, which a desktop entry cannot hold; move KelvoEdit to a folder whose name is UTF-8" >&2
  exit 3
fi
# A literal % is written %% in Exec=, but GLib checks that the program exists before it expands
# %%, so an entry naming such a program is ignored by GLib-based desktops.
if [[ "$exe" == *%* ]]; then
  echo "$0: the path of the executable holds %, which GLib-based desktops cannot start from a desktop entry; move KelvoEdit to a folder whose path has no %" >&2
  exit 3
fi

# Exec= quoting: the path is one double-quoted argument, inside which \ " ` $ take a backslash;
# then the string escape of desktop entries doubles every backslash once more.
quoted="$exe"
quoted="${quoted//\\/\\\\}"
quoted="${quoted//\"/\\\"}"
quoted="${quoted//\`/\\\`}"
quoted="${quoted//\$/\\\$}"
quoted="${quoted//\\/\\\\}"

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
