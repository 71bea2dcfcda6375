// free_numbers.h -- the lowest engine resource number of each kind that is not in use
//
// Each search asks the engine's existence test for 1, 2, 3 ... below its limit and answers the first
// number under which nothing exists, or -1 when all are taken. Nothing is reserved: create the resource
// under the answer before asking again.
#pragma once

int FreeObjectNumber();       // 3D objects, 1..29999
int FreeImageNumber();        // images, 1..29999
int FreeSoundNumber();        // sounds, 1..29999
int FreeMusicNumber();        // music, 1..29999
int FreeMemoryBlockNumber();  // memory blocks, 1..511
int FreeMeshNumber();         // meshes, 1..511
int FreeSpriteNumber();       // sprites, 1..9999
