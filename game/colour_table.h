// colour_table.h -- the eleven ball colours with their textures, the spawn points and the two ball drops
#pragma once

#include "physics/ball.h"

// Fills the game's colour table: for each BallType the packed colour, a fresh image with its texture, the
// type. Replaces entries already there.
void LoadBallColours();
// Deletes every colour image, in ascending type order; the entries stay.
void FreeBallColours();
// A copy of the entry of that type; rgb 0, image 0 and the asked type for one not in the table.
BallColour GetBallColour(int type);

// Appends the four points falling balls enter from, left outer, right inner, left inner, right outer.
void CreateSpawnPoints();
// Drops a ball of one of the colours in play from the next spawn point and sets the time to the next drop;
// during filling, the drop made with 40 balls counted switches to play.
void SpawnFallingBall();
// Adds a shielded ball at the top of the tube: a colour in play, or by the level's chance wild or a bomb.
void SpawnTubeBall();

// Highest type RandomUpTo may draw at a level: 4 + level, at most 8.
int ColoursInPlay(unsigned int level);
// Seconds between two drops in play at a level: 1 - 0.1 level, at least 0.2.
float DropInterval(unsigned int level);
