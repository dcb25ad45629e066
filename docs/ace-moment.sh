#!/bin/sh
# ace-moment.sh -- draws docs/ace-moment.png: frames 2252 to 2323 of the ace's lock-step
# game on seed 21 in one picture.  Frame 2252 is drawn bright (with the viewer's header and
# the keys sent), every fourth frame after it dim, and frame 2323 last, so that a shot's
# flight is a dotted line and a moving object a row of ghosts.
#
#   sh docs/ace-moment.sh [BUILD-FOLDER] [OUTPUT.png]
#
# Needs a build (asteroids-server, asteroids-ace, asteroids-view) and chromium, which
# turns the composed SVG into a PNG.  The server listens on 127.0.29.1, port 19790.
set -eu
BUILD=${1:-build}
OUT=${2:-docs/ace-moment.png}
FIRST=2252 LAST=2323 STEP=4
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

# The run: the server in lock step, recording, stops after LAST + 1 frames; the ace plays it.
"$BUILD/tools/server/asteroids-server" --bind 127.0.29.1 --port 19790 --lockstep --seed 21 \
    --frames $((LAST + 1)) --record "$T/run.rec" >"$T/server.log" 2>&1 &
SERVER=$!
sleep 0.5
"$BUILD/tools/ace/asteroids-ace" 127.0.29.1 --port 19790 --seconds 60 >"$T/ace.log" 2>&1 &
ACE=$!
wait $SERVER
kill $ACE 2>/dev/null || true
wait $ACE || true

# Every frame as an SVG of the vectors alone; then one SVG: the later frames dim (without
# the header's text, and without the score, whose later digits would cover the first's),
# the first frame bright over them.
for f in $(seq $FIRST $LAST); do
    "$BUILD/tools/view/asteroids-view" "$T/run.rec" --svg "$f" --no-player -o "$T/f$f.svg" 2>/dev/null
done
{
    head -n 2 "$T/f$FIRST.svg"
    echo '<clipPath id="ghost"><path clip-rule="evenodd" d="M0 0H1024V1024H0Z M95 110H250V190H95Z"/></clipPath>'
    for f in $(seq $((FIRST + STEP)) $STEP $LAST) $LAST; do
        echo '<g opacity="0.4" clip-path="url(#ghost)">'
        sed '1,2d;$d;/<text/d' "$T/f$f.svg"
        echo '</g>'
    done
    sed '1,2d' "$T/f$FIRST.svg"
} >"$T/moment.svg"
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1024,1024 \
    --screenshot="$OUT" "file://$T/moment.svg" 2>/dev/null
echo "ace-moment.sh: $OUT"
