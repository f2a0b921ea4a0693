#!/usr/bin/env bash
# Regenerates the checked-in LR tables and conflict reports from the grammar files.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lalr/grammar-tables.sh
for g in "${grammars[@]}"; do
  read -r dir grammar tables report prefix header <<< "$g"
  "$lalrgen" "$dir/$grammar" "$dir/$tables" "$dir/$report" "$prefix" "$header"
done
