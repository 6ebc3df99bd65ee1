// What the replay tests start from: the game heap, the executable's tables of the modules a
// recording and its playback run through, the bindings, empty object lists, the replay buffers,
// and skater records the tests move themselves; and a reader of the frame-record stream written
// from the record's field table, independent of the module's own bit reader.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/heap/heap.h"
#include "game/engine/sound/sound.h"
#include "game/play/rails/rails.h"
#include "game/play/replay/replay.h"
#include "game/world/bits/bits.h"
#include "game/world/collide/collide.h"
#include "gpu/geom/geom.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"
#include "tests/support/object_lists.h"
#include "tests/support/psx_redirect.h"
#include "tests/support/streaming_fixture.h"
#include "tools/game_image/game_image.h"

namespace replay_test {

inline constexpr s32 unit = 4096;

// What one frame record holds, as the field table lays it out.
struct Record {
  s32 pos_class = 0, pos[3]{};
  s32 angle_class = 0, angle[3]{};
  bool state_changed = false;
  s32 state = 0;
  bool anim_changed = false;
  s32 anim = 0;
  bool frame_whole = false;
  s32 frame = 0;  // the step, or the whole frame
  s32 board = 0;
  bool spinning = false;
  s32 spin_class = 0, spin = 0;
  s32 time = 0;
  bool sound = false, play = false;
  s32 sound_number = 0;
  bool events = false, splat = false, tag = false;
  s32 splat_value = 0, tag_index = 0;
  s32 bits = 0;  // the record's length
};

class StreamReader {
 public:
  explicit StreamReader(const u8* stream) : stream_(stream) {}
  u32 bits(s32 n) {
    u32 v = 0;
    for (s32 i = 0; i < n; ++i, ++at_) v |= ((stream_[at_ / 8] >> (at_ % 8)) & 1u) << i;
    return v;
  }
  void skip(s32 n) { at_ += n; }
  s32 signed_bits(s32 n) {
    if (n == 0) return 0;
    const u32 v = bits(n);
    return (v & (1u << (n - 1))) ? s32(v) - (1 << n) : s32(v);
  }
  s32 prefix() {
    s32 k = 0;
    while (k < 6 && bits(1)) ++k;
    return k;
  }
  Record record() {
    static constexpr s32 pos_widths[7] = {3, 4, 5, 7, 8, 16, 20}, angle_widths[7] = {2, 4, 5, 6, 7, 9, 12},
                         spin_widths[7] = {0, 6, 7, 8, 12, -1, -1};
    Record r;
    const u64 start = at_;
    r.pos_class = prefix();
    for (s32& v : r.pos) v = signed_bits(pos_widths[r.pos_class]);
    r.angle_class = prefix();
    for (s32& v : r.angle) v = signed_bits(angle_widths[r.angle_class]);
    if ((r.state_changed = bits(1))) r.state = s32(bits(4));
    if ((r.anim_changed = bits(1))) r.anim = s32(bits(7));
    r.frame_whole = bits(1);
    r.frame = s32(bits(r.frame_whole ? 8 : 2));
    r.board = s32(bits(1));
    if ((r.spinning = bits(1))) {
      r.spin_class = prefix();
      r.spin = signed_bits(spin_widths[r.spin_class]);
    }
    r.time = s32(bits(2));
    if ((r.sound = bits(1))) {
      r.play = bits(1);
      r.sound_number = s32(bits(8));
    }
    if ((r.events = bits(1))) {
      if ((r.splat = bits(1))) r.splat_value = s32(bits(2));
      if ((r.tag = bits(1))) r.tag_index = s32(bits(8));
    }
    r.bits = s32(at_ - start);
    return r;
  }
  u64 at() const { return at_; }

 private:
  const u8* stream_;
  u64 at_ = 0;
};

class ReplayWorld : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    use_world_fix_up();
    for (const char* module :
         {"libgeom", "geom", "utils", "object_model", "math", "render", "collide", "game", "bits", "effects", "replay"})
      game_image_seed(module);
    bindings_install();
    gte_reset();
    Bit_Init();
    forget_object_lists();
    Skater1 = Skater2 = nullptr;
    GamePaused = InMenu = RunOver = 0;
    PausedStatus = 0;
    NumPlayers = 2;
    GameClock = 100;
    HighlightIndex = 0;
    VideoMuted = 0;
    TrickObList = nullptr;
    for (SVideoInfo& v : VideoInfo) v = {};
    at::Video_InitOnce();
    at::M3dZone_ClearAll();
    at::M3dColij_ResetCache();
    sounds.clear();
    psx_test_redirect(at::SFX_PlayX.address, &record_sound);
    psx_test_redirect(at::SFX_Stop.address, &stop_sound);
  }

  // A skater record at the origin, upright (matrix diag(4096, -4096, 4096)), on the skater list.
  static CRindo* make_skater() {
    auto* s = static_cast<CRindo*>(at::CItem_New(RINDO_SIZE));
    at::CBody_CBody(s);
    s->matrix = {};
    s->matrix.m[0][0] = 4096;
    s->matrix.m[1][1] = -4096;
    s->matrix.m[2][2] = 4096;
    at::CBody_AttachTo(s, &SkaterList);
    if (!Skater1) Skater1 = s;
    else Skater2 = s;
    return s;
  }
  static const u8* stream_of(int player) { return psx_ptr<const u8>(VideoInfo[player].stream); }

  // One logic frame of recording, `blanks` after the last.
  static void record(CRindo* s, s32 blanks = 2) {
    GameClock += blanks;
    Video_Record(s);
  }

  // The skater's rotation for three angles, as playback builds it.
  static MATRIX rotation(s16 x, s16 y, s16 z) {
    SVECTOR a{x, y, z, 0};
    MATRIX m{};
    RotMatrixYXZ_gte(&a, &m);
    for (auto& row : m.m) row[1] = s16(-row[1]);
    return m;
  }

  struct Sound {
    s32 number, volume;
  };
  static inline std::vector<Sound> sounds;
  static u32 record_sound(s32 sound, s32 volume, s32) {
    sounds.push_back({sound, volume});
    return 1;
  }
  static void stop_sound(u32) {}
};

}  // namespace replay_test
