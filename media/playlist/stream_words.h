// The game's stream request and player words in PS1 memory, as the music playlist reads and
// writes them: the selection writes the request, the game's stream code plays it.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_VAR(u32, StreamPlaying, 0x800d1634);     // a stream is running
PSX_VAR(u32, StreamFullScreen, 0x800d162c);  // the running stream is a full-screen movie
PSX_VAR(u32, StreamFinished, 0x800d1630);    // the running stream has reached its end
PSX_VAR(u32, MusicPosition, 0x800d1648);     // the game's own next song in the movie table
PSX_VAR(u8, StreamEntry, 0x800d167d);        // movie-table entry being played
PSX_VAR(s16, StreamWidth, 0x800d1672);       // 96 marks a song
PSX_VAR(s16, StreamHeight, 0x800d1674);
PSX_VAR(u32, StreamEndFrame, 0x800d1660);    // the last STR frame number of the stream
PSX_VAR(u32, StreamVlcBytes, 0x800d1664);
PSX_VAR(u32, StreamRingSectors, 0x800d1668);
PSX_VAR(u8, StreamRgb24, 0x800d167c);
PSX_VAR(u32, StreamLba, 0x800d165c);
PSX_VAR(u32, StreamVolume, 0x800d1680);      // 128 = 100%
// The stream start's three words (0, 1, 0), which loading a file resets as well.
PSX_VAR(u32, FmvStreamWord0, 0x800d1698);
PSX_VAR(u32, FmvStreamWord1, 0x800d169c);
PSX_VAR(u32, FmvStreamWord2, 0x800d16a0);
