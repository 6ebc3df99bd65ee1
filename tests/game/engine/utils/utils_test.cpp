// The utility module: the vertical-blank callback and its extras, random numbers, distances and
// angles, world queries, box queries, the position of a sound and the string routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/sound/sound.h"
#include "game/world/collide/collide.h"
#include "game/world/render/render.h"
#include "gpu/command/gpu.h"
#include "gpu/geom/geom.h"
#include "gpu/command/recording_backend.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/engine/object/object_world.h"
#include "tests/support/psx_redirect.h"

namespace {

class Utils : public ObjectWorld {};

bool same(const CSVector& a, const CSVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

std::vector<std::string> calls;
void record(const std::string& what) { calls.push_back(what); }

}  // namespace

TEST_F(Utils, VSyncCountsBlanksAndTheClockStopsWhilePausedOrInAMenu) {
  calls.clear();
  psx_test_redirect(at::Db_Vblank.address, +[] { record("Db_Vblank " + std::to_string(VblankCount)); });
  psx_test_redirect(at::SFX_ProcessingPerFrame.address, +[] { record("SFX"); });
  psx_test_redirect(at::SFX_SetReverbDepth.address,
                    +[](s32 l, s32 r) { record("reverb " + std::to_string(l) + " " + std::to_string(r)); });
  VblankCount = 10;
  GameClock = 0;
  StrobeCountdown = 0;
  ReverbCountdown = 0;
  const struct {
    s32 paused, menu;
    s32 clock;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 2}};
  for (const auto& c : cases) {
    GamePaused = c.paused;
    InMenu = c.menu;
    MyVSync();
    EXPECT_EQ(GameClock, c.clock);
  }
  EXPECT_EQ(VblankCount, 14u);
  EXPECT_EQ(calls.front(), "Db_Vblank 11");  // after the count
  EXPECT_EQ(calls.size(), 8u);
  // The reverb depth comes back once, when the countdown reaches 0.
  calls.clear();
  ReverbCountdown = 3;
  for (int i = 0; i < 5; ++i) Utils_VblankProcessing();
  EXPECT_EQ(calls, (std::vector<std::string>{"reverb 32 32"}));
  // No extras while they are off.
  VblankExtrasOn = 0;
  ReverbCountdown = 1;
  MyVSync();
  EXPECT_EQ(ReverbCountdown, 1);
  VblankExtrasOn = 1;
}

TEST_F(Utils, StrobeDrawsOneSubtractiveQuadPerBlank) {
  ScopedRecordingBackend backend;
  gpu_reset();
  StrobeCountdown = 64;
  ReverbCountdown = 0;
  for (int i = 0; i < 70; ++i) Utils_VblankProcessing();
  EXPECT_EQ(StrobeCountdown, 0);
  std::vector<GpuCall> drawn = backend.recorder.drawn();
  ASSERT_EQ(drawn.size(), 128u);  // two triangles a quad
  auto colour = [](const GpuCall& c) { return std::vector<int>{c.v[0].r, c.v[0].g, c.v[0].b}; };
  EXPECT_EQ(colour(drawn.front()), (std::vector<int>{0, 0, 8}));  // 63 is odd
  EXPECT_EQ(colour(drawn.back()), (std::vector<int>{8, 8, 0}));
  EXPECT_TRUE(drawn.front().state.semi);
  EXPECT_EQ(drawn.front().state.abr, 2);  // subtract
  s32 right = 0, bottom = 0;
  for (int i = 0; i < 2; ++i)
    for (const GpuVertex& v : drawn[i].v) right = std::max(right, v.x), bottom = std::max(bottom, v.y);
  EXPECT_EQ(right, 512);
  EXPECT_EQ(bottom, 240);
}

TEST(Random, TheGameSequenceAndSmallRanges) {
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  std::vector<s32> got;
  for (int i = 0; i < 5; ++i) got.push_back(Redbook_Rnd(100));
  EXPECT_EQ(got, (std::vector<s32>{99, 63, 81, 0, 79}));
  // The rule recomputed in 64 bits over a longer run.
  Redbook_InitialRand(0x5EED);
  u64 s0 = 0x5EED, s1 = 0x12B9B0A1, s2 = 0x0AA2FB3F;
  for (int i = 0; i < 1000; ++i) {
    s32 d = static_cast<s32>(static_cast<u32>(s2 + s1 * s0));
    s0 = static_cast<u32>(d);
    s1 = static_cast<u32>((s1 ^ static_cast<u32>(d)) + static_cast<u32>(d >> 4));
    s2 = static_cast<u32>(s2 + static_cast<u32>(d >> 3) - 0x10101010u);
    s32 n = 1 + i * 7;
    ASSERT_EQ(Redbook_Rnd(n), static_cast<s32>(((static_cast<u64>(d) & 0xFFFF) * n) >> 16)) << i;
  }
  EXPECT_EQ(Redbook_Rnd(0), 0);
  EXPECT_EQ(Redbook_Rnd(1), 0);
}

TEST_F(Utils, DistancesAndAngles) {
  EXPECT_EQ(Utils_CrapDist(units(0, 0, 0), units(3, 0, 4)), 5);
  EXPECT_EQ(Utils_CrapDist(units(3, 0, 4), units(0, 0, 0)), 5);
  EXPECT_EQ(Utils_Dist(units(1, 2, 3), units(4, 6, 3)), 5);
  EXPECT_EQ(Utils_XZDist(units(0, 100, 0), units(6, -100, 8)), 10);
  const struct {
    s32 cosine, angle;
  } arccos[] = {{0, 1023}, {4096, 8}, {-4096, 2040}, {2896, 512}};
  for (const auto& c : arccos) EXPECT_EQ(Utils_ArcCos(c.cosine), c.angle) << c.cosine;
  CSVector aim{};
  Utils_CalcAim(aim, units(5, 5, 5), units(5, 5, 5));
  EXPECT_TRUE(same(aim, {3072, 1024, 0}));
  // Along -z and level: the arctangent of 0 for both (the library's, a few units off 0); along
  // +z the heading turns half round; straight down the pitch is a quarter turn.
  const s16 zero = static_cast<s16>(catan(0) & 0xFFF), minus_zero = static_cast<s16>(-catan(0) & 0xFFF);
  Utils_CalcAim(aim, units(0, 0, 0), units(0, 0, -100));
  EXPECT_TRUE(same(aim, {minus_zero, zero, 0})) << aim.x << " " << aim.y;
  Utils_CalcAim(aim, units(0, 0, 0), units(0, 0, 100));
  EXPECT_TRUE(same(aim, {minus_zero, static_cast<s16>((2048 - catan(0)) & 0xFFF), 0})) << aim.x << " " << aim.y;
  Utils_CalcAim(aim, units(0, 0, 0), units(0, 50, 0));
  EXPECT_TRUE(same(aim, {1024, 1024, 0})) << aim.x << " " << aim.y;
  CSVector rest{7, 8, 9}, rate{1, 2, 3};
  Utils_TurnTowards({0, 4000, 0}, rest, rate, {0, 100, 0}, 256);
  EXPECT_TRUE(same(rate, {0, 196, 3}));  // the short way round
  EXPECT_TRUE(same(rest, {7, 8, 9}));
  Utils_TurnTowards({5, 6, 0}, rest, rate, {5, 6, 99}, 256);
  EXPECT_TRUE(same(rest, {0, 0, 9}));
  CVector out{};
  Utils_RotateY(out, units(1, 2, 0), 1024);  // a quarter turn takes +x to -z
  EXPECT_EQ(out, (CVector{0, 8192, -4096}));
  Utils_GetVecFromMagDir(out, 10, {0, 0, 0});
  EXPECT_EQ(out, (CVector{0, 0, -40960}));
  Utils_CalcUnit(out, units(0, 0, 0));
  EXPECT_EQ(out, (CVector{0, 0, 0}));
  Utils_CalcUnit(out, units(3, 0, 4));
  EXPECT_EQ(out, (CVector{2457, 0, 3276}));
}

TEST(Strings, CompareFoldsCaseAndStopsAfterN) {
  EXPECT_EQ(Utils_CompareStrings("skater", "SKATER", 0xFFFFFFFF), 1);
  EXPECT_EQ(Utils_CompareStrings("abXd", "abYd", 2), 1);
  EXPECT_EQ(Utils_CompareStrings("abXd", "abYd", 3), 0);
  EXPECT_EQ(Utils_CompareStrings("ab", "abc", 0xFFFFFFFF), 0);
  EXPECT_EQ(Utils_CompareStrings("x", "y", 0), 0);  // the first character is always compared
  EXPECT_EQ(Utils_CompareStrings(nullptr, nullptr, 5), 1);
  EXPECT_EQ(Utils_CompareStrings("a", nullptr, 5), 0);
  char buffer[8] = "zzzzzzz";
  Utils_CopyString("abc", buffer);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'z');
}

namespace {

// The world's line query, faked: one face below every line, with the normal the test sets.
struct FakeWorld {
  static inline s16 normal_y = -4096;
  static inline bool hit = true;
  static inline s32 sight_during_query = -1;
  static inline SLineInfo last{};
  static void init(SLineInfo* line) { line->hit_item = nullptr; }
  static s32 query(SLineInfo* line, s32 with_platforms) {
    sight_during_query = M3dColij_SightQuery;
    last = *line;
    if (!hit || !with_platforms) return 0;
    line->hit_item = psx_ptr<Item>(0x80181000);
    line->hit_point = {line->start.x, 77 * 4096, line->start.z};
    line->hit_normal[1] = normal_y;
    return 1;
  }
};

}  // namespace

TEST_F(Utils, GroundHeightTakesOnlyFloorsAndLineOfSightFlagsItsQuery) {
  psx_test_redirect(at::M3dColij_InitLineInfo.address, &FakeWorld::init);
  psx_test_redirect(at::M3dZone_LineToItemNotSCached.address, &FakeWorld::query);
  FakeWorld::hit = true;
  const struct {
    s16 normal_y;
    s32 height;
  } cases[] = {{-3071, -1}, {-3072, 77 * 4096}, {-4096, 77 * 4096}, {0, -1}};
  for (const auto& c : cases) {
    FakeWorld::normal_y = c.normal_y;
    EXPECT_EQ(Utils_GetGroundHeight(units(1, 50, 2), 10, 30), c.height) << c.normal_y;
  }
  EXPECT_EQ(FakeWorld::last.start, units(1, 40, 2));
  EXPECT_EQ(FakeWorld::last.end, units(1, 80, 2));
  EXPECT_EQ(FakeWorld::last.fire_triggers, 0);
  EXPECT_EQ(FakeWorld::sight_during_query, 0);
  EXPECT_EQ(Utils_LineOfSight(units(0, 0, 0), units(5, 0, 0)), 0);
  EXPECT_EQ(FakeWorld::sight_during_query, 1);
  EXPECT_EQ(M3dColij_SightQuery, 0);
  FakeWorld::hit = false;
  EXPECT_EQ(Utils_LineOfSight(units(0, 0, 0), units(5, 0, 0)), 1);
  EXPECT_EQ(Utils_GetGroundHeight(units(1, 50, 2), 10, 30), -1);
}

TEST_F(Utils, KillObjectsInBoxCountsLiveOnesOnTheBoxIncluded) {
  const CVector min = units(0, 0, 0), max = units(10, 10, 10);
  EXPECT_EQ(Utils_KillObjectsInBox(min, max, nullptr, true), 0);
  CBody* corner = make_body(&BaddyList, max);
  CBody* outside = make_body(&BaddyList, units(11, 5, 5));
  CBody* dead = make_body(&BaddyList, units(5, 5, 5));
  at::CBody_Die(dead);
  EXPECT_EQ(Utils_KillObjectsInBox(min, max, BaddyList, true), 1);
  EXPECT_TRUE(at::CBody_IsDead(corner));
  EXPECT_FALSE(at::CBody_IsDead(outside));
  // Suspended ones are deleted instead, through their destructor.
  u32 free = at::Mem_GetFree(1);
  make_body(&SuspendedList, units(1, 1, 1));
  make_body(&PowerUpList, units(2, 2, 2));
  make_body(&PlatformList, units(3, 3, 3));
  SuspendedList->next = 0;  // a plain CBody does not unlink itself
  EXPECT_EQ(Utils_KillEverythingInBox(min, max), 3);
  EXPECT_EQ(at::Mem_GetFree(1), free - 2 * (sizeof(CBody) + heap_header_size));
}

TEST_F(Utils, VisibilityHidesInTheRightViewsAndOutsideMeansOnEveryAxis) {
  const CVector min = units(0, 0, 0), max = units(10, 10, 10);
  CBody* in = make_body(&PowerUpList, units(5, 5, 5));
  CBody* x_only = make_body(&PowerUpList, units(20, 5, 5));
  CBody* beyond = make_body(&PlatformList, units(20, 20, -5));
  // A region item of a processed region, and one whose region is not processed.
  auto* items = psx_ptr<Item>(kWork);
  items[0] = {};
  items[1] = {};
  items[0].region = 2;
  items[1].region = 3;
  items[0].next = psx_addr(&items[1]);
  std::memcpy(items[0].pos, &max, sizeof max);
  std::memcpy(items[1].pos, &max, sizeof max);
  SpoolRegions[2].processed = 1;
  WorldItemList = psx_addr(&items[0]);
  // A light inside the box.
  auto* light = psx_ptr<CLight>(kWork + 0x100);
  *light = {};
  light->kind = BIT_KIND_LIGHT;
  light->position = units(1, 1, 1);
  light->on = 1;
  NonRenderedBitList = light;

  Utils_SetVisibilityInBox(min, max, false, true);
  EXPECT_EQ(in->flags, ITEM_HIDDEN_BOTH);
  EXPECT_EQ(x_only->flags, 0);
  EXPECT_EQ(items[0].flags, ITEM_HIDDEN_BOTH);
  EXPECT_EQ(items[1].flags, 0);
  EXPECT_EQ(light->on, 0);
  Utils_SetVisibilityInBox(min, max, true, true);
  EXPECT_EQ(in->flags, 0);
  EXPECT_EQ(light->on, 1);
  Utils_SetVisibilityInBox(min, max, false, false);
  EXPECT_EQ(x_only->flags, 0);  // outside on x only
  EXPECT_EQ(beyond->flags, ITEM_HIDDEN_BOTH);
  EXPECT_EQ(in->flags, 0);

  // Two views: only the view of the skater running its triggers. HORSE, one view, hides in both;
  // a light stays on whenever two play, HORSE included.
  NumPlayers = 2;
  CBody* player1 = make_body(&SkaterList, {});
  CBody* player2 = make_body(&SkaterList, {});
  const struct {
    CBody* active;
    s32 mode;
    u16 bits;
    u8 light_after_hiding;
  } cases[] = {{player2, 2, ITEM_HIDDEN_VIEW2, 1},
               {player1, 2, ITEM_HIDDEN_VIEW1, 1},
               {player1, GAMEMODE_HORSE, ITEM_HIDDEN_BOTH, 1},
               {nullptr, 2, ITEM_HIDDEN_BOTH, 1}};
  for (const auto& c : cases) {
    in->flags = 0;
    light->on = 1;
    ActiveSkater = c.active;
    GameMode = c.mode;
    Utils_SetVisibilityInBox(min, max, false, true);
    EXPECT_EQ(in->flags, c.bits) << "mode " << c.mode;
    EXPECT_EQ(light->on, c.light_after_hiding) << "mode " << c.mode;
  }
}

namespace {

class Attenuation : public Utils {
 protected:
  void SetUp() override {
    Utils::SetUp();
    CurViewport = 0;
    SCameras[0] = {};
    for (int i = 0; i < 3; ++i) SCameras[0].gte_rotation.m[i][i] = 4096;
  }
};

}  // namespace

TEST_F(Attenuation, FullInsideNearNothingBeyondFarAndAStepAtNear) {
  const s32 near = 100, far = 1000;
  EXPECT_EQ(Utils_CalculateSpatialAttenuation(units(near, 0, 0), near, far), 0x0FFF0FFFu);
  EXPECT_EQ(Utils_CalculateSpatialAttenuation(units(far, 0, 0), near, far), 0u);
  // Just past near, to the camera's +x side: all in the right channel.
  const u32 v = (far - near - 1) * 4095 / far;
  EXPECT_EQ(Utils_CalculateSpatialAttenuation(units(near + 1, 0, 0), near, far), v << 16);
  // Straight behind: both halves a sixteenth quieter, and the rear flag.
  const u32 d = 500, v2 = (far - d) * 4095 / far, rear = v2 - (v2 >> 4);
  EXPECT_EQ(Utils_CalculateSpatialAttenuation(units(0, 0, -s32(d)), near, far), 0x80000000u | rear << 16 | rear);
  // Straight ahead: both halves full strength for the distance.
  EXPECT_EQ(Utils_CalculateSpatialAttenuation(units(0, 0, d), near, far), v2 << 16 | v2);
  // The camera's own place in the world counts.
  SCameras[0].position[0] = 400;
  EXPECT_EQ(Utils_CalculateSpatialAttenuation(units(400 + near, 0, 0), near, far), 0x0FFF0FFFu);
}
