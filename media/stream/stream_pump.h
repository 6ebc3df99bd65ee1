// The CD stream pump: while the drive streams, each vertical-blank tick takes sectors from the
// virtual disc at 75 (or 150) a second, plays their XA audio through the sound processor's
// stream ring and gathers their STR video into frames of the St ring. A film mount is not read
// by sector: its reader feeds the film's audio, and the position follows the reader.
// Main thread only.
#pragma once

#include "runtime/core/types.h"

inline constexpr int STREAM_FILM_CHUNK = 1024;       // stereo frames decoded at a time
inline constexpr int STREAM_FILM_QUEUE_MAX = 0x2fff;  // film audio is decoded while at most this is queued

// One tick's work (fills the tick's tick_cd_stream step); nothing while the drive does not stream.
void cd_stream_pump();
// 1 while the drive streams or a frame of the St ring is filling or complete, else 0.
s32 cd_stream_busy();
