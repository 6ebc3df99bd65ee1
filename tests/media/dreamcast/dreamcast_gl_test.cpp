// Registered Dreamcast textures as the OpenGL back end draws them: decoded from the registry on
// first use, and dropped when the last region that uses them goes.
#include <cstdlib>

#include "media/dreamcast/dreamcast.h"
#include "tests/gpu/gl/gl_fixture.h"
#include "tools/make_dc_model/dc_model_writer.h"

namespace {

gl_hook_dc_texture_decode_fn registry_decode = nullptr;
int decodes = 0;
u8* counted_decode(int number, int* w, int* h) {
  ++decodes;
  return registry_decode(number, w, h);
}

class DreamcastTextures : public GlTest {
 protected:
  void SetUp() override {
    registry_decode = gl_hook_dc_texture_decode;
    ASSERT_NE(registry_decode, nullptr) << "the registry fills the back end's decoding hook";
    gl_hook_dc_texture_decode = counted_decode;
    decodes = 0;
    dc_textures_forget();
    start(1);
  }
  void TearDown() override {
    gl_hook_dc_texture_decode = registry_decode;
    dc_textures_forget();
    GlTest::TearDown();
  }
  // A 16 x 16 sprite of texture `number` (the draw mode's replacement bit marks a Dreamcast
  // texture).
  static void sprite(int number, int x, int y) {
    gp0({0xE1000000 | GPU_DRAW_MODE_REPLACEMENT, 0x65808080, xy(x, y), static_cast<u32>(number) << 16,
         16 << 16 | 16});
  }
};

TEST_F(DreamcastTextures, DrawnFromTheRegistryAndReleasedWithTheLastUser) {
  const std::vector<u8> red = pvr_rectangle(std::vector<u16>(16 * 16, pvr_argb1555(255, 0, 0, true)));
  const std::vector<u8> green = pvr_rectangle(std::vector<u16>(16 * 16, pvr_argb1555(0, 255, 0, true)));
  const int a = dc_texture_register(0xAA, 16, 16, 0, 9, red.data(), static_cast<u32>(red.size()));
  const int b = dc_texture_register(0xBB, 16, 16, 0, 9, green.data(), static_cast<u32>(green.size()));
  load_fill(0, 0, 64, 16, 0);
  dc_texture_ref(a, 1);
  dc_texture_ref(a, 1);
  sprite(a, 0, 0);
  sprite(b, 16, 0);
  EXPECT_EQ(store(8, 8, 1, 1)[0], 0x001F) << "red";
  EXPECT_EQ(store(24, 8, 1, 1)[0], 0x03E0) << "green";
  EXPECT_EQ(decodes, 2);
  dc_texture_ref(a, -1);  // one region still uses it
  sprite(a, 32, 0);
  store(40, 8, 1, 1);
  EXPECT_EQ(decodes, 2);
  dc_texture_ref(a, -1);  // the last one goes: the back end's copy goes too
  sprite(a, 48, 0);
  EXPECT_EQ(store(56, 8, 1, 1)[0], 0x001F);
  EXPECT_EQ(decodes, 3) << "decoded again from the registry";
}

}  // namespace
