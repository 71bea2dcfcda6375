// game_record.h -- the shared game record, the contact state of the material callbacks and the ball counter
#pragma once

#include "newton/Newton.h"
#include "physics/ball.h"
#include "physics/maths.h"
#include "physics/physics_body.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SpriteMenu;

// Values of Game::state, the main loop's state. Plain int constants scoped by name.
struct GameState {
  enum Value : std::int32_t {
    BuildMenu = 0,     // build the title menu and the side board texts, then Menu
    Menu = 1,          // title menu: play, high scores, quit
    NewGame = 2,       // set up a new game, then Filling
    Filling = 3,       // balls drop every 0.1 s; no shooting
    Playing = 4,       // shooting allowed; the danger line can end the game
    GameEnded = 5,     // clear the field, name entry, save the table, then BuildMenu
    GameOver = 6,      // game-over picture, then GameEnded
    HiScoreTable = 7,  // scrolling high-score table, then BuildMenu
  };
};

// A falling ball's start position and start velocity.
struct SpawnPoint {
  Vec4 position;
  Vec4 velocity;
};

// One line of the high-score table.
struct HiScoreEntry {
  std::string name;         // at most 10 characters when typed
  std::uint32_t score = 0;  // points
};

// The one game record, reached through GetGame. Ball pointers in it refer to balls without owning them; a
// deleted ball is dropped from clearSet, shotBall and wildTarget by the ball deletion listener.
class Game {
 public:
  Game();   // the values below; registers the ball deletion listener
  ~Game();  // destroys the containers; deletes no ball, engine resource or menu
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  std::int32_t state;       // a GameState; Menu until RunGame sets BuildMenu
  std::uint32_t level = 0;  // score / 20000
  std::int32_t mouseX = 0;  // menu pointer position, pixels
  std::int32_t mouseY = 0;
  std::int32_t mouseMoveX = 0;  // mouse movement of the current pass, pixels
  std::int32_t mouseMoveY = 0;
  NewtonWorld* world;                     // not owned; null until start-up
  std::int32_t ballMaterial;              // Newton material group of every ball; -1 until start-up
  std::int32_t frameMaterial;             // Newton material group of the frame; -1 until start-up
  std::int32_t ballModel;                 // hidden master ball object every ball is copied from; -1 none
  std::int32_t smokeImage;                // image of the ordinary smoke trail; -1 none
  std::int32_t bombSmokeImage;            // image of the bomb's trail and blast smoke; -1 none
  float spawnTimer;                       // seconds until the next falling ball; drops once below 0
  std::int32_t spawnIndex;                // index into spawnPoints of the point used last
  std::vector<SpawnPoint> spawnPoints;    // the four falling-ball spawn points
  std::map<int, BallColour> colourTable;  // BallType -> colour; owns the colour images until freed
  std::uint32_t score;                    // score of the running or last game
  std::uint16_t combo;                    // passes with clears since the last shot
  std::uint16_t maxCombo;                 // largest combo of the game
  std::map<int, Ball*> clearSet;          // object number -> ball to remove after the steps; not owned
  Ball* shotBall = nullptr;               // the ball launched last, until its first contact; not owned
  Ball* wildTarget;                       // ball touched by an active wild ball this pass; not owned
  PhysicsBody* explodingBomb = nullptr;   // the bomb whose blast is being applied; not owned
  SpriteMenu* menu = nullptr;             // title menu or game-over picture while shown; owned by RunGame
  std::vector<HiScoreEntry> hiScores;     // best first
  std::int32_t fadeImage;                 // image of the fade picture; 0 none
  std::int32_t fadeSprite;                // full-screen fade sprite; 0 none
};

// The one game record; the first call builds it, and it lives until process exit.
Game* GetGame();

// The user data of both Newton material pairs: the contact being processed, the balls on the two lower tube
// stops, the aim of the shot and what the contacts of the current pass found. Ball pointers do not own; a
// deleted ball is dropped from ballAtStop1, ballAtStop2 and matched by the ball deletion listener.
class ContactState {
 public:
  ContactState();   // null bodies and stops, flags cleared, empty matched list
  ~ContactState();  // deletes no ball
  ContactState(const ContactState&) = delete;
  ContactState& operator=(const ContactState&) = delete;

  NewtonBody* body0 = nullptr;  // first body of the contact being processed
  NewtonBody* body1 = nullptr;  // second body of that contact
  Ball* ballAtStop1 = nullptr;  // the last ball tube stop 1 held
  Ball* ballAtStop2 = nullptr;  // the last ball tube stop 2 held: the next shot
  Vec4 aim;                     // crosshair position at the click; the launcher fires toward it
  std::vector<Ball*> matched;   // same-colour contacts whose set reached three, in pairs, repeats allowed
  bool hitSound = false;        // a ball-ball contact of this pair was faster than 3.0
  bool bombSound = false;       // a bomb went off in this contact
  bool wildSound = false;       // a wild ball touched a ball in this contact
};

// Drops every reference the game record and the live contact states hold to a ball about to be deleted.
// Installed as the ball deletion listener; callable directly.
void ForgetBall(Ball* ball);

// Number of balls alive (tube and field): +1 per ball made, -1 per ball deleted by the game.
extern std::int32_t ballCount;
