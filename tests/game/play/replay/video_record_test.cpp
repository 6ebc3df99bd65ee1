// The recorder and the player: the stream's primitives, a still skater's 28-bit records until
// the stream is full, one record assembled by hand, a varied run read back by a reader of the
// field table and played back into the skater exactly, frame times, board spins, the sound
// queue, and damaged replays (a trick object the level lacks, a header claiming too much).
#include <cstring>
#include <random>

#include "game/engine/spool/spool.h"
#include "game/play/objects/objects.h"
#include "game/play/rails/rails.h"
#include "game/play/skater/skater.h"
#include "game/world/effects/effects.h"
#include "tests/game/play/replay/replay_world.h"

namespace {

using namespace replay_test;

class VideoRecord : public ReplayWorld {};

}  // namespace

TEST_F(VideoRecord, StreamPrimitivesAndWidths) {
  struct Width {
    s32 value, bits;
  };
  for (const Width& w : {Width{-2, 2}, Width{1, 2}, Width{0, 2}, Width{-1, 2}, Width{2, 3}, Width{-3, 3},
                         Width{-4, 3}, Width{3, 3}, Width{4, 4}, Width{-2048, 12}, Width{2047, 12}, Width{2048, 13}})
    EXPECT_EQ(BitsRequired(w.value), w.bits) << w.value;

  // Fields run lowest bit first from bit 0 and on into the next word; n = 0 writes nothing.
  SVideoInfo& info = VideoInfo[0];
  info.cursor = info.stream;
  info.bits = 0;
  info.bits_free = 32;
  PutNBits(&info, 0x5, 3);
  PutNBits(&info, 0x7FFF, 0);
  PutNBits(&info, -3, 30);  // 29 bits in the first word, 1 in the second
  for (s32 k = 0; k < 7; ++k) PutPrefix(&info, k);
  FlushBits(&info);
  const u32* w = psx_ptr<const u32>(info.stream);
  EXPECT_EQ(w[0], 0x5u | (0xFFFFFFFDu << 3));
  EXPECT_EQ(w[1] & 7u, 5u);  // the last bit of -3, class 0's zero, class 1's one

  info.cursor = info.stream;
  info.bits_free = 0;
  EXPECT_EQ(GetNBitsUnsigned(&info, 3), 5u);
  EXPECT_EQ(GetNBitsSigned(&info, 30), -3);
  for (s32 k = 0; k < 7; ++k) EXPECT_EQ(GetPrefix(&info), k);
  StreamReader reader(stream_of(0));
  reader.skip(33);
  for (s32 k = 0; k < 7; ++k) EXPECT_EQ(reader.prefix(), k);
}

// A skater standing at the origin costs 28 bits a frame: the stream's 24,000 bytes take 6,851
// frames, and every one plays back.
TEST_F(VideoRecord, StillSkaterFillsTheStreamAfter6851Frames) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  int calls = 0;
  while (VideoInfo[0].mode == VIDEO_RECORD && calls < 10000) {
    record(s);
    ++calls;
  }
  EXPECT_EQ(VideoInfo[0].frame_count, 6851);
  EXPECT_EQ(calls, 6852);
  StreamReader reader(stream_of(0));
  for (int f = 0; f < 6851; ++f) {
    const Record r = reader.record();
    ASSERT_EQ(r.bits, 28) << f;
    ASSERT_EQ(r.pos_class | r.angle_class | r.time | r.frame, 0) << f;
  }
  EXPECT_LE(reader.at(), 8u * REPLAY_STREAM_BYTES);

  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  EXPECT_EQ(VideoInfo[0].frames_left, 6851);
  item_position(s) = {5 * unit, 5 * unit, 5 * unit};
  int played = 0;
  while (VideoInfo[0].mode == VIDEO_PLAYBACK && played < 7000) {
    GameClock += 2;
    Video_Playback(s);
    if (VideoInfo[0].mode == VIDEO_PLAYBACK) {
      ASSERT_EQ(item_position(s), (CVector{0, 0, 0})) << played;
    }
    ++played;
  }
  EXPECT_EQ(played, 6852);  // the last call finds no frames left and stops
}

// Playback and the unseen advance sweep the path of every recorded step, the first one too: from
// the previous record to this one (records at x = 10, 20, 30, 40 sweep 10-20, 20-30, 30-40).
namespace {
std::vector<std::array<s32, 2>> sweeps;
s32 note_sweep(SLineInfo* line, s32) {
  sweeps.push_back({line->start.x >> 12, line->end.x >> 12});
  return 0;
}
}  // namespace

TEST_F(VideoRecord, PlaybackSweepsEachStepFromThePreviousRecord) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (s32 x : {10, 20, 30, 40}) {
    item_position(s) = {x * unit, 0, 0};
    record(s);
  }
  Video_Stop(s);
  psx_test_redirect(at::M3dZone_LineToItemNotSCached.address, &note_sweep);
  const std::vector<std::array<s32, 2>> expected = {{10, 20}, {20, 30}, {30, 40}};
  sweeps.clear();
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  while (VideoInfo[0].mode == VIDEO_PLAYBACK) {
    GameClock += 2;
    Video_Playback(s);
  }
  EXPECT_EQ(sweeps, expected) << "played";
  sweeps.clear();
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  Video_SyncObs(4);
  EXPECT_EQ(sweeps, expected) << "advanced unseen";
}

// The first word of a known record, put together bit by bit from the field table.
TEST_F(VideoRecord, OneRecordAssembledByHand) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  item_position(s) = {1 * unit, -2 * unit, 3 * unit};
  s->physics_state = STATE_AIR;
  s->anim = 5;
  s->frame = 9;
  s->display_flags = 2;
  QueueSoundCmd(SOUND_CMD_PLAY, 7);
  record(s);
  u32 word = 0, at = 0;
  auto put = [&](u32 value, u32 n) {
    for (u32 i = 0; i < n; ++i, ++at)
      if (at < 32) word |= ((value >> i) & 1u) << at;
  };
  put(0, 1);                                // position class 0
  put(1, 3), put(6, 3), put(3, 3);          // 1, -2, 3
  put(0, 1), put(0, 2), put(0, 2), put(0, 2);  // rotation class 0, no turn
  put(1, 1), put(1, 4);                     // state 1
  put(1, 1), put(5, 7);                     // animation 5
  put(1, 1), put(9, 8);                     // frame 9 written whole, from bit 30 on
  Video_Stop(s);
  EXPECT_EQ(psx_ref<u32>(VideoInfo[0].stream), word);
  const Record r = StreamReader(stream_of(0)).record();
  EXPECT_EQ(r.frame, 9);
  EXPECT_EQ(r.board, 1);
  EXPECT_TRUE(r.sound && r.play);
  EXPECT_EQ(r.sound_number, 7);
  EXPECT_EQ(r.bits, 10 + 7 + 5 + 8 + 9 + 1 + 1 + 2 + 10 + 1);
}

// A run of every kind of frame: the reader of the field table agrees with what the skater did,
// and playback puts the skater where it was, turned by exactly the angles the recorder took.
TEST_F(VideoRecord, VariedRunReadsBackFieldByFieldAndPlaysBackExactly) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  struct Frame {
    CVector pos;
    s16 angles[3];
    s32 state, anim, frame, board, spins, spin_angle;
  };
  std::vector<Frame> frames;
  std::mt19937 rng(32);
  auto pick = [&](s32 lo, s32 hi) { return std::uniform_int_distribution<s32>(lo, hi)(rng); };
  CVector p{};
  SVECTOR turn{0, 0, 0, 0};
  s32 anim = 0, frame = 0, spin = 0;
  for (int f = 0; f < 400; ++f) {
    // Blocks of eight frames about the origin, from standing still to far apart: every class
    // of position residual.
    const s32 scale = std::array<s32, 7>{0, 1, 3, 10, 25, 5000, 120000}[(f / 8) % 7];
    p = CVector{pick(-scale, scale) * unit, pick(-scale, scale) * unit, pick(-scale, scale) * unit};
    const s32 turn_by = std::array<s32, 5>{0, 1, 20, 200, 2000}[f % 5];
    turn.vx = s16((turn.vx + pick(-turn_by, turn_by)) & 4095);
    turn.vy = s16((turn.vy + pick(-turn_by, turn_by)) & 4095);
    turn.vz = s16((turn.vz + pick(-turn_by, turn_by)) & 4095);
    if (f % 7 == 0) anim = pick(0, 127);
    frame = f % 11 == 0 ? pick(0, 255) : std::min(frame + pick(0, 3), 255);
    spin = f % 13 < 6 ? 0 : (spin + pick(-40, 40));
    item_position(s) = p;
    RotMatrixYXZ_gte(&turn, &s->matrix);
    for (auto& row : s->matrix.m) row[1] = s16(-row[1]);
    s->physics_state = f % 9 == 0 ? pick(0, 8) : s->physics_state;
    s->anim = u16(anim);
    s->frame = s16(frame);
    s->display_flags = f % 4 == 0 ? 2 : 0;
    s->board_spins = f % 13 < 6 ? 0 : 3;
    s->board_spin_angle = spin;
    if (f % 10 == 3) QueueSoundCmd(f % 20 == 3 ? SOUND_CMD_PLAY : SOUND_CMD_STOP, f % 256);
    if (f % 17 == 5) Video_BloodSplat(s, f % 4);
    record(s);
    SVECTOR a;
    Matrix2Euler(&s->matrix, &a);
    frames.push_back({p, {a.vx, a.vy, a.vz}, s->physics_state, anim, frame, s32(s->display_flags >> 1 & 1),
                      s->board_spins, spin});
  }
  Video_Stop(s);
  ASSERT_EQ(VideoInfo[0].frame_count, 400);

  // The independent reader, predicting as the field table says.
  StreamReader reader(stream_of(0));
  s32 p1[3]{}, p2[3]{}, last_angle[3]{}, last_state = 0, last_anim = 0, last_frame = 0, spin_angle = 0, spin_res = 0;
  std::vector<int> classes(7);
  for (int f = 0; f < 400; ++f) {
    const Record r = reader.record();
    const Frame& want = frames[f];
    const s32 whole[3] = {want.pos.x >> 12, want.pos.y >> 12, want.pos.z >> 12};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(r.pos[i] + 2 * p1[i] - p2[i], whole[i]) << f;
      p2[i] = p1[i];
      p1[i] = whole[i];
      ASSERT_EQ((r.angle[i] + last_angle[i]) & 4095, want.angles[i]) << f;
      last_angle[i] = want.angles[i];
    }
    ++classes[r.pos_class];
    EXPECT_EQ(r.state_changed ? r.state : last_state, want.state) << f;
    EXPECT_EQ(r.state_changed, want.state != last_state) << f;
    last_state = want.state;
    EXPECT_EQ(r.anim_changed ? r.anim : last_anim, want.anim) << f;
    last_anim = want.anim;
    EXPECT_EQ(r.frame_whole ? r.frame : last_frame + r.frame, want.frame) << f;
    EXPECT_EQ(r.frame_whole, !(want.frame >= last_frame && want.frame - last_frame <= 3)) << f;
    last_frame = want.frame;
    EXPECT_EQ(r.board, want.board) << f;
    EXPECT_EQ(r.spinning, want.spins != 0) << f;
    if (r.spinning) {
      EXPECT_EQ(spin_angle + spin_res + r.spin, want.spin_angle) << f;
      spin_angle = want.spin_angle;
      spin_res = r.spin;
    } else {
      spin_angle = spin_res = 0;
    }
    EXPECT_EQ(r.time, 0);
    EXPECT_EQ(r.sound, f % 10 == 3) << f;
    if (r.sound) {
      EXPECT_EQ(r.play, f % 20 == 3);
      EXPECT_EQ(r.sound_number, f % 256);
    }
    EXPECT_EQ(r.splat, f % 17 == 5) << f;
    if (r.splat) {
      EXPECT_EQ(r.splat_value, f % 4);
    }
  }
  for (int k = 0; k < 7; ++k) EXPECT_GT(classes[k], 0) << "position class " << k;

  // Playback: the same positions, angles, state, animation, frame and board.
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  for (int f = 0; f < 400; ++f) {
    GameClock += 2;
    Video_Playback(s);
    const Frame& want = frames[f];
    ASSERT_EQ(item_position(s), want.pos) << f;
    const MATRIX m = rotation(want.angles[0], want.angles[1], want.angles[2]);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(s->matrix.m[r][c], m.m[r][c]) << f;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(VideoInfo[0].angles[i], want.angles[i]) << f;
    ASSERT_EQ(s->physics_state, want.state) << f;
    ASSERT_EQ(s->anim, want.anim) << f;
    ASSERT_EQ(s->frame, want.frame) << f;
    ASSERT_EQ(s->display_flags >> 1 & 1, u32(want.board)) << f;
    ASSERT_EQ(s->board_spin_angle, want.spins ? want.spin_angle : 0) << f;
  }
  const int played_sounds = int(sounds.size());
  EXPECT_EQ(played_sounds, 20);  // the play commands, at 0x2000
  for (const Sound& k : sounds) EXPECT_EQ(k.volume, 0x2000);
  GameClock += 2;
  Video_Playback(s);
  EXPECT_EQ(VideoInfo[0].mode, 0);
}

// Frames of 6 blanks or more are written as 5 and the rest goes into later frames.
TEST_F(VideoRecord, LongFramesCarryTheirRest) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  std::vector<s32> written;
  for (s32 blanks : {2, 7, 2, 2, 9, 3, 2, 2, 2, 3}) record(s, blanks);
  Video_Stop(s);
  StreamReader reader(stream_of(0));
  for (int f = 0; f < 10; ++f) written.push_back(reader.record().time + 2);
  EXPECT_EQ(written, (std::vector<s32>{2, 5, 4, 2, 5, 5, 4, 2, 2, 3}));
}

// A board spin whose angle is just as predicted writes the class-0 prefix only; one that no
// class holds is clamped to 12 bits, and both sides predict on from the clamped value.
TEST_F(VideoRecord, BoardSpinResiduals) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  s->board_spins = 5;
  for (s32 angle : {0, 100, 200, 300, 300 + 100 + 3000, 0}) {
    s->board_spin_angle = angle;
    record(s);
  }
  Video_Stop(s);
  StreamReader reader(stream_of(0));
  struct Want {
    s32 cls, residual, bits;
  };
  for (const Want& w : {Want{0, 0, 29}, Want{3, 100, 28 + 4 + 8}, Want{0, 0, 29}, Want{3, 100, 28 + 4 + 8},
                        Want{4, 2047, 28 + 5 + 12}, Want{4, -2048, 28 + 5 + 12}}) {
    const Record r = reader.record();
    EXPECT_TRUE(r.spinning);
    EXPECT_EQ(r.spin_class, w.cls);
    EXPECT_EQ(r.spin, w.residual);
    EXPECT_EQ(r.bits, w.bits);
  }
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  std::vector<s32> angles;
  for (int f = 0; f < 6; ++f) {
    GameClock += 2;
    Video_Playback(s);
    angles.push_back(s->board_spin_angle);
  }
  // 300 + 100 + 2047; then 2447 + 2047 - 2048.
  EXPECT_EQ(angles, (std::vector<s32>{0, 100, 200, 300, 2447, 2446}));
  EXPECT_EQ(s->board_spins, 1000);
}

// The queue holds 29 pending commands: a 30th is refused instead of emptying it.
TEST_F(VideoRecord, TwentyNineQueuedSoundsAreKept) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (s32 n = 1; n <= 30; ++n) Video_SFXPlay(n, 0x3000, 0);
  GamePaused = 1;
  Video_SFXPlay(99, 0x3000, 0);  // paused: not recorded
  GamePaused = 0;
  for (int f = 0; f < 32; ++f) record(s);
  Video_Stop(s);
  StreamReader reader(stream_of(0));
  std::vector<s32> written;
  for (int f = 0; f < 32; ++f)
    if (const Record r = reader.record(); r.sound) written.push_back(r.sound_number);
  std::vector<s32> want;
  for (s32 n = 1; n <= 29; ++n) want.push_back(n);
  EXPECT_EQ(written, want);
  // Only while the first player records.
  Video_SFXPlay(5, 0x3000, 0);
  EXPECT_FALSE(HasSoundCmd());
}

// A recorded tag marks the trick object and its level item as live play does; a tag of a trick
// object that the level lacks, or whose item is not loaded, is ignored.
TEST_F(VideoRecord, TagsOfTrickObjects) {
  using psx_region::Polygon;
  psx_region::Region level;
  level.models.push_back(psx_region::polygon_model(psx_region::checksum_of("ztrickob"),
                                                   {Polygon{{{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, -1, 0}, 0}}));
  level.items = {psx_region::Item{}};
  level.chunks.push_back(psx_region::zone_chunk(-100 * unit, -100 * unit, 100 * unit, 100 * unit, 1, 1, {{0}}));
  use_region_files({{"ZTRKLV", level}});
  Spool_PSX("ZTRKLV", spool_type_environment, 0);
  Spool_Sync();
  Item* item = Spool_FindEnviroItem(psx_region::checksum_of("ztrickob"));
  ASSERT_NE(item, nullptr);

  CRindo* s = make_skater();
  CTrickOb* obs[2];
  for (CTrickOb*& ob : obs) {
    ob = static_cast<CTrickOb*>(at::Mem_NewX(sizeof(CTrickOb), 1, 1));
    *ob = {};
    ob->next = TrickObList;
    TrickObList = ob;
  }
  obs[1]->checksum = 0x1234;  // the head of the list: no such item
  obs[0]->checksum = psx_region::checksum_of("ztrickob");
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (s32 index : {5, 0, 255, 1}) {
    Video_TrickObEvent(1, index);
    record(s);
  }
  Video_Stop(s);
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  for (int f = 0; f < 3; ++f) {
    GameClock += 2;
    Video_Playback(s);
  }
  EXPECT_EQ(obs[0]->tagged | obs[1]->tagged, 0);
  EXPECT_EQ(obs[1]->item, nullptr);
  GameClock += 2;
  Video_Playback(s);
  EXPECT_EQ(obs[0]->tagged, 1);
  EXPECT_EQ(obs[0]->owner, 1);
  EXPECT_EQ(LastTagOwner, 1);
  EXPECT_EQ(obs[0]->item, item);
  EXPECT_EQ(item->flags & 0x400, 0x400);
  EXPECT_EQ(item->colour, 0x202020u);
  EXPECT_EQ(VideoInfo[0].frames_left, 0);
}

// A replay whose header claims more frames than its buffer holds plays to the buffer's end;
// a highlight of negative length ends at once.
TEST_F(VideoRecord, DamagedHeadersEndPlaybackAtTheBuffersEnd) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (int f = 0; f < 100; ++f) record(s);
  Video_Stop(s);
  // The stream's unused words are zero, and zero bits decode as still frames.
  VideoInfo[0].frame_count = 10000;
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  int played = 0;
  while (VideoInfo[0].mode == VIDEO_PLAYBACK && played < 20000) {
    GameClock += 2;
    Video_Playback(s);
    ++played;
    ASSERT_LE(VideoInfo[0].cursor, VideoInfo[0].buffer + REPLAY_BUFFER_SIZE + 4);
  }
  EXPECT_LT(played, 10000);
  EXPECT_GT(played, 6800);  // about 24,000 bytes of 28-bit records

  Video_Start(s, VIDEO_PLAYBACK, 10, 5);
  GameClock += 2;
  Video_Playback(s);
  EXPECT_EQ(VideoInfo[0].mode, 0);
  EXPECT_EQ(VideoInfo[0].cursor, VideoInfo[0].stream);  // nothing decoded
}

// Around a played frame the skater's effects run as in live play: nine grind sparks while it
// grinds straight (or in the smith grind at any speed, never at 200 bits), the shadow following
// it on the ground and checked again off it, the glow, the bouncy platforms and the water.
TEST_F(VideoRecord, PlayedFramesThrowSparksAndKeepShadowGlowPlatformsAndWater) {
  NumPlayers = 1;
  CRindo* s = make_skater();
  struct Frame {
    CVector at;
    s32 state, anim;
    s32 sparks;  // thrown when played
  };
  const Frame frames[] = {
      {{0, 0, 0}, STATE_GRIND, 0, 9},             // the first frame: no motion
      {{0, 0, 10 * unit}, STATE_GRIND, 0, 9},     // along the board: forward x velocity is 0
      {{10 * unit, 0, 10 * unit}, STATE_GRIND, 0, 0},  // 10 units sideways: 40960 across
      {{20 * unit, 0, 10 * unit}, STATE_GRIND, 58, 9},  // the smith grind sparks anyway
      {{30 * unit, 0, 10 * unit}, STATE_GRIND, 58, 0},  // 200 bits live: none
      {{30 * unit, 0, 10 * unit}, STATE_GROUND, 0, 0},
      {{40 * unit, -30 * unit, 10 * unit}, STATE_GROUND, 0, 0},
      {{40 * unit, -100 * unit, 10 * unit}, STATE_AIR, 0, 0},
  };
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (const Frame& f : frames) {
    item_position(s) = f.at;
    s->physics_state = f.state;
    s->anim = u16(f.anim);
    record(s);
  }
  Video_Stop(s);

  // A knocked bouncy platform: every bounce test marks it not collidable, and goes no further.
  auto* platform = static_cast<CPlatform*>(at::CItem_New(sizeof(CPlatform)));
  std::memset(platform, 0, sizeof(CPlatform));
  platform->flags = ITEM_BOUNCE_TESTED;
  platform->script_flags = PLATFORM_BOUNCY | PLATFORM_KNOCKED;
  PlatformList = platform;
  s32 bounces = 0;
  WaterLevels[0] = -20 * unit;  // the skater's feet are 25 units below it: in the water
  s->glow_target[0] = 30;
  s->glow_step = 10;
  s->shadow_check_y = 0;
  item_position(s) = {0, 0, 0};
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  std::vector<s32> thrown, shadow_x, checked_y;
  auto grind_sparks = [] {
    s32 n = 0;
    for (CBit* b = GLineBitList; b; b = psx_ptr<CBit>(b->next)) ++n;
    return n;
  };
  for (size_t f = 0; f < std::size(frames); ++f) {
    const s32 before = grind_sparks(), live = Bit_LiveCount;
    if (f == 4) Bit_LiveCount = BIT_SPARK_LIMIT;
    Bit_CreationFlag = 1;
    GameClock += 2;
    Video_Playback(s);
    if (f == 4) Bit_LiveCount = live;
    bounces += (platform->flags & ITEM_NOT_COLLIDABLE) != 0;
    platform->flags = ITEM_BOUNCE_TESTED;
    thrown.push_back(grind_sparks() - before);
    EXPECT_EQ(Bit_CreationFlag, 1) << f;
    shadow_x.push_back(s->ground_point.x / unit);
    checked_y.push_back(s->shadow_check_y / unit);
    if (f == 0) {
      EXPECT_EQ(s->glow[0], 10);
    }
  }
  PlatformList = nullptr;
  at::CItem_Delete(platform);
  WaterLevels[0] = 0x7fffffff;
  std::vector<s32> want_thrown;
  for (const Frame& f : frames) want_thrown.push_back(f.sparks);
  EXPECT_EQ(thrown, want_thrown);
  EXPECT_NE(GLineBitList, nullptr);
  // Grinding and in the air the shadow is checked again (and, without ground, not moved); on the
  // ground within 65 units of the last check it follows.
  EXPECT_EQ(checked_y, (std::vector<s32>{0, 0, 0, 0, 0, 0, 0, -100}));
  EXPECT_EQ(shadow_x[5], 30);
  EXPECT_EQ(shadow_x[6], 40);
  EXPECT_EQ(s->glow[0], 30);
  EXPECT_EQ(bounces, static_cast<s32>(std::size(frames)));
  int splashes = 0;
  for (const Sound& k : sounds) splashes += k.number == 43;
  EXPECT_EQ(splashes, 1);  // going in, once
}

// A skater that bleeds while its run is recorded bleeds again in playback, on the same frame and
// from the same hook (hook 1 throws its sparks in the wider cone).
TEST_F(VideoRecord, ABloodSplatOfTheRecordedRunIsShownInPlayback) {
  NumPlayers = 1;
  CRindo* s = make_skater();
  constexpr int kFrames = 6, kSplatFrame = 3;
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (int f = 0; f < kFrames; ++f) {
    item_position(s) = {f * 10 * unit, 0, 0};
    if (f == kSplatFrame) CRindo_BloodSplat(s, 1, 20);
    record(s);
  }
  Video_Stop(s);
  StreamReader reader(stream_of(0));
  for (int f = 0; f < kFrames; ++f) {
    const Record r = reader.record();
    EXPECT_EQ(r.splat, f == kSplatFrame) << f;
    if (r.splat) {
      EXPECT_EQ(r.splat_value, 1);
    }
  }

  Bit_SparkCone = {};
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  std::vector<s32> thrown;
  for (int f = 0; f < kFrames; ++f) {
    const s32 before = Bit_LiveCount;
    GameClock += 2;
    Video_Playback(s);
    thrown.push_back(Bit_LiveCount - before);
    if (f == kSplatFrame) {
      EXPECT_EQ(Bit_SparkCone.x, 1600);
    }
  }
  // Every played frame makes one effect bit of its own; the splat's frame throws the splat's
  // full count of sparks besides.
  std::vector<s32> want(kFrames, thrown[0]);
  want[kSplatFrame] += 50;
  EXPECT_EQ(thrown, want);
}

// A loaded replay may name an animation the skater's table lacks or a frame past its count: the
// animation falls back and the frame is kept within the animation, as the skater's own start of
// an animation does.
TEST_F(VideoRecord, PlayedAnimationsStayWithinTheSkatersTable) {
  CRindo* s = make_skater();
  constexpr u32 kAnims = 50;
  auto* table = static_cast<SAnimTable*>(at::Mem_NewX(4 + 8 * kAnims, 1, 1));
  table->count = kAnims;
  for (u32 a = 0; a < kAnims; ++a) table->entries[a] = {0, u8(10 + a), 0, 0};
  constexpr u8 kSlot = 3;
  const SpoolRegion saved = SpoolRegions[kSlot];
  SpoolRegions[kSlot].anim_table = psx_addr(table);
  s->region = kSlot;
  struct Case {
    s32 anim, frame, played_anim, played_frame;
  };
  const Case cases[] = {{5, 9, 5, 9}, {5, 200, 5, 14}, {100, 20, 46, 20}, {120, 255, 46, 55}, {49, 58, 49, 58}};
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (const Case& c : cases) {
    s->anim = u16(c.anim);
    s->frame = s16(c.frame);
    record(s);
  }
  Video_Stop(s);
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  for (const Case& c : cases) {
    GameClock += 2;
    Video_Playback(s);
    EXPECT_EQ(s->anim, c.played_anim) << c.anim << " " << c.frame;
    EXPECT_EQ(s->frame, c.played_frame) << c.anim << " " << c.frame;
  }
  SpoolRegions[kSlot] = saved;
}

namespace {
s32 video_screens = 0;
void count_video_screen() { ++video_screens; }
}  // namespace

// Behind the competition's judges and standings screens the whole replay plays again from its
// start each time it ends; elsewhere its end stops playback and opens the replay screen, for the
// first skater (or the only player's).
TEST_F(VideoRecord, TheReplayLoopsBehindTheCompetitionScreens) {
  CRindo* other = make_skater();
  CRindo* s = make_skater();  // the head of the skater list: the first player's
  ASSERT_EQ(SkaterList, s);
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (s32 f = 1; f <= 5; ++f) {
    item_position(s) = {f * unit, 0, 0};
    record(s);
  }
  Video_Stop(s);
  const auto saved_screen = video_hook_switch_on_video_screen;
  video_hook_switch_on_video_screen = &count_video_screen;
  video_screens = 0;

  LevelIndex = 0;  // the competition's restart behind the screens is level 8's only
  PausedStatus = 21;
  Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  std::vector<s32> xs;
  for (int call = 0; call < 13; ++call) {
    GameClock += 2;
    Video_Playback(s);
    xs.push_back(item_position(s).x / unit);
  }
  // Five frames, the restart (nothing shown anew), five frames, the restart, one frame.
  EXPECT_EQ(xs, (std::vector<s32>{1, 2, 3, 4, 5, 5, 1, 2, 3, 4, 5, 5, 1}));
  EXPECT_EQ(video_screens, 0);
  EXPECT_EQ(VideoInfo[0].mode, VIDEO_PLAYBACK);

  PausedStatus = 0;
  for (int call = 0; call < 5; ++call) {
    GameClock += 2;
    Video_Playback(s);
  }
  EXPECT_EQ(VideoInfo[0].mode, 0);
  EXPECT_EQ(video_screens, 1);
  // The second of two players' skaters ends its own playback without the screen.
  VideoInfo[1].frame_count = 0;
  Video_Start(other, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  Video_Playback(other);
  EXPECT_EQ(VideoInfo[1].mode, 0);
  EXPECT_EQ(video_screens, 1);
  video_hook_switch_on_video_screen = saved_screen;
}
