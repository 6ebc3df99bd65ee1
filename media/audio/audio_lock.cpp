/*
 * Each AudioLock releases the mutex it found at construction, or nothing if null.
 */
#include "media/audio/audio_lock.h"

#include <SDL.h>

SDL_mutex* audio_mutex = nullptr;

AudioLock::AudioLock() : held_(audio_mutex) {
  if (held_) SDL_LockMutex(held_);
}

AudioLock::~AudioLock() {
  if (held_) SDL_UnlockMutex(held_);
}
