// contact_rules.h -- what balls do when they touch: the Newton material callbacks and the ball sweeps
#pragma once

#include "newton/Newton.h"
#include "physics/ball.h"

#include <map>

// Newton begin callback of both material pairs: remembers the two bodies, clears the sound flags; answers 1.
int ContactBegin(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1);
// Newton process callback, once per contact: the ball-ball or ball-frame rules. Answers 1 to keep the
// contact, 0 to let the ball pass through.
int ContactProcess(const NewtonMaterial* material, const NewtonContact* contact);
// Newton end callback: plays "hit", "bomb" and "wild" as the pair's contacts recorded them.
void ContactEnd(const NewtonMaterial* material);

// Leave-world callback: a ball that leaves the world costs 75 points (the score stops at 0) and is deleted.
void OnBodyLeaveWorld(const NewtonBody* body);
// Body iterator: a ball of the wild target's type, and every wild ball, gets a shrinking copy and joins the
// clear set.
void WildSweep(const NewtonBody* body);
// Body iterator: every ball joins the clear set (the end of a game).
void CollectBalls(const NewtonBody* body);
// Depth-first search over neighbour sets: every ball reachable from ball enters group; visited marks the
// balls already searched.
void CollectGroup(Ball* ball, std::map<int, Ball*>& group, std::map<int, Ball*>& visited);

inline constexpr unsigned int kLeaveWorldPenalty = 75;  // points per ball that leaves the world
