// Movies on a level texture: the faces pointed at the picture, the stream started with or
// without picture buffers, a picture per update that loops at the end frame, held while the
// game is paused, its sound placed by the nearest screen; and the textures that cannot take it.
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "game/play/replay/replay.h"
#include "gpu/libgpu/libgpu.h"
#include "tests/game/engine/movie/movie_test.h"

namespace {

using movie_test::MovieTest;

constexpr u32 kScreen = 0x5C4EE400;  // the screen texture's checksum
constexpr int kW = 96, kH = 64;      // a song's picture

// Fills are drawn by the GPU's back end, not into the CPU's copy of video memory: noted here.
std::vector<std::vector<s32>> clears;
int note_clear(const RECT* r, int red, int green, int blue) {
  clears.push_back({r->x, r->y, r->w, r->h, red, green, blue});
  return 0;
}

class TextureMovie : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    GamePaused = InMenu = VideoStepping = 0;
    GameMode = 2;
    CameraList = nullptr;
    CurViewport = 0;
    std::memset(&SCameras[0], 0, sizeof(SCamera));
    FmvPlaceCountdown = 4;
    clears.clear();
    psx_test_redirect(at::ClearImage.address, &note_clear);
  }
  // A level region whose 8-bit texture takes a song's picture: 192 x 64 texels.
  Texture* screen_texture(u16 width = 2 * kW, u16 height = kH) {
    psx_region::Region r;
    const psx_region::Palette p = psx_region::gradient_palette(0x9A1, 256);
    r.palettes = {p};
    r.textures = {psx_region::checker_texture(kScreen, psx_region::kind_8bit, width, height, p.checksum)};
    r.models.push_back(psx_region::box_model(0xB0, 10, 10, 10, 0));
    use_region_files({{"SCREEN", r}});
    EXPECT_GE(load("SCREEN"), 0);
    return Spool_FindTextureEntry(kScreen);
  }
  void start_song(u32 frames = 8) {
    set_entry(2, kW, kH, frames, mount_movie("SONG.STR", kW, kH, static_cast<int>(frames)));
    MusicPosition = 2;
    GameFMV_SelectStream(0);
  }
  // A game frame: two vertical blanks, then the movie's update.
  static void frame(s32 decode = 1) {
    movie_test::tick(0);
    movie_test::tick(0);
    GameFMV_Update(decode);
  }
};

TEST_F(TextureMovie, TheTexturesRectangleShowsEachFrameAndTheSongLoops) {
  Texture* t = screen_texture();
  ASSERT_NE(t, nullptr);
  start_song();
  std::vector<std::vector<u16>> pictures(9);
  for (int f = 1; f <= 8; ++f) pictures[static_cast<std::size_t>(f)] = reference_picture(kW, kH, f);
  GameFMV_StartOnTexture(kScreen);
  ASSERT_EQ(FmvPictureX, t->x);
  ASSERT_EQ(FmvPictureY, t->y);
  EXPECT_EQ(FmvPictureEndX, t->x + kW);
  EXPECT_EQ(clears, (std::vector<std::vector<s32>>{{t->x, t->y, kW, kH, 8, 8, 8}}));
  const u32 free_before = Mem_GetFree(1);
  GameFMV_StartFMV(1);
  EXPECT_EQ(StreamPlaying, 1u);
  EXPECT_EQ(FmvSliceCount, kW / 16);
  std::vector<u32> shown;
  for (int update = 0; update < 60; ++update) {
    const bool picture = FmvFrameReady != 0;
    const u32 decoded = FmvFrameNumber;
    frame();
    if (!picture) continue;
    shown.push_back(decoded);
    ASSERT_EQ(vram_rect(t->x, t->y, kW, kH), pictures[decoded]) << "frame " << decoded << " at update " << update;
  }
  // Every frame in turn, the first again after the last.
  ASSERT_GT(shown.size(), 16u);
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i - 1] % 8 + 1) << i;
  GameFMV_StopFMV();
  EXPECT_EQ(Mem_GetFree(1), free_before);
  ASSERT_EQ(clears.size(), 2u);
  EXPECT_EQ(clears[1], (std::vector<s32>{t->x, t->y, kW, kH, 1, 1, 1}));
  EXPECT_FALSE(cd_drive.streaming);
}

TEST_F(TextureMovie, APausedGameHoldsTheStream) {
  screen_texture();
  start_song(40);
  GameFMV_StartOnTexture(kScreen);
  GameFMV_StartFMV(1);
  for (int i = 0; i < 5; ++i) frame();
  GamePaused = 1;
  frame();
  EXPECT_EQ(FmvHeld, 1u);
  EXPECT_NE(stream_ring.mask, 0u);
  EXPECT_FALSE(cd_drive.streaming);
  const u32 held_at = FmvFrameNumber;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(FmvFrameNumber, held_at);
  GamePaused = 0;
  frame();  // released
  EXPECT_EQ(FmvHeld, 0u);
  EXPECT_EQ(stream_ring.mask, 0u);
  EXPECT_TRUE(cd_drive.streaming);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_GT(FmvFrameNumber, held_at);
  for (s32* stop : {&InMenu, &VideoStepping}) {
    *stop = 1;
    frame();
    EXPECT_EQ(FmvHeld, 1u);
    *stop = 0;
    frame();
    EXPECT_EQ(FmvHeld, 0u);
  }
  GameFMV_StopFMV();
}

TEST_F(TextureMovie, TheSoundFollowsTheCameraToTheNearestScreen) {
  start_song();
  const CVector a{0, 0, 0}, b{0x8000 << 12, 0, 0};
  GameFMV_AddScreen(&a);
  GameFMV_AddScreen(&b);
  GameFMV_StartFMV(0);  // no picture target: the sound alone
  CBody* camera = psx_ptr<CBody>(0x801E0000);
  std::memset(camera, 0, sizeof(CItem));
  CameraList = camera;
  struct Place {
    s32 x;  // whole units, both the camera record and the listener
    s32 mix;
  };
  for (const Place& p : {Place{0, 254}, Place{-0x6000, 191}, Place{0x8000, 254}, Place{0x7C00, 254}, Place{0x6000, 222}}) {
    camera->pos[0] = p.x << 12;
    SCameras[0].position[0] = p.x;
    for (int i = 0; i < 4; ++i) frame(0);  // placed every fourth update
    EXPECT_EQ(spu.cd_matrix[0], p.mix) << p.x;
    EXPECT_EQ(spu.cd_matrix[1], p.mix) << p.x;
  }
  EXPECT_EQ(FmvFrameReady, 0u) << "without buffers frames are dropped, not decoded";
  GameFMV_StopFMV();
  EXPECT_EQ(spu.cd_matrix[0], 0);
  EXPECT_EQ(FmvScreenCount, 0u);
}

TEST_F(TextureMovie, ScreensAreRegisteredUpToEight) {
  const CVector p{1, 2, 3};
  for (int i = 0; i < 9; ++i) GameFMV_AddScreen(&p);
  EXPECT_EQ(FmvScreenCount, 8u);
  FmvScreenCount = 0;
  StreamPlaying = 1;
  GameFMV_AddScreen(&p);
  EXPECT_EQ(FmvScreenCount, 0u) << "not while a stream plays";
  StreamPlaying = 0;
}

TEST_F(TextureMovie, TexturesThatCannotTakeThePictureAreLeftAlone) {
  start_song();
  Texture* t = screen_texture(kW, kH);  // 8-bit: half the picture's width
  GameFMV_StartOnTexture(kScreen);
  EXPECT_EQ(FmvPictureX, -1);
  struct Case {
    u16 tpage;
    u8 state;
    s16 x;
  };
  t->u1 = static_cast<u8>(t->u0 + 2 * kW - 1);
  const u16 tpage = t->tpage;
  for (const Case& c : {Case{tpage_mode_mask, texture_in_vram, t->x}, Case{tpage, 0, t->x}, Case{tpage, texture_in_vram, 0}}) {
    t->tpage = c.tpage;
    t->state = c.state;
    const s16 x = t->x, y = t->y;
    if (c.x == 0) t->x = t->y = 0;
    GameFMV_StartOnTexture(kScreen);
    EXPECT_EQ(FmvPictureX, -1);
    t->x = x, t->y = y;
  }
  t->tpage = tpage;
  t->state = texture_in_vram;
  GameMode = GAMEMODE_HORSE;
  GameFMV_StartOnTexture(kScreen);
  EXPECT_EQ(FmvPictureX, -1);
  GameMode = 2;
  GameFMV_StartOnTexture(kScreen);
  EXPECT_EQ(FmvPictureX, t->x);
  GameFMV_StartOnTexture(0xDEAD);
  EXPECT_EQ(FmvPictureX, -1);
}

TEST_F(TextureMovie, FacesOfTheTexturePointAtThePicture) {
  Texture t{};
  t.u0 = 64, t.u1 = 255, t.v0 = 0, t.v2 = 63;
  t.clut = 0x1234;
  t.tpage = 0x0085;
  // A region of one model: a face inside the texture, one outside it, one of another palette.
  const u32 at = 0x801E0000;
  psx_test_clear(at, 0x400);
  SModel* m = psx_ptr<SModel>(at + 0x40);
  m->vertex_count = 1;
  m->face_count = 3;
  u8* faces = reinterpret_cast<u8*>(m) + sizeof(SModel) + 8;
  for (int f = 0; f < 3; ++f) {
    u8* face = faces + 28 * f;
    psx_ref<u32>(psx_addr(face)) = 0x3 | (28u << 16);
    psx_ref<u16>(psx_addr(face + 18)) = f == 2 ? 0x4321 : 0x1234;
    psx_ref<u16>(psx_addr(face + 22)) = 0x0085;
    for (int c : {16, 20, 24, 26}) {
      face[c] = static_cast<u8>(f == 1 ? 10 : 100 + c);
      face[c + 1] = 20;
    }
  }
  psx_ref<u32>(at + 0x10) = 1;  // the model count, then the table
  psx_ref<u32>(at + 0x14) = psx_addr(m);
  SpoolRegions[7].models = at + 0x14;
  EnvRegion[0] = 7;
  EnvRegion[1] = -1;
  PlatformList = nullptr;
  GameFMV_RetargetFaces(0x1AB, &t);
  EXPECT_EQ(m->flags, 0x200);
  EXPECT_EQ(psx_ref<u16>(psx_addr(faces + 22)), 0x1AB);
  EXPECT_EQ(faces[16], (100 + 16) / 2) << "8-bit texels become 15-bit ones";
  EXPECT_EQ(faces[26], (100 + 26) / 2);
  EXPECT_EQ(psx_ref<u16>(psx_addr(faces + 28 + 22)), 0x0085) << "outside the texture";
  EXPECT_EQ(psx_ref<u16>(psx_addr(faces + 56 + 22)), 0x0085) << "another palette";
  // A face record of no size ends the walk of its model.
  psx_ref<u32>(psx_addr(faces)) = 0x3;
  m->flags = 0;
  GameFMV_RetargetFaces(0x1AB, &t);
  EXPECT_EQ(m->flags, 0);
  SpoolRegions[7].models = 0;
  EnvRegion[0] = -1;
}

TEST_F(TextureMovie, SliceBuffersFollowThePictureWidth) {
  for (const auto& [width, count] : {std::pair{96, 6u}, std::pair{8, 1u}, std::pair{400, 18u}}) {
    set_entry(2, static_cast<u16>(width), 16, 8, 12345);
    MovieTable[2].vlc_buffer_size = 0x1000;
    MusicPosition = 2;
    GameFMV_SelectStream(0);
    GameFMV_StartFMV(1);
    EXPECT_EQ(FmvSliceCount, count) << width;
    for (u32 i = 0; i < count; ++i) EXPECT_NE(FmvSliceBuffers[i], 0u);
    GameFMV_StopFMV();
  }
}

}  // namespace
