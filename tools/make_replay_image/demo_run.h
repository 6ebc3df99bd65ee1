// The synthetic game's demo run: a skater scripted frame by frame over the synthetic level (it
// stands at the level's restart point, pushes twice, rolls, ollies into a flip trick, lands and
// rolls on in a slow turn until it stands again), recorded by the game's own recorder
// (Video_Start, PutDataChunk, Video_Stop) into a replay buffer of the game heap. The disc's demo
// replays hold such streams; their tests play them with the game's own player.
//
// Recording needs PS1 memory with the executable's tables, the game heap and the bindings (the
// recorder turns the skater's matrix into angles through the geometry library). It leaves player
// 1's replay state, the skater list, the game clock and the highlight index as it found them.
#pragma once

#include <vector>

#include "game/engine/game/players.h"
#include "gpu/geom/geom_types.h"
#include "runtime/core/types.h"

// One frame of the script, as the recorder sees the skater.
struct DemoFrame {
  s32 x, y, z;     // whole units
  s16 heading;     // the y angle (12 bits); the x and z angles stay 0
  s32 state;       // EPhysicsState
  u32 anim;
  s32 frame;
};

// The run's frames. Variant 0 flips with a kickflip, variant 1 with a heelflip.
std::vector<DemoFrame> demo_run_script(s32 variant);

// The skater's matrix of a frame, as the skater keeps it (column 1 negated). The recorder takes
// its angles from it, which may differ from the heading by the geometry's rounding.
void demo_frame_matrix(const DemoFrame& frame, MATRIX* m);

// The recorded stream, from the replay buffer's stream start to its last written word, the
// count of frames recorded and the highlights (the flip trick, from its take-off to its landing,
// scored with the trick's 100 as the heads-up display reports a landed trick; in time order).
struct DemoStream {
  std::vector<u8> bytes;
  s32 frames = 0;
  SHighlight highlights[HIGHLIGHTS] = {};
};
DemoStream demo_run_record(s32 variant);
