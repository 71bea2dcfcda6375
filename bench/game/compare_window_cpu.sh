#!/usr/bin/env bash
# compare_window_cpu.sh -- runs the real-window benchmark (bench_window_cpu) of two builds in turn and prints
# their processor time on the title menu and in play, and their frame rate, side by side with the ratio
#
#   bench/game/compare_window_cpu.sh OLD-BUILD-DIR NEW-BUILD-DIR [ROUNDS]     (3 rounds unless told)
#
# Each round runs both builds, the order swapped every round so a drift in the shared machine's load falls on
# both alike; every figure is the median of the rounds.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD-BUILD-DIR NEW-BUILD-DIR [ROUNDS]" >&2
  exit 2
fi
old="$1/bench/game/bench_window_cpu"
new="$2/bench/game/bench_window_cpu"
rounds="${3:-3}"
for program in "$old" "$new"; do
  if [ ! -x "$program" ]; then
    echo "no benchmark at $program (build its bench_window_cpu target)" >&2
    exit 1
  fi
done
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# One run: the title and play lines as "build stretch process main-thread x-server fps".
run() {
  local build="$1" program="$2"
  "$program" 2>/dev/null | awk -v build="$build" '
    /^(title|play) / {
      stretch = $1
      gsub(/[^0-9. ]+/, " ")
      split($0, n, " ")
      # n: seconds, process %, main thread %, X server %, frames per second
      print build, stretch, n[2], n[3], n[4], n[5]
    }' >>"$results"
}

for ((round = 0; round < rounds; ++round)); do
  echo "round $((round + 1)) of $rounds" >&2
  if ((round % 2 == 0)); then
    run old "$old"
    run new "$new"
  else
    run new "$new"
    run old "$old"
  fi
done

median() {
  sort -g | awk '{ v[NR] = $1 }
    END {
      if (NR == 0) print "nan"
      else if (NR % 2) print v[(NR + 1) / 2]
      else print (v[NR / 2] + v[NR / 2 + 1]) / 2
    }'
}
figure() { awk -v b="$1" -v s="$2" -v c="$3" '$1 == b && $2 == s { print $c }' "$results" | median; }

printf '%-36s %10s %10s %9s\n' "medians of $rounds runs each" old new new/old
for stretch in title play; do
  for column in 3:"process, % of one core" 4:"main thread, % of one core" 5:"X server, % of one core" \
    6:"frames per second"; do
    c="${column%%:*}"
    a=$(figure old "$stretch" "$c")
    b=$(figure new "$stretch" "$c")
    awk -v label="$stretch: ${column#*:}" -v a="$a" -v b="$b" \
      'BEGIN { printf "%-36s %10.1f %10.1f %9.2f\n", label, a, b, (a > 0 ? b / a : 0) }'
  done
done
