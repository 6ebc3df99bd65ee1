// What the camera's files share: its quaternions (assignment copies the components and keeps
// the camera's own table), the fixed-point products it hands the GTE, its line queries and the
// skater it follows.
#pragma once

#include "game/engine/game/rindo.h"
#include "game/play/camera/camera.h"
#include "game/world/collide/collide.h"
#include "gpu/geom/geom.h"
#include "gpu/geom/geom_types.h"

namespace camera {

// Slerp fractions (4.12) of the camera's turns.
inline constexpr u32 RATE_SLOW = 151;
inline constexpr u32 RATE_FAST = 311;
// Frames of a camera's start: the orientation snaps, then the probes wait one frame more.
inline constexpr u32 SNAP_FRAMES = 12;
inline constexpr u32 PROBE_WAIT_FRAMES = 13;

inline void assign(CQuat& to, const CQuat& from) {
  to.x = from.x;
  to.y = from.y;
  to.z = from.z;
  to.w = from.w;
}
inline void set_identity(CQuat& q) { q = {CameraQuat_vtable_addr, 0, 0, 0, 4096}; }

// m v with v in 20.12 (or any 32-bit vector), each product >> 12, as the geometry library's
// ApplyMatrixLV does it (it keeps the full precision of large vectors).
inline CVector apply(const MATRIX& m, const CVector& v) {
  MATRIX copy = m;
  VECTOR in{v.x, v.y, v.z, 0}, out{};
  ApplyMatrixLV(&copy, &in, &out);
  return {out.vx, out.vy, out.vz};
}
inline MATRIX matrix_of(const CQuat& q) {
  MATRIX m;
  QToM(q, m);
  return m;
}

// a x b of two 4.12 vectors through the GTE's outer product (each result >> 12).
CVector outer_product(const CVector& a, const CVector& b);
// The orientation whose matrix has these three 4.12 columns (MToQ), in the camera's table.
CQuat orientation_of(const CVector& x, const CVector& y, const CVector& z);

// A line query of the camera's from a to b: true on a hit, with the distance to it and the
// line's length (whole units). `camera_faces` sets M3dColij_CameraQuery around the query.
struct LineResult {
  bool hit;
  s32 distance;
  s32 length;
};
LineResult line_query(const CVector& a, const CVector& b, bool camera_faces);
// How deep a hit lies inside its line, 4096 at the start, 0 at the end (length 0 counts as 1).
inline s32 depth_fraction(const LineResult& r) {
  const s32 length = r.length ? r.length : 1;
  return (length - r.distance) * 4096 / length;
}

// The skater the camera follows (the tripod body), or null at a fixed camera point.
inline CRindo* tripod_skater(CCamera* self) { return static_cast<CRindo*>(self->followed); }
inline bool tripod_moved(const CCamera* self) { return self->tripod != self->tripod_prev; }

}  // namespace camera
