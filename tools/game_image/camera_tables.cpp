// The follow camera's data: its virtual table, the tables of its position records and of its
// quaternions, and the view presets with their names.
#include "game/play/camera/camera.h"
#include "tools/game_image/game_image.h"

namespace {

struct Preset {
  s16 height, pitch, distance;
  const char* name;
};
// Entries are positional: a preset's place here becomes its index in CameraPresets. More than
// CAMERA_PRESETS entries won't compile, while fewer would leave zeroed ones whose null name still
// reaches synthetic_string.
constexpr Preset kPresets[CAMERA_PRESETS] = {{-2000, 654, 6786, "Very Far"},
                                             {-268, 0, 946, "Far"},
                                             {-140, 118, 386, "Default"},
                                             {-60, 80, 202, "Close"},
                                             {-124, 0, 0, "Headshot"}};

void seed_camera() {
  // The order is the table's slot order, so moving an entry redirects a different virtual call.
  const u32 rows[7] = {synthetic_code_address("CCamera::~CCamera"), at::CBody_Die.address,
                       synthetic_code_address("CCamera::AI"),       at::CBody_EveryFrame.address,
                       at::CBody_LightingChanged.address,           at::CBody_Hit.address,
                       at::CBody_DeleteStuff.address};
  CCamera_vtable[0] = {0, 0, 0};
  // Row 0 stays zero, so each method sits one past its index here: CCamera::AI, rows[2], lands in
  // CCamera_vtable[3].
  for (u32 i = 0; i < 7; ++i) CCamera_vtable[i + 1] = {0, 0, rows[i]};
  CamPos_vtable[0] = {0, 0, 0};
  CamPos_vtable[1] = {0, 0, synthetic_code_address("CamPos::~CamPos")};
  CameraQuat_vtable[0] = {0, 0, 0};
  CameraQuat_vtable[1] = {0, 0, synthetic_code_address("CQuat::~CQuat (camera)")};

  for (u32 i = 0; i < CAMERA_PRESETS; ++i) {
    const Preset& p = kPresets[i];
    // The fourth field has no source in Preset and starts at zero; index 2 becomes -140, 118, 386,
    // 0 and the string made for "Default".
    CameraPresets[i] = {p.height, p.pitch, p.distance, 0, synthetic_string(p.name)};
  }
}

}  // namespace

GAME_IMAGE_SEED("camera", seed_camera);
