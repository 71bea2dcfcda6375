#!/usr/bin/env bash
# plant_faults.sh -- plants one fault at a time in the game's rules, rebuilds the rules and physics tests,
# runs them and reports which tests failed; every file is restored after its fault. A fault no test catches
# is reported as MISSED and makes the script fail.
#
#   tests/game/plant_faults.sh [build-dir]      (default: build, the default preset's folder)
set -u
cd "$(dirname "$0")/../.."
build="${1:-build}"

# file @ sed expression @ what the fault breaks
faults=(
  "game/playing.cpp@s/kGroupToClear = 4;/kGroupToClear = 3;/@groups of three vanish"
  "game/playing.cpp@s/kGroupToClear = 4;/kGroupToClear = 5;/@groups of four stay"
  "game/contact_rules.cpp@s/kMatchSize = 3;/kMatchSize = 4;/@a neighbour set of three records no match"
  "game/playing.cpp@s/ClearPoints(game->combo, cleared)/ClearPoints(game->combo, 4)/@the score counts four balls whatever was cleared"
  "game/playing.cpp@/if (ball->IsShielded()) continue;/d@shielded balls in the clear set are deleted"
  "game/playing.cpp@s/if (ball->IsShielded()) continue;/if (ball->IsShielded()) { ++cleared; continue; }/@shielded balls in the clear set are counted"
  "game/playing.cpp@s/if (i == 0) ball->SetPassStop1(true);/ball->SetShielded(true); if (i == 0) ball->SetPassStop1(true);/@the new game's tube balls are shielded"
  "game/playing.cpp@/^  game->combo = 0;$/d@a shot keeps the combo"
  "game/playing.cpp@s/^  game->combo = 0;$/  game->combo = 0; run.sideBoard->SetRowText(kSideBoardComboRow, \"0\");/@a shot shows combo 0 at once"
  "game/playing.cpp@s/(static_cast<std::uint32_t>(combo) ^ 2u)/(static_cast<std::uint32_t>(combo) + 2u)/@points per ball are combo + 2, not combo XOR 2"
  "game/playing.cpp@s/ClearPoints(game->combo, cleared)/ClearPoints(static_cast<std::uint16_t>(game->combo - 1), cleared)/@points taken at the combo before the clear"
  "game/playing.cpp@s/kPointsPerLevel = 20000;/kPointsPerLevel = 20001;/@a level every 20001 points"
  "game/playing.cpp@s/game->score \/ kPointsPerLevel/(game->score + 1) \/ kPointsPerLevel/@19999 points is level 1"
  "game/playing.cpp@/run.sideBoard->SetRowText(kSideBoardMaxComboRow, IntToString(game->maxCombo));/d@the largest combo is not shown"
  "game/playing.cpp@s/      game->state == GameState::Filling)/      false)/@shots while filling"
  "game/playing.cpp@s/GetMouseButtons() != kLeftButtonAlone/(GetMouseButtons() \& kLeftButtonAlone) == 0/@the left button with others shoots"
  "game/playing.cpp@s/GetMouseButtons() != kLeftButtonAlone/GetMouseButtons() == 0/@any button shoots"
  "game/playing.cpp@s/contacts.ballAtStop1 == nullptr ||/false ||/@a shot without a ball on stop 1"
  "game/playing.cpp@s/contacts.ballAtStop2 == nullptr ||/false ||/@a shot without a ball on stop 2"
  "game/playing.cpp@/GetAudioLibrary().PlaySound(\"shoot\");/d@a silent shot"
  "game/playing.cpp@/^  SpawnTubeBall();$/d@no new tube ball at a shot"
  "game/contact_rules.cpp@s/Ball\* bomb = b->colour.type == BallType::Bomb ? b : (a->colour.type == BallType::Bomb ? a : nullptr);/Ball* bomb = a->colour.type == BallType::Bomb ? a : (b->colour.type == BallType::Bomb ? b : nullptr);/@the first body's bomb wins"
  "game/contact_rules.cpp@s/if (bomb != nullptr \&\& !bomb->shielded)/if (bomb != nullptr)/@a shielded bomb goes off"
  "game/contact_rules.cpp@s/if (bomb != nullptr \&\& !bomb->shielded)/if (bomb != nullptr \&\& !bomb->shielded \&\& !game->clearSet.contains(bomb->objectNumber))/@a bomb goes off once a pass"
  "game/contact_rules.cpp@s/if (b->colour.type == BallType::Wild) {/if (b->colour.type == BallType::Wild \&\& a->colour.type != BallType::Wild) {/@the first body's wild ball wins"
  "game/contact_rules.cpp@0,/    target = a;/s//    target = b;/@a wild ball targets itself"
  "game/contact_rules.cpp@s/if (wild != nullptr \&\& !wild->shielded)/if (wild != nullptr)/@a shielded wild ball is live"
  "game/colour_table.cpp@s/static_cast<unsigned int>(RandomUpTo(n)) <= level/static_cast<unsigned int>(RandomUpTo(n)) < level/@a draw equal to the level makes no special ball"
  "game/colour_table.cpp@s/if (DrawAtMostLevel(kBombDraw, game->level)) {/if (DrawAtMostLevel(kBombDraw, game->level) \&\& type != BallType::Wild) {/@a wild draw beats a bomb draw"
  "game/colour_table.cpp@s/  ball->SetShielded(true);/  ball->SetShielded(false);/@tube balls from a shot are not shielded"
  "game/contact_rules.cpp@s/kHitSpeed = 3.0f;/kHitSpeed = -1.0f;/@every ball contact sounds hit"
  "game/contact_rules.cpp@s/kHitSpeed = 3.0f;/kHitSpeed = 30.0f;/@no contact sounds hit"
  "game/contact_rules.cpp@/  state.hitSound = false;/d@the hit flag carries over to the next pair"
  "game/contact_rules.cpp@/  state.bombSound = false;/d@the bomb flag carries over to the next pair"
  "game/contact_rules.cpp@/  state.wildSound = false;/d@the wild flag carries over to the next pair"
  # (Playing the sounds at each contact instead of at the pair's end goes unseen: two balls touch at one point.)
  "game/contact_rules.cpp@s/if (wild != nullptr \&\& !wild->shielded)/if (wild != nullptr \&\& !wild->shielded \&\& game->wildTarget == nullptr)/@the first wild contact of a pass decides and sounds, not every one"
  "game/contact_rules.cpp@/    audio.PlaySound(\"bomb\");/d@a silent bomb"
  "game/playing.cpp@s/run.lineBlocked == 1 \&\& game->state == GameState::Playing/run.lineBlocked == 1/@the danger line ends the filling"
  "physics/limit_line.cpp@s/  static_cast<LimitLine\*>(userData)->hitFraction = intersectParam;/  if (NewtonBodyGetSleepingState(hitBody) == 0) static_cast<LimitLine*>(userData)->hitFraction = intersectParam;/;s|const NewtonBody\* \/\*hitBody\*\/|const NewtonBody* hitBody|@the danger line misses sleeping balls"
  "game/playing.cpp@s/Vec4(4.0f, 5.0f, 0.0f, 1.0f), 1.5f)/Vec4(4.0f, 5.0f, 0.0f, 1.0f), 1.6f)/@the danger line holds 1.6 s"
  "game/contact_rules.cpp@s/if (flyer->contactCount > 1)/if (flyer->contactCount > 2)/@a flight ends at the third contact"
  "game/playing.cpp@/NewtonWorldForEachBodyDo(game->world, ResetNeighbours);/d@neighbour sets and flight counts are not reset each pass"
  "physics/physics_body.cpp@s/kGravity = -15.3f;/kGravity = -15.30001f;/@gravity a hair strong"
  "physics/physics_body.cpp@s/{0.0f, mass \* kGravity, 0.0f}/{0.0f, (mass > 10.0f ? 10.0f : mass) * kGravity, 0.0f}/@gravity for a mass of ten whatever the mass"
)

targets=(game_tests physics_tests)
binaries=("$build/tests/game/game_tests" "$build/tests/physics/physics_tests")
missed=0
# Puts the file back and marks it changed, so the next build compiles the restored text.
restore() {
  cp "$1.unplanted" "$1"
  rm "$1.unplanted"
  touch "$1"
}
for entry in "${faults[@]}"; do
  IFS='@' read -r file expression what <<<"$entry"
  cp "$file" "$file.unplanted"
  sed -i -e "$expression" "$file"
  if cmp -s "$file" "$file.unplanted"; then
    echo "NOT PLANTED  $what ($file)"
    restore "$file"
    missed=1
    continue
  fi
  if ! cmake --build "$build" --target "${targets[@]}" -j 8 >/tmp/plant_faults_build.log 2>&1; then
    echo "NO BUILD     $what ($file)"
    restore "$file"
    missed=1
    continue
  fi
  caught=""
  for binary in "${binaries[@]}"; do
    output=$("$binary" --gtest_brief=1 2>&1)
    status=$?
    failed=$(grep -o '^\[  FAILED  \] [A-Za-z0-9_/.]*' <<<"$output" | sort -u | sed 's/^\[  FAILED  \] //' | tr '\n' ' ')
    if [ "$status" -ne 0 ] && [ -z "$failed" ]; then failed="(crashed) "; fi
    caught+="$failed"
  done
  restore "$file"
  if [ -z "$caught" ]; then
    echo "MISSED       $what ($file)"
    missed=1
  else
    echo "caught       $what ($file): $caught"
  fi
done
cmake --build "$build" --target "${targets[@]}" -j 8 >/dev/null 2>&1
exit $missed
