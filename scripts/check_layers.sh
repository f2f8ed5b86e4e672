#!/usr/bin/env bash
# Fails when a file under src includes a folder of src above its own: the
# layers, lowest first, are the folders below. Prints every upward include.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform packed common engine scenes runtime)
rank() {
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    echo "check_layers: src/$folder is not a known layer (add it to the list in $0)" >&2
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
    to=$(rank "$target")
    if [ "$to" -gt "$own" ] || [ "$to" -lt 0 ]; then
      echo "$file:$line: $folder includes $target, which is not below it" >&2
      status=1
    fi
  done < <(grep -nE '^#include "[a-z_]+/' "$dir"* /dev/null || true)
done
[ "$status" -eq 0 ] && echo "check_layers: every include in src points down (${layers[*]})"
exit "$status"
