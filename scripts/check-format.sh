#!/usr/bin/env bash
# Checks that every C++ source and header of the tree has the layout of the project's .clang-format,
# so that the style holds without review. Lists each file that differs, with clang-format's own
# account of where, and fails; `clang-format -i FILE` puts a file right.
#   scripts/check-format.sh [FILE...]   (the tree's tracked sources unless files are named)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -gt 0 ]]; then
  files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fi
[[ ${#files[@]} -gt 0 ]] || { echo "check-format: no source files found" >&2; exit 2; }
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format: $format is not installed" >&2; exit 2; }
# In batches across the cores; a file that differs is named in clang-format's warnings.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 64 -P "${TAVREL_JOBS:-$(nproc)}" "$format" --style=file --dry-run 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [[ ${#bad[@]} -gt 0 ]]; then
  echo "check-format: ${#bad[@]} of ${#files[@]} files are not formatted as .clang-format says:"
  for f in "${bad[@]}"; do
    echo "  $f"
    "$format" --style=file --dry-run "$f" 2>&1 | grep -m 3 'warning:' | sed 's/^/    /' || true
  done
  exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"
