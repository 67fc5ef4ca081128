#!/usr/bin/env bash
# Starts the real host under Xvfb (1920x1080, no window manager, so the
# work area is the whole screen), checks that its window opens at the golden
# size centred on the screen, and keeps a screenshot of it.
#   host_window_xvfb.sh <Quorval binary> <screenshot.png>
set -euo pipefail
quorval=${1:?Quorval binary}
shot=${2:?screenshot path}

inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
quorval=$1
shot=$2
export XDG_CONFIG_HOME=$(mktemp -d)
QT_QPA_PLATFORM=xcb "$quorval" >/dev/null 2>&1 &
pid=$!
geometry=""
for _ in $(seq 1 100); do
    geometry=$(xwininfo -root -tree 2>/dev/null | sed -n 's/.*"Quorval": ("Quorval" "Quorval")  \([0-9x+]*\).*/\1/p' | head -n1)
    [[ -n "$geometry" ]] && break
    sleep 0.1
done
sleep 0.5
mkdir -p "$(dirname "$shot")"
import -window root "$shot" || true
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [[ "$geometry" != "1058x654+431+213" ]]; then
    echo "host window geometry: '${geometry:-none}', expected 1058x654+431+213"
    exit 1
fi
echo "host window at $geometry; screenshot $shot"
INNER
chmod +x "$inner"
xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$quorval" "$shot"
