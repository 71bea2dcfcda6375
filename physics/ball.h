// ball.h -- one coloured ball: a sphere body with the flags the contact rules use and its neighbour set
#pragma once

#include "newton/Newton.h"
#include "physics/maths.h"
#include "physics/physics_body.h"

#include <functional>
#include <map>

// The eleven kinds of ball, by their colour-table index.
struct BallType {
  enum Value : int {
    Red = 0,
    Green = 1,
    Blue = 2,
    Yellow = 3,
    Magenta = 4,
    Cyan = 5,
    White = 6,
    Black = 7,
    Brown = 8,
    Wild = 9,
    Bomb = 10,
  };
};

struct BallColour {
  unsigned int rgb = 0;  // 0xFFRRGGBB; balls match when these are equal
  int image = 0;         // engine image of the ball's texture
  int type = 0;          // a BallType
};

// A ball made with new and deleted with delete. Its neighbour set holds the same-colour balls it touched in
// the current pass, keyed by engine object number, and itself once ResetNeighbours has run; the pointers do
// not own. Deleting a ball first tells the deletion listener, then removes the ball from every other live
// ball's neighbour set, so no set ever points at a deleted ball.
class Ball : public PhysicsBody {
 public:
  // Flags false, empty neighbour set, then Init.
  Ball(NewtonWorld* world, BallColour colour, Vec4 position, int materialGroup, int masterObject);
  ~Ball();  // listener, unlink from the live balls, then the object and the body
  Ball(const Ball&) = delete;
  Ball& operator=(const Ball&) = delete;

  // Copies the master as a 51 % object, colours and textures it, makes a mass-10 sphere body of radius 0.51
  // at the position.
  void Init(NewtonWorld* newWorld, BallColour newColour, Vec4 position, int materialGroup, int masterObject);

  // Inserts other under its object number unless one is there; answers the set's size afterwards.
  int AddNeighbour(Ball* other);
  std::map<int, Ball*> GetNeighbours() const;  // a copy
  BallColour GetColour() const;

  bool IsInFlight() const;
  void SetInFlight(bool value);
  bool IsKnocked() const;
  void SetKnocked(bool value);
  bool PassesStop1() const;
  void SetPassStop1(bool value);
  bool PassesStop2() const;
  void SetPassStop2(bool value);
  bool IsShielded() const;
  void SetShielded(bool value);

  // Called at the start of every ball's destructor, while the ball is still whole, so the game can drop its
  // own references to it. One listener at a time; an empty function removes it.
  static void SetDeletionListener(std::function<void(Ball*)> listener);

  int contactCount;                 // ball contacts while in flight, this pass; set by ResetNeighbours
  BallColour colour;                // fixed at construction
  bool inFlight;                    // fired and still flying: the front pane lets it through
  bool knocked;                     // touched by a ball in flight: the back pane lets it through
  bool passStop1;                   // the upper tube stop lets it through
  bool passStop2;                   // the lower tube stop lets it through
  bool shielded;                    // still in the tube: never cleared, never goes off, no blast push
  std::map<int, Ball*> neighbours;  // object number -> ball, not owned

 private:
  Ball* previousLive;  // the intrusive list of live balls, walked when a ball is deleted
  Ball* nextLive;
};

// Newton body iterator: a ball's set becomes {the ball itself} and its contact count 0; other bodies are
// left alone.
void ResetNeighbours(const NewtonBody* body);
