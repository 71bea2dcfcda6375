// quiet_mp3_decoder.cpp -- the program's own mpg123_new: libmpg123's decoder with its quiet flag set
#include "engine/sdl/quiet_mp3_decoder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>

namespace engine_sdl {

namespace {

constexpr const char* kConstructorName = "mpg123_new";

// One line for the whole run: every MP3 would fail the same way.
void SayMp3CannotPlay() {
  static std::atomic<bool> said{false};
  if (said.exchange(true)) return;
  std::fprintf(stderr, "%s: MP3 music cannot play: libmpg123's %s was not found\n", program_invocation_short_name,
               kConstructorName);
}

}  // namespace

Mp3DecoderConstructor LibraryMp3DecoderConstructor() {
  // RTLD_NEXT: the next definition after this program's own, the library's.
  static const auto library = reinterpret_cast<Mp3DecoderConstructor>(dlsym(RTLD_NEXT, kConstructorName));
  return library;
}

mpg123_handle* NewQuietMp3Decoder(Mp3DecoderConstructor library, const char* decoder, int* error) {
  if (library == nullptr) {
    SayMp3CannotPlay();
    if (error != nullptr) *error = MPG123_ERR;
    return nullptr;
  }
  mpg123_handle* handle = library(decoder, error);
  if (handle != nullptr) mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  return handle;
}

}  // namespace engine_sdl

extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
  return engine_sdl::NewQuietMp3Decoder(engine_sdl::LibraryMp3DecoderConstructor(), decoder, error);
}
