// What the collision tests start from: the geometry and collision tables of the executable,
// the bindings (calls go through PS1 addresses), no regions, no grids, an empty cache, and the
// command points of the trigger faces' models, each of whose lists plays a sound that a recorder
// takes as that command point fired. Regions are laid out with the region builder from models
// made by the region writer, then fixed up by the renderer; platforms are objects in PS1 memory.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/world/collide/collide.h"
#include "game/world/geom/m3d_gte.h"
#include "game/world/render/render.h"
#include "tests/game/world/geom/geom_fixture.h"
#include "tests/support/psx_redirect.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/region_builder.h"
#include "tools/make_psx_region/psx_region.h"

namespace collide_test {

inline constexpr s32 unit = 4096;
// PS1 RAM the tests own: regions (slots 0 to 5), platforms, zone chunks.
inline constexpr u32 region_area = 0x80100000, region_stride = 0x20000;
inline constexpr u32 object_area = 0x801c0000, object_stride = 0x200;
inline constexpr u32 chunk_area = 0x801d0000;
inline constexpr u32 command_point_area = chunk_area + 0xF800;  // the last 2 KB of the chunks' area

// The model of the region writer in the builder's layout (the writer's box and radius).
inline void add_model(RegionBuilder& r, const psx_region::Model& m) {
  ModelSpec& spec = r.add_model(m.checksum);
  spec.flags = m.flags;
  s64 radius2 = 0;
  for (std::size_t i = 0; i < m.vertices.size(); ++i) {
    const psx_region::Vertex& v = m.vertices[i];
    spec.vertices.push_back({v.x, v.y, v.z, v.flags});
    const s16 c[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a) {
      if (i == 0 || c[a] > spec.box[a][0]) spec.box[a][0] = c[a];
      if (i == 0 || c[a] < spec.box[a][1]) spec.box[a][1] = c[a];
    }
    radius2 = std::max<s64>(radius2, s64{v.x} * v.x + s64{v.y} * v.y + s64{v.z} * v.z);
  }
  spec.radius = static_cast<s32>(std::floor(std::sqrt(double(radius2)))) << 12;
  for (const psx_region::Vertex& n : m.normals) spec.normals.push_back({n.x, n.y, n.z, n.flags});
  for (const psx_region::Face& f : m.faces) {
    const u8 corners[4] = {f.corners[0], f.corners[1], f.corners[2], f.corners[3]};
    spec.faces.push_back(face_bytes(f.flags, 16, corners, f.colour, f.normal, f.collision));
  }
}

// One quad or triangle facing `front`.
inline psx_region::Model one_face(u32 checksum, std::vector<std::array<s16, 3>> outline, std::array<s32, 3> front,
                                  u16 collision = 0) {
  return psx_region::polygon_model(checksum, {{std::move(outline), front, collision}});
}

struct Placed {
  u16 model;
  s32 x, y, z;  // whole units
  s16 ax = 0, ay = 0, az = 0;
};

class CollideTest : public testing::Test {
 protected:
  void SetUp() override {
    install_geometry();
    game_image_seed("render");
    game_image_seed("collide");
    psx_test_clear(region_area, chunk_area + 0x10000 - region_area);
    std::memset(&SpoolRegions[0], 0, sizeof(SpoolRegion) * region_count);
    EnvRegion[0] = EnvRegion[1] = -1;
    EnvModelChecksums[0] = EnvModelChecksums[1] = 0;
    EnvReplaceSlot = 0;
    WorldItemList = 0;
    PlatformList = nullptr;
    M3dColij_CameraQuery = M3dColij_PhysicsQuery = M3dColij_InAirQuery = M3dColij_SightQuery = 0;
    // The face filter as a world query leaves it for the item tests called directly.
    M3dColij_FaceExclude = 0;
    M3dColij_FaceRequireNot = 0xFFFFFFFFu;
    at::M3dZone_ClearAll();
    at::M3dColij_ResetCache();
    make_command_points();
    psx_test_redirect(at::SFX_PlayX.address, &record_command_point);
    fired().clear();
    next_chunk_ = chunk_area;
  }
  void TearDown() override { bindings_write_jumps(); }

  static std::vector<u32>& fired() {
    static std::vector<u32> ids;
    return ids;
  }
  // The models whose trigger faces the tests cross, each with its command point: its list plays
  // the sound of its place here.
  static constexpr u32 kTriggerModels[] = {0xC0FFEE, 0xBEEF};
  static void make_command_points() {
    for (u32& bucket : CommandPointHash) bucket = 0;
    CommandPoints = 0;
    u32 at = command_point_area;
    for (u16 i = 0; i < std::size(kTriggerModels); ++i) {
      auto* point = psx_ptr<SCommandPoint>(at);
      u16* list = psx_ptr<u16>(at + sizeof(SCommandPoint));
      at += sizeof(SCommandPoint) + 8;
      list[0] = 105;  // play a sound
      list[1] = i;
      list[2] = 0xffff;
      std::memset(point, 0, sizeof *point);
      point->list = psx_addr(list);
      point->node = NO_NODE;
      point->id = kTriggerModels[i];
      u32& bucket = CommandPointHash[point->id & 0xff];
      point->next_in_bucket = bucket;
      bucket = psx_addr(point);
    }
  }
  static u32 record_command_point(s32 sound, s32, s32) {
    if (sound >= 0 && sound < s32(std::size(kTriggerModels))) fired().push_back(kTriggerModels[sound]);
    return 0;
  }

  // A region of these models and items in slot `slot`, fixed up by the renderer.
  SpoolRegion* region(s32 slot, const std::vector<psx_region::Model>& models, const std::vector<Placed>& items) {
    RegionBuilder r(slot, region_area + region_stride * u32(slot), "zcoll");
    for (const psx_region::Model& m : models) add_model(r, m);
    for (const Placed& p : items) {
      Item it{};
      it.pos[0] = p.x * unit, it.pos[1] = p.y * unit, it.pos[2] = p.z * unit;
      it.angles[0] = p.ax, it.angles[1] = p.ay, it.angles[2] = p.az;
      it.model = p.model;
      r.add_item(it);
    }
    SpoolRegion* record = r.build();
    at::M3dInit_ParsePSX(slot);
    return record;
  }
  Item* item(s32 slot, u32 index) {
    return psx_ptr<Item>(SpoolRegions[slot].data + u32(sizeof(PsxFileHeader)) + u32(sizeof(Item)) * index);
  }
  u32 item_count(s32 slot) { return psx_ptr<PsxFileHeader>(SpoolRegions[slot].data)->item_count; }

  // Makes a region environment slot `env`: its items head the world list.
  void environment(s32 env, s32 slot) {
    EnvRegion[env] = slot;
    EnvModelChecksums[env] = SpoolRegions[slot].model_checksums;
    const u32 n = item_count(slot);
    if (n) {
      item(slot, n - 1)->next = WorldItemList;
      WorldItemList = psx_addr(item(slot, 0));
    }
  }
  // Installs a zone grid through the region processor's call: the writer's chunk behind its header.
  void zone(s32 env, const psx_region::Chunk& c) {
    const u32 at = next_chunk_;
    psx_ref<u32>(at) = c.tag;
    psx_ref<u32>(at + 4) = u32(c.data.size());
    std::memcpy(psx_ptr<void>(at + 8), c.data.data(), c.data.size());
    next_chunk_ = (at + 8 + u32(c.data.size()) + 15) & ~15u;
    at::M3dZone_SetZone(env, psx_ptr<u32>(at + 8));
  }
  // A platform object of model `model` of region `slot`, at the head of the platform list.
  CBody* platform(u32 index, s32 slot, u16 model, s32 x, s32 y, s32 z, CSVector angles = {0, 0, 0},
                  std::array<s16, 3> scale = {0, 0, 0}) {
    CBody* b = psx_ptr<CBody>(object_area + object_stride * index);
    std::memset(b, 0, sizeof(CBody));
    b->pos[0] = x * unit, b->pos[1] = y * unit, b->pos[2] = z * unit;
    b->angles[0] = angles.x, b->angles[1] = angles.y, b->angles[2] = angles.z;
    b->model = model;
    b->region = u8(slot);
    if (scale[0]) {
      b->flags |= ITEM_SCALED;
      b->scale[0] = scale[0], b->scale[1] = scale[1], b->scale[2] = scale[2];
    }
    b->next = psx_addr(PlatformList);
    PlatformList = b;
    return b;
  }

  // A prepared line between two points in whole units.
  static SLineInfo line(s32 x0, s32 y0, s32 z0, s32 x1, s32 y1, s32 z1) {
    SLineInfo li{};
    li.start = {x0 * unit, y0 * unit, z0 * unit};
    li.end = {x1 * unit, y1 * unit, z1 * unit};
    at::M3dColij_InitLineInfo(&li);
    return li;
  }

  std::vector<u32>* fired_ = &fired();
  u32 next_chunk_ = chunk_area;
};

}  // namespace collide_test
