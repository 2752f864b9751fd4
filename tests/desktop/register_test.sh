#!/usr/bin/env bash
# Registers a portable folder whose path holds blanks, |, & and the characters that Exec quoting must
# escape, with HOME and XDG_DATA_HOME in a temporary folder, and checks the written desktop entry.
# Usage: register_test.sh <source tree>
set -euo pipefail
src=$1
id=org.example.rivalscope.Rivalscope
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# check <folder name> <expected Exec line> <expected TryExec line>
check() {
  local folder=$tmp/$1 data=$tmp/data
  rm -rf "$data"
  mkdir -p "$folder/icons/hicolor/48x48/apps"
  cp "$src/scripts/register-desktop-entry" "$src/resources/$id.desktop" "$folder/"
  touch "$folder/icons/hicolor/48x48/apps/$id.png"
  printf '#!/bin/sh\n' >"$folder/rivalscope"
  chmod +x "$folder/rivalscope"

  HOME=$tmp/home XDG_DATA_HOME=$data "$folder/register-desktop-entry" >/dev/null
  local entry=$data/applications/$id.desktop
  local exec tryexec
  exec=$(grep '^Exec=' "$entry")
  tryexec=$(grep '^TryExec=' "$entry")
  if [ "$exec" != "$2" ] || [ "$tryexec" != "$3" ]; then
    printf 'folder %s\n  got      %s\n           %s\n  expected %s\n           %s\n' \
      "$1" "$exec" "$tryexec" "$2" "$3" >&2
    exit 1
  fi
  desktop-file-validate "$entry"
  [ -f "$data/icons/hicolor/48x48/apps/$id.png" ]
  # Everything but the two commands stays as it was.
  diff <(grep -v '^Exec=\|^TryExec=' "$src/resources/$id.desktop") <(grep -v '^Exec=\|^TryExec=' "$entry")
}

check 'My games|NFS & co' \
  "Exec=\"$tmp/My games|NFS & co/rivalscope\"" \
  "TryExec=$tmp/My games|NFS & co/rivalscope"
check 'say "hi" $HOME `x` 100% a\b' \
  "Exec=\"$tmp/say \\\\\"hi\\\\\" \\\\\$HOME \\\\\`x\\\\\` 100%% a\\\\\\\\b/rivalscope\"" \
  "TryExec=$tmp/say \"hi\" \$HOME \`x\` 100% a\\\\b/rivalscope"
echo "register-desktop-entry: Exec and TryExec are right in odd folders"
