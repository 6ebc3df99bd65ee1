// Replay camera points: the level's trigger file places them; during playback each frame the
// skater's camera is switched to a near point that sees the skater, either fixed at the point
// looking at the skater (its field of view narrowing with distance) or following with one of the
// preset views, some looking at the skater from the front.
#include <algorithm>

#include "game/engine/game/game.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera.h"
#include "game/play/replay/replay_internal.h"
#include "game/world/collide/collide.h"
#include "game/world/render/render.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

namespace {

constexpr s32 kMaxPoints = 70;
constexpr u32 FLAG_VALUE = 0xFF, FLAG_FOV_BY_DISTANCE = 0x100, FLAG_FIXED_FOV = 0x200, FLAG_FIXED = 0x400,
              FLAG_FOLLOW = 0x800;
constexpr s32 kEyeHeight = 110;       // whole units along the skater's up vector
constexpr s32 kHiddenFrames = 10;     // out of sight longer than this: the point is excluded
constexpr s32 kFarthest = 9000;       // approximate distance
constexpr s32 kFar = 4000;
constexpr s32 kReturnTicks = 60;      // before the point used just before may be taken again
constexpr s16 kDefaultFov = 3413;

struct Preset {
  s32 distance, pitch, height, fov, yaw;
};
constexpr Preset kPresets[7] = {{245, 215, -70, 2410, 0},     {175, 50, -17, 2930, 0},
                                {290, 150, -108, 3410, 0},    {0, 0, 0, 0, -1},
                                {245, 215, -70, 2410, 0x800}, {195, 50, -17, 2930, 0x800},
                                {290, 150, -108, 3410, 0x800}};

CVector point_position(s32 i) {
  CVector p;
  Trig_GetPosition(p, CamPtNodes[i]);
  return p;
}

void set_fov(s32 fov) {
  if (SViewport* v = M3d_CurrentViewport) v->fov_factor = static_cast<s16>(fov);
}

// The view a point gives, every frame it is the current one.
void apply_point(CCamera* c, const SVideoInfo* p, const CRindo* s) {
  const u32 f = p->campt_current >= 0 && p->campt_current < kMaxPoints ? CamPtFlags[p->campt_current] : 0;
  if (f & FLAG_FOLLOW) {
    c->orbit = 0;
    if (p->campt_preset >= 0 && p->campt_preset < 7 && kPresets[p->campt_preset].yaw >= 0) {
      const Preset& k = kPresets[p->campt_preset];
      CameraDistance = k.distance;
      CameraPitch = k.pitch;
      CameraHeight = k.height;
      set_fov(k.fov);
      c->orbit = k.yaw;
    }
  }
  if (!(f & FLAG_FIXED)) return;
  if (f & FLAG_FIXED_FOV) {
    set_fov(2860 - 10 * static_cast<s32>(f & FLAG_VALUE));
  } else if (f & FLAG_FOV_BY_DISTANCE) {
    s32 d = Utils_Dist(item_position(s), p->campt_position);
    M3d_FogStart = d + M3d_FogStartCopy;
    M3d_FogEnd = d + M3d_FogEndCopy;
    d = std::clamp(d, 450, 2400);
    set_fov(static_cast<s32>(f & FLAG_VALUE) * 34130 / d);
  }
}

bool dropped_said = false;  // the level's points past the tables' room were reported

}  // namespace

void CamPt_Reset() {
  CamPtCount = 0;
  dropped_said = false;
}
PSX_C(0x8004e1d4, "CamPt_Reset", CamPt_Reset);

void CamPt_Init() {
  CameraDistance = 290;
  CameraPitch = 150;
  CameraHeight = -108;
  CamPtCount = 0;
  dropped_said = false;
  set_fov(kDefaultFov);
}
PSX_C(0x8004e1e0, "CamPt_Init", CamPt_Init);

// The tables hold 70 points: a level's later ones are left out (said once per level).
void CamPt_New(s32 node) {
  if (CamPtCount < 0) CamPtCount = 0;
  if (CamPtCount >= kMaxPoints) {
    if (!dropped_said) log_line("replay: more than %d camera points, node %d and later ones are left out", kMaxPoints, node);
    dropped_said = true;
    return;
  }
  CamPtNodes[CamPtCount] = static_cast<s16>(node);
  ++CamPtCount;
}


void CamPt_SetClosestCamera(CRindo* s) {
  SVideoInfo* p = video_info_of(s);
  CCamera* c = s->camera;
  if (!c) return;
  const CVector& at = item_position(s);
  const CVector eye = at + s->up * kEyeHeight;
  if (!Utils_LineOfSight(eye, item_position(c))) {
    if (++p->campt_hidden > kHiddenFrames) p->campt_excluded = p->campt_current;
  } else {
    p->campt_hidden = 0;
  }
  const s32 count = std::min(CamPtCount, kMaxPoints);
  s32 best = -1, second = -1, best_d = 0, second_d = 0;
  for (s32 i = 0; i < count; ++i) {
    if (i == p->campt_excluded) continue;
    const s32 d = Utils_CrapDist(at, point_position(i));
    if (best < 0 || d < best_d) {
      second = best;
      second_d = best_d;
      best = i;
      best_d = d;
    }
  }
  bool keep = false;
  if (best >= 0 && best != p->campt_current && !Utils_LineOfSight(eye, point_position(best))) {
    if (second == p->campt_current || second < 0 || !Utils_LineOfSight(eye, point_position(second))) {
      keep = true;
    } else {
      best = second;
      best_d = second_d;
    }
  }
  const bool may_return = best != p->campt_previous || GameClock - p->campt_switch_time >= kReturnTicks;
  if (!keep && best >= 0 && best_d <= kFarthest && best != p->campt_current && may_return) {
    u16 words[2];
    Trig_GetWordsAfterPosition(CamPtNodes[best], words, 2);
    const bool fixed = words[0] == 1;
    u32 flags = (CamPtFlags[0] & ~(FLAG_FIXED | FLAG_FOLLOW)) | (fixed ? FLAG_FIXED : FLAG_FOLLOW);
    flags = (flags & ~FLAG_VALUE) | static_cast<u32>(50 + 10 * Redbook_Rnd(5));
    CamPtFlags[0] = CamPtFlags[best] = flags;
    if (best_d > kFar) CamPtFlags[0] = (flags & ~FLAG_VALUE) | static_cast<u32>(std::max(0, 10000 - best_d) / 200 + 10);
    p->campt_previous = p->campt_current;
    p->campt_current = best;
    p->campt_switch_time = GameClock;
    p->campt_position = point_position(best);
    c->focus_follow = 1;
    c->followed2 = s;
    c->snap = 1;
    if (fixed) {
      c->mode = CAMERA_NO_BIG_AIR;
      c->tripod_follow = 0;
      c->tripod = p->campt_position;
      c->followed = nullptr;
    } else {
      c->mode = CAMERA_NORMAL;
      c->tripod_follow = 1;
      c->followed = s;
      p->campt_preset = words[1];
    }
  }
  apply_point(c, p, s);
}
