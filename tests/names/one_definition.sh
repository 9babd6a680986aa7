#!/bin/sh
# Fails when two of the project's libraries define one external symbol: strong (T, D, B, R)
# in both, or strong in one and weak (W, V) in another. Each library links on its own; the
# clash only shows once a program links both, and then as a link error at best or, where one
# side is weak, as a call silently bound to the other library's code.
#   one_definition.sh LIBRARY.a ...
set -eu
report=$(
  for lib in "$@"; do
    nm -g --defined-only "$lib" | awk -v lib="$(basename "$lib")" '
      NF == 3 && $2 ~ /^[TDBRGSC]$/ { print $3, "strong", lib }
      NF == 3 && $2 ~ /^[WVu]$/ { print $3, "weak", lib }'
  done | sort -u | awk '
    $1 != name { flush(); name = $1; strong = ""; weak = ""; ns = 0 }
    $2 == "strong" { strong = strong " " $3; ns++ }
    $2 == "weak" { weak = weak " " $3 }
    END { flush() }
    function flush() {
      if (ns > 1 || (ns == 1 && weak != "")) print name ": strong in" strong (weak != "" ? "; weak in" weak : "")
    }'
)
if [ -n "$report" ]; then
  printf '%s\n' "$report" | c++filt
  echo "$(printf '%s\n' "$report" | wc -l) symbols are defined in more than one library"
  exit 1
fi
echo "every external symbol is defined in one library of $#"
