#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshot of the main window: the built recorder on a virtual X
# display, with stored settings of its own and no sound server needed, captured by
# ImageMagick's import (tools/test-packages.txt installs xvfb, xdotool and imagemagick).
#   tools/screenshot.sh [build folder] [output PNG]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=${2:-$here/docs/main-window.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
cd "$WORK"
"$RECORDER" &
pid=$!
for _ in $(seq 100); do
    win=$(xdotool search --sync --onlyvisible --name '^Sentrel by' 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.1
done
sleep 2   # the clocks and the free-space display fill in
import -window "$win" "$OUT"
kill "$pid"
wait "$pid" 2>/dev/null || true
INNER
chmod +x "$work/run.sh"
WORK=$work RECORDER=$build/bin/Sentrel OUT=$out SENTREL_SETTINGS=$work/settings.ini \
    xvfb-run -a -s "-screen 0 800x600x24" "$work/run.sh"
echo "Wrote $out"
