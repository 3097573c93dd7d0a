#!/usr/bin/env bash
# What the Orca screen reader says of the page: serves BUILD/web, opens it in Chromium on a
# private X display with Orca running (speech through speech-dispatcher's dummy output, so
# nothing is heard), types the demo's keys, and prints what Orca spoke, from its debug log.
#
#   apt-get install -y --no-install-recommends orca speech-dispatcher
#   bench/web/orca_speech.sh [build]
#
# Keys: "+" twice (two pages), Esc (the menu), "+" (ignored there), space twice (the choices).
# A manual check, not a test: Orca's start and its reading of a new page take their own time.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
if [ "${TUPIX_ORCA_INSIDE:-}" != 1 ]; then
  for tool in orca Xvfb xdotool dbus-run-session chromium; do
    command -v "$tool" > /dev/null || { echo "orca_speech: $tool is missing" >&2; exit 2; }
  done
  scratch=$(mktemp -d /tmp/tupix-orca-XXXXXX)
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 > /dev/null 2>&1 &
  xvfb=$!
  python3 -m http.server 0 --bind 127.0.0.1 --directory "$build/web" > "$scratch/server" 2>&1 &
  server=$!
  trap 'kill $xvfb $server 2> /dev/null; rm -rf "$scratch"' EXIT
  for _ in $(seq 100); do grep -q "port" "$scratch/server" && break; sleep 0.1; done
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$scratch/server" | head -1)
  TUPIX_ORCA_INSIDE=1 DISPLAY=$display SCRATCH=$scratch URL="http://127.0.0.1:$port/index.html" \
    dbus-run-session -- "$0" "$build" > /dev/null 2>&1 || true
  sed -n "/SPEECH OUTPUT: /{s/.*SPEECH OUTPUT: '//; s/ *{'established.*\$//; s/' *\$//; p}" \
    "$scratch/orca.debug" | grep -v "^left shift *\$"
  exit 0
fi

# Inside the private D-Bus session: the accessibility bus, Orca, then the page.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
sleep 1
orca --replace -u "$SCRATCH/prefs" --debug-file="$SCRATCH/orca.debug" &
sleep 4
chromium --no-sandbox --no-first-run --no-default-browser-check --disable-gpu \
  --force-renderer-accessibility --user-data-dir="$SCRATCH/chromium" --window-size=1200,900 \
  "$URL" &
sleep 12
for key in plus plus Escape plus space space; do
  xdotool key "$key"
  sleep 4
done
pkill -f -- "--user-data-dir=$SCRATCH/chromium" || true
pkill orca || true
