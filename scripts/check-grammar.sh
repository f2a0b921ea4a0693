#!/usr/bin/env bash
# CI: the checked-in LR tables and conflict reports are those the grammar files generate.
# Exits 1 and shows the difference when a grammar changed without regenerating.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lalr/grammar-tables.sh
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for g in "${grammars[@]}"; do
  read -r dir grammar tables report prefix header <<< "$g"
  "$lalrgen" "$dir/$grammar" "$out/$tables" "$out/$report" "$prefix" "$header" > /dev/null
  for f in "$tables" "$report"; do
    if ! diff -q "$dir/$f" "$out/$f" > /dev/null; then
      echo "$dir/$f is not current: run scripts/regen-grammar.sh"
      diff "$dir/$f" "$out/$f" | head -20 || true
      status=1
    fi
  done
done
exit $status
