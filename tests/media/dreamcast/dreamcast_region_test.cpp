// A Dreamcast level region as the game streams it: the version-6 file converted by the file
// module, prepared by the loader, its PowerVR textures counted in the registry while the
// region is loaded and released with it.
#include <gtest/gtest.h>

#include "media/dreamcast/dreamcast.h"
#include "tests/support/streaming_fixture.h"
#include "tools/make_dc_model/dc_model_writer.h"

namespace {

using namespace psx_region;

class DreamcastRegion : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    dc_textures_forget();
  }
  void TearDown() override {
    dc_textures_forget();
    StreamingTest::TearDown();
  }
};

TEST_F(DreamcastRegion, PowerVrTexturesAreCountedWhileTheRegionIsLoaded) {
  // A level of the version-6 layout: an 8-bit texture and two PowerVR ones on its models.
  Region r;
  r.version = 6;
  Palette p = gradient_palette(checksum_of("dcpal"), 256);
  r.palettes = {p};
  r.textures = {checker_texture(checksum_of("dcwall"), kind_8bit, 8, 8, p.checksum)};
  for (const char* name : {"dcfloor", "dcsky"}) {
    psx_region::Texture t;
    t.checksum = checksum_of(name);
    t.kind = kind_dreamcast;
    t.width = t.height = 16;
    r.textures.push_back(t);
  }
  r.models = {box_model(checksum_of("dcbox"), 10, 10, 10, 1), box_model(checksum_of("dcsky"), 50, 50, 50, 2)};
  r.items = {psx_region::Item{0, {0, 0, 0}, {0, 0, 0}, 0, 0x808080}, psx_region::Item{0, {0, 0, 0}, {0, 0, 0}, 1, 0x808080}};
  std::vector<u16> floor(16 * 16, pvr_argb1555(200, 100, 50, true));
  DcTextureRecordSpec twiddled{0x10000, 1, 16, 16, 0, 1, pvr_twiddled(16, 16, floor, false), -1};
  DcTextureRecordSpec vq{0x10000, 2, 16, 16, 0, 3, pvr_vq(16, floor, false), -1};
  const std::vector<u8> file = dc_region_with_textures(write_region(r), {{1, twiddled}, {2, vq}});
  ASSERT_FALSE(file.empty());
  use_data_files({{"DCLEVEL.PSX", std::string(file.begin(), file.end())}});

  const s32 region = load("DCLEVEL");
  ASSERT_GE(region, 0);
  EXPECT_EQ(SpoolRegions[region].processed, 1);
  ASSERT_EQ(dc_texture_count(), 2);
  for (const char* name : {"dcfloor", "dcsky"}) {
    SCOPED_TRACE(name);
    const int number = dc_texture_find(checksum_of(name));
    ASSERT_GT(number, 0);
    EXPECT_EQ(dc_texture_get(number)->references, 1);
    const ::Texture* entry = Spool_FindTextureEntry(checksum_of(name));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->clut, number) << "the entry names its registry number";
    EXPECT_EQ(entry->tpage, 0x180);
  }
  // The 8-bit texture went to video memory as in any region.
  EXPECT_NE(Spool_FindTextureEntry(checksum_of("dcwall")), nullptr);

  ClearRegion(region, 1, 0);
  for (const char* name : {"dcfloor", "dcsky"})
    EXPECT_EQ(dc_texture_get(dc_texture_find(checksum_of(name)))->references, 0) << name;
  EXPECT_EQ(Spool_FindTextureEntry(checksum_of("dcfloor")), nullptr);

  // Loaded again, the registered textures are counted again, not registered twice.
  const s32 again = load("DCLEVEL");
  ASSERT_GE(again, 0);
  EXPECT_EQ(dc_texture_count(), 2);
  EXPECT_EQ(dc_texture_get(dc_texture_find(checksum_of("dcsky")))->references, 1);
}

}  // namespace
