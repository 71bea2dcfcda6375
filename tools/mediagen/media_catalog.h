// media_catalog.h -- every media file the game reads, with the sizes and lengths the generator gives them
#pragma once

#include <array>
#include <string_view>

namespace mediagen {

/// A picture: path below the media folder and its size in pixels.
struct ImageFile {
  std::string_view path;
  int width;
  int height;
};

/// A sound or music file: path below the media folder and its length in seconds.
struct AudioFile {
  std::string_view path;
  double seconds;
};

inline constexpr std::array<std::string_view, 6> kModelFiles = {
    "models/ball.x",       "models/basic_frame.x", "models/frame_win.x",
    "models/tube_piece.x", "models/cursor1.x",     "models/cursor2.x",
};

/// Ball textures, in colour-table order (red .. brown, then wild and bomb): longitude across, pole to pole down.
inline constexpr std::array<std::string_view, 11> kBallTextures = {
    "images/red.png",     "images/green.png", "images/blue.png",  "images/yellow.png",
    "images/magenta.png", "images/cyan.png",  "images/white.png", "images/black.png",
    "images/brown.png",   "images/wild.png",  "images/bomb.png",
};
inline constexpr int kBallTextureWidth = 256;
inline constexpr int kBallTextureHeight = 128;

inline constexpr ImageFile kSmoke{"images/smoke1.png", 128, 128};
inline constexpr ImageFile kBombSmoke{"images/smoke2.png", 128, 128};
inline constexpr ImageFile kBackdrop{"images/back2.png", 512, 512};
/// 16 x 16 glyph cells of kGlyphCell pixels: glyph c at column c % 16, row c / 16, row 0 at the top.
inline constexpr int kGlyphCell = 64;
inline constexpr ImageFile kFont{"images/font.png", 16 * kGlyphCell, 16 * kGlyphCell};

// Menu pictures on the 1024 x 768 screen: the title's top is at 134 and the first button's at 364, the buttons'
// tops 70 and 80 apart, so the title may be 230 high and the buttons 64.
inline constexpr ImageFile kMenuCursor{"images/menu/cursor.png", 32, 32};
inline constexpr ImageFile kTitle{"images/menu/title.png", 512, 224};
inline constexpr int kWideButtonWidth = 310;
inline constexpr int kQuitButtonWidth = 128;
inline constexpr int kButtonHeight = 64;
inline constexpr std::array<std::string_view, 3> kPlayButton = {"images/menu/play1.png", "images/menu/play2.png",
                                                                "images/menu/play3.png"};
inline constexpr std::array<std::string_view, 3> kHiScoreButton = {
    "images/menu/hiscore1.png", "images/menu/hiscore2.png", "images/menu/hiscore3.png"};
inline constexpr std::array<std::string_view, 3> kQuitButton = {"images/menu/quit1.png", "images/menu/quit2.png",
                                                                "images/menu/quit3.png"};
inline constexpr ImageFile kGameOver{"images/menu/game_over.png", 704, 224};

inline constexpr int kSampleRate = 44100;  // every sound and the music
inline constexpr std::array<AudioFile, 5> kSounds = {{
    {"sounds/SHOOT2.wav", 0.32},
    {"sounds/HIT2.wav", 0.07},
    {"sounds/CLEAR.wav", 0.70},
    {"sounds/BOMB.wav", 1.20},
    {"sounds/WILD.wav", 0.90},
}};
/// Sample count of a sound of the given length.
constexpr int SoundSamples(double seconds) { return static_cast<int>(seconds * kSampleRate + 0.5); }

// Loops: calm 72 beats a minute, 8 bars of 4 beats (26.67 s); lively 132 beats a minute, 16 bars (29.09 s).
inline constexpr double kMenuTempo = 72.0;
inline constexpr int kMenuBeats = 32;
inline constexpr double kGameTempo = 132.0;
inline constexpr int kGameBeats = 64;
inline constexpr AudioFile kMenuMusic{"sounds/MENU_LOOP.mp3", kMenuBeats * 60.0 / kMenuTempo};
inline constexpr AudioFile kGameMusic{"sounds/MUSIC1.mp3", kGameBeats * 60.0 / kGameTempo};

}  // namespace mediagen
