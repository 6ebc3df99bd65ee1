// Line-of-sight and ground-height queries: one world line query each, platforms included.
#include "game/world/collide/collide.h"

namespace {

constexpr s16 kFloorNormalY = -3071;  // a hit face's normal y below this is a floor

s32 query(SLineInfo& line) { return at::M3dZone_LineToItemNotSCached(&line, 1); }

}  // namespace

s32 Utils_LineOfSight(const CVector& a, const CVector& b) {
  SLineInfo line{};
  line.start = a;
  line.end = b;
  at::M3dColij_InitLineInfo(&line);
  M3dColij_SightQuery = 1;
  query(line);
  M3dColij_SightQuery = 0;
  return line.hit_item == nullptr ? 1 : 0;
}

s32 Utils_GetGroundHeight(const CVector& p, s32 up, s32 down) {
  SLineInfo line{};
  line.start = {p.x, p.y - up * 4096, p.z};
  line.end = {p.x, p.y + down * 4096, p.z};
  at::M3dColij_InitLineInfo(&line);
  line.fire_triggers = 0;
  query(line);
  if (line.hit_item && line.hit_normal[1] < kFloorNormalY) return line.hit_point.y;
  return -1;
}
