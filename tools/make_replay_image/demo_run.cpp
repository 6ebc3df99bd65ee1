#include "tools/make_replay_image/demo_run.h"

#include <cstring>

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/skater.h"
#include "gpu/geom/geom.h"

namespace {

// The synthetic level: the restart point "Re_Start" stands over the floor at (0, -38, -150).
constexpr s32 kStartX = 0, kFloorY = -38, kStartZ = -150;
constexpr s16 kHeading = 1024;  // facing +x, along the park's open floor
// The skater's animations (the synthetic skater's table: see tools/make_psx_region).
constexpr u32 kStand = 0, kRoll = 1, kLand = 5, kPush = 17, kOllie = 27;
constexpr u32 kFlipAnims[2] = {20, 21};  // KICKFLIP, HEELFLIP
constexpr s32 kStandFrames = 20, kRollFrames = 16, kShortFrames = 10;
constexpr s32 kBlanksPerFrame = 2;
constexpr s32 kTrickScore = 100;  // KICKFLIP and HEELFLIP

// Positions and speeds (per frame) are kept in sixteenths of a unit.
constexpr s32 kSub = 16;

// The direction the skater faces: its matrix's forward column, in 4.12.
void forward_of(s16 heading, s32* fx, s32* fz) {
  SVECTOR angles{0, heading, 0, 0};
  MATRIX m;
  RotMatrixYXZ_gte(&angles, &m);
  *fx = m.m[0][2];
  *fz = m.m[2][2];
}

}  // namespace

std::vector<DemoFrame> demo_run_script(s32 variant) {
  const u32 flip = kFlipAnims[variant & 1];
  std::vector<DemoFrame> run;
  s32 x = kStartX * kSub, z = kStartZ * kSub, y = kFloorY, speed = 0;
  s16 heading = kHeading;
  auto add = [&](s32 state, u32 anim, s32 frame) {
    s32 fx = 0, fz = 0;
    forward_of(heading, &fx, &fz);
    x += speed * fx / 4096;
    z += speed * fz / 4096;
    run.push_back({x / kSub, y, z / kSub, heading, state, anim, frame});
  };
  // Stands, then two pushes, each faster.
  for (s32 i = 0; i < 12; ++i) add(STATE_GROUND, kStand, i % kStandFrames);
  for (s32 push = 0; push < 2; ++push)
    for (s32 i = 0; i < kShortFrames; ++i) {
      speed += 2;
      add(STATE_GROUND, kPush, i);
    }
  for (s32 i = 0; i < 12; ++i) add(STATE_GROUND, kRoll, i % kRollFrames);
  // The ollie: up at 7 units a frame, one unit a frame of gravity; the flip from its third frame.
  s32 rise = -7;
  for (s32 i = 0; i < 14; ++i) {
    y += rise;
    ++rise;
    if (i < 3) add(STATE_AIR, kOllie, i);
    else if (i < 3 + kShortFrames) add(STATE_AIR, flip, i - 3);
    else add(STATE_AIR, kOllie, 3);
  }
  y = kFloorY;
  for (s32 i = 0; i < kShortFrames; ++i) add(STATE_GROUND, kLand, i);
  // Rolling on in a slow turn, slowing to a stop.
  for (s32 i = 0; speed > 0; ++i) {
    speed -= 1;
    heading = static_cast<s16>(heading + 8);
    add(STATE_GROUND, kRoll, i % kRollFrames);
  }
  for (s32 i = 0; i < 16; ++i) add(STATE_GROUND, kStand, i % kStandFrames);
  return run;
}

void demo_frame_matrix(const DemoFrame& f, MATRIX* m) {
  SVECTOR angles{0, f.heading, 0, 0};
  RotMatrixYXZ_gte(&angles, m);
  for (int row = 0; row < 3; ++row) m->m[row][1] = static_cast<s16>(-m->m[row][1]);
}

DemoStream demo_run_record(s32 variant) {
  const std::vector<DemoFrame> script = demo_run_script(variant);
  auto* skater = static_cast<CRindo*>(Mem_NewX(RINDO_SIZE, 1, 1));
  auto* buffer = static_cast<u8*>(Mem_NewX(REPLAY_BUFFER_SIZE, 1, 1));
  DemoStream out;
  if (!skater || !buffer) {
    if (skater) Mem_Delete(skater);
    if (buffer) Mem_Delete(buffer);
    return out;
  }
  std::memset(skater, 0, RINDO_SIZE);
  const SVideoInfo saved_info = VideoInfo[0];
  CBody* const saved_list = SkaterList;
  const s32 saved_clock = GameClock, saved_kind = HighlightIndex;
  // The skater is the first of the list, so it records into player 1's buffer.
  SkaterList = skater;
  VideoInfo[0].buffer = psx_addr(buffer);
  VideoInfo[0].stream = psx_addr(buffer) + REPLAY_STREAM_AT;
  GameClock = 0;
  Video_Start(skater, VIDEO_RECORD, 1, WHOLE_REPLAY);
  s32 last_state = STATE_GROUND;
  for (const DemoFrame& f : script) {
    GameClock += kBlanksPerFrame;
    item_position(skater) = {f.x << 12, f.y << 12, f.z << 12};
    demo_frame_matrix(f, &skater->matrix);
    skater->physics_state = f.state;
    skater->anim = static_cast<u16>(f.anim);
    skater->frame = static_cast<s16>(f.frame);
    // The trick's highlight: from the take-off to the landing, as the panel reports them.
    if (f.state == STATE_AIR && last_state == STATE_GROUND) Video_HighlightStart(skater);
    if (f.state == STATE_GROUND && last_state == STATE_AIR) Video_HighlightEnd(skater, kTrickScore);
    last_state = f.state;
    PutDataChunk(skater);
  }
  Video_Stop(skater);
  Video_SortAndMerge();
  const SVideoInfo& info = VideoInfo[0];
  out.frames = info.frame_count;
  for (s32 i = 0; i < HIGHLIGHTS; ++i) out.highlights[i] = info.highlights[i];
  // Up to the word in the accumulator, which the stop stored.
  const u32 end = info.cursor + (info.bits_free < 32 ? 4 : 0);
  out.bytes.assign(psx_ptr<u8>(info.stream), psx_ptr<u8>(end));
  VideoInfo[0] = saved_info;
  SkaterList = saved_list;
  GameClock = saved_clock;
  HighlightIndex = saved_kind;
  Mem_Delete(buffer);
  Mem_Delete(skater);
  return out;
}
