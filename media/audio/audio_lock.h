// The one lock of all sound state. Before audio_init creates it, sound calls run unlocked.
#pragma once

struct SDL_mutex;
extern SDL_mutex* audio_mutex;

class AudioLock {
 public:
  AudioLock();
  ~AudioLock();
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  SDL_mutex* held_;
};
