#!/usr/bin/env bash
# plant_faults.sh -- plants one fault at a time in the game's rules and reports the tests that catch each
#
# The faults are planted in a copy of the source tree with a build folder of its own, so the tree the script
# is started from is only read: an interrupted run leaves nothing behind but its temporary folder, which it
# removes on the way out. Each test runs in its own process under a time limit, so a test that crashes or
# loops on a fault fails by itself and hides no other: a fault is caught by the tests that fail on it, and the
# report names them, with how a test ended when it crashed or ran out of time. A fault that is missed, not
# found exactly once or does not build makes the script fail.
#
#   tests/game/plant_faults.sh [preset]   plants every fault; the copy is built with that CMake preset (default)
#   tests/game/plant_faults.sh --check    only checks that each fault's text is found exactly once
set -u
set -o pipefail
shopt -u patsub_replacement 2>/dev/null || true  # an & in a fault's new text stays an &
cd "$(dirname "$0")/../.." || exit 1

# ---- Faults ------------------------------------------------------------------------------------------------

files=()
olds=()
news=()
whats=()
# fault FILE OLD NEW WHAT: the text OLD, found exactly once in FILE, becomes NEW; WHAT says what breaks.
fault() {
  files+=("$1")
  olds+=("$2")
  news+=("$3")
  whats+=("$4")
}

fault game/playing.cpp 'kGroupToClear = 4;' 'kGroupToClear = 3;' 'groups of three vanish'
fault game/playing.cpp 'kGroupToClear = 4;' 'kGroupToClear = 5;' 'groups of four stay'
fault game/contact_rules.cpp 'kMatchSize = 3;' 'kMatchSize = 4;' 'a neighbour set of three records no match'
fault game/playing.cpp 'ClearPoints(game->combo, cleared)' 'ClearPoints(game->combo, 4)' \
  'the score counts four balls whatever was cleared'
fault game/playing.cpp $'    if (ball->IsShielded()) continue;\n' '' 'shielded balls in the clear set are deleted'
fault game/playing.cpp 'if (ball->IsShielded()) continue;' 'if (ball->IsShielded()) { ++cleared; continue; }' \
  'shielded balls in the clear set are counted'
fault game/playing.cpp 'if (i == 0) ball->SetPassStop1(true);' \
  'ball->SetShielded(true); if (i == 0) ball->SetPassStop1(true);' "the new game's tube balls are shielded"
fault game/playing.cpp $'  game->combo = 0;\n  GetAudioLibrary().PlaySound("shoot");' \
  '  GetAudioLibrary().PlaySound("shoot");' 'a shot keeps the combo'
fault game/playing.cpp $'  game->combo = 0;\n  GetAudioLibrary().PlaySound("shoot");' \
  $'  game->combo = 0;\n  run.sideBoard->SetRowText(kSideBoardComboRow, "0");\n  GetAudioLibrary().PlaySound("shoot");' \
  'a shot shows combo 0 at once'
fault game/playing.cpp '(static_cast<std::uint32_t>(combo) ^ 2u)' '(static_cast<std::uint32_t>(combo) + 2u)' \
  'points per ball are combo + 2, not combo XOR 2'
fault game/playing.cpp 'ClearPoints(game->combo, cleared)' \
  'ClearPoints(static_cast<std::uint16_t>(game->combo - 1), cleared)' 'points taken at the combo before the clear'
fault game/playing.cpp 'kPointsPerLevel = 20000;' 'kPointsPerLevel = 20001;' 'a level every 20001 points'
fault game/playing.cpp 'game->score / kPointsPerLevel' '(game->score + 1) / kPointsPerLevel' '19999 points is level 1'
fault game/playing.cpp $'    run.sideBoard->SetRowText(kSideBoardMaxComboRow, IntToString(game->maxCombo));\n' '' \
  'the largest combo is not shown'
fault game/playing.cpp $' ||\n      game->state == GameState::Filling)' $' ||\n      false)' 'shots while filling'
fault game/playing.cpp 'GetMouseButtons() != kLeftButtonAlone' '(GetMouseButtons() & kLeftButtonAlone) == 0' \
  'the left button with others shoots'
fault game/playing.cpp 'GetMouseButtons() != kLeftButtonAlone' 'GetMouseButtons() == 0' 'any button shoots'
fault game/playing.cpp 'contacts.ballAtStop1 == nullptr ||' 'false ||' 'a shot without a ball on stop 1'
fault game/playing.cpp 'contacts.ballAtStop2 == nullptr ||' 'false ||' 'a shot without a ball on stop 2'
fault game/playing.cpp $'  GetAudioLibrary().PlaySound("shoot");\n' '' 'a silent shot'
fault game/playing.cpp $'  SpawnTubeBall();\n  game->combo = 0;' '  game->combo = 0;' 'no new tube ball at a shot'
fault game/contact_rules.cpp \
  'Ball* bomb = b->colour.type == BallType::Bomb ? b : (a->colour.type == BallType::Bomb ? a : nullptr);' \
  'Ball* bomb = a->colour.type == BallType::Bomb ? a : (b->colour.type == BallType::Bomb ? b : nullptr);' \
  "the first body's bomb wins"
fault game/contact_rules.cpp 'if (bomb != nullptr && !bomb->shielded)' 'if (bomb != nullptr)' 'a shielded bomb goes off'
fault game/contact_rules.cpp 'if (bomb != nullptr && !bomb->shielded)' \
  'if (bomb != nullptr && !bomb->shielded && !game->clearSet.contains(bomb->objectNumber))' 'a bomb goes off once a pass'
fault game/contact_rules.cpp 'if (b->colour.type == BallType::Wild) {' \
  'if (b->colour.type == BallType::Wild && a->colour.type != BallType::Wild) {' "the first body's wild ball wins"
fault game/contact_rules.cpp $'    wild = b;\n    target = a;' $'    wild = b;\n    target = b;' 'a wild ball targets itself'
fault game/contact_rules.cpp 'if (wild != nullptr && !wild->shielded)' 'if (wild != nullptr)' 'a shielded wild ball is live'
fault game/colour_table.cpp 'static_cast<unsigned int>(RandomUpTo(n)) <= level' \
  'static_cast<unsigned int>(RandomUpTo(n)) < level' 'a draw equal to the level makes no special ball'
fault game/colour_table.cpp 'if (DrawAtMostLevel(kBombDraw, game->level)) {' \
  'if (DrawAtMostLevel(kBombDraw, game->level) && type != BallType::Wild) {' 'a wild draw beats a bomb draw'
fault game/colour_table.cpp '  ball->SetShielded(true);' '  ball->SetShielded(false);' 'tube balls from a shot are not shielded'
fault game/contact_rules.cpp 'kHitSpeed = 3.0f;' 'kHitSpeed = -1.0f;' 'every ball contact sounds hit'
fault game/contact_rules.cpp 'kHitSpeed = 3.0f;' 'kHitSpeed = 30.0f;' 'no contact sounds hit'
fault game/contact_rules.cpp $'  state.hitSound = false;\n' '' 'the hit flag carries over to the next pair'
fault game/contact_rules.cpp $'  state.bombSound = false;\n' '' 'the bomb flag carries over to the next pair'
fault game/contact_rules.cpp $'  state.wildSound = false;\n' '' 'the wild flag carries over to the next pair'
# (Playing the sounds at each contact instead of at the pair's end goes unseen: two balls touch at one point.)
fault game/contact_rules.cpp 'if (wild != nullptr && !wild->shielded)' \
  'if (wild != nullptr && !wild->shielded && game->wildTarget == nullptr)' \
  'the first wild contact of a pass decides and sounds, not every one'
fault game/contact_rules.cpp $'    audio.PlaySound("bomb");\n' '' 'a silent bomb'
fault game/run_game.cpp \
  $'game->ballMaterial, game->ballMaterial, &contacts, ContactBegin,\n                                     ContactProcess, ContactEnd);' \
  $'game->ballMaterial, game->ballMaterial, &contacts, ContactBegin,\n                                     ContactProcess, nullptr);' \
  'the ball-ball pair has no end callback: no hit, bomb or wild sound'
fault game/run_game.cpp $'  NewtonSetBodyLeaveWorldEvent(game->world, OnBodyLeaveWorld);\n' '' \
  'a ball that leaves the world stays and costs nothing'
fault game/playing.cpp 'run.lineBlocked == 1 && game->state == GameState::Playing' 'run.lineBlocked == 1' \
  'the danger line ends the filling'
fault physics/limit_line.cpp \
  $'RayFilter(const NewtonBody* /*hitBody*/, const dFloat* /*hitNormal*/, int /*collisionID*/,\n                            void* userData, dFloat intersectParam) {\n  static_cast<LimitLine*>(userData)->hitFraction = intersectParam;' \
  $'RayFilter(const NewtonBody* hitBody, const dFloat* /*hitNormal*/, int /*collisionID*/,\n                            void* userData, dFloat intersectParam) {\n  if (NewtonBodyGetSleepingState(hitBody) == 0) static_cast<LimitLine*>(userData)->hitFraction = intersectParam;' \
  'the danger line misses sleeping balls'
fault game/playing.cpp 'Vec4(4.0f, 5.0f, 0.0f, 1.0f), 1.5f)' 'Vec4(4.0f, 5.0f, 0.0f, 1.0f), 1.6f)' \
  'the danger line holds 1.6 s'
fault game/contact_rules.cpp 'if (flyer->contactCount > 1)' 'if (flyer->contactCount > 2)' \
  'a flight ends at the third contact'
fault game/playing.cpp $'  NewtonWorldForEachBodyDo(game->world, ResetNeighbours);\n' '' \
  'neighbour sets and flight counts are not reset each pass'
fault physics/physics_body.cpp 'kGravity = -15.3f;' 'kGravity = -15.30001f;' 'gravity a hair strong'
fault physics/physics_body.cpp '{0.0f, mass * kGravity, 0.0f}' '{0.0f, (mass > 10.0f ? 10.0f : mass) * kGravity, 0.0f}' \
  'gravity for a mass of ten whatever the mass'

# ---- Settings ----------------------------------------------------------------------------------------------

targets=(game_tests physics_tests)
test_dirs=(tests/game tests/physics)  # under the build folder: the tests of the two targets
excluded='^plant_faults_patterns$'    # the check of this script's texts: a planted fault always breaks it
jobs=4                                # the machine is shared
test_seconds=120                      # one test; a fault that loops runs into it
run_seconds=1800                      # one build or one test run as a whole

# ---- Text --------------------------------------------------------------------------------------------------

# Reads FILE into $text, its trailing line breaks kept.
read_text() {
  text=$(cat -- "$1" && printf x) || return 1
  text=${text%x}
}

# How many times OLD is found in TEXT, each find starting after the one before.
count_of() {
  local rest=$1 found=0
  while [[ $rest == *"$2"* ]]; do
    rest=${rest#*"$2"}
    found=$((found + 1))
  done
  echo "$found"
}

# Checks every fault in the tree under the current folder: its file reads, its text is found exactly once and
# its new text differs. Prints each one that does not; answers non-zero when there is one.
check_faults() {
  local i bad=0 found
  for i in "${!files[@]}"; do
    if [ -z "${olds[i]}" ] || [ "${olds[i]}" = "${news[i]}" ]; then
      echo "BAD FAULT    ${whats[i]} (${files[i]}): the text is empty or unchanged"
      bad=1
      continue
    fi
    if ! read_text "${files[i]}"; then
      echo "BAD FAULT    ${whats[i]} (${files[i]}): the file does not read"
      bad=1
      continue
    fi
    found=$(count_of "$text" "${olds[i]}")
    if [ "$found" -ne 1 ]; then
      echo "BAD FAULT    ${whats[i]} (${files[i]}): its text is found $found times, not once"
      bad=1
    fi
  done
  return $bad
}

if [ "${1:-}" = "--check" ]; then
  check_faults || exit 1
  echo "${#files[@]} faults, each found exactly once"
  exit 0
fi
preset=${1:-default}
if ! check_faults; then
  echo "refusing to plant: every fault must change exactly one place" >&2
  exit 1
fi

# ---- A copy of the tree, removed on every way out -----------------------------------------------------------

work=$(mktemp -d "${TMPDIR:-/tmp}/plant_faults.XXXXXX") || exit 1
child=""
# Stops the command running, if any, and removes the copy with its build and logs.
# shellcheck disable=SC2317  # run by the trap
clean_up() {
  if [ -n "$child" ]; then
    kill -TERM "$child" 2>/dev/null
    wait "$child" 2>/dev/null
  fi
  rm -rf -- "$work"
}
trap clean_up EXIT
trap 'echo "interrupted: the copy is removed, the tree is as it was" >&2; exit 130' INT
trap 'exit 143' TERM

# run_limited LOG SECONDS COMMAND...: runs the command under a time limit, its output in LOG, and waits for it.
# It runs in the background because bash runs a trap only between commands: a signal to the script is then
# handled at once, and the trap stops the command. The wait ends when the command does, or at the time limit
# when timeout ends it.
run_limited() {
  local log=$1 seconds=$2
  shift 2
  timeout --kill-after=10 "$seconds" "$@" >"$log" 2>&1 &
  child=$!
  wait "$child"
  local status=$?
  child=""
  return $status
}

started=$SECONDS
src=$work/src
build=$src/build
mkdir "$src"
# The tree as it is now, changes not yet committed included; files deleted from it stay out.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' path; do if [ -e "$path" ]; then printf '%s\0' "$path"; fi; done |
  tar --null --files-from=- -cf - | tar -xf - -C "$src" || {
  echo "could not copy the tree (is it a git checkout?)" >&2
  exit 1
}

# Builds the two test programs in the copy; on failure shows the end of the build log.
build_tests() {
  if run_limited "$work/build.log" "$run_seconds" cmake --build "$build" --target "${targets[@]}" -j "$jobs"; then
    return 0
  fi
  tail -n 20 "$work/build.log" | sed 's/^/    /'
  return 1
}

# Runs every test of the two programs, each in its own process. Sets $failed to the tests that failed, each
# that did not end on its own failed checks with the way it ended (a crash, the time limit), $failures to how
# many they are and $crashes to how many of them ended so; answers non-zero when the tests did not run.
run_tests() {
  failed=""
  failures=0
  crashes=0
  local dir line name status ran=0
  for dir in "${test_dirs[@]}"; do
    run_limited "$work/test.log" "$run_seconds" \
      ctest --test-dir "$build/$dir" -E "$excluded" -j "$jobs" --timeout "$test_seconds"
    line=$(grep -E 'tests? failed out of [0-9]+' "$work/test.log") || return 1
    ran=$((ran + ${line##* }))
    while IFS= read -r line; do
      name=${line#*- }
      name=${name%% *}
      status=${line##*(}
      status=${status%)}
      failures=$((failures + 1))
      if [ "$status" = "Failed" ]; then
        failed+="$name "
      else
        failed+="$name ($status) "
        crashes=$((crashes + 1))
      fi
    done < <(sed -n '/^The following tests FAILED:/,$p' "$work/test.log" | grep -E '^[[:space:]]+[0-9]+ - ')
  done
  [ "$ran" -gt 0 ]
}

echo "copy of the tree in $work; building with preset $preset"
if ! run_limited "$work/configure.log" "$run_seconds" cmake -S "$src" -B "$build" --preset "$preset"; then
  tail -n 20 "$work/configure.log" | sed 's/^/    /'
  echo "the copy does not configure" >&2
  exit 1
fi
build_tests || {
  echo "the copy does not build" >&2
  exit 1
}
if ! run_tests || [ -n "$failed" ]; then
  echo "the tests do not pass without a fault: $failed" >&2
  exit 1
fi

# ---- One fault at a time -----------------------------------------------------------------------------------

planted=0
caught=0
only_crashes=0  # faults whose every failing test crashed or ran out of time
bad=0
for i in "${!files[@]}"; do
  file=$src/${files[i]}
  what="${whats[i]} (${files[i]})"
  read_text "$file"
  original=$text
  planted_text=${text/"${olds[i]}"/"${news[i]}"}
  printf '%s' "$planted_text" >"$file"
  planted=$((planted + 1))
  if ! build_tests; then
    echo "NO BUILD     $what"
    bad=1
  elif ! run_tests; then
    echo "NO TESTS RAN $what"
    bad=1
  elif [ -n "$failed" ]; then
    echo "caught       $what: $failed"
    caught=$((caught + 1))
    if [ "$crashes" -eq "$failures" ]; then only_crashes=$((only_crashes + 1)); fi
  else
    echo "MISSED       $what"
    bad=1
  fi
  # Written back, the file is newer than its objects, so the next build compiles the good text again.
  printf '%s' "$original" >"$file"
done

echo "$planted faults planted, $caught caught ($only_crashes of them only by tests that crashed or ran out of" \
  "time), in $((SECONDS - started)) s"
exit $bad
