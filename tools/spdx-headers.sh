#!/usr/bin/env bash
# Puts the licence line "SPDX-License-Identifier: GPL-3.0-or-later" at the top of every
# source file of the checkout that lacks it: as the first line of C++ and CMake files (the
# line that says what a file holds comes next), after the "#!" line of scripts. Run it again
# after adding files; files that have the line are left alone.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

spdx='SPDX-License-Identifier: GPL-3.0-or-later'
added=0

# $1 file, $2 comment leader ("//" or "#")
add_line() {
    local file=$1 leader=$2
    head -n 3 "$file" | grep -q 'SPDX-License-Identifier' && return 0
    if head -n 1 "$file" | grep -q '^#!'; then
        sed -i "1a $leader $spdx" "$file"
    else
        sed -i "1i $leader $spdx" "$file"
    fi
    added=$((added + 1))
}

while IFS= read -r -d '' f; do add_line "$f" '//'; done < <(git ls-files -z -- '*.cpp' '*.h')
while IFS= read -r -d '' f; do add_line "$f" '#'; done < <(git ls-files -z -- 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' '*.sh' '*.py')
echo "licence line added to $added files"
