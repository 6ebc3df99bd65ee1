// Ground shadows and ellipsoids of animated parts: the quads' corners against a double-precision
// outline of the part's box, the conditions that draw nothing, the blending and texture words,
// the ordering-table entry, and what the GPU draws of them.
#include "game/world/bits/bits.h"
#include "gpu/geom/geom.h"
#include "tests/game/world/render/draw_fixture.h"

namespace {

constexpr u32 kShadowTexture = kDrawObjects, kFrameTexture = kDrawObjects + 0x40;

struct D3 {
  double x, y, z;
  D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  D3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
double dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(const D3& a, const D3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 unit(const D3& a) { return a * (1.0 / std::sqrt(dot(a, a))); }
D3 apply(const MATRIX& p, const D3& v) {
  D3 r{};
  double* o[3] = {&r.x, &r.y, &r.z};
  for (int i = 0; i < 3; ++i) *o[i] = (p.m[i][0] * v.x + p.m[i][1] * v.y + p.m[i][2] * v.z) / 4096.0;
  return r;
}
D3 apply_transposed(const MATRIX& p, const D3& v) {
  D3 r{};
  double* o[3] = {&r.x, &r.y, &r.z};
  for (int i = 0; i < 3; ++i) *o[i] = (p.m[0][i] * v.x + p.m[1][i] * v.y + p.m[2][i] * v.z) / 4096.0;
  return r;
}

// The outline of the part's box (whole units, like every model's box) taken as an ellipsoid of
// half extents h x scale, seen along d: centre and two half sides in world units.
struct RefOutline {
  D3 c, u, v;
};
RefOutline reference(const SModel* part, const MATRIX& p, const D3& scale, const D3& d) {
  const double s[3] = {scale.x, scale.y, scale.z};
  double h[3];
  D3 centre{};
  double* cc[3] = {&centre.x, &centre.y, &centre.z};
  for (int i = 0; i < 3; ++i) {
    *cc[i] = (part->box[i][0] + part->box[i][1]) * 16 / 2.0;
    h[i] = std::max(1.0, (part->box[i][0] - part->box[i][1]) * 16 / 2.0 * s[i]);
  }
  RefOutline o;
  o.c = apply(p, centre) * (1.0 / 16) + D3{double(p.t[0]), double(p.t[1]), double(p.t[2])};
  const D3 m = unit(apply_transposed(p, d));
  const D3 e = unit({m.x / h[0], m.y / h[1], m.z / h[2]});
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(e[i]) < std::fabs(e[axis])) axis = i;
  const D3 a{axis == 0 ? 1.0 : 0, axis == 1 ? 1.0 : 0, axis == 2 ? 1.0 : 0};
  const D3 u = unit(cross(e, a)), v = cross(e, u);
  o.u = apply(p, {h[0] * u.x, h[1] * u.y, h[2] * u.z}) * (1.0 / 16);
  o.v = apply(p, {h[0] * v.x, h[1] * v.y, h[2] * v.z}) * (1.0 / 16);
  return o;
}

class Ellipsoids : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    at::InitGeom();  // the average-depth factors
    setup();
    shadow_tex_ = make_texture(kShadowTexture, BIT_SHADOW_TEXTURE, 10, 20, 0x7c31, 0x007f);
    shadow_tex_->u1 = 41, shadow_tex_->v1 = 20, shadow_tex_->u2 = 10, shadow_tex_->v2 = 51;
    shadow_tex_->u3 = 41, shadow_tex_->v3 = 51;
    frame_tex_ = make_texture(kFrameTexture, 0x333, 0, 0, 0x7c32, 0x0015);
    frame_tex_->u1 = 16, frame_tex_->u3 = 16, frame_tex_->v2 = 16, frame_tex_->v3 = 16;
    Bit_ShadowTexture = psx_addr(shadow_tex_);
    part_ = box(10, 0, -20, 5);
    p_ = placed({0, 300, 100, 0}, 20, -30, 600);
  }
  void TearDown() override {
    Bit_ShadowTexture = 0;
    DrawTest::TearDown();
  }
  // A part model of that box (whole units): x and z half sizes around 0, y from y0 down to y1.
  SModel* box(s16 hx, s16 y0, s16 y1, s16 hz) {
    RegionBuilder r(5, kDrawRegion + 0x4000 + 0x100 * boxes_++);
    ModelSpec& m = r.add_model(0x50);
    m.box[0][0] = hx, m.box[0][1] = static_cast<s16>(-hx);
    m.box[1][0] = y0, m.box[1][1] = y1;
    m.box[2][0] = hz, m.box[2][1] = static_cast<s16>(-hz);
    r.build();
    return r.model(0);
  }
  static MATRIX placed(const SVECTOR& angles, s32 x, s32 y, s32 z) {
    MATRIX p{};
    at::M3dAsm_RotMatrix(&angles, &p);
    p.t[0] = x, p.t[1] = y, p.t[2] = z;
    return p;
  }

  // One call; the quad it made (null for none) and its entry.
  struct Quad {
    const u32* words = nullptr;
    u32 entry = 0;
  };
  Quad shadow(const s16 (&normal)[3], const CVector& ground, const SVECTOR& direction, u32 colour = 0x404040) {
    return made([&] { at::M3dElips_RenderShadow(part_, &p_, normal, &ground, &direction, colour); });
  }
  Quad ellipsoid(s32 size, s32 bias, u32 colour = 0x206080) {
    return made([&] { at::M3dElips_RenderEllipsoid(part_, &p_, colour, size, bias, psx_addr(frame_tex_)); });
  }
  template <typename F>
  Quad made(F&& call) {
    const u32 before = PrimPtr;
    call();
    Quad q;
    if (PrimPtr == before) return q;
    EXPECT_EQ(PrimPtr, before + 40) << "one quad of ten words";
    q.words = psx_ptr<u32>(before);
    for (u32 e : used_entries())
      for (u32 p : packets_at(e))
        if (p == before) q.entry = e;
    return q;
  }
  // Expects the quad's corners at the projections of c -+ u -+ v (world units).
  void expect_corners(const Quad& q, const D3& c, const D3& u, const D3& v, const char* what) {
    ASSERT_TRUE(q.words) << what;
    const D3 corner[4] = {c - u - v, c + u - v, c - u + v, c + u + v};
    double depth = 0;
    for (u32 k = 0; k < 4; ++k) {
      double sx, sy, vz;
      project(corner[k].x, corner[k].y, corner[k].z, &sx, &sy, &vz);
      const u32 w = q.words[2 + 2 * k];
      EXPECT_NEAR(static_cast<s16>(w), sx, 2.0) << what << " corner " << k;
      EXPECT_NEAR(static_cast<s16>(w >> 16), sy, 2.0) << what << " corner " << k;
      depth += vz;
    }
    EXPECT_NEAR(q.entry, depth / 16, 1.0) << what << ": the average depth's entry";
  }

  Texture* shadow_tex_ = nullptr;
  Texture* frame_tex_ = nullptr;
  SModel* part_ = nullptr;
  MATRIX p_{};
  u32 boxes_ = 0;
};

constexpr s16 kUp[3] = {0, -4096, 0};
const CVector kGround{20 << 12, 40 << 12, 600 << 12};

TEST_F(Ellipsoids, AShadowIsThePartsOutlineAlongTheLightProjectedOntoTheGround) {
  struct Case {
    s16 n[3];
    SVECTOR d;
    const char* what;
  };
  for (const Case& c : {Case{{0, -4096, 0}, {0, -4096, 0, 0}, "straight down"},
                        Case{{0, -4096, 0}, {900, -3800, 1300, 0}, "slanting light"},
                        Case{{400, -4060, -300}, {-700, -3900, 900, 0}, "sloping ground"}}) {
    setup();
    const Quad q = shadow(c.n, kGround, c.d);
    const D3 n{double(c.n[0]), double(c.n[1]), double(c.n[2])}, d{double(c.d.vx), double(c.d.vy), double(c.d.vz)};
    const RefOutline o = reference(part_, p_, {1.25, 1.375, 1.25}, d);
    const D3 g{20, 40, 600};
    const D3 cp = o.c + d * (dot(n, g - o.c) / dot(n, d));
    const D3 up = o.u - d * (dot(n, o.u) / dot(n, d)), vp = o.v - d * (dot(n, o.v) / dot(n, d));
    expect_corners(q, cp, up, vp, c.what);
    EXPECT_NEAR(dot(n, cp - g) / 4096, 0, 1.5) << c.what << ": the centre on the ground";
  }
}

// The shadow's corners as the game's own integer steps give them, in whole units: the box centre
// and half extents truncated, r = (hx + hy + hz) / 3, the sides scaled by
// (hx x hy / r x hz x L / r) >> 12 before S and P map them back, and the projection onto the
// ground. The outline the renderer builds at 16x follows the exact geometry instead (within the
// two pixels the test above allows); the game's integers lie within two units of it.
struct IntOutline {
  s32 c[3], u[3], v[3];
};
IntOutline game_integers(const SModel* part, const MATRIX& p, const s16 (&n)[3], const CVector& ground,
                         const SVECTOR& dir) {
  auto apply_p = [&](const s32* a, s32* out) {
    for (int i = 0; i < 3; ++i)
      out[i] = static_cast<s32>((s64{p.m[i][0]} * a[0] + s64{p.m[i][1]} * a[1] + s64{p.m[i][2]} * a[2]) >> 12);
  };
  const s32 d[3] = {dir.vx, dir.vy, dir.vz};
  IntOutline o{};
  s32 centre[3], h[3];
  for (int i = 0; i < 3; ++i) {
    centre[i] = (part->box[i][0] + part->box[i][1]) >> 1;
    h[i] = (part->box[i][0] - part->box[i][1]) >> 1;
  }
  h[0] = h[0] * 5 >> 2, h[1] = h[1] * 11 >> 3, h[2] = h[2] * 5 >> 2;
  apply_p(centre, o.c);
  for (int i = 0; i < 3; ++i) o.c[i] += p.t[i];
  const s32 r = (h[0] + h[1] + h[2]) / 3;
  CVector m{};
  for (int i = 0; i < 3; ++i)
    (&m.x)[i] = static_cast<s32>((s64{p.m[0][i]} * d[0] + s64{p.m[1][i]} * d[1] + s64{p.m[2][i]} * d[2]) >> 12);
  at::M3dUtils_NormaliseVector(&m);
  s32 e[3];
  for (int i = 0; i < 3; ++i) e[i] = static_cast<s32>((s64{(&m.x)[i]} * (r * 4096 / h[i])) >> 12);
  const s32 length = static_cast<s32>(std::lround(std::sqrt(double(e[0]) * e[0] + double(e[1]) * e[1] + double(e[2]) * e[2])));
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(e[i]) < std::abs(e[axis])) axis = i;
  const s32 a[3] = {axis == 0 ? 4096 : 0, axis == 1 ? 4096 : 0, axis == 2 ? 4096 : 0};
  auto cross4 = [](const s32* x, const s32* y, s32* out) {
    out[0] = (x[1] * y[2] - x[2] * y[1]) >> 12;
    out[1] = (x[2] * y[0] - x[0] * y[2]) >> 12;
    out[2] = (x[0] * y[1] - x[1] * y[0]) >> 12;
  };
  s32 u[3], v[3];
  cross4(e, a, u);
  CVector un{u[0], u[1], u[2]};
  at::M3dUtils_NormaliseVector(&un);
  u[0] = un.x, u[1] = un.y, u[2] = un.z;
  cross4(e, u, v);
  const s32 k = static_cast<s32>((s64{h[0] * h[1] / r} * h[2] * length / r) >> 12);
  s32 us[3], vs[3];
  for (int i = 0; i < 3; ++i) {
    us[i] = static_cast<s32>((s64{u[i]} * k >> 12) * h[i] / r);
    vs[i] = static_cast<s32>((s64{v[i]} * k >> 12) * h[i] / r);
  }
  apply_p(us, o.u);
  apply_p(vs, o.v);
  // Onto the ground along d.
  const s64 nd = (s64{n[0]} * d[0] + s64{n[1]} * d[1] + s64{n[2]} * d[2]) >> 12;
  auto along = [&](s32* q, s64 offset) {
    const s64 t = (offset << 12) / nd;
    for (int i = 0; i < 3; ++i) q[i] += static_cast<s32>((d[i] * t) >> 12);
  };
  const s32 g[3] = {ground.x >> 12, ground.y >> 12, ground.z >> 12};
  const s32 w[3] = {g[0] - o.c[0], g[1] - o.c[1], g[2] - o.c[2]};
  auto ndot = [&](const s32* x) { return (s64{n[0]} * x[0] + s64{n[1]} * x[1] + s64{n[2]} * x[2]) >> 12; };
  along(o.c, ndot(w));
  along(o.u, -ndot(o.u));
  along(o.v, -ndot(o.v));
  return o;
}

// Kept as the exact geometry, not the game's integers: their centres agree within two units
// (the half unit of an odd box sum, the truncations along the way), and so do the corners of a
// part whose shadow extents are nearly equal, lit from straight above. The game's side scale,
// r x (hx hy hz / r^3) x (L / 4096) where the geometry needs r, draws the sides of a flatter part
// (or any part under a slanting light) shorter.
TEST_F(Ellipsoids, TheGamesIntegerShadowAgreesWithTheExactOneForAnEvenPart) {
  struct Case {
    s16 n[3];
    SVECTOR d;
    const char* what;
  };
  const Case cases[] = {{{0, -4096, 0}, {0, -4096, 0, 0}, "straight down"},
                        {{0, -4096, 0}, {900, -3800, 1300, 0}, "slanting light"},
                        {{400, -4060, -300}, {-700, -3900, 900, 0}, "sloping ground"}};
  SModel* flat = part_;
  SModel* even = box(10, 0, -20, 10);  // shadow extents 12.5, 13.75, 12.5
  for (SModel* part : {even, flat}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(part == even ? "even" : "flat");
      const IntOutline o = game_integers(part, p_, c.n, kGround, c.d);
      const D3 n{double(c.n[0]), double(c.n[1]), double(c.n[2])}, d{double(c.d.vx), double(c.d.vy), double(c.d.vz)};
      const RefOutline e = reference(part, p_, {1.25, 1.375, 1.25}, d);
      const D3 g{20, 40, 600};
      const D3 cp = e.c + d * (dot(n, g - e.c) / dot(n, d));
      const D3 up = e.u - d * (dot(n, e.u) / dot(n, d)), vp = e.v - d * (dot(n, e.v) / dot(n, d));
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(o.c[i], cp[i], 2.0) << c.what << " centre " << i;
      const s32 sign[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
      double longest_game = 0, longest_exact = 0;
      for (u32 k = 0; k < 4; ++k) {
        const D3 exact = cp + up * sign[k][0] + vp * sign[k][1];
        double game2 = 0, exact2 = 0;
        for (int i = 0; i < 3; ++i) {
          const double gi = o.c[i] + sign[k][0] * o.u[i] + sign[k][1] * o.v[i];
          if (part == even && c.d.vx == 0) {
            EXPECT_NEAR(gi, exact[i], 2.0) << c.what << " corner " << k << " axis " << i;
          }
          game2 += (gi - o.c[i]) * (gi - o.c[i]);
          exact2 += (exact[i] - cp[i]) * (exact[i] - cp[i]);
        }
        longest_game = std::max(longest_game, game2);
        longest_exact = std::max(longest_exact, exact2);
      }
      if (part == flat) {
        EXPECT_LT(std::sqrt(longest_game), 0.8 * std::sqrt(longest_exact)) << c.what;
      }
    }
  }
}

TEST_F(Ellipsoids, ShadowsNeedALightFromAboveAPartAboveTheGroundAndATexture) {
  const CVector below{20 << 12, -60 << 12, 600 << 12};  // above the part's centre (y -40)
  struct Case {
    s16 dy;
    const CVector* ground;
    bool texture;
    bool drawn;
    const char* what;
  };
  for (const Case& c : {Case{-1024, &kGround, true, true, "n . d = 1024"}, Case{-1023, &kGround, true, false, "1023"},
                        Case{4096, &kGround, true, false, "from below"}, Case{-4096, &below, true, false, "part under ground"},
                        Case{-4096, &kGround, false, false, "no shadow texture"}}) {
    setup();
    Bit_ShadowTexture = c.texture ? psx_addr(shadow_tex_) : 0;
    const Quad q = shadow(kUp, *c.ground, {0, c.dy, 0, 0});
    EXPECT_EQ(q.words != nullptr, c.drawn) << c.what;
  }
  Bit_ShadowTexture = psx_addr(shadow_tex_);
  // A flat part counts one unit thick; a box of nothing has no outline.
  part_ = box(10, 0, 0, 5);
  setup();
  EXPECT_TRUE(shadow(kUp, kGround, {0, -4096, 0, 0}).words) << "flat";
  part_ = box(0, 0, 0, 0);
  setup();
  EXPECT_FALSE(shadow(kUp, kGround, {0, -4096, 0, 0}).words) << "all zero";
}

TEST_F(Ellipsoids, AnEllipsoidFacesTheCameraAndGrowsWithItsSize) {
  for (s32 size : {4096, 8192, 2048}) {
    setup();
    const Quad q = ellipsoid(size, 0);
    const D3 cam{0, 0, 0};
    const RefOutline first = reference(part_, p_, {1, 1, 1}, {0, 0, 1});
    const D3 d = unit(first.c - cam);
    const double k = size / 4096.0;
    const RefOutline o = reference(part_, p_, {k, k, k}, d);
    expect_corners(q, o.c, o.u, o.v, size == 4096 ? "4096" : size == 8192 ? "8192" : "2048");
  }
  // Twice the size: twice as wide on the screen.
  setup();
  const Quad one = ellipsoid(4096, 0);
  const Quad two = ellipsoid(8192, 0);
  auto width = [](const Quad& q) {
    return std::hypot(static_cast<s16>(q.words[8]) - static_cast<s16>(q.words[2]),
                      static_cast<s16>(q.words[8] >> 16) - static_cast<s16>(q.words[2] >> 16));
  };
  EXPECT_NEAR(width(two), 2 * width(one), 2);
}

TEST_F(Ellipsoids, QuadsForceTheirBlendingLowerTheFarCornersAndSortByTheAverageDepth) {
  const Quad s = shadow(kUp, kGround, {0, -4096, 0, 0}, 0x00112233);
  ASSERT_TRUE(s.words);
  EXPECT_EQ(s.words[0] >> 24, 9u);
  EXPECT_EQ(s.words[1], 0x2e112233u) << "textured, semi-transparent";
  EXPECT_EQ(s.words[3], 0x7c31u << 16 | (20 << 8 | 10));
  EXPECT_EQ(s.words[5], u32{(0x007f & 0xff9f) | 0x40} << 16 | (20 << 8 | 40)) << "subtractive; u1 lowered";
  EXPECT_EQ(s.words[7], u32{50 << 8 | 10}) << "v2 lowered";
  EXPECT_EQ(s.words[9], u32{50 << 8 | 40}) << "both of corner 3 lowered";

  const Quad e = ellipsoid(4096, 3, 0x01204060);
  ASSERT_TRUE(e.words);
  EXPECT_EQ(e.words[1], 0x2e204060u) << "the colour word given, with the quad's code";
  EXPECT_EQ(e.words[5] >> 16, u32{(0x0015 & 0xff9f) | 0x20}) << "additive";
  EXPECT_EQ(e.words[3] >> 16, 0x7c32u);
  EXPECT_EQ(e.words[5] & 0xffff, 15u);
  const Quad plain = ellipsoid(4096, 0);
  EXPECT_EQ(e.entry, plain.entry + 3) << "the depth bias in entries";
  EXPECT_EQ(ellipsoid(4096, 5000).entry, 4095u) << "at most the last entry";
  EXPECT_EQ(ellipsoid(4096, -5000).entry, 0u) << "at least the first";
}

TEST_F(Ellipsoids, BothAreDroppedWithoutRoomForTenWords) {
  for (u32 room : {39u, 40u}) {
    setup();
    PrimLimit = PrimPtr + room;
    EXPECT_EQ(shadow(kUp, kGround, {0, -4096, 0, 0}).words != nullptr, room == 40) << room;
    PrimLimit = PrimPtr + room;
    EXPECT_EQ(ellipsoid(4096, 0).words != nullptr, room == 40) << room;
  }
  // No frame texture: no ellipsoid.
  const u32 before = PrimPtr;
  at::M3dElips_RenderEllipsoid(part_, &p_, 0, 4096, 0, 0);
  EXPECT_EQ(PrimPtr, before);
}

TEST_F(Ellipsoids, TheGpuDrawsAShadowSubtractivelyAndAnEllipsoidAdditively) {
  ASSERT_TRUE(shadow(kUp, kGround, {0, -4096, 0, 0}).words);
  const auto shadow_triangles = walk();
  ASSERT_EQ(shadow_triangles.size(), 2u);
  for (const GpuCall& c : shadow_triangles) {
    EXPECT_TRUE(c.state.textured);
    EXPECT_TRUE(c.state.semi);
    EXPECT_EQ(c.state.abr, 2) << "subtract";
  }
  setup();
  ASSERT_TRUE(ellipsoid(4096, 0).words);
  const auto glow = walk();
  ASSERT_EQ(glow.size(), 2u);
  EXPECT_EQ(glow[0].state.abr, 1) << "add";
}

}  // namespace
