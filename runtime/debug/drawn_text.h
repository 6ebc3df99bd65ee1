// The texts the game's font code drew, frame by frame, for a run's trace of what the player
// sees (tools/game_run). The text module notes each string it draws, with the display buffer it
// draws into and where its primitives start; a frame is finished once drawing moves to the
// other buffer, or starts again at the front of the same one. Nothing is kept unless a program
// asks for it, and nothing of it feeds back into the game.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/types.h"

// Set by the program that wants the texts; off, a note costs one test.
extern bool drawn_text_recording;

// A string drawn into the frame being built in `buffer` (the PS1 address of the display
// buffer), its primitives starting at `primitives`: at most DRAWN_TEXT_MAX characters of it
// are kept.
inline constexpr u32 DRAWN_TEXT_MAX = 128;
void drawn_text_note_slow(u32 buffer, u32 primitives, const char* text);
inline void drawn_text_note(u32 buffer, u32 primitives, const char* text) {
  if (drawn_text_recording) drawn_text_note_slow(buffer, primitives, text);
}

// The strings of the last finished frame, in the order they were drawn. `building` is the
// buffer the game builds into now: the frame of any other buffer is finished.
const std::vector<std::string>& drawn_text_last_frame(u32 building);

// For tests: forget every note.
void drawn_text_forget();
