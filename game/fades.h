// fades.h -- the full-screen fade sprite, fades out and in, and the leak report at shut-down
#pragma once

// Makes the 32 x 32 one-colour fade image (0xAARRGGBB), replacing an earlier one; on the first call also
// makes the fade sprite, stretched over the window above the menus and fully transparent.
void MakeFadeSprite(unsigned int colour);

// Raises the fade sprite's alpha from 0 to 255 over about `seconds`, drawing one frame per step; a close
// request ends it at once.
void FadeOut(float seconds);

// Lowers the fade sprite's alpha from 255 to 0 over about `seconds`, drawing one frame per step; a close
// request ends it at once.
void FadeIn(float seconds);

// Deletes every engine 3D object and image below 30000 still alive and writes their counts to the log.
void ReportLeaks();
