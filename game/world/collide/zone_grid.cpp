// The zone grids of the two environment slots and the world query: the platforms as a list,
// then the cells of each grid that the line's ground projection crosses.
#include <cstdlib>

#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/world/collide/collide_internal.h"
#include "game/world/geom/geom.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/core/mips_arith.h"
#include "runtime/log/log.h"

using namespace collide;

namespace {

void clear_grid(SZone& zone) {
  zone.active = 0;
  for (u32& cell : zone.cells) cell = 0;
}

bool zone_problem(s32 slot, const char* what) {
  log_line("collide: the zone grid of environment slot %d %s; the slot has no grid", slot, what);
  return true;
}

// Turns a cell's item indices into item pointers in place (indices past the region's items
// are dropped); the list ends with a zero.
void link_cell(u32* list, u32 count, u32 items, u32 item_count, s32 slot) {
  u32 kept = 0;
  for (u32 i = 0; i < count; ++i) {
    const u32 index = list[i];
    if (index < item_count) {
      list[kept++] = items + u32(sizeof(Item)) * index;
    } else {
      LOG_ONCE("collide: the zone grid of environment slot %d names item %u of %u", slot, index, item_count);
    }
  }
  for (u32 i = kept; i <= count; ++i) list[i] = 0;
}

}  // namespace

void M3dZone_SetZone(s32 slot, const u32* chunk) {
  if (slot != 0 && slot != 1) return;
  SZone& zone = M3dZone_Grids[slot];
  clear_grid(zone);
  const SpoolRegion* region = spool_region(EnvRegion[slot]);
  if (!region || !region->data) return void(zone_problem(slot, "has no region"));
  // The chunk's size stands in its header, just before its data.
  const u32 size = chunk[-1];
  if (size < sizeof(SZoneChunk)) return void(zone_problem(slot, "is too short"));
  const SZoneChunk* head = reinterpret_cast<const SZoneChunk*>(chunk);
  zone.min_x = head->min_x, zone.min_z = head->min_z, zone.max_x = head->max_x, zone.max_z = head->max_z;
  zone.columns = head->columns, zone.rows = head->rows;
  if (head->columns < 1 || head->columns > s16(zone_max_cells) || head->rows < 1 || head->rows > s16(zone_max_cells))
    return void(zone_problem(slot, "is not 1 to 20 cells wide and deep"));
  zone.cell_size = mips_sub(head->max_x, head->min_x) / head->columns;
  if (zone.cell_size <= 0) return void(zone_problem(slot, "has no width"));

  const u32 items = region->data + u32(sizeof(PsxFileHeader));
  const u32 item_count = psx_ptr<PsxFileHeader>(region->data)->item_count;
  // The records, row by row: two unused words, the count, the indices and a zero. The indices
  // become the cell's list of items where they stand.
  u32* words = const_cast<u32*>(chunk);
  u32 at = sizeof(SZoneChunk) / 4;
  const u32 end = size / 4;
  for (s32 r = 0; r < head->rows; ++r) {
    for (s32 c = 0; c < head->columns; ++c) {
      if (end - at < 4 || words[at + 2] > end - at - 4) {
        clear_grid(zone);
        return void(zone_problem(slot, "runs past its chunk"));
      }
      const u32 count = words[at + 2];
      link_cell(words + at + 3, count, items, item_count, slot);
      zone.cells[u32(c) * zone_max_cells + u32(r)] = psx_addr(words + at + 3);
      at += 4 + count;
    }
  }
  zone.active = 1;
}
PSX_C(0x8008301c, "M3dZone_SetZone", M3dZone_SetZone);

void M3dZone_ClearZone(s32 slot) {
  if (slot != 0 && slot != 1) return;
  clear_grid(M3dZone_Grids[slot]);
  // The cached face boxes of the slot's items go with it: another region's item may come to lie
  // at the same address.
  const s32 region = EnvRegion[slot];
  if (region < 0) return;
  for (SColCache& record : M3dColij_Cache)
    if (record.item && record.item->region == u32(region)) record.item = nullptr;
}
PSX_C(0x80082738, "M3dZone_ClearZone", M3dZone_ClearZone);

void M3dZone_ClearAll() {
  clear_grid(M3dZone_Grids[0]);
  clear_grid(M3dZone_Grids[1]);
  for (SColCache& record : M3dColij_Cache) record.item = nullptr;
}
PSX_C(0x800827ac, "M3dZone_ClearAll", M3dZone_ClearAll);

namespace {

// A point of the ground projection: x and z, 20.12.
struct Ground {
  s32 x, z;
};

// Moves end p (beyond `bound` on axis a) onto it; its other coordinate is interpolated from the
// kept end q with non-negative differences.
void clip_end(Ground& p, const Ground& q, s32 Ground::*a, s32 Ground::*b, s32 bound) {
  const u32 along = static_cast<u32>(std::abs(mips_sub(q.*a, bound)));
  const u32 whole = static_cast<u32>(std::abs(mips_sub(q.*a, p.*a)));
  const u32 across = static_cast<u32>(std::abs(mips_sub(p.*b, q.*b)));
  const s32 delta = static_cast<s32>(at::M3dAsm_MulDiv(across, along, whole));
  p.*b = p.*b >= q.*b ? mips_add(q.*b, delta) : mips_sub(q.*b, delta);
  p.*a = bound;
}

// The cell index of a coordinate and its offset into the cell; an index equal to the count is
// the last cell (the grid's far edge).
s32 cell_index(s32 v, s32 min, s32 cell, s32 count, s32* offset) {
  const s32 rel = mips_sub(v, min);
  s32 i = rel / cell;
  *offset = rel - i * cell;
  if (i == count) {
    i = count - 1;
    *offset += cell;
  }
  return i;
}

void walk_zone(const SZone& zone, SLineInfo* li) {
  Ground a{li->start.x, li->start.z}, b{li->end.x, li->end.z};
  if ((a.x < zone.min_x && b.x < zone.min_x) || (a.x > zone.max_x && b.x > zone.max_x) ||
      (a.z < zone.min_z && b.z < zone.min_z) || (a.z > zone.max_z && b.z > zone.max_z))
    return;
  const s32 cell = zone.cell_size, columns = zone.columns, rows = zone.rows;
  auto inside = [&](s32 c, s32 r) { return c >= 0 && c < columns && r >= 0 && r < rows; };
  auto test = [&](s32 c, s32 r) {
    at::M3dColij_LineToItemZoned(psx_ptr<Item*>(zone.cells[u32(c) * zone_max_cells + u32(r)]), li);
  };
  s32 ox, oz;
  if (a.x == b.x && a.z == b.z) {
    const s32 c = cell_index(a.x, zone.min_x, cell, columns, &ox);
    const s32 r = cell_index(a.z, zone.min_z, cell, rows, &oz);
    if (inside(c, r)) test(c, r);
    return;
  }
  // The projection clipped to the grid's rectangle, side by side.
  if (a.x < zone.min_x) clip_end(a, b, &Ground::x, &Ground::z, zone.min_x);
  if (b.x < zone.min_x) clip_end(b, a, &Ground::x, &Ground::z, zone.min_x);
  if (a.x > zone.max_x) clip_end(a, b, &Ground::x, &Ground::z, zone.max_x);
  if (b.x > zone.max_x) clip_end(b, a, &Ground::x, &Ground::z, zone.max_x);
  if (a.z < zone.min_z) clip_end(a, b, &Ground::z, &Ground::x, zone.min_z);
  if (b.z < zone.min_z) clip_end(b, a, &Ground::z, &Ground::x, zone.min_z);
  if (a.z > zone.max_z) clip_end(a, b, &Ground::z, &Ground::x, zone.max_z);
  if (b.z > zone.max_z) clip_end(b, a, &Ground::z, &Ground::x, zone.max_z);

  // The cells from the one of the first end to the one of the second: at each step the next
  // boundary the segment meets, a row's when the error is negative, else a column's.
  const s32 sx = b.x >= a.x ? 1 : -1, sz = b.z >= a.z ? 1 : -1;
  const u32 dx = static_cast<u32>(std::abs(mips_sub(b.x, a.x))), dz = static_cast<u32>(std::abs(mips_sub(b.z, a.z)));
  s32 c = cell_index(a.x, zone.min_x, cell, columns, &ox);
  s32 r = cell_index(a.z, zone.min_z, cell, rows, &oz);
  s32 end_x, end_z;
  const s32 c2 = cell_index(b.x, zone.min_x, cell, columns, &end_x);
  const s32 r2 = cell_index(b.z, zone.min_z, cell, rows, &end_z);
  const s32 along_z = static_cast<s32>(at::M3dAsm_MulDiv(dx, static_cast<u32>(oz), static_cast<u32>(cell)));
  const s32 along_x = static_cast<s32>(at::M3dAsm_MulDiv(dz, static_cast<u32>(ox), static_cast<u32>(cell)));
  s32 error = mips_add(sz > 0 ? mips_sub(s32(dx), along_z) : along_z, sx > 0 ? mips_sub(along_x, s32(dz)) : -along_x);
  for (s32 steps = 0; c != c2 || r != r2; ++steps) {
    if (!inside(c, r) || steps > 2 * s32(zone_max_cells) + 2) return;
    test(c, r);
    if (error < 0) {
      error = mips_add(error, s32(dx));
      r += sz;
    } else {
      error = mips_sub(error, s32(dz));
      c += sx;
    }
  }
  if (inside(c2, r2)) test(c2, r2);
}

}  // namespace

s32 M3dZone_LineToItemNotSCached(SLineInfo* li, s32 with_platforms) {
  u32 exclude = 0;
  if (M3dColij_SightQuery) exclude = COLLIDE_IN_AIR;
  if (M3dColij_InAirQuery) exclude ^= COLLIDE_IN_AIR;
  if (!M3dColij_PhysicsQuery) exclude ^= COLLIDE_PHYSICS;
  M3dColij_FaceExclude = exclude;
  M3dColij_FaceRequireNot = M3dColij_CameraQuery ? ~COLLIDE_CAMERA : 0xFFFFFFFFu;
  if (with_platforms) at::M3dColij_LineToItem(PlatformList, li);
  for (const SZone& zone : M3dZone_Grids)
    if (zone.active) walk_zone(zone, li);
  return at::M3dColij_GetLineInfo(li);
}
PSX_C(0x800827d4, "M3dZone_LineToItemNotSCached", M3dZone_LineToItemNotSCached);
