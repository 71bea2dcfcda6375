// colour_table.cpp -- loading the ball colours and spawning falling and tube balls

#include "game/colour_table.h"

#include "engine/engine.h"
#include "game/game_record.h"
#include "physics/free_numbers.h"

#include <array>

namespace {

struct ColourFile {
  int red;
  int green;
  int blue;
  const char* file;
};

// Indexed by BallType. The packed values are all different, so equal rgb means equal type.
constexpr std::array<ColourFile, 11> kColours = {{
    {255, 0, 0, "..\\media\\images\\red.png"},
    {0, 255, 0, "..\\media\\images\\green.png"},
    {0, 0, 255, "..\\media\\images\\blue.png"},
    {255, 255, 0, "..\\media\\images\\yellow.png"},
    {255, 0, 255, "..\\media\\images\\magenta.png"},
    {0, 255, 255, "..\\media\\images\\cyan.png"},
    {255, 255, 255, "..\\media\\images\\white.png"},
    {30, 49, 30, "..\\media\\images\\black.png"},
    {128, 100, 80, "..\\media\\images\\brown.png"},
    {128, 128, 128, "..\\media\\images\\wild.png"},
    {128, 0, 0, "..\\media\\images\\bomb.png"},
}};

struct SpawnTable {
  float x, y, vx, vy;
};
constexpr std::array<SpawnTable, 4> kSpawnPoints = {{
    {-3.5f, 6.5f, 8.0f, -4.0f},
    {1.25f, 7.0f, -3.0f, -4.0f},
    {-1.25f, 7.0f, 3.0f, -4.0f},
    {3.5f, 6.5f, -8.0f, -4.0f},
}};

constexpr int kFillingBalls = 40;          // balls counted when the filling ends
constexpr float kFillingInterval = 0.1f;   // seconds between drops while filling
constexpr float kShortestInterval = 0.2f;  // seconds between drops, at the fastest
constexpr int kWildDraw = 60;              // a tube ball is wild when RandomUpTo(60) <= level
constexpr int kBombDraw = 40;              // ... and a bomb when RandomUpTo(40) <= level
const Vec4 kTubeTop(8.0f, 2.0f, 0.0f, 1.0f);

bool DrawAtMostLevel(int n, unsigned int level) { return static_cast<unsigned int>(RandomUpTo(n)) <= level; }

}  // namespace

int ColoursInPlay(unsigned int level) { return level >= 4u ? 8 : 4 + static_cast<int>(level); }

float DropInterval(unsigned int level) {
  // Taken in extended precision and stored as a float, so level 8 gives exactly 0.2f.
  const long double interval = 1.0L - static_cast<long double>(0.1) * static_cast<long double>(level);
  const auto seconds = static_cast<float>(interval);
  return seconds <= kShortestInterval ? kShortestInterval : seconds;
}

void LoadBallColours() {
  Game* game = GetGame();
  for (int type = 0; type < static_cast<int>(kColours.size()); ++type) {
    const ColourFile& entry = kColours[static_cast<std::size_t>(type)];
    const unsigned int rgb = PackRgb(entry.red, entry.green, entry.blue);
    const int image = FreeImageNumber();
    LoadImageFile(entry.file, image);
    game->colourTable[type] = BallColour{rgb, image, type};
  }
}

void FreeBallColours() {
  for (const auto& [type, colour] : GetGame()->colourTable) {
    DeleteImage(colour.image);
  }
}

BallColour GetBallColour(int type) {
  const auto& table = GetGame()->colourTable;
  const auto found = table.find(type);
  if (found == table.end()) {
    return BallColour{0, 0, type};
  }
  return found->second;
}

void CreateSpawnPoints() {
  Game* game = GetGame();
  for (const SpawnTable& entry : kSpawnPoints) {
    SpawnPoint point;
    point.position.Set(entry.x, entry.y, 0.0f, 1.0f);
    point.velocity.Set(entry.vx, entry.vy, 0.0f, 1.0f);
    game->spawnPoints.push_back(point);
  }
}

void SpawnFallingBall() {
  Game* game = GetGame();
  if (game->spawnPoints.empty()) {
    return;  // start-up makes the points before any game; nothing to drop from otherwise
  }
  game->spawnIndex += 1;
  if (game->spawnIndex >= static_cast<std::int32_t>(game->spawnPoints.size())) {
    game->spawnIndex = 0;
  }
  const int type = RandomUpTo(ColoursInPlay(game->level));
  const SpawnPoint& point = game->spawnPoints[static_cast<std::size_t>(game->spawnIndex)];
  auto* ball = new Ball(game->world, GetBallColour(type), point.position, game->ballMaterial, game->ballModel);
  ball->SetVelocity(point.velocity);

  if (game->state == GameState::Filling) {
    if (ballCount >= kFillingBalls) {
      game->state = GameState::Playing;  // the timer stays below 0: play drops one more at once
    } else {
      game->spawnTimer = kFillingInterval;
    }
  } else {
    game->spawnTimer = DropInterval(game->level);
  }
  ballCount += 1;
}

void SpawnTubeBall() {
  Game* game = GetGame();
  // All three draws are made every time, in this order; a bomb wins over a wild ball.
  int type = RandomUpTo(ColoursInPlay(game->level));
  if (DrawAtMostLevel(kWildDraw, game->level)) {
    type = BallType::Wild;
  }
  if (DrawAtMostLevel(kBombDraw, game->level)) {
    type = BallType::Bomb;
  }
  auto* ball = new Ball(game->world, GetBallColour(type), kTubeTop, game->ballMaterial, game->ballModel);
  ball->SetShielded(true);
  ballCount += 1;
}
