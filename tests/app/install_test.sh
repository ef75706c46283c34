#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the program runs from
# there and its manual page renders with its sections.
#   install_test.sh <build dir>
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/jx_convert" || { echo "no $prefix/bin/jx_convert"; exit 1; }
"$prefix/bin/jx_convert" -ver >/dev/null
page="$prefix/share/man/man1/jx_convert.1"
test -f "$page" || { echo "no $page"; exit 1; }
text="$(MANWIDTH=100 man -l "$page" 2>&1)"
for want in "^NAME" "^SYNOPSIS" "^OPTIONS" "^FILE NAMES" "^EXAMPLES" \
            "-help_io" "List documentation of file I/O parameters" \
            "case_name\[.format\].type\[.compression\]" "\.ugrid" \
            "jx_convert wing.lb8.ugrid wing.r8.ugrid"; do
  if ! grep -Eq -- "$want" <<<"$text"; then
    echo "manual page lacks: $want"
    exit 1
  fi
done
if grep -q "warning" <<<"$text"; then
  echo "man reported: $(grep warning <<<"$text" | head -3)"
  exit 1
fi
echo "installed and rendered"
