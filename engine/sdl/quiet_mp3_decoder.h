// quiet_mp3_decoder.h -- SDL_mixer's MP3 decoder with libmpg123's own messages turned off
//
// SDL_mixer decodes MP3 music with libmpg123 and never sets the decoder's quiet flag, so a damaged frame prints
// a line on standard error every few milliseconds while the music plays. The program defines libmpg123's
// constructor `mpg123_new` itself; exported by the executable, the dynamic linker gives that definition to
// SDL_mixer in front of the library's. It makes the decoder with the library's own constructor and sets the
// flag. A file the engine cannot read is named by the engine's loader instead.
#pragma once

#include <mpg123.h>

namespace engine_sdl {

using Mp3DecoderConstructor = mpg123_handle* (*)(const char* decoder, int* error);

// libmpg123's own constructor, looked up once behind the program's definition; null when the dynamic linker
// cannot find it. Audio::Open looks it up, so this file is linked into every program that plays sound.
Mp3DecoderConstructor LibraryMp3DecoderConstructor();

// Makes a decoder with library and turns its messages off. Without a library no MP3 can play: answers null with
// MPG123_ERR, and says so on standard error the first time, so the player learns why the music is silent.
mpg123_handle* NewQuietMp3Decoder(Mp3DecoderConstructor library, const char* decoder, int* error);

}  // namespace engine_sdl
