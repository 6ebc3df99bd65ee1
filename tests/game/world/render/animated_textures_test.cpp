// Wibbling textures and pulsing colours: the wobble of a corner, the coordinates written for a
// chosen game clock, the move back into one tile, culled and damaged entries, the Dreamcast
// copies, and the keyed colours by elapsed game time. The lists are written by the region
// writer (tools/make_psx_region) and placed where the loader leaves them.
#include "tests/game/world/render/draw_fixture.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

constexpr u32 kTexture = kDrawObjects, kWindowTexture = kDrawObjects + 0x40;
constexpr u16 kClut = 0x7c31, kPage = 0x001d;
constexpr s16 kCorners[4][3] = {{-50, -50, 0}, {50, -50, 0}, {-50, 50, 0}, {50, 50, 0}};

using psx_region::WibbleCorner;
using psx_region::WibbleEntry;

std::string list_of(const psx_region::Chunk& c) { return c.data; }

class AnimatedTextures : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    make_texture(kTexture, 0x111, 0, 0, kClut, kPage);
    // A 32-texel window across (mask 0x1c), none down.
    make_texture(kWindowTexture, 0x222, 0, 0, kClut, kPage, 0xe2000000u | 0x1c);
  }

  // Model 0: three textured faces (the second with a window); model 1: one face. Item 0 uses
  // model 0, item 1 model 1.
  SpoolRegion* build(u16 version = 1) {
    region_.version(version);
    ModelSpec& m = add_quad(region_, 0x10, kCorners, 0x808080);
    m.faces.clear();
    const u16 coords[4] = {0, 0, 0, 0};
    if (version == psx_version_dreamcast) {
      // Four u16 u at +20, four u16 v at +28.
      for (u32 i = 0; i < 3; ++i)
        m.faces.push_back(face_bytes(FACE_TEXTURED, 36, {0, 1, 2, 3}, 0x808080, 0, 0,
                                     {psx_addr(tex()), 0x00200010u + i, 0x00400030u, 0x00600050u, 0x00800070u}));
    } else {
      m.faces.push_back(textured_face_bytes(FACE_TEXTURED, {0, 1, 2, 3}, 0x808080, tex(), coords));
      m.faces.push_back(textured_face_bytes(FACE_TEXTURED | FACE_WINDOW, {0, 1, 2, 3}, 0x808080,
                                            psx_ptr<Texture>(kWindowTexture), coords));
      m.faces.push_back(textured_face_bytes(FACE_TEXTURED, {0, 1, 2, 3}, 0x808080, tex(), coords));
    }
    const std::vector<u8> first_face = m.faces[0];  // the next model moves the models
    add_quad(region_, 0x11, kCorners, 0x808080).faces = {first_face};
    region_.add_item(0, 0, 0, 500);
    region_.add_item(1, 0, 0, 600);
    SpoolRegion* r = region_.build();
    at::M3dInit_ParsePSX(2);
    return r;
  }
  static Texture* tex() { return psx_ptr<Texture>(kTexture); }
  u32 word(u32 face, u32 offset) const { return psx_ref<u32>(psx_addr(region_.face(0, face)) + offset); }
  u16 half(u32 face, u32 offset) const { return psx_ref<u16>(psx_addr(region_.face(0, face)) + offset); }

  RegionBuilder region_{2, kDrawRegion};
};

std::array<WibbleCorner, 4> corners(u8 u0, u8 u1, u8 u2, u8 u3, u8 v = 20, u8 uw = 0, u8 vw = 0) {
  return {{{u0, v, uw, vw}, {u1, v, uw, vw}, {u2, v, uw, vw}, {u3, v, uw, vw}}};
}

TEST_F(AnimatedTextures, ACornersWobbleIsItsRowAtThePhasePlusFourTimesItsLowNibble) {
  struct Case {
    u8 byte;
    s32 phase;
    s32 row, column;  // row -1: still
  };
  for (const Case& c : {Case{0x0f, 5, -1, 0}, Case{0x00, 0, -1, 0}, Case{0x10, 5, 1, 5}, Case{0x10, 70, 1, 6},
                        Case{0x35, 7, 3, (7 + 20) & 63}, Case{0xff, -3, 15, (-3 + 60) & 63}}) {
    M3d_WibblePhase = c.phase;
    const u8 u_only[4] = {0, 0, c.byte, 0}, v_only[4] = {0, 0, 0, c.byte};
    const s32 want = c.row < 0 ? 0 : M3d_WibbleTable[c.row][c.column];
    EXPECT_EQ(at::uWibble(u_only), want) << std::hex << int(c.byte);
    EXPECT_EQ(at::vWibble(v_only), want) << std::hex << int(c.byte);
    EXPECT_EQ(at::uWibble(v_only), 0) << "u reads the third byte only";
  }
  EXPECT_NE(M3d_WibbleTable[1][16], 0) << "the table is filled";
}

TEST_F(AnimatedTextures, WibbledCoordinatesForAGameClockKeepThePaletteAndPage) {
  SpoolRegion* r = build();
  WibbleEntry e{0, 16, -32, 2048, {}};
  e.faces.push_back({{{10, 20, 0x23, 0x00}, {30, 40, 0x00, 0x14}, {50, 60, 0x0f, 0x10}, {70, 80, 0x45, 0x45}}});
  r->wibble_list = region_.append_chunk(list_of(psx_region::wibble_chunk({e})));
  const u32 clut_before = word(0, 16) & 0xffff0000u, page_before = word(0, 20) & 0xffff0000u;
  ASSERT_EQ(clut_before, u32{kClut} << 16);
  ASSERT_EQ(page_before, u32{kPage} << 16);

  M3d_LastGameClock = 100;
  at::M3d_PreprocessWibblyTextures(2);
  EXPECT_EQ(M3d_WibblePhase, 200) << "100 x 2048 >> 10";
  // du = 16 x 100 >> 4 = 100, dv = -32 x 100 >> 4 = -200 (8.8 texels).
  const auto& t = M3d_WibbleTable;
  const s32 u[4] = {10 * 256 + 100 + t[2][(200 + 12) & 63], 30 * 256 + 100, 50 * 256 + 100,
                    70 * 256 + 100 + t[4][(200 + 20) & 63]};
  const s32 v[4] = {20 * 256 - 200, 40 * 256 - 200 + t[1][(200 + 16) & 63], 60 * 256 - 200 + t[1][200 & 63],
                    80 * 256 - 200 + t[4][(200 + 20) & 63]};
  auto packed = [&](u32 j) { return static_cast<u16>(((v[j] >> 8) & 0xff) << 8 | ((u[j] >> 8) & 0xff)); };
  EXPECT_EQ(half(0, 16), packed(0));
  EXPECT_EQ(half(0, 20), packed(1));
  EXPECT_EQ(half(0, 24), packed(2));
  EXPECT_EQ(half(0, 26), packed(3));
  EXPECT_EQ(word(0, 16) & 0xffff0000u, clut_before) << "palette half untouched";
  EXPECT_EQ(word(0, 20) & 0xffff0000u, page_before) << "page half untouched";
  // One hand-worked corner: 10 x 256 + 100 + 2 x sine(20/64 turn) >> 4 is 3133 or so: texel 12.
  EXPECT_EQ(half(0, 16) & 0xff, 12);
  EXPECT_EQ(half(0, 16) >> 8, 19) << "20 x 256 - 200 = 4920: texel 19";

  // The same clock again gives the same words.
  const u32 w0 = word(0, 16), w1 = word(0, 24);
  at::M3d_PreprocessWibblyTextures(2);
  EXPECT_EQ(word(0, 16), w0);
  EXPECT_EQ(word(0, 24), w1);
}

TEST_F(AnimatedTextures, CornersAcrossATileLineAreMovedBackIntoOneOrLeftAfterThirtyTwoSteps) {
  SpoolRegion* r = build();
  // Corners 250 and 260 (4 past 256): they straddle the 256-texel line.
  WibbleEntry e{0, 0, 0, 0, {}};
  e.faces.push_back({{{250, 20, 0, 0}, {250, 20, 0, 0}, {250, 20, 0, 0}, {250, 20, 0, 0}}});
  e.faces.push_back({{{250, 20, 0, 0}, {250, 20, 0, 0}, {250, 20, 0, 0}, {250, 20, 0, 0}}});
  e.faces.push_back({{{250, 20, 0, 0}, {250, 20, 0, 0}, {250, 20, 0, 0}, {250, 20, 0, 0}}});
  // A drift of 8 texels right puts 250 at 258 on every corner alike: no straddle.
  e.u_rate = 16 * 8;
  r->wibble_list = region_.append_chunk(list_of(psx_region::wibble_chunk({e})));
  M3d_LastGameClock = 256;  // du = 128 x 256 >> 4 = 2048 = 8 texels
  at::M3d_PreprocessWibblyTextures(2);
  EXPECT_EQ(half(1, 16) & 0xff, 2u) << "258 is stored as 2";

  // Now corner 1 wobbles across the line. Face 0 has no window: its +28 is face 1's first word,
  // flags 0xa3 (mask 3, a step of 232 texels). Face 1's window repeats every 32 texels. Face 2 is
  // the model's last face, followed by the next model's flags 0 (mask 0): a step of 256 texels
  // never brings corners together.
  ASSERT_EQ(word(0, 28) & 0x1f, 3u);
  region_.face(0, 2)[28] = 0;
  M3d_LastGameClock = 0;
  e.u_rate = 0;
  e.faces.assign(3, {{{250, 20, 0, 0}, {255, 20, 0xf0, 0}, {250, 20, 0, 0}, {250, 20, 0, 0}}});
  e.rate = 1024 * 16;  // phase 16 x clock: a quarter turn at clock 1
  r->wibble_list = region_.append_chunk(list_of(psx_region::wibble_chunk({e})));
  M3d_LastGameClock = 1;
  at::M3d_PreprocessWibblyTextures(2);
  const s32 wobble = M3d_WibbleTable[15][16];  // 15 x 4096 >> 4 = 3840: 15 texels
  ASSERT_GT(255 * 256 + wobble, 65536) << "corner 1 crosses 256";
  // Face 1 (window of 32 texels): all four move by 32 until they agree: 250 + 32 = 282 -> 26.
  EXPECT_EQ(half(1, 16) & 0xff, (250 + 32) & 0xff);
  EXPECT_EQ(half(1, 20) & 0xff, ((255 * 256 + wobble + 32 * 256) >> 8) & 0xff);
  // Face 0 (step 232): 250 + 232 = 482 -> 226.
  EXPECT_EQ(half(0, 16) & 0xff, (250 + 232) & 0xff);
  // Face 2 (step 256, never agrees): left as it is after 32 adds of whole tiles.
  EXPECT_EQ(half(2, 16) & 0xff, 250u);
  EXPECT_EQ(half(2, 20) & 0xff, ((255 * 256 + wobble) >> 8) & 0xff);
}

TEST_F(AnimatedTextures, CulledItemsKeepTheLastViewsCoordinatesAndDamagedEntriesAreSkipped) {
  SpoolRegion* r = build();
  WibbleEntry e{0, 16, 0, 0, {corners(10, 10, 10, 10)}};
  // Item 1's model has one face: an entry of two writes one. An entry past the items is skipped.
  WibbleEntry one{1, 0, 0, 0, {corners(7, 7, 7, 7), corners(9, 9, 9, 9)}};
  WibbleEntry past{2, 0, 0, 0, {corners(1, 1, 1, 1)}};
  r->wibble_list = region_.append_chunk(list_of(psx_region::wibble_chunk({e, one, past})));
  // Past model 1's one face of 28 bytes: what a second face's texture words would hit.
  const u32 model1_end = psx_addr(region_.face(1, 0)) + 28;
  const u32 after[2] = {psx_ref<u32>(model1_end + 16), psx_ref<u32>(model1_end + 20)};

  M3d_LastGameClock = 16;  // du = 16 texel/256: corner u 10 + 0.0625
  at::M3d_PreprocessWibblyTextures(2);
  const u32 seen = word(0, 16);
  EXPECT_EQ(seen & 0xff, 10u);
  EXPECT_EQ(psx_ref<u8>(psx_addr(region_.face(1, 0)) + 16), 7) << "item 1's one face";
  EXPECT_EQ(psx_ref<u32>(model1_end + 16), after[0]) << "nothing written past its model";
  EXPECT_EQ(psx_ref<u32>(model1_end + 20), after[1]);

  region_.item(0)->flags |= ITEM_CULLED;
  M3d_LastGameClock = 16 * 256;  // 16 texels on
  at::M3d_PreprocessWibblyTextures(2);
  EXPECT_EQ(word(0, 16), seen) << "a culled item keeps the coordinates of the last view";
  region_.item(0)->flags &= static_cast<u16>(~ITEM_CULLED);
  at::M3d_PreprocessWibblyTextures(2);
  EXPECT_EQ(word(0, 16) & 0xff, 26u);

  // No region: -1, a slot of 40 and over, 0xff; a region without a list.
  for (s32 slot : {-1, 40, 255, 3}) at::M3d_PreprocessWibblyTextures(slot);
}

TEST_F(AnimatedTextures, DreamcastRegionsWibbleFromTheCoordinatesAsLoaded) {
  SpoolRegion* r = build(psx_version_dreamcast);
  // Corner 0 of face 0 wobbles on row 1; the phase is 4 x T (16 at T = 64: a quarter turn).
  const std::array<WibbleCorner, 4> first{{{0, 0, 0x10, 0}, {}, {}, {}}};
  WibbleEntry e{0, 32, 0, 256, {first, corners(0, 0, 0, 0), corners(0, 0, 0, 0)}};
  const std::string list = list_of(psx_region::wibble_chunk({e}));
  r->wibble_list = region_.append_chunk(list);
  auto u = [&](u32 face, u32 j) { return half(face, 20 + 2 * j); };
  auto v = [&](u32 face, u32 j) { return half(face, 28 + 2 * j); };
  ASSERT_EQ(u(0, 0), 0x10);
  ASSERT_EQ(u(1, 0), 0x11);
  ASSERT_EQ(v(0, 0), 0x50);

  // du = 32 x T >> 4 = 2T; u = loaded + ((wobble + du) >> 5).
  M3d_LastGameClock = 64;
  at::M3d_PreprocessWibblyTextures(2);
  const s32 wobble = M3d_WibbleTable[1][16];
  EXPECT_EQ(u(0, 0), 0x10 + ((wobble + 128) >> 5));
  EXPECT_EQ(u(0, 1), 0x20 + (128 >> 5));
  EXPECT_EQ(u(1, 0), 0x11 + (128 >> 5));
  EXPECT_EQ(v(0, 0), 0x50) << "no v drift";

  // Again at another clock: from the loaded coordinates, not from the last ones.
  M3d_LastGameClock = 32;
  at::M3d_PreprocessWibblyTextures(2);
  EXPECT_EQ(u(0, 1), 0x20 + (64 >> 5));

  // The same list elsewhere is a new list: the copy is made again from the faces as they are.
  r->wibble_list = region_.append_chunk(list);
  at::M3d_PreprocessWibblyTextures(2);
  EXPECT_EQ(u(0, 1), 0x20 + 2 * (64 >> 5)) << "refreshed from the wibbled faces";
  // And a changed face count refreshes it too.
  WibbleEntry two = e;
  two.faces.pop_back();
  r->wibble_list = region_.append_chunk(list_of(psx_region::wibble_chunk({two})));
  at::M3d_PreprocessWibblyTextures(2);
  EXPECT_EQ(u(0, 1), 0x20 + 3 * (64 >> 5));
  EXPECT_EQ(u(2, 1), 0x20 + 2 * (64 >> 5)) << "the third face is no longer listed";
  // The same header, list and count: no refresh.
  at::M3d_PreprocessWibblyTextures(2);
  EXPECT_EQ(u(0, 1), 0x20 + 3 * (64 >> 5));
}

// ---- pulsing colours --------------------------------------------------------------------------

using psx_region::PulseKey;
using psx_region::PulseRecord;

class PulsingColours : public AnimatedTextures {
 protected:
  // The region's colour table of 4 entries and a pulse list.
  SpoolRegion* pulses(const std::vector<PulseRecord>& records) {
    SpoolRegion* r = build();
    r->vertex_colours = region_.append_chunk(list_of(psx_region::vertex_colours_chunk({1, 2, 3, 4})));
    r->pulse_list = region_.append_chunk(list_of(psx_region::pulse_chunk(records)));
    return r;
  }
  void step(s32 previous, s32 now) {
    M3d_PreviousGameClock = previous;
    M3d_LastGameClock = now;
    at::M3d_PreprocessPulsingColours(2);
  }
  u32 colour(u32 i) const { return psx_ref<u32>(SpoolRegions[2].vertex_colours + 4 * i); }
  const u8* record(u32 at) const { return psx_ptr<u8>(SpoolRegions[2].pulse_list + at); }
};

constexpr u32 rgb(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16; }

TEST_F(PulsingColours, KeysAreBlendedByTheTimeSpentAndTheTimeCarriesAcrossKeys) {
  const PulseRecord black_to_orange{1, {{0, 0, 0, 10}, {160, 80, 40, 10}}};
  SpoolRegion* r = pulses({black_to_orange});
  step(100, 105);
  EXPECT_EQ(colour(1), rgb(80, 40, 20)) << "half way, code byte 0";
  EXPECT_EQ(M3d_RegionColours, r->vertex_colours);
  EXPECT_EQ(record(0)[2], 0);
  EXPECT_EQ(record(0)[3], 5);

  // The second view of the frame: no time passes.
  step(105, 105);
  EXPECT_EQ(colour(1), rgb(80, 40, 20));
  EXPECT_EQ(record(0)[3], 5);

  // 5 + 8 = 13: key 1 with 3 ticks spent; 160 - 160 x 1228 / 4096 on 16x values is 112.
  step(105, 113);
  EXPECT_EQ(record(0)[2], 1);
  EXPECT_EQ(record(0)[3], 3);
  EXPECT_EQ(colour(1), rgb(112, 56, 28));

  // The clock going back counts one tick.
  step(113, 50);
  EXPECT_EQ(record(0)[3], 4);
  // A long gap goes round the keys: 4 + 2000 = 2004 = 100 cycles of 20 and 4.
  step(50, 2050);
  EXPECT_EQ(record(0)[2], 1);
  EXPECT_EQ(record(0)[3], 4);
  EXPECT_EQ(colour(0), 1u) << "other entries untouched";
}

TEST_F(PulsingColours, DamagedRecordsNeitherHangNorReadPastTheirList) {
  std::vector<PulseRecord> records = {
      {0, {{10, 10, 10, 0}, {20, 20, 20, 0}}},  // durations 0 count as 1
      {1, {}},                                  // no keys: skipped
      {2, {{30, 30, 30, 5}, {60, 60, 60, 5}}, 7, 0},  // current key past the keys: key 0
      {9, {{1, 1, 1, 1}}},                      // an entry past the colour table
      {3, {{200, 0, 0, 4}, {0, 200, 0, 4}}},
  };
  SpoolRegion* r = pulses(records);
  // The last record loses its last key to the list's length: it is not read.
  psx_ref<u32>(r->pulse_list - 4) -= 4;
  step(0, 3);
  EXPECT_EQ(record(0)[2], 1) << "three ticks over keys of one: key 1";
  EXPECT_EQ(record(0)[3], 0);
  EXPECT_EQ(colour(0), rgb(20, 20, 20));
  EXPECT_EQ(colour(1), 2u);
  EXPECT_EQ(record(16)[2], 0) << "restarted at key 0";
  EXPECT_EQ(record(16)[3], 3);
  EXPECT_EQ(colour(2), rgb(47, 47, 47)) << "30 + 30 x 3 / 5 on 16x values";
  EXPECT_EQ(colour(3), 4u) << "the cut record is not read";

  for (s32 slot : {-1, 40, 255}) at::M3d_PreprocessPulsingColours(slot);
}

}  // namespace
