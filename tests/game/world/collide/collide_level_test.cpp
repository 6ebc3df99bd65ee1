// The synthetic level's two environments streamed by the loader (their grids installed by the
// region processor's call, the renderer's fix-up), with platforms of random triangles and quads,
// turned and scaled: random lines through the world query against a double-precision test of
// every face of every item.
#include <cmath>
#include <optional>
#include <random>

#include "game/world/collide/collide.h"
#include "game/world/geom/geom.h"
#include "game/world/render/render.h"
#include "tests/game/world/geom/geom_fixture.h"
#include "tests/support/streaming_fixture.h"

namespace {

using psx_region::box_model;
using psx_region::LevelFile;
using psx_region::Model;
using psx_region::Polygon;
using psx_region::Region;
constexpr s32 unit = 4096;
constexpr u32 platform_area = 0x801f4000;

struct D3 {
  double x, y, z;
  D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  D3 operator*(double k) const { return {x * k, y * k, z * k}; }
};
double dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(const D3& a, const D3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(const D3& a) { return std::sqrt(dot(a, a)); }

// A face in world space: its outline in order and its front normal.
struct WorldFace {
  std::vector<D3> outline;
  D3 normal;
  bool trigger;
  bool environment;
};

// The rotation of three 12-bit angles: about y, then x, then z.
std::array<D3, 3> rotation(const s16* angles) {
  const double k = 2 * M_PI / 4096, ax = angles[0] * k, ay = angles[1] * k, az = angles[2] * k;
  const double sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay), sz = std::sin(az),
               cz = std::cos(az);
  // Ry Rx Rz, row by row.
  return {D3{cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx}, D3{cx * sz, cx * cz, -sx},
          D3{-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx}};
}

void add_faces(std::vector<WorldFace>& out, const Item* item, SModel* model, const s16* scale, bool env) {
  const auto r = rotation(item->angles);
  const D3 pos{item->pos[0] / 4096.0, item->pos[1] / 4096.0, item->pos[2] / 4096.0};
  auto world = [&](const SVertex& v) {
    const D3 s{v.x * (scale ? scale[0] / 4096.0 : 1), v.y * (scale ? scale[1] / 4096.0 : 1),
               v.z * (scale ? scale[2] / 4096.0 : 1)};
    return pos + D3{dot(r[0], s), dot(r[1], s), dot(r[2], s)};
  };
  const SVertex* v = model_vertices(model);
  u8* face = model_faces(model);
  for (u32 i = 0; i < model->face_count; ++i) {
    const SFace* f = reinterpret_cast<const SFace*>(face);
    const u32 word = *reinterpret_cast<const u32*>(face + 12);
    face += f->size;
    if (((word >> 16) & 3) == 1 || (word & 0x200000)) continue;
    WorldFace w;
    const bool tri = f->flags & FACE_TRIANGLE;
    for (int k : tri ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1, 3, 2}) w.outline.push_back(world(v[f->vertex[k]]));
    // The front: opposite the right-hand turn of the outline.
    const D3 n = cross(w.outline[2] - w.outline[0], w.outline[1] - w.outline[0]);
    w.normal = n * (1 / norm(n));
    w.trigger = word & 0x20000;
    w.environment = env;
    out.push_back(w);
  }
}

struct Crossing {
  double t;  // whole units along the line
  D3 point;
  D3 normal;
};
enum class Verdict { hit, miss, unsure };

// A line against one face: a hit with a margin of a unit from every edge and from the line's
// ends (the query's reach is 2 units past the end), a clear miss, or too close to call.
Verdict cross_face(const WorldFace& f, const D3& s, const D3& e, Crossing* out) {
  const D3 d = e - s;
  const double len = norm(d);
  const double facing = dot(f.normal, d);
  if (facing >= 0) return Verdict::miss;  // a back face, or alongside
  const double t = dot(f.normal, f.outline[0] - s) / facing;
  const double along = t * len;
  if (along < -1 || along > len + 3) return Verdict::miss;
  const D3 p = s + d * t;
  double inside = 1e9;
  for (std::size_t i = 0; i < f.outline.size(); ++i) {
    const D3 a = f.outline[i], b = f.outline[(i + 1) % f.outline.size()];
    const D3 in = cross(b - a, f.normal);  // towards the inside for this winding
    inside = std::min(inside, dot(p - a, in) / norm(in) * (dot(in, f.outline[(i + 2) % f.outline.size()] - a) < 0 ? -1 : 1));
  }
  if (inside < -1) return Verdict::miss;
  if (inside < 1 || along < 1 || along > len - 1 || -facing / len < 0.15) return Verdict::unsure;
  *out = {along, p, f.normal};
  return Verdict::hit;
}

class LevelCollision : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    use_world_fix_up();
    install_geometry();
    game_image_seed("render");
    game_image_seed("collide");
    M3dColij_CameraQuery = M3dColij_PhysicsQuery = M3dColij_InAirQuery = M3dColij_SightQuery = 0;
    at::M3dZone_ClearAll();
    at::M3dColij_ResetCache();
    PlatformList = nullptr;
  }
  void TearDown() override {
    PlatformList = nullptr;
    StreamingTest::TearDown();
  }

  // Random triangles and parallelogram quads of integer corners within a 40-unit cube.
  static Model random_model(std::mt19937& rng, u32 checksum) {
    std::uniform_int_distribution<s32> c(-40, 40), edge(-30, 30);
    std::vector<Polygon> polys;
    while (polys.size() < 24) {
      const std::array<s16, 3> a{s16(c(rng)), s16(c(rng)), s16(c(rng))};
      const std::array<s16, 3> u{s16(edge(rng)), s16(edge(rng)), s16(edge(rng))}, v{s16(edge(rng)), s16(edge(rng)), s16(edge(rng))};
      const D3 n = cross({double(u[0]), double(u[1]), double(u[2])}, {double(v[0]), double(v[1]), double(v[2])});
      if (norm(n) < 200) continue;  // too thin
      auto at = [&](int i, int j) { return std::array<s16, 3>{s16(a[0] + i * u[0] + j * v[0]), s16(a[1] + i * u[1] + j * v[1]), s16(a[2] + i * u[2] + j * v[2])}; };
      Polygon p;
      p.outline = polys.size() % 2 ? std::vector<std::array<s16, 3>>{at(0, 0), at(1, 0), at(1, 1), at(0, 1)}
                                   : std::vector<std::array<s16, 3>>{at(0, 0), at(1, 0), at(0, 1)};
      p.front = {s32(c(rng)), s32(c(rng)), s32(c(rng))};
      polys.push_back(p);
    }
    return psx_region::polygon_model(checksum, polys);
  }

  CBody* platform(u32 index, s32 region, u16 model, CVector pos, CSVector angles, std::array<s16, 3> scale) {
    CBody* b = psx_ptr<CBody>(platform_area + 0x200 * index);
    std::memset(b, 0, sizeof(CBody));
    b->pos[0] = pos.x * unit, b->pos[1] = pos.y * unit, b->pos[2] = pos.z * unit;
    b->angles[0] = angles.x, b->angles[1] = angles.y, b->angles[2] = angles.z;
    b->model = model;
    b->region = u8(region);
    if (scale[0] != 4096 || scale[1] != 4096 || scale[2] != 4096) {
      b->flags |= ITEM_SCALED;
      std::memcpy(b->scale, scale.data(), 6);
    }
    b->next = psx_addr(PlatformList);
    PlatformList = b;
    return b;
  }
};

TEST_F(LevelCollision, RandomLinesAgreeWithADoublePrecisionTest) {
  std::mt19937 rng(7);
  std::vector<LevelFile> files = psx_region::demo_level();
  Region plat;
  plat.models = {random_model(rng, 0x7001), random_model(rng, 0x7002), box_model(0x7003, 20, 10, 15, -1)};
  files.push_back({"ZPLAT", plat});
  use_region_files(files);
  // Two environments, their grids through the region processor; the platforms' region.
  Spool_PSX("ZENVA", 1, 0);
  Spool_PSX("ZENVB", 1, 0);
  const s32 plat_region = Spool_PSX("ZPLAT", 0, 0);
  Spool_Sync();
  ASSERT_EQ(M3dZone_Grids[0].active, 1);
  ASSERT_EQ(M3dZone_Grids[1].active, 1);
  ASSERT_EQ(M3dZone_Grids[1].min_x, 200 * unit);
  // Two turned platforms of random faces, and a box stretched differently along each axis.
  platform(0, plat_region, 0, {100, -60, -80}, {300, 700, 150}, {4096, 4096, 4096});
  platform(1, plat_region, 1, {420, -50, 60}, {0, 512, 3000}, {4096, 4096, 4096});
  platform(2, plat_region, 2, {260, -20, -120}, {0, 0, 0}, {4096, 8192, 6144});

  std::vector<WorldFace> faces;
  for (s32 env = 0; env < 2; ++env) {
    const SpoolRegion& r = SpoolRegions[EnvRegion[env]];
    const u32 n = psx_ptr<PsxFileHeader>(r.data)->item_count;
    for (u32 i = 0; i < n; ++i) {
      Item* it = region_items(psx_ptr<PsxFileHeader>(r.data)) + i;
      add_faces(faces, it, psx_ptr<SModel>(psx_ptr<u32>(r.models)[it->model]), nullptr, true);
    }
  }
  for (CBody* b = PlatformList; b; b = next_body(b))
    add_faces(faces, b, psx_ptr<SModel>(psx_ptr<u32>(SpoolRegions[b->region].models)[b->model]),
              (b->flags & ITEM_SCALED) ? b->scale : nullptr, false);

  std::uniform_int_distribution<s32> px(-220, 620), py(-130, 10), pz(-220, 220), len(5, 300);
  std::normal_distribution<double> dir(0, 1);
  int compared = 0, hits = 0, platform_hits = 0, unsure = 0;
  for (int i = 0; i < 1000; ++i) {
    const s32 x0 = px(rng), y0 = py(rng), z0 = pz(rng);
    D3 d{dir(rng), dir(rng), dir(rng)};
    d = d * (len(rng) / norm(d));
    const s32 x1 = x0 + s32(std::lround(d.x)), y1 = y0 + s32(std::lround(d.y)), z1 = z0 + s32(std::lround(d.z));
    const D3 s{double(x0), double(y0), double(z0)}, e{double(x1), double(y1), double(z1)};
    // The environment's nearest hit stands over any platform's.
    std::optional<Crossing> env_hit, plat_hit;
    bool doubt = false;
    for (const WorldFace& f : faces) {
      Crossing c;
      const Verdict v = cross_face(f, s, e, &c);
      if (v == Verdict::unsure) doubt = true;
      if (v != Verdict::hit || f.trigger) continue;
      std::optional<Crossing>& best = f.environment ? env_hit : plat_hit;
      if (best && std::abs(best->t - c.t) < 1) doubt = true;  // two faces within a unit
      if (!best || c.t < best->t) best = c;
    }
    if (doubt) {
      ++unsure;
      continue;
    }
    const std::optional<Crossing>& want = env_hit ? env_hit : plat_hit;
    SLineInfo li{};
    li.start = {x0 * unit, y0 * unit, z0 * unit};
    li.end = {x1 * unit, y1 * unit, z1 * unit};
    at::M3dColij_InitLineInfo(&li);
    const s32 got = at::M3dZone_LineToItemNotSCached(&li, 1);
    ++compared;
    const std::string what = std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(z0) + " -> " +
                             std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(z1);
    ASSERT_EQ(got, want ? 1 : 0) << what << " at " << li.nearest;
    if (!want) continue;
    ++hits;
    platform_hits += !env_hit;
    // Distances are measured in the query's own length (the table's root of the squared
    // length). The cached environment path is within a unit of the exact crossing; the
    // platforms' path truncates the item's translation and each vertex into line space on
    // the way (arithmetic shifts of a frame whose unit entries may be 4095), which puts a
    // crossing up to three units nearer.
    const double scale = li.length / norm(e - s);
    const double slack = env_hit ? 1.25 : 3.0;
    EXPECT_LE(li.nearest, want->t * scale + 0.5) << what;
    EXPECT_GE(li.nearest, want->t * scale - slack) << what;
    const D3 point{li.hit_point.x / 4096.0, li.hit_point.y / 4096.0, li.hit_point.z / 4096.0};
    EXPECT_LE(norm(point - want->point), slack + 0.5) << what;
    EXPECT_NEAR(li.hit_normal[0] / 4096.0, want->normal.x, 2.0 / 4096) << what;
    EXPECT_NEAR(li.hit_normal[1] / 4096.0, want->normal.y, 2.0 / 4096) << what;
    EXPECT_NEAR(li.hit_normal[2] / 4096.0, want->normal.z, 2.0 / 4096) << what;
  }
  EXPECT_GT(compared, 800);
  EXPECT_GT(hits, 150);
  EXPECT_GT(platform_hits, 3);
  (void)unsure;
}

}  // namespace
