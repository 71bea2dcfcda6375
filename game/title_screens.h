// title_screens.h -- the screens outside play: title menu, game-over picture and the high-score screen
#pragma once

struct RunLocals;

// State BuildMenu: the title menu and its buttons, the table reloaded onto the side board, the fade-in;
// then Menu, which runs in the same pass.
void RunBuildMenuBlock(RunLocals& run);

// State Menu: play starts a new game, high scores opens the table, quit or Escape ends the program.
// Answers true when the main loop must end at once.
bool RunMenuBlock(RunLocals& run);

// State GameOver: the game-over picture until a mouse button, Return or a close request, then the fade-out;
// then GameEnded.
void RunGameOverBlock(RunLocals& run);

// State HiScoreTable: the scrolling table until a mouse button, any key or a close request, then the
// fade-out; then BuildMenu in the next pass.
void RunHiScoreTableBlock(RunLocals& run);
