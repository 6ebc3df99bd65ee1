// The native 3D renderer's faces against the game's own emitter on the same faces: lit (by
// each corner's light, by the face's light, by the model's tint), fogged toward a far colour,
// faded, per-corner colours, textured with a texture window, semi-transparent in each mode.
// What the game's packets give the GPU (corner colours, texel coordinates, texture page,
// palette, window, blending) is what the native vertices carry.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "gpu/gl/gl_backend.h"
#include "gpu/gte/precise_vertex.h"
#include "gpu/r3d/r3d.h"
#include "tests/game/world/render/draw_fixture.h"

namespace {

using namespace m3d_gte;

constexpr u32 kFaces = 0x801b8000, kColours = 0x801bc000;
constexpr int kCentreX = 256, kCentreY = 120, kFocal = 100;

// A corner as drawn: screen position, colour, and the face's texturing and blending.
struct Corner {
  s32 x, y;
  int r, g, b;
  bool textured;
  int u, v;
  int page_x, page_y, depth, clut_x, clut_y;
  int win_mask_x, win_mask_y, win_offset_x, win_offset_y;
  bool semi;
  int blend;  // 0 opaque, 1 average or additive or quarter, 2 subtractive
  auto key() const {
    return std::tie(x, y, r, g, b, textured, u, v, page_x, page_y, depth, clut_x, clut_y, win_mask_x, win_mask_y,
                    win_offset_x, win_offset_y, semi, blend);
  }
  bool operator<(const Corner& o) const { return key() < o.key(); }
  bool operator==(const Corner& o) const { return key() == o.key(); }
};

std::ostream& operator<<(std::ostream& out, const Corner& c) {
  out << "(" << c.x << "," << c.y << " rgb " << c.r << " " << c.g << " " << c.b;
  if (c.textured)
    out << " uv " << c.u << " " << c.v << " page " << c.page_x << "," << c.page_y << " depth " << c.depth << " clut "
        << c.clut_x << "," << c.clut_y << " window " << c.win_mask_x << " " << c.win_mask_y << " " << c.win_offset_x
        << " " << c.win_offset_y;
  return out << (c.semi ? " semi " : " opaque ") << c.blend << ")";
}

class NativeFaces : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    emitter_scratch_defaults();
    Scratch_TintColour = 0x70 | 0x50u << 11 | 0x40u << 22;
    M3d_RegionColours = kColours;
    psx_ref<u32>(kColours - 4) = 16;  // the table chunk's size: four entries
    psx_ref<u32>(kColours) = 0x00f02010;
    psx_ref<u32>(kColours + 4) = 0x00104080;
    psx_ref<u32>(kColours + 8) = 0x00ff00ff;
    psx_ref<u32>(kColours + 12) = 0x00336699;
    psx_test_clear(kFaces, 0x4000);
    Scratch_ReflectClut = (112u << 6 | 3u) << 16;  // the reflection map: 4-bit texels, page 2
    Scratch_ReflectPage = 2u << 16;
  }
  void TearDown() override {
    r3d_reset();
    gte_set_precise(false);
    DrawTest::TearDown();
  }
  // The projection of view space (identity rotation, H 100, centre (256, 120)) and a far
  // colour for the fog; the GTE's registers as the drawing of a frame leaves them.
  static void projection() {
    const s16 identity[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
    load_matrix(RT, identity);
    load_vector(TR, 0, 0, 0);
    gte_ctc2(26, kFocal);
    gte_ctc2(24, static_cast<u32>(kCentreX) << 16);
    gte_ctc2(25, static_cast<u32>(kCentreY) << 16);
    gte_ctc2(21, 0x40 << 4);  // far colour (64, 128, 192)
    gte_ctc2(22, 0x80 << 4);
    gte_ctc2(23, 0xC0 << 4);
  }
  // The model's vertices through the item transform, each corner's light word set, and its
  // faces through the emitter (the game's, or the renderer's bound over it).
  void model(const std::vector<SVertex>& v, const std::vector<std::vector<u8>>& list) {
    setup();
    projection();
    vertices_ = v;
    at::M3dAsm_TransformItem(vertices_.data(), static_cast<s32>(vertices_.size()), nullptr, 0);
    M3dVertexExtra* extra = psx_ptr<M3dVertexExtra>(VertexWorkBuffers[1]);
    for (u32 i = 0; i < v.size(); ++i) extra[i].colour = (0x50u + 0x10u * i) | (0x60u - 0x08u * i) << 11 | 0x70u << 22;
    u32 at = kFaces;
    for (const auto& f : list) {
      std::memcpy(psx_ptr<u8>(at), f.data(), f.size());
      at += static_cast<u32>(f.size());
    }
    at::M3dAsm_ProcessPolys(psx_ptr<u8>(kFaces), 0, static_cast<s32>(list.size()));
  }

  // The game's path: the renderer off, the packets walked by the GPU.
  std::vector<Corner> game(const std::vector<SVertex>& v, const std::vector<std::vector<u8>>& list) {
    r3d_reset();
    model(v, list);
    std::vector<Corner> out;
    for (const GpuCall& c : walk()) {
      const PrimState& s = c.state;
      for (const GpuVertex& p : c.v) {
        Corner k{p.x, p.y, p.r, p.g, p.b, s.textured, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, s.semi, 0};
        if (s.textured) {
          k.u = p.u, k.v = p.v;
          k.page_x = s.tpage_x, k.page_y = s.tpage_y, k.depth = s.depth;
          k.clut_x = s.clut_x, k.clut_y = s.clut_y;
          k.win_mask_x = s.win_mask_x, k.win_mask_y = s.win_mask_y;
          k.win_offset_x = s.win_offset_x, k.win_offset_y = s.win_offset_y;
        }
        k.blend = !s.semi ? 0 : s.abr == 2 ? 2 : 1;
        out.push_back(k);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The native path: the renderer on, its batches' vertices, projected as the back end does.
  std::vector<Corner> native(const std::vector<SVertex>& v, const std::vector<std::vector<u8>>& list) {
    r3d_reset();
    unsetenv("ZEPT_RENDER3D");
    r3d_init(1);
    model(v, list);
    const R3dSlotView slot = r3d_slot_view(r3d_current_slot());
    EXPECT_EQ(r3d_stats().stale, 0u);
    std::vector<Corner> out;
    for (int b = 0; b < slot.batch_count; ++b) {
      const R3dBatch& batch = slot.batches[b];
      for (int i = 0; i < batch.vertex_count; ++i) {
        const GlVertex& p = slot.vertices[batch.first_vertex + i];
        const bool textured = (p.info & GL_INFO_TEXTURED) != 0;
        Corner k{static_cast<s32>(std::lround(kFocal * p.x / p.z + kCentreX)),
                 static_cast<s32>(std::lround(kFocal * p.y / p.z + kCentreY)), p.r, p.g, p.b, textured, 0, 0, 0, 0, 0,
                 0, 0, 0xFF, 0xFF, 0, 0, (p.info & GL_INFO_SEMI) != 0, batch.blend};
        if (textured) {
          k.u = static_cast<int>(p.u), k.v = static_cast<int>(p.v);
          k.page_x = (p.info & 15) * 64, k.page_y = ((p.info >> 4) & 1) * 256, k.depth = (p.info >> 7) & 3;
          k.clut_x = (p.clut & 0x3F) * 16, k.clut_y = (p.clut >> 6) & 0x1FF;
          k.win_mask_x = p.win_mask_x, k.win_mask_y = p.win_mask_y;
          k.win_offset_x = p.win_offset_x, k.win_offset_y = p.win_offset_y;
        }
        out.push_back(k);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<SVertex> vertices_;
};

// A face record: flags, corners, colour word, the light offset, then the texture words.
std::vector<u8> face(u16 flags, const u8 (&c)[4], u32 colour, u16 light = 0, std::vector<u32> texture = {}) {
  std::vector<u8> f(16 + 4 * texture.size());
  const u16 size = static_cast<u16>(f.size());
  std::memcpy(&f[0], &flags, 2);
  std::memcpy(&f[2], &size, 2);
  std::memcpy(&f[4], c, 4);
  std::memcpy(&f[8], &colour, 4);
  std::memcpy(&f[12], &light, 2);
  for (size_t i = 0; i < texture.size(); ++i) std::memcpy(&f[16 + 4 * i], &texture[i], 4);
  return f;
}

// A square at depth z facing the eye, 20 pixels across on the screen.
std::vector<SVertex> square(s16 z) {
  const s16 h = static_cast<s16>(z / 10);
  return {{static_cast<s16>(-h), static_cast<s16>(-h), z, 0}, {h, static_cast<s16>(-h), z, 0},
          {static_cast<s16>(-h), h, z, 0}, {h, h, z, 0}};
}

TEST_F(NativeFaces, EveryKindOfFaceIsDrawnAsTheGamesEmitterDrawsIt) {
  // Texture words: u0 v0 CLUT, u1 v1 page, u2 v2 u3 v3 (and the window word).
  const u32 clut = (100u << 6 | 3u) << 16, page = (0x80u | 5u) << 16;  // 8-bit texels, page 5
  const std::vector<u32> texture = {clut | 10 | 20 << 8, page | 60 | 20 << 8, 10 | 70 << 8 | (60 | 70 << 8) << 16};
  std::vector<u32> windowed = texture;
  windowed.push_back(0xE2000000u | 0x1E | 0x1C << 5 | 0x15 << 10 | 0x0B << 15);  // offsets beyond the masks
  struct Case {
    const char* what;
    s16 z;
    u32 emitter_flags;
    std::vector<u8> face;
  } cases[] = {
      {"flat", 1000, 0x80000000u, face(0x80, {0, 1, 2, 3}, 0x00306090)},
      {"flat triangle", 1000, 0x80000000u, face(0x90, {0, 1, 2, 3}, 0x00306090)},
      {"lit by its corners", 1000, 0x80000000u, face(0x8C, {0, 1, 2, 3}, 0x00806040)},
      {"lit by the face's light", 1000, 0x80000000u, face(0x84, {0, 1, 2, 3}, 0x00806040, 16)},
      {"tinted by the model", 1000, 0x80000000u, face(0x88, {0, 1, 2, 3}, 0x00806040)},
      {"colours from the table", 1000, 0x80000000u, face(0x880, {0, 1, 2, 3}, 0x03020100)},
      {"colours past the table", 1000, 0x80000000u, face(0x880, {0, 1, 2, 3}, 0x07060100)},
      {"table colours lit by the corners", 1000, 0x80000000u, face(0x88C, {0, 1, 2, 3}, 0x00010203)},
      {"fogged", 6300, 0x80000000u, face(0x80, {0, 1, 2, 3}, 0x00306090)},
      {"fogged and lit", 6300, 0x80000000u, face(0x8C, {0, 1, 2, 3}, 0x00806040)},
      {"fogged in a fading model", 6300, 0x00204060u, face(0x80, {0, 1, 2, 3}, 0x00306090)},
      {"textured", 1000, 0x80000000u, face(0x83, {0, 1, 2, 3}, 0x00808080, 0, texture)},
      {"textured and lit", 1000, 0x80000000u, face(0x8F, {0, 1, 2, 3}, 0x00808080, 0, texture)},
      {"textured with a window", 1000, 0x80000000u, face(0xA3, {0, 1, 2, 3}, 0x00808080, 0, windowed)},
      {"reflection-mapped", 1000, 0x80000000u, face(0x82, {0, 1, 2, 3}, 0x00808080)},
      {"reflection-mapped, lit by the face's light", 1000, 0x80000000u, face(0x86, {0, 1, 2, 3}, 0x00808080, 16)},
      {"reflection-mapped, tinted", 1000, 0x80000000u, face(0x8A, {0, 1, 2, 3}, 0x00808080)},
      {"reflection-mapped, lit by its corners", 1000, 0x80000000u, face(0x8E, {0, 1, 2, 3}, 0x00806040)},
      {"reflection-mapped, colours from the table", 1000, 0x80000000u, face(0x882, {0, 1, 2, 3}, 0x03020100)},
      {"semi-transparent, average", 1000, 0x80000000u, face(0x40, {0, 1, 2, 3}, 0x00306090)},
      {"semi-transparent, subtractive", 1000, 0x80000000u, face(0x140, {0, 1, 2, 3}, 0x00306090)},
      {"semi-transparent textured, additive", 1000, 0x80000000u, face(0xC3, {0, 1, 2, 3}, 0x00808080, 0, texture)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_EmitterFlags = c.emitter_flags;
    const std::vector<Corner> a = game(square(c.z), {c.face});
    Scratch_EmitterFlags = c.emitter_flags;
    std::vector<Corner> b = native(square(c.z), {c.face});
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    // The float projection lands within a pixel of the GTE's: each native corner takes the
    // position of the game's corner it lies on (the corners are 20 pixels apart).
    for (Corner& k : b) {
      for (const Corner& g : a)
        if (std::abs(g.x - k.x) <= 2 && std::abs(g.y - k.y) <= 2) {
          k.x = g.x, k.y = g.y;
          break;
        }
    }
    std::sort(b.begin(), b.end());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i], a[i]) << "corner " << i;
  }
}

}  // namespace
