#!/bin/sh
# The Chinese manual page against the program: it names every option that
# `folivant --help` lists, and groff lays it out without a warning (a line it
# can't break, an unknown request). Exit 77 (skipped) without groff.
# usage: manpage-zh.sh FOLIVANT PAGE
set -u
program=$1
page=$2
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$program" --help >"$work/help" 2>&1 || { cat "$work/help"; exit 1; }
# The options: every --name and -x at the start of a line after "Options:".
sed -n '/^Options:/,$p' "$work/help" | grep -oE '^ +(-[a-zA-Z?], )?--[a-z][a-z-]*' |
  tr ',' '\n' | tr -d ' ' | grep . | sort -u >"$work/options"
[ -s "$work/options" ] || { echo "no options found in --help"; exit 1; }

LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww "$page" >"$work/page" 2>"$work/warnings"
if [ -s "$work/warnings" ]; then
  echo "groff warns on $page:"
  cat "$work/warnings"
  exit 1
fi
# Rendered text: overstriking taken out, so that the options read as typed.
sed 's/.\x08//g' "$work/page" >"$work/text"
status=0
while read -r option; do
  grep -qF -e "$option" "$work/text" || { echo "the Chinese manual page does not name $option"; status=1; }
done <"$work/options"
[ $status -eq 0 ] && echo "$(wc -l <"$work/options") options named; no warnings"
exit $status
