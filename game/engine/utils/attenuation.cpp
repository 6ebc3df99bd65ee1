// The volume and pan of a sound at a position, as heard by the current view's camera.
#include "game/engine/display/display.h"
#include "game/engine/utils/utils.h"
#include "gpu/geom/geom.h"
#include "gpu/geom/geom_tables.h"
#include "gpu/gte/gte.h"
#include "runtime/core/mips_arith.h"

namespace {

constexpr u32 kFullVolume = 0x0FFF0FFF;
constexpr u32 kBehind = 0x80000000u;

const SCamera& current_camera() {
  u32 view = static_cast<u32>(CurViewport);
  // A negative view turns into a large unsigned number, so it too falls back to camera 0.
  return SCameras[view < 2 ? view : 0];
}

// The camera-space x and z of a whole-unit offset from the camera, through the GTE rotation.
void to_camera(const SCamera& camera, s32 dx, s32 dy, s32 dz, s32* x, s32* z) {
  const u32* rotation = reinterpret_cast<const u32*>(&camera.gte_rotation);
  // The five control words hold the 3x3 rotation. Data registers 9 to 11 take the offset and are
  // overwritten with the rotated result.
  for (u32 i = 0; i < 5; ++i) gte_ctc2(i, rotation[i]);
  gte_mtc2(9, static_cast<u32>(dx));
  gte_mtc2(10, static_cast<u32>(dy));
  gte_mtc2(11, static_cast<u32>(dz));
  gte_command(geom_cmd::mvmva_rt_ir_sf);
  *x = static_cast<s32>(gte_mfc2(9));
  *z = static_cast<s32>(gte_mfc2(11));
}

}  // namespace

u32 Utils_CalculateSpatialAttenuation(const CVector& p, s32 near, s32 far) {
  const SCamera& camera = current_camera();
  CVector eye{mips_sll(camera.position[0], 12), mips_sll(camera.position[1], 12), mips_sll(camera.position[2], 12)};
  s32 d = Utils_CrapDist(p, eye);
  if (d <= near) return kFullVolume;
  if (d >= far) return 0;
  // The fall-off is measured from distance 0, not from near: with far 800 and d 200, 600 * 4095 /
  // 800 gives 3071.
  s32 v = mips_div(mips_add(mips_sll(far - d, 12), d - far), far);
  s32 x, z;
  to_camera(camera, (p.x >> 12) - camera.position[0], (p.y >> 12) - camera.position[1],
            (p.z >> 12) - camera.position[2], &x, &z);
  if (x == 0 && z == 0) return static_cast<u32>(v & 0xFFFF) | static_cast<u32>(v & 0x7FFF) << 16;
  // 0 is straight ahead, 1024 right, 2048 behind and 3072 left.
  s32 theta = (1024 - at::ratan2(z, x)) & 0xFFF;
  u32 behind = 0;
  if (theta > 1024 && theta < 3072) {
    v -= v >> 4;
    behind = kBehind;
  }
  s32 s = SinCosTable[theta].sin, left, right;
  // The nearer ear keeps v and the other loses v times the sine, reaching silence at 1024 or 3072.
  if (theta < 2048) {
    right = v;
    left = v - ((v * s) >> 12);
  } else {
    left = v;
    right = v + ((v * s) >> 12);
  }
  // The right volume is cut to 15 bits so that it cannot touch the behind flag in bit 31.
  return static_cast<u32>(left & 0xFFFF) | static_cast<u32>(right & 0x7FFF) << 16 | behind;
}
