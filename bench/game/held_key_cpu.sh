#!/usr/bin/env bash
# held_key_cpu.sh -- CPU of the game's main thread and of its whole process in play, then while Escape is held,
# in a private Xvfb, for each game executable named, side by side in one run
#
# usage: bench/game/held_key_cpu.sh [-s SECONDS] [GAME...]   (default: build/bin/tollivane, 4 s a sample)
# Each game runs from a scratch folder of its own (its bin/ and the media beside the executable), so no table
# or log of the build is touched. Needs Xvfb and xdotool (scripts/setup installs them).
set -euo pipefail

seconds=4
if [ "${1:-}" = "-s" ]; then
  seconds=$2
  shift 2
fi
games=("$@")
if [ ${#games[@]} -eq 0 ]; then games=("$(dirname "$0")/../../build/bin/tollivane"); fi

ticks=$(getconf CLK_TCK)
play_x=367  # inside the title menu's Play button, in the game's pointer pixels
play_y=374

# utime + stime in clock ticks of a /proc stat file; the name field may hold spaces, so count after its ')'.
cpu_ticks() { sed 's/.*) //' "$1" | awk '{ print $12 + $13 }'; }

# Percent of one core used by the main thread and by the whole process over the sample time.
sample() {
  local pid=$1 thread0 process0 thread1 process1
  thread0=$(cpu_ticks "/proc/$pid/task/$pid/stat")
  process0=$(cpu_ticks "/proc/$pid/stat")
  sleep "$seconds"
  thread1=$(cpu_ticks "/proc/$pid/task/$pid/stat")
  process1=$(cpu_ticks "/proc/$pid/stat")
  awk -v t=$((thread1 - thread0)) -v p=$((process1 - process0)) -v hz="$ticks" -v s="$seconds" \
    'BEGIN { printf "%5.1f %% %5.1f %%", 100 * t / hz / s, 100 * p / hz / s }'
}

measure() {
  local game root display pid server fifo
  game=$(realpath "$1")
  root=$(mktemp -d -t tollivane-heldkey-XXXXXX)
  mkdir "$root/bin"
  cp "$game" "$root/bin/"
  ln -s "$(dirname "$game")/../media" "$root/media"
  # One entry no game beats: the end of the game asks for no name and writes the table straight away.
  printf 'TOP\r\n2000000000\r\n' >"$root/hiscores.txt"
  fifo="$root/display"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  server=$!
  read -r display <"$fifo"
  export DISPLAY=":$display"
  SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true "$root/bin/$(basename "$game")" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    if xdotool search --name Tollivane >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  sleep 3  # the title menu fades in
  # The pointer over the window gives it the keyboard; the game's own pointer goes to its top-left corner,
  # then onto Play.
  xdotool mousemove 600 500
  sleep 0.3
  xdotool mousemove_relative -- -3000 -3000
  sleep 0.3
  xdotool mousemove_relative -- "$play_x" "$play_y"
  sleep 0.3
  xdotool click 1
  sleep 2
  local playing held
  playing=$(sample "$pid")
  xdotool keydown Escape
  sleep 0.5
  held=$(sample "$pid")
  touch "$root/let-go"
  xdotool keyup Escape
  # Let go, Escape ends the game, which then writes its table anew.
  local ended=no
  for _ in $(seq 100); do
    if [ "$root/hiscores.txt" -nt "$root/let-go" ]; then
      ended=yes
      break
    fi
    sleep 0.1
  done
  printf '%-40s  %s   %s   %s\n' "$1" "$playing" "$held" "$ended"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$root"
}

printf '%-40s  %-17s   %-17s   %s\n' "" "in play" "Escape held" "game ended"
printf '%-40s  %-17s   %-17s   %s\n' "game" "main    process" "main    process" "on release"
for g in "${games[@]}"; do measure "$g"; done
