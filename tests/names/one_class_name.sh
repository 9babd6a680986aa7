#!/bin/sh
# Fails when two headers under src/ define a class or struct of one name. Such a pair breaks
# the one-definition rule the moment a program includes or links both, and which one a call
# reaches is then up to the linker.
#   one_class_name.sh SOURCE_DIR
set -eu
cd "$1/src"
report=$(
  grep -rnE --include='*.h' '^(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*([[:space:]]+final)?[[:space:]]*(:[^;{]*)?(\{|$)' . |
    sed -E 's/^\.\/([^:]+):[0-9]+:(class|struct)[[:space:]]+([A-Za-z0-9_]+).*/\3 \1/' | sort -u |
    awk '$1 == name { files = files " " $2; n++; next }
         { if (n > 1) print name ":" files; name = $1; files = " " $2; n = 1 }
         END { if (n > 1) print name ":" files }'
)
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  echo "$(printf '%s\n' "$report" | wc -l) class or struct names are defined in more than one header"
  exit 1
fi
echo "every class and struct name is defined in one header"
