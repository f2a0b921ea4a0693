#!/usr/bin/env bash
# Layering check: a header includes only its own folder and folders below it. Each library root
# is its include directory, so an include names its folder ("sparse/SparseMatrix.h"), and the
# order of the folders is the order below (keep in step with the README's layout section).
# Exits 1 and lists every offending line.
set -euo pipefail
cd "$(dirname "$0")/.."

# Root and folder order of every library, lowest first. A root may include every root before it.
roots=(src/baselib src/engine src/console src/WxW)
declare -A folders=(
  [src/baselib]="base math text vector geometry dense numerics sparse io"
  [src/engine]="expr problem domain symbolic script mesh meshgen eval solve refine draw plot job"
  [src/console]="."
  [src/WxW]="status shell view"
)

# rank[<root>/<folder>] = global position; roots come one after another.
declare -A rank=()
n=0
for root in "${roots[@]}"; do
  for folder in ${folders[$root]}; do
    n=$((n + 1))
    rank[$folder]=${rank[$folder]:-$n}
    rank["$root/$folder"]=$n
  done
done

status=0
for root in "${roots[@]}"; do
  [ -d "$root" ] || continue
  while IFS= read -r header; do
    rel=${header#"$root"/}
    folder=${rel%%/*}
    [ "$folder" = "$rel" ] && folder=.
    own=${rank["$root/$folder"]:-}
    if [ -z "$own" ]; then
      echo "$header: folder '$folder' is not in the layering order"
      status=1
      continue
    fi
    while IFS=: read -r line text; do
      target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$text")
      dir=${target%%/*}
      if [ "$dir" = "$target" ]; then
        # An include without a folder is a file beside the header (only the console root has none).
        [ "$folder" = . ] && continue
        echo "$header:$line: \"$target\" does not name its folder"
        status=1
        continue
      fi
      other=${rank[$dir]:-}
      if [ -z "$other" ]; then
        echo "$header:$line: \"$target\" is in no known folder"
        status=1
      elif [ "$other" -gt "$own" ]; then
        echo "$header:$line: \"$target\" lies above $root/$folder in the layering order"
        status=1
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$header" || true)
  done < <(find "$root" -name '*.h' -o -name '*.inl' | sort)
done
[ $status -eq 0 ] && echo "layering: every header includes only its own folder and folders below it"
exit $status
