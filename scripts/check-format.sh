#!/usr/bin/env bash
# Fails when a C++ file differs from the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/brevlan-format.$$; then
    grep -E '^[^ ].*: (warning|error):' /tmp/brevlan-format.$$ | cut -d: -f1 | sort -u | sed 's/^/format check: not formatted: /'
    rm -f /tmp/brevlan-format.$$
    echo "format check: run clang-format -i on the files above"
    exit 1
fi
rm -f /tmp/brevlan-format.$$
echo "format check: ${#files[@]} files formatted"
