// A generated region file through the level loader into the renderer's fix-up, then a view set
// up: what the item lists will find, through the PS1 addresses of the real routines.
#include <gtest/gtest.h>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/world/render/render.h"
#include "tests/game/world/geom/geom_fixture.h"
#include "tests/support/streaming_fixture.h"

namespace {

using namespace psx_region;

constexpr u32 kOt = 0x801f4000;  // above the test heap

class RegionToView : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    use_world_fix_up();  // the renderer's own fix-up
    install_geometry();
    game_image_seed("render");
    at::M3dInit_Init();
  }
};

}  // namespace

TEST_F(RegionToView, AGeneratedRegionLoadedFixedUpAndAViewSetUp) {
  Region r;
  const Palette p = gradient_palette(checksum_of("zpal"), 256, 1);
  r.palettes = {p};
  r.textures = {checker_texture(checksum_of("zwall"), kind_8bit, 32, 32, p.checksum),
                checker_texture(texture_checksum_reflection, kind_8bit, 16, 16, p.checksum)};
  r.models.push_back(box_model(checksum_of("zbox"), 50, 20, 50, 0));
  r.models.push_back(box_model(checksum_of("zflat"), 10, 10, 10, -1));
  r.models.back().faces[0].flags = 0x40;
  r.models.back().faces[1].collision = 1;
  r.items.push_back(psx_region::Item{0, {100 << 12, 0, 0}, {0, 0, 0}, 0, 0x808080});
  r.items.push_back(psx_region::Item{0, {0, 0, 200 << 12}, {0, 0, 0}, 1, 0x808080});
  use_region_files({{"ZWORLD", r}});
  const s32 region = load("ZWORLD");
  ASSERT_GE(region, 0);
  const SpoolRegion& reg = SpoolRegions[region];
  ASSERT_EQ(reg.processed, 1);

  // The textured box: every face's words packed from the wall texture's entry.
  const ::Texture* wall = Spool_FindTextureEntry(checksum_of("zwall"));
  ASSERT_NE(wall, nullptr);
  SModel* box = psx_ptr<SModel>(psx_ptr<u32>(reg.models)[0]);
  const u16 top_left = static_cast<u16>(wall->u0 + (wall->v0 << 8));
  u8* faces = model_faces(box);
  for (u32 f = 0; f < box->face_count; ++f) {
    const SFaceTextured* face = reinterpret_cast<const SFaceTextured*>(faces + 28 * f);
    ASSERT_EQ(face->face.size, 28);
    EXPECT_EQ(face->face.flags, FACE_TEXTURED | FACE_KIND_80) << "0x80 toggled: opaque";
    EXPECT_EQ(face->face.texture, u32{wall->clut} << 16 | top_left) << f;
    EXPECT_EQ(face->texture1, u32{wall->tpage} << 16 | static_cast<u16>(0x001f + top_left));
    EXPECT_EQ(face->texture2, u32{static_cast<u16>(0x1f1f + top_left)} << 16 | static_cast<u16>(0x1f00 + top_left));
    EXPECT_EQ(face->face.normal, 8 * f);
  }
  EXPECT_EQ(box->flags, 0);
  SModel* flat = psx_ptr<SModel>(psx_ptr<u32>(reg.models)[1]);
  EXPECT_EQ(flat->flags, 0) << "collidable (not every face has bit 0) and drawn";
  EXPECT_EQ(reinterpret_cast<const SFace*>(model_faces(flat))->flags, FACE_KIND_40);
  EXPECT_EQ(reg.part_count, 2);
  EXPECT_EQ(reg.small_parts, 1);
  const ::Item* items = region_items(psx_ptr<PsxFileHeader>(reg.data));
  EXPECT_EQ(items[0].next, psx_addr(&items[1]));
  EXPECT_EQ(items[1].next, 0u);
  EXPECT_EQ(items[1].region, region);
  EXPECT_EQ(items[0].flags & (ITEM_NOT_COLLIDABLE | ITEM_NOT_DRAWN), 0);

  // A view of it: the reflection map is the region's texture of the reflection checksum.
  const ::Texture* reflection = Spool_FindTextureEntry(texture_checksum_reflection);
  ASSERT_NE(reflection, nullptr);
  psx_test_clear(SCameras_addr, sizeof SCameras);
  for (int i = 0; i < 3; ++i) SCameras[0].view.m[i][i] = 4096;
  SViewport view{512, 240, 0, 0, 10, 30000, 3413, 0, 0, 0};
  CurDispBuf = &DisplayBuffers[0];
  PrimPtr = 0x801f8000;
  psx_test_clear(kOt, 16);
  at::M3d_RenderSetup(&SCameras[0], &view, psx_ptr<u32>(kOt));
  EXPECT_EQ(view.projection_distance, 191);
  EXPECT_EQ(M3d_ReflectClut, u32{reflection->clut} << 16);
  EXPECT_EQ(M3d_ReflectPage, u32{reflection->tpage} << 16);
  EXPECT_EQ(M3d_ReflectUV, u32{reflection->v0} << 8 | reflection->u0);

  // The renderer's square root answers the game's lengths: 31621, not the exact 31622.
  const CVector v{30000 << 12, 10000 << 12, 0};
  EXPECT_EQ(CVector_Length(&v), 31621);
}

// The synthetic level's environments through the renderer's fix-up: the items of trigger models
// (every face a trigger face: the environments' triggers and the gap across the rail) draw
// nothing and still collide, as trigger planes on a disc are never seen; every other item of
// the environments is drawn.
TEST_F(RegionToView, TheSyntheticLevelsTriggerPlanesAreNotDrawnButStillCollide) {
  std::vector<LevelFile> environments;
  for (const LevelFile& f : demo_level())
    if (f.name == "ZENVA" || f.name == "ZENVB" || f.name == "ZENVC") environments.push_back(f);
  ASSERT_EQ(environments.size(), 3u);
  use_region_files(environments);
  int triggers = 0;
  for (const LevelFile& f : environments) {
    SCOPED_TRACE(f.name);
    const s32 region = load(f.name.c_str());
    ASSERT_GE(region, 0);
    const SpoolRegion& reg = SpoolRegions[region];
    ASSERT_EQ(reg.processed, 1);
    PsxFileHeader* file = psx_ptr<PsxFileHeader>(reg.data);
    const ::Item* items = region_items(file);
    for (u32 i = 0; i < file->item_count; ++i) {
      SModel* model = psx_ptr<SModel>(psx_ptr<u32>(reg.models)[items[i].model]);
      bool trigger = model->face_count > 0;
      u8* face = model_faces(model);
      for (u32 n = 0; n < model->face_count; ++n, face += face_record_size(face))
        trigger = trigger && (reinterpret_cast<const SFace*>(face)->collision & 0x2);
      SCOPED_TRACE(testing::Message() << "item " << i << ", model " << items[i].model);
      EXPECT_EQ((items[i].flags & ITEM_NOT_DRAWN) != 0, trigger);
      if (trigger) {
        ++triggers;
        EXPECT_EQ(items[i].flags & ITEM_NOT_COLLIDABLE, 0);
      }
    }
  }
  EXPECT_EQ(triggers, 4) << "each environment's trigger and the gap across the rail";
}
