# play.sh -- a full run of the player against the game server or the arcade game in MAME (sourced by run)
# shellcheck shell=bash

# Waits until the game link started in the background as process $1 says on standard
# error (copied into the file $2) that it serves; false when it ended first.
wait_until_serving() {
  local link=$1 err=$2
  local serving
  serving=$(sed -n 's/^constexpr char SERVING_WORDS\[\] = "\(.*\)";$/\1/p' "$ROOT/lib/wire/wire.h")
  while kill -0 "$link" 2>/dev/null && ! grep -qF "$serving" "$err"; do
    sleep 0.2
  done
  kill -0 "$link" 2>/dev/null
}

# shown_and_kept FILE: standard input on standard error and into FILE, to its end.  For
# a game link's standard error: Ctrl-C reaches every process of the terminal's job, and
# tee ignores it, so that what the link writes as it stops (its last status line, a
# message) is still shown and kept; it ends when the link does.
shown_and_kept() {
  trap '' INT
  exec tee "$1" >&2
}

# The player against the game link (process $1) on 127.0.0.1:1979 for its whole run
# (601 s), with the terminal's keys when there is one; then the link is stopped and its
# report shown: the text in $2, named "$3's report", the JSON in $4.  Returns the
# player's exit code.
play_then_report() {
  local link=$1 out=$2 name=$3 json=$4 rc=0
  if [ -t 0 ]; then
    build/tools/player/asteroids-player 127.0.0.1 || rc=$?
  else
    build/tools/player/asteroids-player 127.0.0.1 </dev/null || rc=$?
  fi
  kill -TERM "$link" 2>/dev/null || true
  wait "$link" || true
  trap - INT TERM
  say "$name's report (JSON in $json)"
  cat "$out"
  return "$rc"
}

# The server in real time on loopback, the player against it for its whole run (601 s),
# then the server's report.  The game can be watched live in a browser at the address
# printed first (WATCH_PORT, default 8979).  Arguments go to the server (--seed N,
# --record FILE ...).  The server's standard error goes through a pipe (shown_and_kept)
# to ours and into build/play-messages.txt, where wait_until_serving reads it: where ours
# is a terminal, --status-line has the server keep its status line there all the same.
cmd_play() {
  build_native asteroids-server asteroids-player
  local out=build/play-report.txt json=build/play-report.json err=build/play-messages.txt port=${WATCH_PORT:-8979}
  local status=()
  if [ -t 2 ]; then status=(--status-line); fi
  say "asteroids-server (real time, 127.0.0.1:1979) and asteroids-player against it: about ten minutes"
  echo "watch it live: http://127.0.0.1:$port/"
  : >"$err"
  build/tools/server/asteroids-server --report "$json" --watch "$port" "${status[@]}" "$@" >"$out" \
    2> >(shown_and_kept "$err") &
  local server=$!
  trap 'kill -TERM "$server" 2>/dev/null || true' INT TERM
  if ! wait_until_serving "$server" "$err"; then
    wait "$server" || true
    echo "run: the game server did not start (is port 1979 or $port taken?)" >&2
    exit 1
  fi
  play_then_report "$server" "$out" "the server" "$json"
}

# The arcade game itself: asteroids-mame in real time on 127.0.0.1:1979 with the user's ROM
# set, the player against it for its whole run (601 s), then the bridge's report.
# Arguments go to asteroids-mame (--rompath DIR is required).
cmd_mame() {
  need_packages mame lua-socket
  build_native asteroids-mame asteroids-player
  local out=build/mame-report.txt json=build/mame-report.json err=build/mame-messages.txt
  : >"$err"
  build/tools/mame/asteroids-mame --report "$json" "$@" >"$out" 2> >(shown_and_kept "$err") &
  local bridge=$!
  trap 'kill -TERM "$bridge" 2>/dev/null || true' INT TERM
  # MAME takes a few seconds to start; the bridge says on standard error when it serves.
  if ! wait_until_serving "$bridge" "$err"; then
    local code=0
    wait "$bridge" || code=$?
    cat "$out"
    echo "run: asteroids-mame ended before it served (exit code $code; its message is above)" >&2
    exit 1
  fi
  say "asteroids-mame (real time, 127.0.0.1:1979, the arcade game in MAME) and asteroids-player against it: about ten minutes"
  play_then_report "$bridge" "$out" "the bridge" "$json"
}
