#!/usr/bin/env bash
# Registers KelvoEdit for the current user: a desktop entry that opens files,
# folders and kelvoedit: links with the given executable.
set -euo pipefail
exe="$1"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
cat > "$apps/kelvoedit.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=KelvoStudio
Comment=Code editor
Exec="$exe" %U
Icon=accessories-text-editor
Terminal=false
Categories=Development;TextEditor;
MimeType=x-scheme-handler/kelvoedit;text/plain;inode/directory;
DESKTOP
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default kelvoedit.desktop x-scheme-handler/kelvoedit >/dev/null 2>&1 || true
fi
